/*
 * Opens a formatted translation run before any unit exists: the entry log, settings with fake mode
 * and redaction rules, the trace begun with the run's identity, the sign-in check, and in Vela
 * mode the one-pass switches and the whole-document DOM cache. RecordLm3Switches sets
 * docCacheEnabled and strictOnePass in the calling thread's RichRunThreadState, and
 * BuildDocumentCache reads them, so it has to run first. The export and parse counters go into the
 * same state for the run totals. Failures come back as RichStageResult values for the driver to
 * finish.
 */
#include "pipeline/rich/rich_run_start.h"

#include <algorithm>

#include "addin/runtime_stamp.h"
#include "addin/translate_mode.h"
#include "diag/debuglog.h"
#include "markup/doc_cache_export.h"
#include "pipeline/line/fake_mode.h"
#include "pipeline/line/rules_prompt.h"
#include "pipeline/rich/rich_run_state.h"
#include "platform/env.h"
#include "service/session.h"

namespace {

constexpr char16_t kEntered[] = u"%s Entered %s";
constexpr char16_t kRulesCanceled[] = u"%s Redaction settings load canceled translation.";
constexpr char16_t kAuthNotReady[] =
    u"Lumora account authentication is not ready.\r\nOpen 'Lumora Settings' and sign in.\r\n\r\n";
constexpr char16_t kAuthFailedStatus[] = u"AuthFailed";
constexpr char16_t kLegacyEngine[] = u"legacy_stream_scanner";
constexpr char16_t kDomEngine[] = u"pugixml_dom_in_memory";
constexpr char16_t kDocCacheSwitch[] = u"EnableDomDocCache";
constexpr char16_t kStrictSwitch[] = u"Lm3StrictOnePass";
constexpr char16_t kForcedOn[] = u"forced_on_lm3_persistent_dom";
constexpr char16_t kLoadingDom[] = u"Loading HWPML2X DOM (single pass)";
constexpr int kLoadingDomPosition = 4;
constexpr char16_t kDomFailedStatus[] = u"Lm3DomInitFailed";
constexpr char16_t kDomFailed[] = u"LM3 failed to initialize one-pass HWPML2X DOM parsing.\r\n\r\n";
constexpr char16_t kNoDetail[] = u"(no detail)";

std::u16string Tag(const RichRun& run) { return std::u16string(TranslateLogTag(run.mode)); }

// True when email auto-redaction is on or at least one rule has non-empty match text; a list
// holding only rules with empty match text counts as not configured.
bool RulesConfigured(const RedactionRules& rules) {
  return rules.autoRedactEmail ||
         std::any_of(rules.rules.begin(), rules.rules.end(), [](const RedactionRule& r) { return !r.matchText.empty(); });
}

void RecordIdentity(RichRun& run) {
  RunTrace& trace = run.trace;
  trace.RunString(u"RuntimeVersion", kRuntimeVersion);
  trace.RunString(u"RuntimeBuildStamp", BuildStamp());
  trace.RunString(u"LoadedModulePath", GetModulePathForLog());
  trace.RunString(u"LM2Mode", TranslatePipelineTag(run.mode));
  trace.RunString(u"LMAction", TranslateActionName(run.mode));
  trace.RunString(u"HwpmlParserEngine", run.mode == kTranslateModeVela ? kDomEngine : kLegacyEngine);
}

// Writes a present flag and the value, with 0 for an absent switch: absent gives 0 and 0, a switch
// set to 5 gives 1 and 5, so only the present flag tells an absent switch from one set to 0.
void RecordSwitch(RunTrace& trace, const char16_t* name, const char16_t* presentName, const char16_t* valueName) {
  const std::optional<uint32_t> value = trace.ReadSwitch({}, name);
  trace.RunNumber(presentName, value ? 1 : 0);
  trace.RunNumber(valueName, value.value_or(0));
}

}  // namespace

