// The shared registry cases against the real registry (Wine's, in the private prefix).
#include <windows.h>

#include "platform/registry_cases.h"

namespace {

using registry_cases::Case;

class Win32RegistryCases : public testing::TestWithParam<Case> {};

TEST_P(Win32RegistryCases, Behaves) {
  auto store = MakePlatformRegistry();
  registry_cases::RunCase(*store, GetParam());
}

INSTANTIATE_TEST_SUITE_P(All, Win32RegistryCases, testing::ValuesIn(registry_cases::All()),
                         registry_cases::CaseName);

TEST(Win32Registry, StoresRawBytesAsTheRegistryHoldsThem) {
  auto store = MakePlatformRegistry();
  const std::u16string key = u"Software\\LumoraTests\\RawBytes";
  ASSERT_TRUE(store->SetValue(key, u"NoTerminator", RegValue{RegType::Sz, {'h', 0, 'i', 0}}));
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\LumoraTests\\RawBytes", 0, KEY_READ, &raw), ERROR_SUCCESS);
  DWORD type = 0;
  BYTE data[16] = {};
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExW(raw, L"NoTerminator", nullptr, &type, data, &size), ERROR_SUCCESS);
  RegCloseKey(raw);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 4u);
  EXPECT_FALSE(store->DeleteTree(u""));  // never the whole of HKEY_CURRENT_USER
  EXPECT_TRUE(store->DeleteTree(key));
}

}  // namespace
