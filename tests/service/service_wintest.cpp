// The service-client cases under Wine: WinHTTP, the registry and DPAPI, against the
// reference service that the ctest fixture started.
#include "test_ca_win32.h"

#include "endpoint_cases.h"
#include "session_cases.h"
#include "transport_cases.h"

namespace {
testing::Environment* const kTrustedCa = testing::AddGlobalTestEnvironment(new lumora_test::TrustedTestCa);
}  // namespace
