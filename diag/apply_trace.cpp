#include "diag/apply_trace.h"

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/registry_text.h"
#include "platform/env.h"
#include "platform/registry.h"

namespace {

constexpr char16_t kStartedAt[] = u"StartedAt";
constexpr char16_t kStartedAtFormat[] = u"%04d-%02d-%02d %02d:%02d:%02d.%03d";
constexpr char16_t kModeTag[] = u"ModeTag";
constexpr char16_t kUpdatesCount[] = u"UpdatesCount";
constexpr char16_t kStatus[] = u"Status";
constexpr char16_t kStatusRunning[] = u"Running";
constexpr char16_t kTrace[] = u"Trace";

std::u16string KeyPath(std::u16string_view subkey) { return JoinKey(kApplyDebugKey, subkey); }

void SetValue(std::u16string_view subkey, std::u16string_view name, const RegValue& value) {
  if (!IsDebugLogEnabled()) return;
  Registry().SetValue(KeyPath(subkey), name, value);
}

}  // namespace

void WriteApplyString(std::u16string_view subkey, std::u16string_view name, std::u16string_view text) {
  SetValue(subkey, name, RegSz(text));
}

void WriteApplyDword(std::u16string_view subkey, std::u16string_view name, int64_t number) {
  const uint32_t stored = number < 0 ? 0u : static_cast<uint32_t>(number);
  SetValue(subkey, name, RegDword(stored));
}

void WriteApplyChunked(std::u16string_view subkey, std::u16string_view base, std::u16string_view text) {
  if (!IsDebugLogEnabled()) return;
  WriteChunkedText(KeyPath(subkey), base, text);
}

std::u16string ReadApplyChunked(std::u16string_view subkey, std::u16string_view base) {
  return ReadChunkedText(KeyPath(subkey), base);
}

void StartApplyRun(std::u16string_view modeTag, int32_t updateCount) {
  if (!IsDebugLogEnabled()) return;
  Registry().DeleteTree(KeyPath(kApplyLastRun));
  const LocalTime t = Env().Now();
  WriteApplyString(kApplyLastRun, kStartedAt,
                   Format16(kStartedAtFormat, t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds));
  WriteApplyString(kApplyLastRun, kModeTag, modeTag);
  WriteApplyDword(kApplyLastRun, kUpdatesCount, updateCount);
  WriteApplyString(kApplyLastRun, kStatus, kStatusRunning);
}

void WriteApplyProgress(ApplyProgress& progress, bool force) {
  if (!force && progress.attempted == progress.lastWrittenAttempted) return;
  progress.lastWrittenAttempted = progress.attempted;
  WriteApplyDword(kApplyLastRun, u"AttemptedSoFar", progress.attempted);
  WriteApplyDword(kApplyLastRun, u"AppliedSoFar", progress.applied);
  WriteApplyDword(kApplyLastRun, u"LineExceptionsSoFar", progress.lineExceptions);
  WriteApplyChunked(kApplyLastRun, kTrace, progress.trace ? std::u16string_view(*progress.trace) : u"");
}
