// What the run trace must do against any registry store: the native tests run
// these against the in-memory and SQLite stores, the Windows tests against the
// real registry. Each case installs its switches and removes both roots after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/run_trace.h"
#include "platform/registry.h"

namespace run_trace_cases {

struct Case {
  const char* name;
  void (*run)(RegistryStore& store);
};

inline const std::u16string kLm2LastRun = std::u16string(kLm2DebugKey) + u"\\LastRun";

inline void SetSwitches(RegistryStore& store, bool debugLog, std::optional<RegValue> registryDebug,
                        bool capture = false) {
  store.SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(debugLog ? 1 : 0));
  ResetDebugLogSwitchForTesting();
  store.DeleteTree(kLm2DebugKey);
  if (registryDebug) store.SetValue(kLm2DebugKey, u"EnableRegistryDebug", *registryDebug);
  if (capture) store.SetValue(kLm2DebugKey, u"CaptureContent", RegDword(1));
}

inline std::optional<std::u16string> Text(RegistryStore& store, std::u16string_view key, std::u16string_view name) {
  const auto v = store.GetValue(key, name);
  return v ? RegValueText(*v) : std::nullopt;
}

inline std::optional<uint32_t> Dword(RegistryStore& store, std::u16string_view key, std::u16string_view name) {
  const auto v = store.GetValue(key, name);
  return v ? RegValueDword(*v) : std::nullopt;
}

// "YYYY-MM-DD hh:mm:ss.mmm"
inline bool IsTimeStamp(const std::optional<std::u16string>& text) {
  if (!text || text->size() != 23) return false;
  const std::u16string& t = *text;
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t want = i == 4 || i == 7 ? u'-' : i == 10 ? u' ' : i == 13 || i == 16 ? u':' : i == 19 ? u'.' : 0;
    if (want ? t[i] != want : (t[i] < u'0' || t[i] > u'9')) return false;
  }
  return true;
}

inline void NothingWithoutTheDebugLog(RegistryStore& store) {
  SetSwitches(store, false, RegDword(1));
  RunTrace trace(0);
  trace.BeginRun(false);
  trace.RunString(u"LMAction", u"Translate2 (Lumora)");
  trace.UnitNumber(3, u"Pass2Eligible", 1);
  EXPECT_FALSE(trace.Enabled());
  EXPECT_FALSE(store.KeyExists(kLm2LastRun));
}

inline void NothingWithoutANumericRegistrySwitch(RegistryStore& store) {
  for (const std::optional<RegValue>& registryDebug :
       {std::optional<RegValue>{}, std::optional(RegDword(0)), std::optional(RegSz(u"1"))}) {
    SetSwitches(store, true, registryDebug);
    RunTrace trace(0);
    trace.BeginRun(true);
    trace.RunContent(u"Pass1RequestLineBlock", u"[Line-1]: a");
    EXPECT_FALSE(store.KeyExists(kLm2LastRun));
  }
}

inline void BeginReplacesThePreviousRun(RegistryStore& store) {
  SetSwitches(store, true, RegDword(7));
  RunTrace trace(0);
  trace.BeginRun(false);
  for (int line : {1, 2, 40}) trace.UnitNumber(line, u"Pass2Eligible", 1);
  trace.RunNumber(u"CollectedUnitCount", 40);
  trace.BeginRun(true);
  EXPECT_FALSE(store.KeyExists(kLm2LastRun + u"\\Units"));
  EXPECT_FALSE(Dword(store, kLm2LastRun, u"CollectedUnitCount"));
  EXPECT_TRUE(IsTimeStamp(Text(store, kLm2LastRun, u"StartedAt")));
  EXPECT_EQ(Text(store, kLm2LastRun, u"Status"), u"Started");
  EXPECT_EQ(Dword(store, kLm2LastRun, u"FakeTranslationMode"), 1u);
  EXPECT_EQ(Dword(store, kLm2LastRun, u"RegistryCaptureContent"), 0u);
  trace.MarkStage(u"Pass1");
  trace.FinishRun(u"Canceled");
  EXPECT_EQ(Text(store, kLm2LastRun, u"Stage"), u"Pass1");
  EXPECT_EQ(Text(store, kLm2LastRun, u"Status"), u"Canceled");
  EXPECT_TRUE(IsTimeStamp(Text(store, kLm2LastRun, u"FinishedAt")));
}

