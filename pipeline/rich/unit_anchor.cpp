/*
 * Formats a unit's collected anchor as one line of text. Positions are cast to long for the %ld
 * slots, the length to int, and posSet to 0 or 1.
 */
#include "pipeline/rich/unit_anchor.h"

#include "common/text.h"

namespace {
constexpr char16_t kAnchorSummary[] = u"line=%d list=%ld para=%ld pos=%ld end=%ld len=%d hasPosSet=%d";
}  // namespace

std::u16string UnitAnchorSummary(const LineUnit& unit) {
  return Format16(kAnchorSummary, unit.line, static_cast<long>(unit.list), static_cast<long>(unit.para),
                  static_cast<long>(unit.pos), static_cast<long>(unit.endPos), static_cast<int>(unit.text.size()),
                  unit.posSet ? 1 : 0);
}
