#include "diag/run_trace_sink.h"

namespace {

class DroppingSink : public RunTraceSink {
 public:
  void UnitString(int32_t, std::u16string_view, std::u16string_view, bool) override {}
  void UnitNumber(int32_t, std::u16string_view, uint32_t) override {}
};

DroppingSink gDropping;
thread_local RunTraceSink* gSink = nullptr;

}  // namespace

RunTraceSink& CurrentRunTrace() { return gSink ? *gSink : gDropping; }

void SetRunTraceSink(RunTraceSink* sink) { gSink = sink; }

ScopedRunTraceSink::ScopedRunTraceSink(RunTraceSink* sink) : saved_(gSink) { gSink = sink; }
ScopedRunTraceSink::~ScopedRunTraceSink() { gSink = saved_; }
