// Caret, selection and cursor moves of the host.
#include <algorithm>

#include "dochost/host_core.h"

namespace dochost {
namespace {

// The index of the item whose control holds `list` in its parent paragraph, or -1.
int32_t OwnerItem(const Document& doc, int32_t list) {
  const ParaList& l = doc.lists[list];
  if (l.parentList < 0) return -1;
  const Paragraph& p = doc.lists[l.parentList].paras[l.parentPara];
  for (size_t i = 0; i < p.items.size(); ++i) {
    const auto& c = p.items[i].control;
    if (c && std::find(c->lists.begin(), c->lists.end(), list) != c->lists.end()) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

}  // namespace

HostCore::HostCore() { rng_.seed(quirks.seed); }

bool HostCore::Chance(int32_t percent) {
  if (percent <= 0) return false;
  if (percent >= 100) return true;
  return static_cast<int32_t>(rng_() % 100) < percent;
}

bool HostCore::SetCaret(const Position& p) {
  if (!IsValidPosition(doc, p, layout())) return false;
  caret = p;
  selecting = false;
  return true;
}

bool HostCore::Select(const Position& from, const Position& to) {
  if (from.list != to.list || !IsValidPosition(doc, from, layout()) ||
      !IsValidPosition(doc, to, layout())) {
    return false;
  }
  anchor = from;
  caret = to;
  selecting = true;
  return true;
}

bool HostCore::SelectionRange(Position* start, Position* end) const {
  if (!HasSelection()) return false;
  *start = anchor;
  *end = caret;
  if (PosBefore(*end, *start)) std::swap(*start, *end);
  return true;
}

Position HostCore::RootAnchor(int32_t list) const {
  Position at{list, 0, 0};
  while (at.list > 0 && at.list < static_cast<int32_t>(doc.lists.size())) {
    const ParaList& l = doc.lists[at.list];
    int32_t item = OwnerItem(doc, at.list);
    if (item < 0) return Position{};
    const Paragraph& p = doc.lists[l.parentList].paras[l.parentPara];
    int32_t pos = 0;
    for (int32_t i = 0; i < item; ++i) pos += ItemWidth(p.items[i], layout());
    at = Position{l.parentList, l.parentPara, pos};
  }
  return at;
}

bool HostCore::MoveRootList() {
  selecting = false;
  if (caret.list != 0) caret = RootAnchor(caret.list);
  return true;
}

void HostCore::MoveDocBegin() {
  selecting = false;
  caret = Position{};
}

bool HostCore::MoveParaEnd(bool extendSelection) {
  if (!IsValidPosition(doc, caret, layout())) return false;
  if (extendSelection && !selecting) {
    anchor = caret;
    selecting = true;
  } else if (!extendSelection) {
    selecting = false;
  }
  caret.pos = ParagraphLength(doc.lists[caret.list].paras[caret.para], layout());
  return true;
}

bool HostCore::MoveRight() {
  selecting = false;
  if (!IsValidPosition(doc, caret, layout())) return false;
  const auto& paras = doc.lists[caret.list].paras;
  if (caret.pos < ParagraphLength(paras[caret.para], layout())) {
    ++caret.pos;
  } else if (caret.para + 1 < static_cast<int32_t>(paras.size())) {
    caret = Position{caret.list, caret.para + 1, 0};
  } else {
    return false;
  }
  return true;
}

bool HostCore::MoveCurList(int32_t para, int32_t pos) {
  return SetCaret(Position{caret.list, para, pos});
}

bool HostCore::InTableCell() const {
  if (caret.list <= 0 || caret.list >= static_cast<int32_t>(doc.lists.size())) return false;
  return doc.lists[caret.list].row >= 0;
}

bool HostCore::MoveCell(CellMove move) {
  if (!InTableCell()) return false;
  const ParaList& here = doc.lists[caret.list];
  int32_t item = OwnerItem(doc, caret.list);
  if (item < 0) return false;
  const Control& table = *doc.lists[here.parentList].paras[here.parentPara].items[item].control;
  int32_t row = here.row, col = here.col;
  auto find = [&](int32_t r, int32_t c) {
    for (int32_t id : table.lists) {
      if (doc.lists[id].row == r && doc.lists[id].col == c) return id;
    }
    return -1;
  };
  int32_t target = -1;
  switch (move) {
    case CellMove::Right: target = find(row, col + 1); if (target < 0) target = find(row + 1, 0); break;
    case CellMove::Left:
      target = find(row, col - 1);
      if (target < 0) {  // wrap to the last cell of the row above
        for (int32_t id : table.lists) {
          if (doc.lists[id].row == row - 1 && (target < 0 || doc.lists[id].col > doc.lists[target].col)) target = id;
        }
      }
      break;
    case CellMove::Upper: target = find(row - 1, col); break;
    case CellMove::Lower: target = find(row + 1, col); break;
  }
  if (target < 0) return false;
  selecting = false;
  caret = Position{target, 0, 0};
  return true;
}

}  // namespace dochost
