/*
 * Builds the short run-list texts that the run trace records for a snapshot. Each preview goes
 * through one join helper that formats at most a fixed number of items, separates them with spaces
 * and marks a longer list with a trailing ellipsis. The attribute preview also looks up each run's
 * character property id in the unit's definitions and summarises the resolved style.
 */
#include "pipeline/rich/snapshot_previews.h"

#include "common/text.h"
#include "markup/style_spans.h"

namespace {

constexpr size_t kRunRefLimit = 8;
constexpr size_t kMarkpenLimit = 12;
constexpr size_t kRunAttrLimit = 12;
constexpr char16_t kMore[] = u" ...";

// The first `limit` items written by `one`, joined by spaces.
template <class Item, class Write>
std::u16string JoinFirst(const std::vector<Item>& items, size_t limit, Write one) {
  std::u16string out;
  for (size_t i = 0; i < items.size() && i < limit; ++i) {
    if (i > 0) out += u' ';
    out += one(items[i]);
  }
  // With 10 runs and a limit of 8, eight items are written and " ..." is appended. With exactly 8
  // runs there is no suffix.
  if (items.size() > limit) out += kMore;
  return out;
}

std::u16string ResolvedAttributes(const CharPrDef& def) {
  std::u16string summary = StyleSummary(CharPrToStyle(def));
  if (def.superscript) summary += u",sup";
  if (def.subscript) summary += u",sub";
  return summary;
}

}  // namespace

std::u16string RunRefPreview(const std::vector<HwpmlRunRef>& runs) {
  return JoinFirst(runs, kRunRefLimit,
                   [](const HwpmlRunRef& r) { return Format16(u"[%d,%d):%d", r.start, r.end, r.charPrId); });
}

std::u16string MarkpenPreview(const std::vector<HwpmlMarkpenRun>& runs) {
  return JoinFirst(runs, kMarkpenLimit, [](const HwpmlMarkpenRun& r) {
    return Format16(u"[%d,%d):%s", r.start, r.end, r.color.c_str());
  });
}

std::u16string RunAttrPreview(const std::vector<HwpmlRunRef>& runs, const CharPrMap& defs) {
  return JoinFirst(runs, kRunAttrLimit, [&defs](const HwpmlRunRef& r) {
    const auto def = defs.find(r.charPrId);
    // An id missing from the map is still listed, as unresolved, so each run within the limit
    // appears.
    const std::u16string attributes = def == defs.end() ? u"unresolved" : ResolvedAttributes(def->second);
    return Format16(u"[%d,%d):%d{%s}", r.start, r.end, r.charPrId, attributes.c_str());
  });
}
