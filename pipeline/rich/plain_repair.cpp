#include "pipeline/rich/plain_repair.h"

#include "common/text.h"
#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/offset_select.h"
#include "hwp/text_applier.h"
#include "hwp/text_normalize.h"
#include "hwp/unit_select.h"
#include "pipeline/line/guarded.h"
#include "pipeline/rich/link_gaps.h"
#include "pipeline/rich/live_units.h"

namespace {

constexpr char16_t kTryHeader[] = u"=== %s ===\r\n";
constexpr char16_t kOverride[] = u"RepairSelectTextOverride: strategy=%s source=original_plan_text\r\n";
constexpr char16_t kNoSpanSuffix[] = u"_no_span";
constexpr char16_t kTailNbsp[] = u"tail_after_link_find_nbsp";
constexpr char16_t kTail[] = u"tail_after_link_find";
constexpr char16_t kHead[] = u"head_before_link_find";
constexpr char16_t kVerifyShown[] = u"RepairVerify: planShown=%d paragraph=\"%s\"\r\n";
constexpr char16_t kVerifyUnread[] = u"RepairVerify: paragraph not readable; taking the host's result\r\n";
constexpr char16_t kTryException[] = u"RepairException: %s\r\n";
constexpr GuardTexts kTryGuard{u"CException while repairing a unit: %s", u"CException while repairing a unit.",
                               u"Unknown C++ exception while repairing a unit."};

bool SameAnchor(const LineUnit& a, const LineUnit& b) {
  return a.list == b.list && a.para == b.para && a.pos == b.pos && a.endPos == b.endPos;
}

LineUnit AtStart(LineUnit unit) {
  unit.endPos = unit.pos;
  return unit;
}

// A part of the anchor's text as a unit of its own: `count` characters from `offset`.
LineUnit Part(const LineUnit& anchor, std::u16string_view text, int32_t offset) {
  LineUnit part;
  part.line = anchor.line;
  part.list = anchor.list;
  part.para = anchor.para;
  part.depth = anchor.depth;
  part.pos = anchor.pos + offset;
  part.endPos = part.pos + static_cast<int32_t>(text.size());
  part.text = std::u16string(text);
  if (offset == 0) part.posSet = anchor.posSet;
  return part;
}

std::u16string SpacesToNbsp(std::u16string text, int32_t* count) {
  *count = 0;
  for (char16_t& c : text)
    if (c == u' ') c = 0x00A0, ++*count;
  return text;
}

class Repair {
 public:
  Repair(CHwpObject& hwp, const RichUnit& unit, const ObservedUnit& observed)
      : hwp_(hwp), unit_(unit), observed_(observed), expected_(unit.plan.finalVisibleText), current_(observed.text) {}

  UnitRepair Run() {
    const bool link = HasLinkSpan(unit_.plan);
    const std::u16string source = observed_.live ? kAnchorSourceLive : kAnchorSourcePlan;
    if (Whole(observed_.anchor, source)) return result_;
    if (!link && observed_.anchor.HasSpan() && Whole(AtStart(observed_.anchor), source + kNoSpanSuffix))
      return result_;
    if (observed_.live && !SameAnchor(observed_.anchor, unit_.unit)) {
      if (Whole(unit_.unit, kAnchorSourcePlan)) return result_;
      if (!link && unit_.unit.HasSpan() &&
          Whole(AtStart(unit_.unit), std::u16string(kAnchorSourcePlan) + kNoSpanSuffix))
        return result_;
    }
    if (TailAfterLink()) return result_;
    HeadBeforeLink();
    return result_;
  }

 private:
  // One try: `target` is what gets replaced, `unit` the whole unit it belongs to.
  bool Try(const std::u16string& strategy, const LineUnit& target, const LineUnit& unit,
           const std::u16string& replacement, std::u16string prefix = {}) {
    ++result_.tries;
    AppendF(result_.trace, kTryHeader, strategy.c_str());
    std::u16string log = std::move(prefix);
    bool ok = false;
    const std::u16string error = RunGuarded(
        [&] {
          ok = ReplaceUnitText(hwp_, target, replacement, log);
          if (ok) ok = ShowsPlan(unit, log);
        },
        kTryGuard);
    if (!error.empty()) {
      ok = false;
      AppendF(log, kTryException, error.c_str());
    }
    result_.trace += log;
    if (ok) {
      result_.ok = true;
      result_.strategy = strategy;
    }
    return ok;
  }

