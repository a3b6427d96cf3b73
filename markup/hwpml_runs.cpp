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

namespace {

// Sets whether the text matches and, when the expected text occurs in it exactly
// once, cuts the text and the runs to that occurrence.
void MatchExpected(HwpmlParseResult& r, std::u16string_view expected) {
  r.textMatchesUnit = r.visibleText == expected;
  if (r.textMatchesUnit || expected.empty() || r.visibleText.empty()) return;
  const size_t p = r.visibleText.find(expected);
  if (p == std::u16string::npos || r.visibleText.find(expected, p + 1) != std::u16string::npos ||
      p + expected.size() > r.visibleText.size())
    return;
  const int start = static_cast<int>(p), end = static_cast<int>(p + expected.size());
  r.visibleText = std::u16string(expected);
  ClipHwpmlRuns(r, start, end);
  r.textMatchesUnit = true;
  SetWarningIfNone(r.warning, kWarnSuperstringTrimmed);
}

}  // namespace

void FinishHwpmlParse(HwpmlParseResult& r, std::u16string_view expected, bool markpenOpen,
                      bool hyperlinkOpen, bool trimEnds) {
  if (markpenOpen) SetWarningIfNone(r.warning, kWarnMarkpenOpen);
  if (hyperlinkOpen) SetWarningIfNone(r.warning, kWarnHyperlinkOpen);

  const int length = static_cast<int>(r.visibleText.size());
  int lo = 0, hi = length;
  while (trimEnds && lo < hi && IsUnicodeWhitespace(r.visibleText[lo])) ++lo;
  while (trimEnds && hi > lo && IsUnicodeWhitespace(r.visibleText[hi - 1])) --hi;
  HwpmlParseResult untrimmed;
  const bool trimmed = lo != 0 || hi != length;
  if (trimmed) {
    if (!expected.empty()) untrimmed = r;
    r.visibleText = r.visibleText.substr(lo, hi - lo);
    ClipHwpmlRuns(r, lo, hi);
  }

  r.parseOk = true;
  MatchExpected(r, expected);
  // The host keeps no-break spaces at a paragraph's ends while the trim drops
  // them: a unit that has them is looked for in the text before the trim.
  if (!r.textMatchesUnit && trimmed && !expected.empty()) {
    MatchExpected(untrimmed, expected);
    if (untrimmed.textMatchesUnit) {
      untrimmed.parseOk = true;
      r = std::move(untrimmed);
    }
  }

  r.distinctCharPrIds = DistinctCharPrIds(r.runRefs);
  if (!r.runRefs.empty() && r.runRefs.back().end != static_cast<int>(r.visibleText.size())) {
    r.warning = kWarnRunCover;
  } else if (!r.textMatchesUnit && !expected.empty()) {
    r.warning = kWarnTextMismatch;
  }
}
