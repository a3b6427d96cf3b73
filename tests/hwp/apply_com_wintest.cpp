// The line map and the write-back through genuine COM: the document host exposed
// as a real IDispatch, driven by the Windows build of the document code, with the
// apply trace landing in the registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "diag/debuglog.h"
#include "dochost/com_server_win32.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "hwp/com_dispatch_win32.h"
#include "hwp/doc_scan.h"
#include "hwp/text_applier.h"
#include "platform/registry.h"

namespace {

constexpr wchar_t kLastRun[] = L"Software\\Lumora\\ApplyDebug\\LastRun";

std::wstring ReadString(HKEY key, const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return L"(missing)";
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
    return L"(missing)";
  text.resize(wcslen(text.c_str()));
  return text;
}

DWORD ReadDword(HKEY key, const wchar_t* name) {
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return 0xFFFFFFFF;
  return value;
}

// Diagnostics on for the test, as the user would switch them on.
class DiagnosticsOn {
 public:
  DiagnosticsOn() {
    Registry().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
  }
  ~DiagnosticsOn() {
    Registry().DeleteValue(kDebugSwitchKey, u"EnableDebug");
    ResetDebugLogSwitchForTesting();
  }
};

TEST(ApplyOverCom, ScansAndWritesBackThroughRealIDispatch) {
  DiagnosticsOn diagnostics;
  dochost::DocumentHost host;
  dochost::Document doc = dochost::MakeDocument({u"Hello world", u"", u"\uD55C\uAE00 line", u"Last"});
  dochost::AppendTable(doc, 0, 1, {{u"cell one", u"12"}});
  host.SetDocument(std::move(doc));

  IDispatch* exported = dochost::ExportAsComDispatch(host.HwpObject().get());
  ASSERT_NE(exported, nullptr);
  DispatchPtr com = WrapComDispatch(exported, ComOwnership::kRetain);
  exported->Release();
  CHwpObject hwp(com.get());

  const LineMap map = BuildLineMap(hwp);
  EXPECT_EQ(map.text, u"[Page 1]\r\nLine-1: Hello world\r\nLine-2: cell one\r\nLine-3: 12\r\n"
                      u"Line-4: \uD55C\uAE00 line\r\nLine-5: Last\r\n");
  ASSERT_EQ(map.units.size(), 5u);
  EXPECT_EQ(map.units[1].depth, 1);

  const LineTextMap updates{{1, u"Bonjour"}, {2, u"cellule"}, {4, u"Korean line"}, {5, u"Last"}};
  EXPECT_EQ(HwpTextApplier::Apply(hwp, updates, map.units), 3);
  EXPECT_EQ(BuildLineMap(hwp).text, u"[Page 1]\r\nLine-1: Bonjour\r\nLine-2: cellule\r\nLine-3: 12\r\n"
                                    u"Line-4: Korean line\r\nLine-5: Last\r\n");

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kLastRun, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(ReadString(key, L"Status"), L"Completed");
  EXPECT_EQ(ReadString(key, L"ModeTag"), L"HwpTextApplier::Apply");
  EXPECT_EQ(ReadDword(key, L"Applied"), 3u);
  EXPECT_EQ(ReadDword(key, L"Attempted"), 4u);
  EXPECT_EQ(ReadDword(key, L"Trace.ChunkCount"), 1u);
  const std::wstring trace = ReadString(key, L"Trace.000");
  RegCloseKey(key);
  EXPECT_EQ(trace.rfind(L"OpenAI Apply Trace\r\nupdates=4\r\n", 0), 0u);
}

}  // namespace
