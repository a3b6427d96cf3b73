// The run trace as the markup layer's unit trace writer, so the link-token
// statistics land under the unit's key of the current run.
#pragma once

#include "diag/run_trace.h"
#include "markup/link_trace.h"

class RunTraceUnitWriter : public UnitTraceWriter {
 public:
  explicit RunTraceUnitWriter(RunTrace& trace) : trace_(trace) {}
  bool ContentCaptureOn() const override { return trace_.Enabled() && trace_.CaptureContent(); }
  void WriteDword(std::u16string_view key, std::u16string_view name, uint32_t value) override {
    trace_.KeyNumber(key, name, value);
  }
  void WriteText(std::u16string_view key, std::u16string_view name, std::u16string_view text) override {
    trace_.KeyString(key, name, text);
  }

 private:
  RunTrace& trace_;
};
