#include "pipeline/line/snippet_path.h"

#include <chrono>
#include <future>

#include "addin/runtime_stamp.h"
#include "common/text.h"
#include "hwp/hwp_actions.h"
#include "hwp/text_normalize.h"
#include "pipeline/line/batch_loop.h"
#include "pipeline/line/line_protocol.h"
#include "pipeline/line/line_redaction.h"
#include "pipeline/line/line_text.h"

namespace {

constexpr char16_t kEmptyAfterNormalization[] = u"Selected text is empty after normalization.";
constexpr char16_t kBlankLanguage[] =
    u"Target language is blank and prompt suffix is blank.\r\n\r\nSet a target language in 'Lumora Settings' OR "
    u"specify translation direction in 'Translation Prompt'.";
constexpr char16_t kTranslatingStage[] = u"Translating selected text";
constexpr char16_t kWaitingStage[] = u"Selected text: waiting for translation (try %d/3)";
constexpr char16_t kStoppingStage[] = u"Stopping after current translation request";
constexpr char16_t kCompletedStage[] = u"Completed";
constexpr char16_t kTimedOutNote[] = u"Translation request timed out; retrying.";
constexpr char16_t kFailedDefault[] = u"Failed to translate selected text.";
constexpr char16_t kEmptyTranslation[] = u"Translation returned empty text for the selected snippet.";
constexpr char16_t kReplaceFailed[] =
    u"Could not replace the current selection.\r\nFallback line-based replacement also failed.\r\n\r\n";
constexpr char16_t kFakeSnippetPrefix[] = u"[FAKE] ";
constexpr char16_t kPlaceholderSentence[] =
    u"Do not translate, reformat, split, or alter placeholders like {{REDACTED_1}} / {{REDACTED_EMAIL_1}}. Keep them "
    u"EXACTLY unchanged.\r\n";
constexpr char16_t kLanguagePrompt[] =
    u"Translate the following selected text into %s.\r\nOutput ONLY the translated text.\r\nDo not add labels, "
    u"Line-N prefixes, JSON, or commentary.\r\nPreserve symbols/bullets as literal characters.\r\n%s\r\n"
    u"SELECTED_TEXT:\r\n%s\r\n";
constexpr char16_t kInstructionPrompt[] =
    u"Translate the following selected text according to these instructions.\r\nOutput ONLY the translated text.\r\n"
    u"Do not add labels, Line-N prefixes, JSON, or commentary.\r\n%s\r\n";
constexpr char16_t kSelectedTextHeader[] = u"\r\nSELECTED_TEXT:\r\n";
constexpr uint32_t kCompletedHoldMs = 120;

// What the snippet request gave: the reply, or why there is none.
struct SnippetReply {
  bool ok = false;
  bool stopped = false;
  std::u16string text;
  std::u16string error;
};

// One request on a worker task while the UI thread pumps; `stopped` when Stop was seen.
OpenAIResponseResult WaitForRequest(LineRun& run, const std::u16string& prompt, const std::u16string& id,
                                    int attempt, bool& stopped) {
  OpenAISettings& settings = run.settings;
  std::future<OpenAIResponseResult> pending =
      std::async(std::launch::async, [&settings, prompt, id] { return TranslateRaw(settings, prompt, id); });
  for (int passes = 0; pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++passes) {
    if (!stopped && run.progress.StopRequested()) stopped = true;
    if (stopped) run.progress.Stage(1, 1, kStoppingStage);
    else run.progress.Stage(1, 1, Format16(kWaitingStage, attempt) + std::u16string((passes / 4) % 4, u'.'));
    PumpMessagesFor(kIdlePumpMs);
  }
  return pending.get();
}

SnippetReply RequestSnippet(LineRun& run, const std::u16string& prompt, const std::u16string& selected) {
  SnippetReply reply;
  if (run.fakeMode) {
    reply.ok = true;
    reply.text = kFakeSnippetPrefix + selected;
    return reply;
  }
  const std::u16string id = MakeRequestId();
  for (int attempt = 1; attempt <= kSnippetAttempts; ++attempt) {
    const OpenAIResponseResult result = WaitForRequest(run, prompt, id, attempt, reply.stopped);
    if (reply.stopped) return reply;
    if (result.ok) {
      reply.ok = true;
      reply.text = result.outputText;
      return reply;
    }
    if (!result.timedOut) {
      reply.error = result.error;
      return reply;
    }
    reply.error = kTimedOutNote;
  }
  return reply;
}

void Complete(LineRun& run) {
  run.progress.Stage(1, 1, kCompletedStage);
  PumpMessagesFor(kCompletedHoldMs);
  run.progress.Close();
}

}  // namespace