  // The whole unit at `anchor`. When the anchor holds other text than the unit had
  // when collected (a wrong translation already written), the replacement is still
  // prepared against the original text, as the bulk apply did, so that a bullet of
  // the source is kept.
  bool Whole(const LineUnit& anchor, const std::u16string& strategy) {
    if (anchor.text == unit_.unit.text) return Try(strategy, anchor, anchor, expected_);
    return Try(strategy, anchor, anchor, PrepareReplacement(expected_, unit_.unit.text),
               Format16(kOverride, strategy.c_str()));
  }

  // A host may report a replacement done and still show other text (it swallowed a
  // space next to a link): a try counts only when the unit, read again from its
  // start to its paragraph's end, now shows the whole planned text. What it shows
  // is what the following strategies work from. A unit that cannot be read back
  // keeps the host's word.
  bool ShowsPlan(const LineUnit& anchor, std::u16string& log) {
    LineUnit start = anchor;
    start.endPos = start.pos;
    std::u16string shown;
    bool read = false;
    hwp_.Run(kRunCancel);
    if (LocateUnitQuiet(hwp_, start)) {
      std::u16string selectLog;
      read = SelectPara(hwp_, selectLog) && GetSelectedText(hwp_, &shown);
    }
    hwp_.Run(kRunCancel);
    hwp_.Run(kRunMoveRootList);
    if (!read) {
      log += kVerifyUnread;
      return true;
    }
    if (anchor.list == observed_.anchor.list && anchor.para == observed_.anchor.para) current_ = LightNormalize(shown);
    const bool shows = ComparisonForm(shown).find(ComparisonForm(expected_)) != std::u16string::npos;
    AppendF(log, kVerifyShown, shows ? 1 : 0, LogExcerpt(shown).c_str());
    return shows;
  }

  bool TailAfterLink() {
    const std::optional<LinkRange> link = LeadingLink(unit_.plan);
    if (!link) return false;
    const size_t length = static_cast<size_t>(link->end);
    const std::u16string& seen = current_;
    if (expected_.size() < length || seen.size() < length) return false;
    if (ComparisonForm(expected_.substr(0, length)) != ComparisonForm(seen.substr(0, length))) return false;
    const std::u16string tailExpected = expected_.substr(length);
    const std::u16string tailObserved = seen.substr(length);
    if (tailExpected == tailObserved) return false;
    result_.tailTried = true;
    result_.tailExpected = tailExpected;
    result_.tailObserved = tailObserved;
    const LineUnit tail = Part(observed_.anchor, tailObserved, link->end);
    if (tailExpected.find(u' ') != std::u16string::npos) {
      result_.tailNbspUsed = true;
      const std::u16string nbsp = SpacesToNbsp(tailExpected, &result_.tailNbspCount);
      if (Try(kTailNbsp, tail, observed_.anchor, nbsp)) return true;
    }
    return Try(kTail, tail, observed_.anchor, tailExpected);
  }

  bool HeadBeforeLink() {
    const std::optional<LinkRange> link = TrailingLink(unit_.plan);
    if (!link) return false;
    const size_t rest = expected_.size() - static_cast<size_t>(link->start);
    const std::u16string& seen = current_;
    if (seen.size() < rest) return false;
    const std::u16string headExpected = expected_.substr(0, link->start);
    const std::u16string headObserved = seen.substr(0, seen.size() - rest);
    if (headExpected == headObserved) return false;
    if (ComparisonForm(expected_.substr(link->start)) != ComparisonForm(seen.substr(seen.size() - rest)))
      return false;
    const LineUnit head = Part(observed_.anchor, headObserved, 0);
    if (Try(kHead, head, observed_.anchor, headExpected)) return true;
    return Try(std::u16string(kHead) + kNoSpanSuffix, AtStart(head), observed_.anchor, headExpected);
  }

  CHwpObject& hwp_;
  const RichUnit& unit_;
  const ObservedUnit& observed_;
  const std::u16string& expected_;
  std::u16string current_;  // the unit's text as last seen
  UnitRepair result_;
};

}  // namespace

UnitRepair RepairUnit(CHwpObject& hwp, const RichUnit& unit, const ObservedUnit& observed) {
  return Repair(hwp, unit, observed).Run();
}
