// Where document appliers write per-unit values of the rich run trace. The run
// trace installs its writer for the duration of a run; until then (and on threads
// without a run) the writes go nowhere.
#pragma once

#include <cstdint>
#include <string_view>

class RunTraceSink {
 public:
  virtual ~RunTraceSink() = default;
  // A text under the unit key of `line`; `asContent` texts follow the preview rule.
  virtual void UnitString(int32_t line, std::u16string_view name, std::u16string_view text, bool asContent) = 0;
  virtual void UnitNumber(int32_t line, std::u16string_view name, uint32_t value) = 0;
};

// The calling thread's sink (a sink that drops everything when none is installed).
RunTraceSink& CurrentRunTrace();
// Installs `sink` for the calling thread; null restores the dropping sink.
void SetRunTraceSink(RunTraceSink* sink);

// Installs a sink for a scope and restores the previous one on every exit.
class ScopedRunTraceSink {
 public:
  explicit ScopedRunTraceSink(RunTraceSink* sink);
  ~ScopedRunTraceSink();
  ScopedRunTraceSink(const ScopedRunTraceSink&) = delete;
  ScopedRunTraceSink& operator=(const ScopedRunTraceSink&) = delete;

 private:
  RunTraceSink* saved_;
};
