/*
 * Helpers behind the rules dialog that make no window calls. Rows become rules either as typed
 * (CollectRows) or filtered and checked (ValidateRows). The stored list is split at
 * kMaxEditableRules before editing and joined again afterwards. Row positions and scroll offsets
 * are worked out from a row index, the scroll offset and the panel size alone.
 */
#include "ui/redaction_rows.h"

#include <algorithm>

#include "common/text.h"

RedactionRules CollectRows(bool autoRedactEmail, const std::vector<RuleRow>& rows) {
  RedactionRules rules;
  rules.autoRedactEmail = autoRedactEmail;
  rules.rules.reserve(rows.size());
  for (const RuleRow& row : rows) rules.rules.push_back({row.match, row.term});
  return rules;
}

// A row with match text is kept even when its term is empty, and a row empty in both is skipped.
// The first row with only a term stops the loop, clears the rules collected so far and reports
// itself. Example: rows {a,x}, {,}, {,y} give badRow 2 and the message for row 3.
RowValidation ValidateRows(bool autoRedactEmail, const std::vector<RuleRow>& rows) {
  RowValidation result;
  result.rules.autoRedactEmail = autoRedactEmail;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RuleRow& row = rows[i];
    if (!row.match.empty()) {
      result.rules.rules.push_back({row.match, row.term});
      continue;
    }
    if (row.term.empty()) continue;
    result.badRow = i;
    result.error = Format16(kRowMatchEmptyFormat, static_cast<int>(i + 1));
    result.rules.rules.clear();
    return result;
  }
  return result;
}

EditableRules SplitAtEditingLimit(const RedactionRules& rules) {
  EditableRules split;
  split.shown.autoRedactEmail = rules.autoRedactEmail;
  const size_t shown = std::min(rules.rules.size(), kMaxEditableRules);
  split.shown.rules.assign(rules.rules.begin(), rules.rules.begin() + static_cast<std::ptrdiff_t>(shown));
  split.beyondLimit.assign(rules.rules.begin() + static_cast<std::ptrdiff_t>(shown), rules.rules.end());
  return split;
}

RedactionRules JoinEditedRules(RedactionRules edited, const std::vector<RedactionRule>& beyondLimit) {
  edited.rules.insert(edited.rules.end(), beyondLimit.begin(), beyondLimit.end());
  return edited;
}

std::u16string EditingLimitWarning(size_t storedCount) {
  if (storedCount <= kMaxEditableRules) return {};
  return Format16(kTooManyRulesFormat, static_cast<unsigned>(kMaxEditableRules),
                  static_cast<unsigned>(storedCount - kMaxEditableRules));
}

// Rows sit kRuleRowPitch apart, shifted up by the scroll offset. The match and term edits share
// the panel width less 58, and each is at least 80 wide. For a 600-wide panel, row 0 unscrolled:
// usable 542, match at 8 width 271, term at 287 width 271, delete at 566.
RuleRowRects RuleRowGeometry(size_t index, int scroll, int panelWidth) {
  RuleRowRects r;
  r.top = kRuleRowPitch * static_cast<int>(index) - scroll + kRuleRowMargin;
  const int usable = std::max(panelWidth - 16 - 42, 0);
  r.matchLeft = kRuleRowMargin;
  r.matchWidth = std::max(usable / 2, 80);
  r.termLeft = r.matchLeft + r.matchWidth + kRuleRowMargin;
  r.termWidth = std::max(usable - r.matchWidth, 80);
  r.deleteLeft = r.termLeft + r.termWidth + kRuleRowMargin;
  return r;
}

int RulesScrollableHeight(size_t rows) {
  if (rows == 0) return 16;
  return kRuleRowPitch * static_cast<int>(rows) - 6 + 16;
}

// The upper bound is never negative, so a panel taller than its rows pins the position at 0.
int ClampRulesScroll(int position, size_t rows, int panelHeight) {
  const int maximum = std::max(RulesScrollableHeight(rows) - panelHeight, 0);
  return std::clamp(position, 0, maximum);
}

// Example: a delta of 240 gives 2 notches and a position 60 lower, while a partial delta of 40
// still moves one row.
int WheelRulesScroll(int position, int delta) {
  int notches = delta / kWheelNotch;
  if (notches == 0 && delta != 0) notches = delta > 0 ? 1 : -1;  // at least one row per event
  return position - notches * kRuleRowPitch;
}

bool RuleRowVisible(int top, int panelHeight) { return top + kRuleRowHeight > 0 && top < panelHeight; }
