#include "hwp/scan_walk.h"

#include <algorithm>
#include <optional>

#include "hwp/hwp_actions.h"
#include "hwp/text_normalize.h"

namespace {

class ScanWalk {
 public:
  ScanWalk(CHwpObject& hwp, const ScanWalkOptions& options, ScanWalkListener& listener, std::u16string& log)
      : hwp_(hwp), options_(options), listener_(listener), log_(log) {}

  int32_t Run() {
    int32_t steps = 0;
    std::u16string text;
    while (true) {
      const int32_t code = hwp_.GetText(&text);
      if (!Step(code, text)) break;
      if (++steps >= options_.stepCap) break;
    }
    Close();
    hwp_.EndScan();
    return lines_;
  }

 private:
  bool Step(int32_t code, const std::u16string& text) {
    if (code == kScanInitFailed || code == kScanConvertFailed) {
      listener_.OnGetTextError(code);
      return false;
    }
    if (code == kScanEndOfDocument || code == kScanEndOfList) {
      ++terminalStreak_;
      const int32_t limit = (!open_ && lines_ == 0) ? kTerminalStreakBeforeText : kTerminalStreakLimit;
      if (terminalStreak_ > limit) {
        listener_.OnTerminalStreak(terminalStreak_);
        return false;
      }
      return true;
    }
    terminalStreak_ = 0;
    bool closePending = false;
    if (code == kScanEnterList) {
      ++depth_;
      if (!Close()) return false;
    }
    if (code == kScanLeaveList && depth_ > 0) --depth_;
    if (code == kScanParaEnd || code == kScanLeaveList) closePending = true;
    if (code >= kScanText && code <= kScanLeaveList && !text.empty())
      if (!TakePiece(code, text)) return false;
    if (closePending && open_) return Close();
    return true;
  }

  bool TakePiece(int32_t code, const std::u16string& text) {
    const bool moved = MoveToScanPos(hwp_);
    const HwpPos caret = hwp_.CurrentPos();
    if (moved) {
      moveFailures_ = 0;
    } else if (!listener_.OnScanMoveFailed(++moveFailures_, caret)) {
      return false;
    }
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t start = std::max(0, caret.pos - length);
    const int32_t end = std::max(caret.pos, start);
    // The piece that ends a paragraph (code 3 or 5) still belongs to it: it is
    // appended first and the paragraph closed after the step.
    if (open_ && open_->list == caret.list && open_->para == caret.para && code != kScanEnterList) {
      open_->text += text;
      open_->endPos = end;
      return true;
    }
    if (!Close()) return false;
    open_.emplace();
    open_->list = caret.list;
    open_->para = caret.para;
    open_->pos = start;
    open_->endPos = end;
    open_->depth = depth_;
    open_->text = text;
    if (options_.anchorUnits) {
      hwp_.SetPos(caret.list, caret.para, start);
      open_->posSet = CapturePosSet(hwp_, log_);
      hwp_.SetPos(caret.list, caret.para, end);
    }
    return true;
  }

  // Hands out the open paragraph when it has text; false when the listener ends the walk.
  bool Close() {
    if (!open_) return true;
    LineUnit unit = std::move(*open_);
    open_.reset();
    unit.text = LightNormalize(unit.text);
    if (unit.text.empty()) return true;
    unit.line = ++lines_;
    return listener_.OnLine(std::move(unit));
  }

  CHwpObject& hwp_;
  const ScanWalkOptions& options_;
  ScanWalkListener& listener_;
  std::u16string& log_;
  std::optional<LineUnit> open_;
  int32_t depth_ = 0;
  int32_t lines_ = 0;
  int32_t terminalStreak_ = 0;
  int32_t moveFailures_ = 0;
};

}  // namespace

int32_t RunScanWalk(CHwpObject& hwp, const ScanWalkOptions& options, ScanWalkListener& listener,
                    std::u16string& log) {
  return ScanWalk(hwp, options, listener, log).Run();
}

bool StartDocumentScan(CHwpObject& hwp) {
  MoveToDocumentStart(hwp);
  const Variant m = Variant::Missing();
  return hwp.InitScan(Variant::I4(kScanOption), Variant::I4(kScanRangeDocument), m, m, m, m);
}
