#include "pipeline/line/translate_action.h"

#include <exception>

#include "common/text.h"
#include "diag/debuglog.h"
#include "pipeline/line/fake_mode.h"
#include "pipeline/line/line_path.h"
#include "pipeline/line/line_run.h"
#include "pipeline/line/line_text.h"
#include "pipeline/line/rules_prompt.h"
#include "pipeline/line/selection_analysis.h"
#include "pipeline/line/snippet_path.h"
#include "platform/env.h"
#include "service/session.h"

namespace {

constexpr char16_t kEntered[] = u"[OpenAI] Entered OnUserActionTranslate";
constexpr char16_t kEnteredProbe[] = u"[OpenAI] Entered OnUserActionTranslate (step/log probe)";
constexpr char16_t kLoadingSettings[] = u"[OpenAI] Loading settings...";
constexpr char16_t kSettingsLoaded[] = u"[OpenAI] Settings loaded.";
constexpr char16_t kRulesCanceled[] = u"[OpenAI] Redaction settings load canceled translation.";
constexpr char16_t kAuthMissing[] = u"[OpenAI] Authentication missing or invalid; translation aborted.";
constexpr char16_t kAuthTitle[] = u"Lumora";
constexpr char16_t kAuthNotReady[] =
    u"Lumora account authentication is not ready.\r\nOpen 'Lumora Settings' and sign in.\r\n\r\n";
constexpr char16_t kFakeMode[] = u"[OpenAI] Fake translation mode enabled.";
constexpr char16_t kNotCaptured[] = u"A selection exists, but selected text could not be captured.";
constexpr char16_t kHandlerException[] = u"[OpenAI] OnUserActionTranslate exception: %S";
constexpr char16_t kHandlerUnknown[] = u"[OpenAI] OnUserActionTranslate unknown exception.";

void LogEntry() {
  const bool on = IsDebugLogEnabled();
  if (on) Env().DebuggerOutput(std::u16string(kEntered) + u"\r\n");
  DebugLog(kEntered);
  if (on) {
    WriteLogLine(kEnteredProbe);
    Env().DebuggerOutput(std::u16string(kEnteredProbe) + u"\r\n");
  }
}

bool LoadRulesForRun(LineRun& run) {
  if (LoadRulesWithResetPrompt(run.rules)) return true;
  DebugLog(kRulesCanceled);
  return false;
}

bool CheckSession(LineRun& run) {
  if (run.fakeMode) {
    DebugLog(kFakeMode);
    return true;
  }
  std::u16string error;
  if (EnsureAuthenticated(run.settings, error)) return true;
  DebugLog(kAuthMissing);
  ShowMessageBox(kAuthTitle, kAuthNotReady + error, MessageIcon::Error);
  return false;
}

// The exact-selection path needs the selected text itself.
bool SelectionCaptured(const SelectionAnalysis& selection) {
  if (!selection.exactPath || !TrimWhiteSpace(selection.selectedText).empty()) return true;
  std::u16string text = kNotCaptured;
  if (!selection.scanError.empty()) text += u"\r\n\r\n" + selection.scanError;
  ShowMessageBox(kTranslateTitle, text, MessageIcon::Error);
  return false;
}

void RunTranslate(CHwpObject& hwp) {
  LogEntry();
  LineRun run(hwp);
  DebugLog(kLoadingSettings);
  run.settings = LoadSettings();
  DebugLog(kSettingsLoaded);
  run.fakeMode = IsFakeTranslationEnabled(run.settings);
  if (!LoadRulesForRun(run)) return;
  AnalyseSelection(hwp, run.selection);
  if (!SelectionCaptured(run.selection) || !CheckSession(run)) return;
  run.progress.Open();
  if (run.selection.exactPath) TranslateSnippet(run);
  else RunLinePath(run);
}

}  // namespace

void FailRun(LineRun& run, std::u16string_view title, std::u16string_view text) {
  run.progress.Close();
  ShowMessageBox(title, text, MessageIcon::Error);
}

int OnUserActionTranslate(CHwpObject& hwp) {
  try {
    RunTranslate(hwp);
  } catch (const std::exception& e) {
    DebugLogAlwaysFormat(kHandlerException, e.what());
  } catch (...) {
    DebugLog(kHandlerUnknown);
  }
  return 1;
}