inline void ContentIsPreviewedAndCapturedOnlyWhenAsked(RegistryStore& store) {
  std::u16string long600(600, u'x');
  for (size_t i = 0; i < long600.size(); ++i) long600[i] = static_cast<char16_t>(u'a' + i % 26);
  const std::u16string unitKey = kLm2LastRun + u"\\Units\\Line-5";
  for (bool capture : {false, true}) {
    SetSwitches(store, true, RegDword(1), capture);
    RunTrace trace(0);
    trace.BeginRun(false);
    EXPECT_EQ(Dword(store, kLm2LastRun, u"RegistryCaptureContent"), capture ? 1u : 0u);
    trace.UnitString(5, u"SourceUnitText", long600, true);
    trace.UnitString(5, u"Pass1TextSource", long600);  // not content: in full, under its own name
    trace.RunContent(u"Pass1RequestLineBlock", std::u16string(512, u'y'));
    EXPECT_EQ(Text(store, unitKey, u"SourceUnitText.Preview"), long600.substr(0, 512) + u"... [truncated 88 chars]");
    EXPECT_EQ(Text(store, unitKey, u"Pass1TextSource"), long600);
    EXPECT_EQ(Text(store, kLm2LastRun, u"Pass1RequestLineBlock.Preview"), std::u16string(512, u'y'));
    EXPECT_FALSE(store.GetValue(unitKey, u"SourceUnitText"));
    EXPECT_EQ(Dword(store, unitKey, u"SourceUnitText.Len"), capture ? std::optional(600u) : std::nullopt);
    EXPECT_EQ(Text(store, unitKey, u"SourceUnitText.000"), capture ? std::optional(long600) : std::nullopt);
  }
}

inline void NumbersAndLinkSubkeys(RegistryStore& store) {
  SetSwitches(store, true, RegDword(1));
  RunTrace trace(0);
  trace.BeginRun(false);
  trace.RunNumber(u"SelectionBoundaryTrimFirstLine", -1);
  trace.RunNumber(u"Lm3ApiRequestTimeoutMs", 60000);
  const std::u16string link = RunTrace::UnitKey(12) + u"\\Pass3Hyperlink00";
  trace.KeyString(link, u"InputUrl", u"https://example.com/a");
  trace.KeyNumber(link, u"ActionResult", 1);
  trace.KeyChunked(RunTrace::UnitKey(12), u"HwpmlRaw", std::u16string(30001, u'<'));
  RunTraceUnitSink sink(trace);
  {
    ScopedRunTraceSink scoped(&sink);
    CurrentRunTrace().UnitNumber(12, u"Pass3HyperlinkWholeUnitParseOk", 1);
    CurrentRunTrace().UnitString(12, u"Pass3HyperlinkWholeUnitVisible", std::u16string(513, u'v'), true);
  }
  const std::u16string unit = kLm2LastRun + u"\\Units\\Line-12";
  EXPECT_EQ(Dword(store, unit, u"Pass3HyperlinkWholeUnitParseOk"), 1u);
  EXPECT_EQ(Text(store, unit, u"Pass3HyperlinkWholeUnitVisible.Preview"),
            std::u16string(512, u'v') + u"... [truncated 1 chars]");
  EXPECT_EQ(Dword(store, kLm2LastRun, u"SelectionBoundaryTrimFirstLine"), 0xFFFFFFFFu);
  EXPECT_EQ(Dword(store, kLm2LastRun, u"Lm3ApiRequestTimeoutMs"), 60000u);
  EXPECT_EQ(Text(store, unit + u"\\Pass3Hyperlink00", u"InputUrl"), u"https://example.com/a");
  EXPECT_EQ(Dword(store, unit + u"\\Pass3Hyperlink00", u"ActionResult"), 1u);
  EXPECT_EQ(Dword(store, unit, u"HwpmlRaw.ChunkCount"), 2u);
  EXPECT_EQ(Text(store, unit, u"HwpmlRaw.001"), u"<");
}

