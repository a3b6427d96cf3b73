#include "hwp/unit_match.h"

#include "common/text.h"
#include "hwp/log_format.h"
#include "hwp/text_normalize.h"

namespace {

constexpr char16_t kChosen[] =
    u"expectedLen=%d exact=%d norm=%d substring=%d chosenIdx=%u chosenLine=%d chosenPara=%ld chosenOff=%d "
    u"chosenLen=%d";
constexpr char16_t kChosenNone[] = u"expectedLen=%d exact=%d norm=%d substring=%d chosen=(none)";
constexpr char16_t kAggEmpty[] = u"paraAgg expected=(empty)";
constexpr char16_t kAggChosen[] =
    u"paraAgg expectedLen=%d matches=%d chosenRange=%u..%u para=(%ld,%ld) kind=%s off=%d aggLen=%d";
constexpr char16_t kAggNone[] = u"paraAgg expectedLen=%d planPara=(%ld,%ld) matches=0";

int Len(std::u16string_view text) { return static_cast<int>(text.size()); }

void SetDiagnostic(std::u16string* diagnostic, std::u16string text) {
  if (diagnostic) *diagnostic = std::move(text);
}

}  // namespace

bool MatchUnitText(const LineUnit& unit, std::u16string_view expected, int32_t* offset, std::u16string* kind) {
  *offset = 0;
  *kind = kMatchNone;
  if (expected.empty()) return false;
  if (unit.text == expected) return *kind = kMatchExact, true;
  const std::u16string unitForm = NormalizeVisibleForCompare(unit.text);
  if (!unitForm.empty() && unitForm == NormalizeVisibleForCompare(expected)) return *kind = kMatchNorm, true;
  const size_t at = unit.text.find(expected);
  if (at == std::u16string::npos) return false;
  *offset = static_cast<int32_t>(at);
  *kind = kMatchSubstring;
  return true;
}

bool ChooseUnitForText(const std::vector<LineUnit>& units, const std::set<size_t>& used, std::u16string_view expected,
                       UnitChoice* choice, std::u16string* diagnostic) {
  int counts[3] = {0, 0, 0};
  size_t first[3] = {0, 0, 0};
  int32_t substringOffset = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    if (used.count(i)) continue;
    int32_t offset = 0;
    std::u16string kind;
    if (!MatchUnitText(units[i], expected, &offset, &kind)) continue;
    const int k = kind == kMatchExact ? 0 : kind == kMatchNorm ? 1 : 2;
    if (counts[k]++ == 0) {
      first[k] = i;
      if (k == 2) substringOffset = offset;
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (counts[k] == 0) continue;
    const LineUnit& unit = units[first[k]];
    choice->unit = unit;
    choice->index = choice->last = first[k];
    choice->offset = k == 2 ? substringOffset : 0;
    choice->kind = k == 0 ? kMatchExact : k == 1 ? kMatchNorm : kMatchSubstring;
    SetDiagnostic(diagnostic, Format16(kChosen, Len(expected), counts[0], counts[1], counts[2],
                                       static_cast<unsigned>(first[k]), unit.line, L(unit.para), choice->offset,
                                       Len(unit.text)));
    return true;
  }
  SetDiagnostic(diagnostic, Format16(kChosenNone, Len(expected), counts[0], counts[1], counts[2]));
  return false;
}

bool AggregateParagraphUnits(const std::vector<LineUnit>& units, int32_t planList, int32_t planPara,
                             std::u16string_view expected, std::set<size_t>& used, UnitChoice* choice,
                             std::u16string* diagnostic) {
  if (expected.empty()) {
    SetDiagnostic(diagnostic, kAggEmpty);
    return false;
  }
  int matches = 0;
  bool chosen = false;
  for (size_t i = 0; i < units.size();) {
    size_t j = i + 1;
    while (j < units.size() && units[j].list == units[i].list && units[j].para == units[i].para) ++j;
    if (units[i].list == planList && units[i].para == planPara) {
      LineUnit joined = units[i];
      for (size_t k = i + 1; k < j; ++k) joined.text += units[k].text;
      if (units[j - 1].endPos > joined.endPos) joined.endPos = units[j - 1].endPos;
      int32_t offset = 0;
      std::u16string kind;
      if (MatchUnitText(joined, expected, &offset, &kind)) {
        ++matches;
        if (!chosen) {
          chosen = true;
          choice->unit = joined;
          choice->index = i;
          choice->last = j - 1;
          choice->offset = offset;
          choice->kind = kind;
        }
      }
    }
    i = j;
  }
  if (!chosen) {
    SetDiagnostic(diagnostic, Format16(kAggNone, Len(expected), L(planList), L(planPara)));
    return false;
  }
  for (size_t k = choice->index; k <= choice->last; ++k) used.insert(k);
  SetDiagnostic(diagnostic, Format16(kAggChosen, Len(expected), matches, static_cast<unsigned>(choice->index),
                                     static_cast<unsigned>(choice->last), L(planList), L(planPara),
                                     choice->kind.c_str(), choice->offset, Len(choice->unit.text)));
  return true;
}
