#include "transport_cases.h"