inline void EachModeKeepsItsOwnRecord(RegistryStore& store) {
  SetSwitches(store, true, RegDword(1));
  store.SetValue(kLm3DebugKey, u"EnableRegistryDebug", RegDword(1));
  RunTrace lm3(1), lm2(0);
  EXPECT_EQ(lm3.Root(), kLm3DebugKey);
  lm3.BeginRun(false);
  lm3.RunString(u"LMAction", u"Vela Translate");
  lm2.BeginRun(false);
  lm2.FinishRun(u"Completed");
  EXPECT_EQ(Text(store, std::u16string(kLm3DebugKey) + u"\\LastRun", u"LMAction"), u"Vela Translate");
  EXPECT_EQ(Text(store, std::u16string(kLm3DebugKey) + u"\\LastRun", u"Status"), u"Started");
  EXPECT_EQ(Text(store, kLm2LastRun, u"Status"), u"Completed");
  store.DeleteTree(kLm3DebugKey);
}

inline void SwitchesOfOtherTypesCountAsAbsent(RegistryStore& store) {
  SetSwitches(store, false, std::nullopt);
  const std::u16string sim = std::u16string(kLm2DebugKey) + u"\\Sim";
  store.SetValue(kLm2DebugKey, u"EnableDomDocCache", RegDword(0));
  store.SetValue(kLm2DebugKey, u"Lm3StrictOnePass", RegSz(u"1"));
  store.SetValue(sim, u"EnablePass1ResponseOverride", RegDword(1));
  store.SetValue(sim, u"Pass1ResponseLineBlock",
                 RegValue{RegType::ExpandSz, RegSz(u"[Line-1]: A").data});
  RunTrace trace(0);
  EXPECT_EQ(trace.ReadSwitch(u"", u"EnableDomDocCache"), 0u);
  EXPECT_FALSE(trace.ReadSwitch(u"", u"Lm3StrictOnePass"));
  EXPECT_FALSE(trace.ReadSwitch(u"", u"Missing"));
  EXPECT_EQ(trace.ReadSwitch(kRunTraceSim, u"EnablePass1ResponseOverride"), 1u);
  EXPECT_EQ(trace.ReadText(kRunTraceSim, u"Pass1ResponseLineBlock"), u"[Line-1]: A");
  EXPECT_FALSE(trace.ReadText(kRunTraceSim, u"EnablePass1ResponseOverride"));
}

inline std::vector<Case> All() {
  return {
      {"NothingWithoutTheDebugLog", NothingWithoutTheDebugLog},
      {"NothingWithoutANumericRegistrySwitch", NothingWithoutANumericRegistrySwitch},
      {"BeginReplacesThePreviousRun", BeginReplacesThePreviousRun},
      {"ContentIsPreviewedAndCapturedOnlyWhenAsked", ContentIsPreviewedAndCapturedOnlyWhenAsked},
      {"NumbersAndLinkSubkeys", NumbersAndLinkSubkeys},
      {"EachModeKeepsItsOwnRecord", EachModeKeepsItsOwnRecord},
      {"SwitchesOfOtherTypesCountAsAbsent", SwitchesOfOtherTypesCountAsAbsent},
  };
}

inline std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Runs one case with `store` as the process-wide registry, then clears what it wrote.
inline void RunCase(RegistryStore& store, const Case& c) {
  RegistryStore* previous = SetRegistryOverride(&store);
  c.run(store);
  store.DeleteTree(kLm2DebugKey);
  store.DeleteTree(kDebugSwitchKey);
  ResetDebugLogSwitchForTesting();
  SetRegistryOverride(previous);
}

}  // namespace run_trace_cases
