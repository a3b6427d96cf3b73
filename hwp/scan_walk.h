// The document walk shared by the scans: reads the host's text scan piece by
// piece, groups the pieces into paragraphs and hands out every non-empty one as
// a numbered LineUnit. The scan must already be started (InitScan).
#pragma once

#include <cstdint>
#include <string>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

inline constexpr int32_t kTerminalStreakBeforeText = 20000;
inline constexpr int32_t kTerminalStreakLimit = 512;
inline constexpr int32_t kScanMoveFailureLimit = 256;
inline constexpr int32_t kBuildLineMapStepCap = 500000;
inline constexpr int32_t kScanStepCap = 300000;

// Scan options 7 with range 0x77 cover the whole document.
inline constexpr int32_t kScanOption = 7;
inline constexpr int32_t kScanRangeDocument = 119;

struct ScanWalkOptions {
  int32_t stepCap = kScanStepCap;
  // Put the caret at each new paragraph's start and take its position set.
  bool anchorUnits = true;
};

class ScanWalkListener {
 public:
  virtual ~ScanWalkListener() = default;
  // The move to the scan position failed `streak` times in a row and `caret` is
  // used instead; false stops the walk.
  virtual bool OnScanMoveFailed(int32_t /*streak*/, const HwpPos& /*caret*/) { return true; }
  virtual void OnGetTextError(int32_t /*code*/) {}
  virtual void OnTerminalStreak(int32_t /*streak*/) {}
  // A closed non-empty paragraph; false ends the walk.
  virtual bool OnLine(LineUnit unit) = 0;
};

// Runs the walk to its end, closes the open paragraph and ends the scan. Returns the
// last line number handed out; position-set messages are appended to `log`.
int32_t RunScanWalk(CHwpObject& hwp, const ScanWalkOptions& options, ScanWalkListener& listener,
                    std::u16string& log);
// MoveToDocumentStart and InitScan over the whole document.
bool StartDocumentScan(CHwpObject& hwp);
