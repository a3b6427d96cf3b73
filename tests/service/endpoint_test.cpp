#include "endpoint_cases.h"
