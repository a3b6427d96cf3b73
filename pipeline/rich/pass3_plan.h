// The pass-3 plan: redaction placeholders put back into each unit's pass texts,
// then the exact final visible text of every unit with the style spans and the
// link and script spans to apply over it. Nothing here fails: a text that does
// not parse as HTML is planned as plain text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/rich/rich_unit.h"
#include "settings/redaction.h"

// Every non-empty placeholder replaced by its restore text HTML-escaped, so that
// a restored "<" cannot open a tag.
std::u16string RestorePlaceholdersInHtml(std::u16string_view html, const RedactionPlaceholders& placeholders);

// Which of a unit's texts the restore changed.
struct UnitRestore {
  bool locked = false;
  bool pass2Html = false;
  bool finalText = false;
};
// Restores the locked translation (plain), the pass-2 HTML (escaped) and the
// pass-3 source text (escaped when it is the accepted pass-2 HTML, plain
// otherwise) in place.
UnitRestore RestoreUnitPlaceholders(RichUnit& unit, const RedactionPlaceholders& placeholders);

// A unit's plan with what the trace shows of how it was made.
struct PlanDraft {
  UnitPlan plan;
  std::vector<StyledSpan> spansBeforeLinkClip;  // over the final visible text
  int32_t linkStyleDroppedChars = 0;            // style characters removed inside links
};
// Plans one unit from its pass-3 source text (the locked translation when empty).
// An accepted pass-2 HTML gives the parsed spans; any other text is taken
// literally with one default span, even when it happens to hold a tag.
PlanDraft PlanUnitText(const RichUnit& unit);
