#include "session_cases.h"
