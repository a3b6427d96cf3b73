#include "batch_cancel_cases.h"
