#include "pipeline/rich/unit_snapshot.h"

#include <algorithm>

#include "addin/translate_mode.h"
#include "common/text.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/snapshot_cache.h"
#include "pipeline/rich/snapshot_saveblock.h"
#include "pipeline/rich/snapshot_trace.h"
#include "ui/ui.h"

namespace {

constexpr char16_t kBuildingSnapshots[] = u"Building HWPML2X unit snapshots";
constexpr char16_t kPreparingSnapshots[] = u"Preparing HWPML2X snapshots";
constexpr int kSnapshotsFrom = 5;
constexpr int kSnapshotsSpan = 25;

constexpr char16_t kExtractionMessage[] =
    u"HWPML2X extraction failed for [Line-%d].\r\n\r\n"
    u"%s is currently HWPML2X-only for extraction to support format-map IDs.\r\n"
    u"Use 'Translate (Lumora)' if you need a best-effort text-only translation for this document.\r\n\r\n"
    u"selectionOk=%d exportOk=%d parseOk=%d textMatchesUnit=%d warning=%s";
constexpr char16_t kRawPreviewHeader[] = u"\r\n\r\nHWPML2X(saveblock) preview:\r\n";
constexpr char16_t kRawTruncated[] = u"... [truncated %d chars]";
constexpr char16_t kRawLocation[] =
    u"\r\n\r\nFull HWPML2X(saveblock) is stored chunked in registry at:\r\nHKCU\\%s\\LastRun\\Units\\Line-%d\\HwpmlRaw.###";

// Pumps once so that a click on Stop reaches the dialog, then asks it.
bool StopPressed(RichRun& run) {
  if (!run.progress.Exists()) return false;
  Ui().PumpMessages();
  return run.progress.StopRequested();
}

void TakeSnapshot(RichRun& run, RichUnit& unit) {
  if (run.mode == kTranslateModeVela)
    TakeCacheSnapshot(run.docCache, run.hwp, unit.unit, unit.snapshot);
  else
    TakeSaveblockSnapshot(run.hwp, unit.unit, unit.snapshot);
}

std::u16string RawPreview(std::u16string_view raw) {
  std::u16string preview(raw.substr(0, kHwpmlRawPreviewUnits));
  if (raw.size() > kHwpmlRawPreviewUnits)
    preview += Format16(kRawTruncated, static_cast<int>(raw.size() - kHwpmlRawPreviewUnits));
  return preview;
}

}  // namespace

void SnapshotCounts::Add(const HwpmlUnitSnapshot& s) {
  selectionOk += s.selectionOk ? 1 : 0;
  exportOk += s.exportOk ? 1 : 0;
  parseOk += s.parseOk ? 1 : 0;
  textMismatch += s.parseOk && !s.textMatchesUnit ? 1 : 0;
  mixedRuns += s.HasFormatMapVariation() ? 1 : 0;
  warnings += s.warning.empty() ? 0 : 1;
}

SnapshotCounts CountSnapshots(const std::vector<RichUnit>& units) {
  SnapshotCounts counts;
  for (const RichUnit& unit : units) counts.Add(unit.snapshot);
  return counts;
}

bool IsAcceptableSnapshot(const HwpmlUnitSnapshot& s) {
  return s.exportOk && s.parseOk && s.textMatchesUnit && !s.visibleText.empty();
}

std::u16string HwpmlExtractionMessage(const RichUnit& unit, std::u16string_view actionName,
                                      std::u16string_view traceRoot) {
  const HwpmlUnitSnapshot& s = unit.snapshot;
  const std::u16string action(actionName);
  const std::u16string warning = s.warning.empty() ? u"(none)" : s.warning;
  std::u16string message = Format16(kExtractionMessage, unit.unit.line, action.c_str(), s.selectionOk ? 1 : 0,
                                    s.exportOk ? 1 : 0, s.parseOk ? 1 : 0, s.textMatchesUnit ? 1 : 0, warning.c_str());
  if (s.raw.empty()) return message;
  message += kRawPreviewHeader;
  message += RawPreview(s.raw);
  message += Format16(kRawLocation, std::u16string(traceRoot).c_str(), unit.unit.line);
  return message;
}

RichStageResult TakeUnitSnapshots(RichRun& run) {
  const int count = static_cast<int>(run.units.size());
  run.progress.Stage(kSnapshotsFrom, 100, kBuildingSnapshots);
  SnapshotCounts counts;
  for (int i = 0; i < count; ++i) {
    if (StopPressed(run)) return RichStageResult::Canceled();
    RichUnit& unit = run.units[i];
    TakeSnapshot(run, unit);
    counts.Add(unit.snapshot);
    if (!IsAcceptableSnapshot(unit.snapshot)) {
      RecordRefusedSnapshot(run.trace, unit);
      const std::u16string_view action = TranslateActionName(run.mode);
      std::u16string message = HwpmlExtractionMessage(unit, action, run.trace.Root());
      run.trace.RunString(u"HwpmlFatal", message);
      return RichStageResult::Failure(kHwpmlExtractionFailed, Format16(kHwpmlErrorTitle, std::u16string(action).c_str()),
                                      std::move(message));
    }
    unit.pass1InputText = unit.snapshot.visibleText;
    RecordAcceptedSnapshot(run.trace, unit);
    run.progress.Stage(kSnapshotsFrom + (i + 1) * kSnapshotsSpan / std::max(1, count), 100, kPreparingSnapshots);
  }
  RecordSnapshotCounts(run.trace, counts);
  return RichStageResult::Success();
}
