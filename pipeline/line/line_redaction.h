// Redaction of the lines and prompt suffix of one line-path run.
#pragma once

#include <vector>

#include "pipeline/line/line_run.h"

// True when the rules can replace anything: e-mail detection or a rule with text.
bool RedactionInEffect(const RedactionRules& rules);
// Redacts the units' texts and the run's prompt suffix together; when anything was
// replaced the run keeps the placeholders and the redacted suffix.
void RedactBatchUnits(LineRun& run, std::vector<LineUnit>& units);
