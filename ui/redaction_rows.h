// The rules dialog's rows and scrolling panel without the windows: turning rows
// into rules, validating them, the 500-row limit (rules past it are carried
// through unchanged), and the geometry of rows and scroll positions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "settings/redaction.h"

inline constexpr size_t kMaxEditableRules = 500;
inline constexpr int kRuleRowPitch = 30;
inline constexpr int kRuleRowHeight = 24;
inline constexpr int kRuleRowMargin = 8;
inline constexpr int kRuleDeleteWidth = 26;
inline constexpr int kWheelNotch = 120;

inline constexpr char16_t kRedactionRulesTitle[] = u"Redaction Rules";
inline constexpr char16_t kRedactionEnvTitle[] = u"Redaction Rules (.env)";
inline constexpr char16_t kRowMatchEmptyFormat[] = u"Row %d: `Redact (exact text)` cannot be empty.";
inline constexpr char16_t kTooManyRulesFormat[] =
    u"Only the first %u rules can be edited in the UI. The other %u rules are kept unchanged after them.";
inline constexpr char16_t kResetRulesQuestionFormat[] = u"%s\r\n\r\nReset redaction rules now?";
inline constexpr char16_t kRulesDialogFailed[] = u"Failed to open the Redaction Rules dialog.";

// One row as typed.
struct RuleRow {
  std::u16string match;
  std::u16string term;
};

// Every row as a rule, as typed, empty ones included.
RedactionRules CollectRows(bool autoRedactEmail, const std::vector<RuleRow>& rows);

// Rows as rules for storing: entirely empty rows are dropped; a row with a term
// but no match text fails, naming it (from 1) in `error`.
struct RowValidation {
  RedactionRules rules;
  std::optional<size_t> badRow;  // index from 0
  std::u16string error;
};
RowValidation ValidateRows(bool autoRedactEmail, const std::vector<RuleRow>& rows);

// The stored rules split at the editing limit: the rows shown and the rules kept
// aside, which go back after the edited ones when the dialog saves.
struct EditableRules {
  RedactionRules shown;
  std::vector<RedactionRule> beyondLimit;
};
EditableRules SplitAtEditingLimit(const RedactionRules& rules);
// The edited rules followed by those past the limit.
RedactionRules JoinEditedRules(RedactionRules edited, const std::vector<RedactionRule>& beyondLimit);
// The warning shown when rules are past the limit (empty when none are).
std::u16string EditingLimitWarning(size_t storedCount);

// Panel geometry: positions in the panel's client coordinates.
struct RuleRowRects {
  int top = 0;
  int matchLeft = 0, matchWidth = 0;
  int termLeft = 0, termWidth = 0;
  int deleteLeft = 0;
};
RuleRowRects RuleRowGeometry(size_t index, int scroll, int panelWidth);
// Height of all rows with the panel's margins.
int RulesScrollableHeight(size_t rows);
// `position` kept within 0 .. scrollable height − panel height.
int ClampRulesScroll(int position, size_t rows, int panelHeight);
// The new position after a wheel event of `delta` (positive scrolls up), before clamping.
int WheelRulesScroll(int position, int delta);
// True when a row at `top` is at least partly inside a panel `panelHeight` high.
bool RuleRowVisible(int top, int panelHeight);
