// The redaction engine's placeholder numbering, built by MinGW and run under Wine.
#include "redaction_collision_cases.h"
