#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "platform/registry_sqlite.h"
#include "platform/registry_cases.h"
#include "support/test_environment.h"

namespace {

using registry_cases::Case;

class MemoryRegistryCases : public testing::TestWithParam<Case> {};

TEST_P(MemoryRegistryCases, Behaves) {
  auto store = MakeMemoryRegistry();
  registry_cases::RunCase(*store, GetParam());
}

INSTANTIATE_TEST_SUITE_P(All, MemoryRegistryCases, testing::ValuesIn(registry_cases::All()),
                         registry_cases::CaseName);

class SqliteRegistryCases : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { lumora_test::RemoveTree(dir_); }
  std::string dir_ = lumora_test::MakeTempDir();
};

TEST_P(SqliteRegistryCases, Behaves) {
  auto store = MakeSqliteRegistry(dir_ + "/registry.sqlite3");
  registry_cases::RunCase(*store, GetParam());
}

INSTANTIATE_TEST_SUITE_P(All, SqliteRegistryCases, testing::ValuesIn(registry_cases::All()),
                         registry_cases::CaseName);

class SqliteRegistryFile : public testing::Test {
 protected:
  void TearDown() override { lumora_test::RemoveTree(dir_); }
  std::string dir_ = lumora_test::MakeTempDir();
};

TEST_F(SqliteRegistryFile, IsPrivateAndSurvivesReopen) {
  const std::string path = dir_ + "/nested/registry.sqlite3";
  {
    auto store = MakeSqliteRegistry(path);
    ASSERT_TRUE(store->SetValue(u"Software\\Lumora", u"Token", RegValue{RegType::Sz, {0x61, 0x00}}));
    ASSERT_TRUE(store->SetValue(u"Software\\Lumora\\Redact", u"Rules", RegBinary({1, 2, 3})));
  }
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto reopened = MakeSqliteRegistry(path);
  EXPECT_EQ(reopened->GetValue(u"software\\lumora", u"TOKEN"), (RegValue{RegType::Sz, {0x61, 0x00}}));
  EXPECT_EQ(reopened->GetValue(u"Software\\Lumora\\Redact", u"Rules"), RegBinary({1, 2, 3}));
  EXPECT_EQ(reopened->SubkeyNames(u"Software\\Lumora"), std::vector<std::u16string>{u"Redact"});
}

TEST_F(SqliteRegistryFile, UnopenableFileFailsEveryCall) {
  // A directory where the file should be: the store cannot open and says so.
  auto store = MakeSqliteRegistry(dir_);
  EXPECT_FALSE(store->SetValue(u"K", u"V", RegDword(1)));
  EXPECT_FALSE(store->CreateKey(u"K"));
  EXPECT_FALSE(store->GetValue(u"K", u"V").has_value());
  EXPECT_FALSE(store->DeleteTree(u"K"));
  // Unreadable is not missing: callers must not take it for "no value".
  EXPECT_EQ(store->ReadValue(u"K", u"V").code, kRegAccessDenied);
  EXPECT_EQ(store->RemoveValue(u"K", u"V"), kRegAccessDenied);
}

TEST_F(SqliteRegistryFile, DamagedFileIsUnreadableNotEmpty) {
  const std::string path = dir_ + "/registry.sqlite3";
  {
    auto store = MakeSqliteRegistry(path);
    ASSERT_TRUE(store->SetValue(u"K", u"V", RegDword(1)));
  }
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  const std::string garbage(4096, 'x');  // overwrites the header and the first page
  std::fwrite(garbage.data(), 1, garbage.size(), f);
  std::fclose(f);
  auto store = MakeSqliteRegistry(path);
  EXPECT_EQ(store->ReadValue(u"K", u"V").code, kRegCorrupt);
  EXPECT_EQ(store->RemoveValue(u"K", u"V"), kRegCorrupt);
  EXPECT_FALSE(store->GetValue(u"K", u"V").has_value());
}

TEST(RegistryFileLocation, FollowsTheConfigurationDirectory) {
  // The test entry points LUMORA_CONFIG_DIR at a private folder.
  const char* dir = std::getenv("LUMORA_CONFIG_DIR");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(DefaultRegistryFile(), std::string(dir) + "/registry.sqlite3");
}

}  // namespace
