// Stop and batch failures in the translate action's batch loop, built by MinGW and run under Wine.
#include "batch_cancel_cases.h"
