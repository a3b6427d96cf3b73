#include "diag/run_trace.h"

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/registry_text.h"
#include "platform/env.h"
#include "platform/registry.h"

namespace {

constexpr char16_t kEnableRegistryDebug[] = u"EnableRegistryDebug";
constexpr char16_t kCaptureContent[] = u"CaptureContent";
constexpr char16_t kTimeFormat[] = u"%04u-%02u-%02u %02u:%02u:%02u.%03u";
constexpr char16_t kTruncatedNote[] = u"... [truncated %d chars]";

std::u16string TimeStamp() {
  const LocalTime t = Env().Now();
  return Format16(kTimeFormat, unsigned{t.year}, unsigned{t.month}, unsigned{t.day}, unsigned{t.hour},
                  unsigned{t.minute}, unsigned{t.second}, unsigned{t.milliseconds});
}

// Registry DWORDs hold the 32-bit pattern; -1 reads back as 0xFFFFFFFF.
RegValue Number(int64_t value) { return RegDword(static_cast<uint32_t>(value)); }

}  // namespace

std::u16string TracePreview(std::u16string_view text) {
  if (text.size() <= kTracePreviewUnits) return std::u16string(text);
  std::u16string preview(text.substr(0, kTracePreviewUnits));
  preview += Format16(kTruncatedNote, static_cast<int>(text.size() - kTracePreviewUnits));
  return preview;
}

RunTrace::RunTrace(int mode) : root_(mode == 1 ? kLm3DebugKey : kLm2DebugKey) {}

std::u16string RunTrace::Path(std::u16string_view key) const { return JoinKey(root_, key); }

std::optional<uint32_t> RunTrace::ReadSwitch(std::u16string_view subkey, std::u16string_view name) const {
  const auto value = Registry().GetValue(Path(subkey), name);
  return value ? RegValueDword(*value) : std::nullopt;
}

std::optional<std::u16string> RunTrace::ReadText(std::u16string_view subkey, std::u16string_view name) const {
  const auto value = Registry().GetValue(Path(subkey), name);
  return value ? RegValueText(*value) : std::nullopt;
}

bool RunTrace::Enabled() const {
  return IsDebugLogEnabled() && ReadSwitch(u"", kEnableRegistryDebug).value_or(0) != 0;
}

bool RunTrace::CaptureContent() const { return ReadSwitch(u"", kCaptureContent).value_or(0) != 0; }

void RunTrace::BeginRun(bool fakeMode) {
  if (!Enabled()) return;
  Registry().DeleteTree(Path(kRunTraceLastRun));
  RunString(u"StartedAt", TimeStamp());
  RunString(u"Status", u"Started");
  RunNumber(u"FakeTranslationMode", fakeMode ? 1 : 0);
  RunNumber(u"RegistryCaptureContent", CaptureContent() ? 1 : 0);
}

void RunTrace::FinishRun(std::u16string_view status) {
  RunString(u"Status", status);
  RunString(u"FinishedAt", TimeStamp());
}

void RunTrace::MarkStage(std::u16string_view stage) { RunString(u"Stage", stage); }

void RunTrace::RunString(std::u16string_view name, std::u16string_view text) {
  KeyString(kRunTraceLastRun, name, text);
}

void RunTrace::RunNumber(std::u16string_view name, int64_t value) { KeyNumber(kRunTraceLastRun, name, value); }

void RunTrace::RunContent(std::u16string_view name, std::u16string_view text) {
  Content(kRunTraceLastRun, name, text);
}

void RunTrace::UnitString(int line, std::u16string_view name, std::u16string_view text, bool asContent) {
  if (asContent)
    Content(UnitKey(line), name, text);
  else
    KeyString(UnitKey(line), name, text);
}

void RunTrace::UnitNumber(int line, std::u16string_view name, int64_t value) { KeyNumber(UnitKey(line), name, value); }

void RunTrace::KeyString(std::u16string_view key, std::u16string_view name, std::u16string_view text) {
  if (Enabled()) Registry().SetValue(Path(key), name, RegSz(text));
}

void RunTrace::KeyNumber(std::u16string_view key, std::u16string_view name, int64_t value) {
  if (Enabled()) Registry().SetValue(Path(key), name, Number(value));
}

void RunTrace::KeyChunked(std::u16string_view key, std::u16string_view base, std::u16string_view text) {
  if (Enabled()) WriteChunkedText(Path(key), base, text);
}

void RunTrace::Content(std::u16string_view key, std::u16string_view name, std::u16string_view text) {
  if (!Enabled()) return;
  std::u16string previewName(name);
  previewName += u".Preview";
  Registry().SetValue(Path(key), previewName, RegSz(TracePreview(text)));
  if (CaptureContent()) WriteChunkedText(Path(key), name, text);
}
