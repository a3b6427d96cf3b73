#include "dochost/mark_ranges.h"

#include <vector>

#include "dochost/paragraph_edit.h"

namespace dochost {
namespace {

// The begin items of `kind` still open after items [from, to), given those open at `from`.
void TrackOpen(const Paragraph& p, size_t from, size_t to, const MarkKind& kind, std::vector<Item>& open) {
  for (size_t i = from; i < to; ++i) {
    const Item& it = p.items[i];
    if (!kind.matches(it)) continue;
    if (it.kind == kind.begin) open.push_back(it);
    else if (it.kind == kind.end && !open.empty()) open.pop_back();
  }
}

int32_t PositionOf(const std::vector<Item>& items, size_t index, const Layout& layout) {
  int32_t pos = 0;
  for (size_t i = 0; i < index && i < items.size(); ++i) pos += ItemWidth(items[i], layout);
  return pos;
}

}  // namespace

std::pair<int32_t, int32_t> RemarkRange(Paragraph& p, int32_t from, int32_t to, const MarkKind& kind, Item begin,
                                        Item end, const Layout& layout) {
  const size_t first = SkipDefinitions(p, SplitAt(p, from, layout));
  const size_t last = SkipEndMarks(p, SplitAt(p, to, layout), layout);
  std::vector<Item> openAtFirst;
  TrackOpen(p, 0, first, kind, openAtFirst);
  std::vector<Item> openAtLast = openAtFirst;
  TrackOpen(p, first, last, kind, openAtLast);

  std::vector<Item> out(p.items.begin(), p.items.begin() + static_cast<ptrdiff_t>(first));
  for (size_t k = 0; k < openAtFirst.size(); ++k) {
    Item close = end;  // the closing item of a crossing mark carries no attributes of its own kind
    close.attrs = end.attrs;
    out.push_back(close);
  }
  out.push_back(std::move(begin));
  const size_t textAt = out.size();
  for (size_t i = first; i < last; ++i) {
    const Item& it = p.items[i];
    if (kind.matches(it) && (it.kind == kind.begin || it.kind == kind.end)) continue;
    out.push_back(it);
  }
  const size_t endAt = out.size();
  out.push_back(std::move(end));
  for (Item& reopen : openAtLast) {
    reopen.newRun = reopen.newChar = false;
    reopen.runAttrs.clear();
    out.push_back(std::move(reopen));
  }
  out.insert(out.end(), p.items.begin() + static_cast<ptrdiff_t>(last), p.items.end());
  const int32_t newFrom = PositionOf(out, textAt, layout);
  const int32_t newTo = PositionOf(out, endAt, layout);
  p.items = std::move(out);
  return {newFrom, newTo};
}

}  // namespace dochost
