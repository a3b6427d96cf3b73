// One table of behaviours every registry store must show, run against the
// in-memory and SQLite stores natively and against the real registry under Wine.
// Each case works below its own root key, which the runner clears around it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/registry.h"

namespace registry_cases {

struct Case {
  const char* name;
  void (*run)(RegistryStore& store, const std::u16string& root);
};

inline std::vector<uint8_t> Utf16Bytes(std::u16string_view s) {
  std::vector<uint8_t> out;
  for (char16_t c : s) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// Names as a sorted, case-folded list, since stores enumerate in their own order.
inline std::vector<std::string> Folded(std::vector<std::u16string> names) {
  std::vector<std::string> out;
  for (auto& n : names) {
    for (auto& c : n) c = AsciiLower(c);
    out.push_back(Utf16ToUtf8(n));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Values written and read back byte for byte.
inline void RoundTrips(RegistryStore& store, const std::u16string& root) {
  std::vector<uint8_t> large(70000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  const struct {
    const char16_t* name;
    RegValue value;
  } values[] = {
      {u"SzTerminated", RegSz(u"Lumora 한글")},
      {u"SzUnterminated", RegValue{RegType::Sz, Utf16Bytes(u"ab")}},
      {u"SzEmpty", RegSz(u"")},
      {u"Expand", RegValue{RegType::ExpandSz, Utf16Bytes(std::u16string(u"%TEMP%\\x") + u'\0')}},
      {u"Dword", RegDword(0xDEADBEEF)},
      {u"BinaryEmpty", RegBinary({})},
      {u"BinaryLarge", RegBinary(large)},
      {u"", RegSz(u"default")},
  };
  for (const auto& v : values) ASSERT_TRUE(store.SetValue(root, v.name, v.value)) << Utf16ToUtf8(v.name);
  for (const auto& v : values) {
    const auto got = store.GetValue(root, v.name);
    ASSERT_TRUE(got.has_value()) << Utf16ToUtf8(v.name);
    EXPECT_EQ(got->type, v.value.type) << Utf16ToUtf8(v.name);
    EXPECT_EQ(got->data, v.value.data) << Utf16ToUtf8(v.name);
  }
  EXPECT_EQ(store.GetValue(root, u"SzTerminated")->data.size(), 2u * 10);
  EXPECT_EQ(RegValueText(*store.GetValue(root, u"SzUnterminated")), u"ab");
  EXPECT_EQ(RegValueDword(*store.GetValue(root, u"Dword")), 0xDEADBEEFu);
}

inline void NamesIgnoreCase(RegistryStore& store, const std::u16string& root) {
  ASSERT_TRUE(store.SetValue(root + u"\\Sub", u"MixedName", RegDword(1)));
  ASSERT_TRUE(store.SetValue(root + u"\\SUB", u"MIXEDNAME", RegSz(u"second")));
  EXPECT_EQ(store.GetValue(root + u"\\sub", u"mixedname"), RegSz(u"second"));
  EXPECT_EQ(store.ValueNames(root + u"\\Sub").size(), 1u);
  EXPECT_EQ(Folded(store.SubkeyNames(root)), std::vector<std::string>{"sub"});
}

inline void DeletesValues(RegistryStore& store, const std::u16string& root) {
  ASSERT_TRUE(store.SetValue(root, u"Gone", RegDword(5)));
  ASSERT_TRUE(store.SetValue(root, u"Kept", RegDword(6)));
  EXPECT_TRUE(store.DeleteValue(root, u"GONE"));
  EXPECT_FALSE(store.DeleteValue(root, u"Gone"));
  EXPECT_FALSE(store.GetValue(root, u"Gone").has_value());
  EXPECT_EQ(store.GetValue(root, u"Kept"), RegDword(6));
  EXPECT_TRUE(store.KeyExists(root));
}

inline void DeletesTrees(RegistryStore& store, const std::u16string& root) {
  ASSERT_TRUE(store.SetValue(root + u"\\Tree", u"Top", RegDword(1)));
  ASSERT_TRUE(store.SetValue(root + u"\\Tree\\A\\B", u"Deep", RegSz(u"x")));
  ASSERT_TRUE(store.CreateKey(root + u"\\Tree\\C"));
  // Siblings whose names extend or pattern-match the deleted one must survive.
  ASSERT_TRUE(store.SetValue(root + u"\\Tree2", u"Sibling", RegDword(2)));
  ASSERT_TRUE(store.SetValue(root + u"\\Tr%e\\Inner", u"V", RegDword(3)));
  ASSERT_TRUE(store.SetValue(root + u"\\Trxe\\Inner", u"V", RegDword(4)));
  EXPECT_TRUE(store.DeleteTree(root + u"\\TREE"));
  EXPECT_FALSE(store.KeyExists(root + u"\\Tree"));
  EXPECT_FALSE(store.KeyExists(root + u"\\Tree\\A\\B"));
  EXPECT_FALSE(store.GetValue(root + u"\\Tree\\A\\B", u"Deep").has_value());
  EXPECT_EQ(store.GetValue(root + u"\\Tree2", u"Sibling"), RegDword(2));
  EXPECT_TRUE(store.DeleteTree(root + u"\\Tr%e"));
  EXPECT_EQ(store.GetValue(root + u"\\Trxe\\Inner", u"V"), RegDword(4));
  EXPECT_FALSE(store.DeleteTree(root + u"\\Tree"));
  EXPECT_EQ(Folded(store.SubkeyNames(root)), (std::vector<std::string>{"tree2", "trxe"}));
}

inline void Enumerates(RegistryStore& store, const std::u16string& root) {
  ASSERT_TRUE(store.SetValue(root, u"Beta", RegDword(1)));
  ASSERT_TRUE(store.SetValue(root, u"alpha", RegSz(u"a")));
  ASSERT_TRUE(store.SetValue(root + u"\\KeyOne\\Grandchild", u"V", RegDword(1)));
  ASSERT_TRUE(store.CreateKey(root + u"\\keyTwo"));
  EXPECT_EQ(Folded(store.ValueNames(root)), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(Folded(store.SubkeyNames(root)), (std::vector<std::string>{"keyone", "keytwo"}));
  // Names come back spelled as first written.
  auto names = store.ValueNames(root);
  EXPECT_NE(std::find(names.begin(), names.end(), u"Beta"), names.end());
  auto keys = store.SubkeyNames(root);
  EXPECT_NE(std::find(keys.begin(), keys.end(), u"KeyOne"), keys.end());
}

inline void CreatesKeysWithParents(RegistryStore& store, const std::u16string& root) {
  EXPECT_FALSE(store.KeyExists(root + u"\\P\\Q"));
  ASSERT_TRUE(store.CreateKey(root + u"\\P\\Q"));
  EXPECT_TRUE(store.KeyExists(root + u"\\P"));
  EXPECT_TRUE(store.KeyExists(root + u"\\p\\q"));
  EXPECT_TRUE(store.CreateKey(root + u"\\P\\Q"));  // opening an existing key succeeds
  EXPECT_TRUE(store.ValueNames(root + u"\\P\\Q").empty());
}

inline void MissingKeys(RegistryStore& store, const std::u16string& root) {
  const std::u16string missing = root + u"\\Missing";
  EXPECT_FALSE(store.KeyExists(missing));
  EXPECT_FALSE(store.GetValue(missing, u"Any").has_value());
  EXPECT_TRUE(store.ValueNames(missing).empty());
  EXPECT_TRUE(store.SubkeyNames(missing).empty());
  EXPECT_FALSE(store.DeleteValue(missing, u"Any"));
  EXPECT_FALSE(store.DeleteTree(missing));
  EXPECT_FALSE(store.KeyExists(missing));  // reading never creates
}

// Reads and deletes say why nothing came back: a missing key or value is "not found".
inline void ReportsMissingAsNotFound(RegistryStore& store, const std::u16string& root) {
  ASSERT_TRUE(store.SetValue(root, u"Here", RegBinary({7})));
  const RegRead found = store.ReadValue(root, u"HERE");
  EXPECT_EQ(found.code, kRegOk);
  EXPECT_EQ(found.value, RegBinary({7}));
  EXPECT_FALSE(found.bytesFailed);
  EXPECT_EQ(store.ReadValue(root, u"Absent").code, kRegNotFound);
  EXPECT_EQ(store.ReadValue(root + u"\\NoKey", u"Here").code, kRegNotFound);
  EXPECT_EQ(store.RemoveValue(root + u"\\NoKey", u"Here"), kRegNotFound);
  EXPECT_EQ(store.RemoveValue(root, u"Absent"), kRegNotFound);
  EXPECT_EQ(store.RemoveValue(root, u"Here"), kRegOk);
  EXPECT_EQ(store.ReadValue(root, u"Here").code, kRegNotFound);
}

inline void ReplacesTypes(RegistryStore& store, const std::u16string& root) {
  ASSERT_TRUE(store.SetValue(root, u"V", RegDword(7)));
  ASSERT_TRUE(store.SetValue(root, u"V", RegSz(u"seven")));
  EXPECT_EQ(store.GetValue(root, u"V"), RegSz(u"seven"));
  EXPECT_EQ(RegValueDword(*store.GetValue(root, u"V")), std::nullopt);
}

inline const std::vector<Case>& All() {
  static const std::vector<Case> cases = {
      {"RoundTrips", RoundTrips},         {"NamesIgnoreCase", NamesIgnoreCase},
      {"DeletesValues", DeletesValues},   {"DeletesTrees", DeletesTrees},
      {"Enumerates", Enumerates},         {"CreatesKeysWithParents", CreatesKeysWithParents},
      {"MissingKeys", MissingKeys},       {"ReplacesTypes", ReplacesTypes},
      {"ReportsMissingAsNotFound", ReportsMissingAsNotFound},
  };
  return cases;
}

inline std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs one case below a fresh root key, clearing it before and after.
inline void RunCase(RegistryStore& store, const Case& c) {
  const std::u16string root = u"Software\\LumoraTests\\Registry\\" + Widen(c.name);
  store.DeleteTree(root);
  c.run(store, root);
  store.DeleteTree(root);
  EXPECT_FALSE(store.KeyExists(root));
}

}  // namespace registry_cases
