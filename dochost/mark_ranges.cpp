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

int32_t PositionOf(const Paragraph& p, size_t index, const Layout& layout) {
  int32_t pos = 0;
  for (size_t i = 0; i < index && i < p.items.size(); ++i) pos += ItemWidth(p.items[i], layout);
  return pos;
}

// Removes the marks of `kind` from [first, last); a removed item that opened a TEXT
// element hands the opening to the item after it. Returns the new `last`.
size_t DropMarks(Paragraph& p, size_t first, size_t last, const MarkKind& kind) {
  for (size_t i = last; i-- > first;) {
    Item& it = p.items[i];
    if (!kind.matches(it) || (it.kind != kind.begin && it.kind != kind.end)) continue;
    if (it.newRun && i + 1 < p.items.size() && !p.items[i + 1].newRun) {
      p.items[i + 1].newRun = true;
      p.items[i + 1].runAttrs = std::move(it.runAttrs);
    }
    p.items.erase(p.items.begin() + static_cast<ptrdiff_t>(i));
    --last;
  }
  return last;
}

}  // namespace

std::pair<int32_t, int32_t> RemarkRange(Paragraph& p, int32_t from, int32_t to, const MarkKind& kind, Item begin,
                                        Item end, const Layout& layout) {
  const size_t first = InsertionIndex(p, from, layout);  // after a neighbour's end mark
  size_t last = SkipEndMarks(p, SplitAt(p, to, layout), layout);
  std::vector<Item> openAtFirst;
  TrackOpen(p, 0, first, kind, openAtFirst);
  std::vector<Item> openAtLast = openAtFirst;
  TrackOpen(p, first, last, kind, openAtLast);
  last = DropMarks(p, first, last, kind);

  Item close = end;  // closes a crossing mark where the range starts
  for (size_t k = 0; k < openAtLast.size(); ++k) {
    Item reopen = openAtLast[k];
    reopen.newRun = reopen.newChar = false;
    reopen.runAttrs.clear();
    InsertItem(p, last + k, std::move(reopen));
  }
  InsertItem(p, last, std::move(end));
  InsertItem(p, first, std::move(begin), true);
  for (size_t k = 0; k < openAtFirst.size(); ++k) InsertItem(p, first, close, true);
  const size_t textAt = first + openAtFirst.size() + 1;
  const size_t endAt = last + openAtFirst.size() + 1;
  return {PositionOf(p, textAt, layout), PositionOf(p, endAt, layout)};
}

}  // namespace dochost
