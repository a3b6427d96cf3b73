// InitScan / GetText / EndScan and the scan position.
#include "dochost/host_core.h"

namespace dochost {

bool HostCore::InitScan(int32_t /*option*/, int32_t range, std::optional<Position> start,
                        std::optional<Position> end) {
  ScanState next;
  switch (range) {
    case kScanRangeDocument:
      ScanDocument(doc, layout(), next.events);
      next.pos = Position{};
      break;
    case kScanRangeToEnd: {
      if (!IsValidPosition(doc, caret, layout())) return false;
      Position from = start ? Position{caret.list, start->para, start->pos} : caret;
      Position to{caret.list, 0, 0};
      const auto& paras = doc.lists[caret.list].paras;
      if (end) {
        to = Position{caret.list, end->para, end->pos};
      } else {
        to.para = static_cast<int32_t>(paras.size()) - 1;
        to.pos = ParagraphLength(paras[to.para], layout());
      }
      if (!ScanRange(doc, layout(), from, to, next.events)) return false;
      next.pos = PosBefore(to, from) ? to : from;
      break;
    }
    case kScanRangeSelection: {
      Position s, e;
      if (!SelectionRange(&s, &e) || !ScanRange(doc, layout(), s, e, next.events)) return false;
      next.pos = s;
      break;
    }
    default:
      return false;
  }
  next.active = true;
  scan_ = std::move(next);
  return true;
}

int32_t HostCore::GetText(std::u16string* text) {
  text->clear();
  if (!scan_.active) return kScanNotStarted;
  if (quirks.scanErrorAfter >= 0 && !scan_.errorInjected &&
      scan_.next >= static_cast<size_t>(quirks.scanErrorAfter)) {
    scan_.errorInjected = true;
    return kScanError;
  }
  if (scan_.next >= scan_.events.size()) return kScanEnd;
  ScanEvent& e = scan_.events[scan_.next++];
  scan_.pos = e.after;
  *text = std::move(e.text);
  return e.code;
}

bool HostCore::MoveToScanPos() {
  if (!scan_.active || Chance(quirks.movePosScanFailPercent)) return false;
  return SetCaret(scan_.pos);
}

}  // namespace dochost
