// The run trace of the rich-format actions: one record of the last run per mode
// under HKCU\Software\Lumora\LM2Debug or LM3Debug ("LastRun" with a subkey per
// unit), written only while the debug log and the root's EnableRegistryDebug are
// on. Each write opens its key, sets one value and closes it; failures are ignored,
// so a run never fails because of its trace. The same root holds the debug
// switches the pipeline reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "diag/run_trace_sink.h"

inline constexpr char16_t kLm2DebugKey[] = u"Software\\Lumora\\LM2Debug";
inline constexpr char16_t kLm3DebugKey[] = u"Software\\Lumora\\LM3Debug";
inline constexpr char16_t kRunTraceLastRun[] = u"LastRun";
inline constexpr char16_t kRunTraceSim[] = u"Sim";
inline constexpr size_t kTracePreviewUnits = 512;

// The final statuses a run can finish with.
inline constexpr char16_t kRunStatusCompleted[] = u"Completed";
inline constexpr char16_t kRunStatusCanceled[] = u"Canceled";

// A text as the preview rule stores it: the first 512 units, and for a longer text
// "... [truncated N chars]" with the number of units cut.
std::u16string TracePreview(std::u16string_view text);

class RunTrace {
 public:
  // The trace of mode 1 (LM3) or of any other mode (LM2).
  explicit RunTrace(int mode);

  // The root key below HKCU, "Software\Lumora\LM2Debug" or "...\LM3Debug".
  const std::u16string& Root() const { return root_; }
  // "LastRun\Units\Line-<line>", relative to the root. Inline, so the markup
  // layer can name unit keys without linking the registry.
  static std::u16string UnitKey(int line) { return Format16(u"LastRun\\Units\\Line-%d", line); }

  // Debug log on and EnableRegistryDebug a non-zero DWORD; asked at every write.
  bool Enabled() const;
  // CaptureContent a non-zero DWORD.
  bool CaptureContent() const;
  // A DWORD switch below the root (subkey may be empty); nullopt when absent or of another type.
  std::optional<uint32_t> ReadSwitch(std::u16string_view subkey, std::u16string_view name) const;
  // A REG_SZ/REG_EXPAND_SZ below the root; nullopt when absent or of another type.
  std::optional<std::u16string> ReadText(std::u16string_view subkey, std::u16string_view name) const;

  // Deletes the previous LastRun with every subkey, then writes StartedAt, Status
  // "Started", FakeTranslationMode and RegistryCaptureContent.
  void BeginRun(bool fakeMode);
  // Status and FinishedAt.
  void FinishRun(std::u16string_view status);
  // The current stage as Stage.
  void MarkStage(std::u16string_view stage);

  void RunString(std::u16string_view name, std::u16string_view text);
  void RunNumber(std::u16string_view name, int64_t value);
  // The preview rule under LastRun: "<name>.Preview", and the whole text chunked
  // under the name itself when content capture is on.
  void RunContent(std::u16string_view name, std::u16string_view text);

  // A unit text: in full under its name, or by the preview rule when it is content.
  void UnitString(int line, std::u16string_view name, std::u16string_view text, bool asContent = false);
  void UnitNumber(int line, std::u16string_view name, int64_t value);

  // Values of any key below the root (the per-link subkeys).
  void KeyString(std::u16string_view key, std::u16string_view name, std::u16string_view text);
  void KeyNumber(std::u16string_view key, std::u16string_view name, int64_t value);
  // The chunked form, whatever the capture switch says.
  void KeyChunked(std::u16string_view key, std::u16string_view base, std::u16string_view text);

 private:
  void Content(std::u16string_view key, std::u16string_view name, std::u16string_view text);
  std::u16string Path(std::u16string_view key) const;

  std::u16string root_;
};

// The run trace as the document appliers' sink; a run installs it with
// ScopedRunTraceSink for its duration.
class RunTraceUnitSink : public RunTraceSink {
 public:
  explicit RunTraceUnitSink(RunTrace& trace) : trace_(trace) {}
  void UnitString(int32_t line, std::u16string_view name, std::u16string_view text, bool asContent) override {
    trace_.UnitString(line, name, text, asContent);
  }
  void UnitNumber(int32_t line, std::u16string_view name, uint32_t value) override {
    trace_.UnitNumber(line, name, value);
  }

 private:
  RunTrace& trace_;
};
