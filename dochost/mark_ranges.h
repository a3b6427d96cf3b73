// Giving a range of a paragraph exactly one marker pen or one hyperlink, as the
// word processor does: a mark of the same kind that crosses the range is closed
// where the range starts and reopened where it ends, marks inside it are dropped.
#pragma once

#include <cstdint>
#include <utility>

#include "dochost/document_model.h"

namespace dochost {

// Which begin and end items are marks of the kind being applied.
struct MarkKind {
  ItemKind begin;
  ItemKind end;
  bool (*matches)(const Item&);
};

// Wraps positions [from, to) of `p` in `begin` / `end` after removing the marks of
// `kind` inside; returns the positions of the wrapped text after the edit.
std::pair<int32_t, int32_t> RemarkRange(Paragraph& p, int32_t from, int32_t to, const MarkKind& kind, Item begin,
                                        Item end, const Layout& layout);

}  // namespace dochost