void LogRunEntered(const RichRun& run) {
  const std::u16string line =
      Format16(kEntered, Tag(run).c_str(), std::u16string(TranslateActionName(run.mode)).c_str());
  if (IsDebugLogEnabled()) Env().DebuggerOutput(line + u"\r\n");
  DebugLog(line);
  LogRuntimeStampOnce();
}

// Rules load before BeginRun, so when the user declines the reset the function returns false
// having logged one line and begun no trace run.
bool LoadRunInputs(RichRun& run) {
  run.settings = LoadSettings();
  run.fakeMode = IsFakeTranslationEnabled(run.settings);
  if (!LoadRulesWithResetPrompt(run.rules)) {
    DebugLogF(kRulesCanceled, Tag(run).c_str());
    return false;
  }
  run.trace.BeginRun(run.fakeMode);
  run.trace.RunNumber(u"RedactionConfigured", RulesConfigured(run.rules) ? 1 : 0);
  RecordIdentity(run);
  return true;
}

RichStageResult CheckRunSignIn(RichRun& run) {
  if (run.fakeMode) return RichStageResult::Success();
  std::u16string error;
  if (EnsureAuthenticated(run.settings, error)) return RichStageResult::Success();
  run.trace.RunString(u"AuthError", error);
  // The fixed sign-in notice is followed directly by the service's error text.
  return RichStageResult::Failure(kAuthFailedStatus, {}, kAuthNotReady + error);
}

void RecordLm3Switches(RichRun& run) {
  RunTrace& trace = run.trace;
  // The raw EnableDomDocCache value feeds only Lm3DocCacheRequested, 1 when present and non-zero;
  // the state flags below are set to true whatever either switch holds.
  const std::optional<uint32_t> cache = trace.ReadSwitch({}, kDocCacheSwitch);
  RecordSwitch(trace, kDocCacheSwitch, u"Lm3DocCacheOverridePresent", u"Lm3DocCacheOverrideValue");
  RecordSwitch(trace, kStrictSwitch, u"Lm3StrictOverridePresent", u"Lm3StrictOverrideValue");
  trace.RunNumber(u"Lm3DocCacheRequested", cache && *cache != 0 ? 1 : 0);
  RichRunThreadState& state = CurrentRichRunState();
  state.docCacheEnabled = true;
  state.strictOnePass = true;
  trace.RunNumber(u"Lm3DocCacheEnabled", 1);
  trace.RunNumber(u"Lm3DocCacheUnitLimit", 0);
  trace.RunString(u"Lm3DocCacheDecision", kForcedOn);
  trace.RunNumber(u"Lm3StrictOnePass", 1);
}

RichStageResult BuildDocumentCache(RichRun& run) {
  RichRunThreadState& state = CurrentRichRunState();
  // Outside Vela mode, or with the cache flag off, nothing is exported and the progress is left
  // where it was.
  if (run.mode != kTranslateModeVela || !state.docCacheEnabled) return RichStageResult::Success();
  run.progress.Stage(kLoadingDomPosition, 100, kLoadingDom);
  PumpMessages();
  const HwpmlDocumentExporter exporter = HostDocumentExporter(run.hwp);
  std::u16string warning;
  HwpmlRunCounters counters;
  const bool ok = run.docCache.EnsureReady(state.docCacheEnabled, true, exporter, warning, &counters);
  // The counts add to the thread state, which the driver's totals read at the end of the run.
  state.HwpmlDocExportCallCount += counters.wholeDocumentExports;
  state.HwpmlDomDocParseCount += counters.documentDomParses;
  run.trace.RunNumber(u"Lm3DomInitOk", ok ? 1 : 0);
  if (!warning.empty()) run.trace.RunString(u"Lm3DomInitWarn", warning);
  // A failed build stops the run only under strict one-pass; otherwise it counts as success, with
  // any warning already traced.
  if (ok || !state.strictOnePass) return RichStageResult::Success();
  return RichStageResult::Failure(kDomFailedStatus, {}, kDomFailed + (warning.empty() ? kNoDetail : warning));
}
