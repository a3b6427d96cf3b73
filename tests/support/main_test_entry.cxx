// Shared test entry: installs the in-memory platform doubles before any test runs,
// so no test touches the real registry or the user's files by accident.
#include <gtest/gtest.h>

#include "support/test_environment.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new lumora_test::IsolatedPlatform());
  return RUN_ALL_TESTS();
}
