// Where a plan's links meet the rest of its text: the link that opens or closes a
// line, and the spaces next to it that a host may drop when it writes the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pipeline/rich/rich_unit.h"

struct LinkRange {
  int32_t start = 0;
  int32_t end = 0;
};

// The plan marks at least one link.
bool HasLinkSpan(const UnitPlan& plan);
// The link that starts the text at 0 and ends inside it.
std::optional<LinkRange> LeadingLink(const UnitPlan& plan);
// The link that ends the text (only spaces, no-break spaces or tabs after it) and
// starts after its beginning.
std::optional<LinkRange> TrailingLink(const UnitPlan& plan);

// The plan's text without the spaces (or no-break spaces) next to a link, and where
// they were: `start` is the first dropped offset, `count` how many.
struct LinkGap {
  int32_t start = 0;
  int32_t count = 0;
  std::u16string text;
};
// The spaces that follow the leading link.
std::optional<LinkGap> LeadingLinkGap(const UnitPlan& plan);
// The spaces that precede the trailing link.
std::optional<LinkGap> TrailingLinkGap(const UnitPlan& plan);
