// The apply trace: the last write-back run recorded under
// HKCU\Software\Lumora\ApplyDebug\<subkey>, written only while diagnostics are on.
// Every write opens the key, sets one value and closes it; failures are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diag/registry_text.h"

inline constexpr char16_t kApplyDebugKey[] = u"Software\\Lumora\\ApplyDebug";
inline constexpr char16_t kApplyLastRun[] = u"LastRun";

// A REG_SZ value (with its terminating zero).
void WriteApplyString(std::u16string_view subkey, std::u16string_view name, std::u16string_view text);
// A REG_DWORD value; a negative number is stored as 0.
void WriteApplyDword(std::u16string_view subkey, std::u16string_view name, int64_t number);
// A long text as "<base>.Len", "<base>.ChunkCount" and pieces "<base>.000", "<base>.001", ...
void WriteApplyChunked(std::u16string_view subkey, std::u16string_view base, std::u16string_view text);
// Replaces the previous run: deletes LastRun, then writes its start values.
void StartApplyRun(std::u16string_view modeTag, int32_t updateCount);
// The text of a chunked value as a reader joins it; empty when absent.
std::u16string ReadApplyChunked(std::u16string_view subkey, std::u16string_view base);

// The running counters of one run and the trace they are written with.
struct ApplyProgress {
  int32_t attempted = 0;
  int32_t applied = 0;
  int32_t lineExceptions = 0;
  const std::u16string* trace = nullptr;
  int64_t lastWrittenAttempted = -1;  // none written yet
};
// Writes the "...SoFar" counters and the chunked "Trace", unless not forced and
// the attempted count is the one of the previous progress write.
void WriteApplyProgress(ApplyProgress& progress, bool force);
