#include "markup/hwpml_runs.h"

#include <algorithm>

#include "common/text.h"
#include "markup/hwpml_normalize.h"

namespace {

constexpr char16_t kWarnMarkpenOpen[] = u"hwpml_markpen_stack_nonempty";
constexpr char16_t kWarnHyperlinkOpen[] = u"hwpml_hyperlink_stack_nonempty";
constexpr char16_t kWarnSuperstringTrimmed[] = u"hwpml_visible_superstring_trimmed";
constexpr char16_t kWarnRunCover[] = u"hwpml_runref_cover_mismatch";
constexpr char16_t kWarnTextMismatch[] = u"hwpml_visible_text_mismatch";

bool SameKey(const HwpmlRunRef& a, const HwpmlRunRef& b) { return a.charPrId == b.charPrId; }
bool SameKey(const HwpmlMarkpenRun& a, const HwpmlMarkpenRun& b) {
  return EqualsIgnoreAsciiCase(a.color, b.color);
}
bool SameKey(const HwpmlHyperlinkRun& a, const HwpmlHyperlinkRun& b) { return a.target == b.target; }

template <typename Run>
void ClipList(std::vector<Run>& runs, int lo, int hi, bool merge) {
  std::vector<Run> kept;
  kept.reserve(runs.size());
  for (Run& run : runs) {
    int s = std::max(run.start, lo), e = std::min(run.end, hi);
    if (e <= s) continue;
    run.start = s - lo;
    run.end = e - lo;
    if (merge && !kept.empty() && kept.back().end == run.start && SameKey(kept.back(), run)) {
      kept.back().end = run.end;
    } else {
      kept.push_back(std::move(run));
    }
  }
  runs = std::move(kept);
}

void SetWarningIfNone(std::u16string& warning, const char16_t* code) {
  if (warning.empty()) warning = code;
}

}  // namespace

void ClipHwpmlRuns(HwpmlParseResult& result, int lo, int hi, bool mergeTouching) {
  ClipList(result.runRefs, lo, hi, mergeTouching);
  ClipList(result.markpenRuns, lo, hi, mergeTouching);
  ClipList(result.hyperlinkRuns, lo, hi, mergeTouching);
}

std::set<int> DistinctCharPrIds(const std::vector<HwpmlRunRef>& runs) {
  std::set<int> ids;
  for (const HwpmlRunRef& run : runs)
    if (run.charPrId >= 0) ids.insert(run.charPrId);
  return ids;
}

void FinishHwpmlParse(HwpmlParseResult& r, std::u16string_view expected, bool markpenOpen,
                      bool hyperlinkOpen) {
  if (markpenOpen) SetWarningIfNone(r.warning, kWarnMarkpenOpen);
  if (hyperlinkOpen) SetWarningIfNone(r.warning, kWarnHyperlinkOpen);

  const int length = static_cast<int>(r.visibleText.size());
  int lo = 0, hi = length;
  while (lo < hi && IsUnicodeWhitespace(r.visibleText[lo])) ++lo;
  while (hi > lo && IsUnicodeWhitespace(r.visibleText[hi - 1])) --hi;
  if (lo != 0 || hi != length) {
    r.visibleText = r.visibleText.substr(lo, hi - lo);
    ClipHwpmlRuns(r, lo, hi);
  }

  r.parseOk = true;
  r.textMatchesUnit = r.visibleText == expected;
  if (!r.textMatchesUnit && !expected.empty() && !r.visibleText.empty()) {
    size_t p = r.visibleText.find(expected);
    if (p != std::u16string::npos && r.visibleText.find(expected, p + 1) == std::u16string::npos &&
        p + expected.size() <= r.visibleText.size()) {
      const int start = static_cast<int>(p), end = static_cast<int>(p + expected.size());
      r.visibleText = std::u16string(expected);
      ClipHwpmlRuns(r, start, end);
      r.textMatchesUnit = true;
      SetWarningIfNone(r.warning, kWarnSuperstringTrimmed);
    }
  }

  r.distinctCharPrIds = DistinctCharPrIds(r.runRefs);
  if (!r.runRefs.empty() && r.runRefs.back().end != static_cast<int>(r.visibleText.size())) {
    r.warning = kWarnRunCover;
  } else if (!r.textMatchesUnit && !expected.empty()) {
    r.warning = kWarnTextMismatch;
  }
}