std::u16string BuildSnippetPrompt(std::u16string_view targetLanguage, std::u16string_view promptSuffix,
                                  bool redacted, std::u16string_view selectedText) {
  const std::u16string placeholder = redacted ? kPlaceholderSentence : u"";
  const std::u16string selected(selectedText);
  const std::u16string suffix(TrimWhiteSpace(promptSuffix));
  if (suffix.empty()) {
    const std::u16string language(targetLanguage);
    return Format16(kLanguagePrompt, language.c_str(), placeholder.c_str(), selected.c_str());
  }
  std::u16string prompt = Format16(kInstructionPrompt, placeholder.c_str()) + suffix;
  if (!prompt.ends_with(u"\r\n")) prompt += u"\r\n";
  return prompt + kSelectedTextHeader + selected + u"\r\n";
}

std::u16string SnippetTranslationFromReply(std::u16string_view outputText) {
  for (const auto& [line, text] : ParseLineReply(outputText))
    if (!text.empty()) return text;
  return std::u16string(outputText);
}

void TranslateSnippet(LineRun& run) {
  const std::u16string original = run.selection.selectedText;
  std::u16string selected = original;
  std::u16string suffix = run.settings.promptSuffix;
  RedactionPlaceholders placeholders;
  if (RedactionInEffect(run.rules)) {
    RedactionResult redacted = RedactText(selected, suffix, run.rules);
    if (redacted.anyRedacted) {
      selected = std::move(redacted.text);
      suffix = std::move(redacted.companionText);
      placeholders = std::move(redacted.placeholders);
    }
  }
  // The text goes out as selected: its edge spaces are part of what the reply replaces.
  if (NormalizeForCompare(selected).empty()) return FailRun(run, kTranslateTitle, kEmptyAfterNormalization);
  if (TrimWhiteSpace(suffix).empty() && TrimWhiteSpace(run.settings.targetLanguage).empty())
    return FailRun(run, kTranslateTitle, kBlankLanguage);
  run.progress.Stage(0, 1, kTranslatingStage);
  PumpMessages();
  const std::u16string prompt =
      BuildSnippetPrompt(run.settings.targetLanguage, suffix, !placeholders.empty(), selected);
  const SnippetReply reply = RequestSnippet(run, prompt, selected);
  if (reply.stopped) return run.progress.Close();
  if (!reply.ok) return FailRun(run, kTranslateErrorTitle, reply.error.empty() ? kFailedDefault : reply.error);
  std::u16string translation = SnippetTranslationFromReply(reply.text);
  if (!placeholders.empty()) translation = RestorePlaceholders(translation, placeholders);
  if (translation.empty()) return FailRun(run, kTranslateTitle, kEmptyTranslation);
  std::u16string reason;
  // Without a selection an insertion would add text instead of replacing it.
  const bool replaced = run.hwp.GetSelectionMode() > 0 && ReplaceSelectionText(run.hwp, translation);
  if (!replaced && !ReplaceSnippetByLine(run, original, translation, reason))
    return FailRun(run, kTranslateTitle, kReplaceFailed + reason);
  Complete(run);
}
