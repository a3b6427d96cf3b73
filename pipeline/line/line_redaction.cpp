#include "pipeline/line/line_redaction.h"

#include "pipeline/line/line_protocol.h"

bool RedactionInEffect(const RedactionRules& rules) {
  if (rules.autoRedactEmail) return true;
  for (const RedactionRule& rule : rules.rules)
    if (!rule.matchText.empty()) return true;
  return false;
}

void RedactBatchUnits(LineRun& run, std::vector<LineUnit>& units) {
  if (units.empty() || !RedactionInEffect(run.rules)) return;
  std::u16string records;
  for (const LineUnit& u : units) records += FormatLineRecord(u.line, u.text);
  RedactionResult result = RedactLines(records, run.promptSuffix, run.rules);
  if (!result.anyRedacted) return;
  run.redactionActive = true;
  run.promptSuffix = std::move(result.companionText);
  run.placeholders = std::move(result.placeholders);
  const LineTextMap redacted = ParseLineReply(result.text);
  for (LineUnit& u : units) {
    const auto it = redacted.find(u.line);
    if (it != redacted.end()) u.text = it->second;
  }
}
