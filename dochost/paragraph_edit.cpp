#include "dochost/paragraph_edit.h"

#include <vector>

namespace dochost {
namespace {

bool IsMark(ItemKind k) {
  return k == ItemKind::MarkPenBegin || k == ItemKind::MarkPenEnd || k == ItemKind::FieldBegin ||
         k == ItemKind::FieldEnd;
}

// Marks the begin and end marks of every field and marker pen whose two marks the
// selection both holds. Pairs are matched over the touched paragraphs, fields and
// marker pens apart, innermost first; a mark whose partner lies outside them stays.
template <typename At, typename Held>
void DropEnclosedPairs(int32_t count, At at, Held held, std::vector<std::vector<bool>>& drop) {
  struct Open {
    int32_t para;
    size_t index;
  };
  std::vector<Open> fields, pens;
  for (int32_t k = 0; k < count; ++k) {
    const auto& items = at(k).items;
    for (size_t i = 0; i < items.size(); ++i) {
      ItemKind kind = items[i].kind;
      if (kind == ItemKind::FieldBegin) fields.push_back({k, i});
      if (kind == ItemKind::MarkPenBegin) pens.push_back({k, i});
      if (kind != ItemKind::FieldEnd && kind != ItemKind::MarkPenEnd) continue;
      std::vector<Open>& open = kind == ItemKind::FieldEnd ? fields : pens;
      if (open.empty()) continue;
      Open begin = open.back();
      open.pop_back();
      if (held(begin.para, begin.index) && held(k, i)) drop[begin.para][begin.index] = drop[k][i] = true;
    }
  }
}

}  // namespace

size_t SplitAt(Paragraph& p, int32_t pos, const Layout& layout) {
  int32_t acc = 0;
  for (size_t i = 0; i < p.items.size(); ++i) {
    if (acc == pos) return i;
    int32_t w = ItemWidth(p.items[i], layout);
    if (pos > acc && pos < acc + w) {  // only text items are wider than one
      Item tail = p.items[i];
      tail.newRun = tail.newChar = false;
      tail.runAttrs.clear();
      tail.text = p.items[i].text.substr(pos - acc);
      p.items[i].text.resize(pos - acc);
      p.items.insert(p.items.begin() + i + 1, std::move(tail));
      return i + 1;
    }
    acc += w;
  }
  return p.items.size();
}

void InsertItem(Paragraph& p, size_t index, Item item, bool joinFollowing) {
  if (index < p.items.size() && p.items[index].newRun && (joinFollowing || index == 0)) {
    Item& displaced = p.items[index];
    item.newRun = true;
    item.runAttrs = std::move(displaced.runAttrs);
    displaced.newRun = false;
    displaced.runAttrs.clear();
    if (item.kind != ItemKind::FieldBegin && item.kind != ItemKind::FieldEnd && item.kind != ItemKind::Control) {
      item.newChar = displaced.newChar;
      displaced.newChar = false;
    }
  }
  p.items.insert(p.items.begin() + index, std::move(item));
}

size_t SkipEndMarks(const Paragraph& p, size_t i, const Layout& layout) {
  while (i < p.items.size() && ItemWidth(p.items[i], layout) == 0 &&
         (p.items[i].kind == ItemKind::MarkPenEnd || p.items[i].kind == ItemKind::FieldEnd)) {
    ++i;
  }
  return i;
}

size_t SkipDefinitions(const Paragraph& p, size_t i) {
  while (i < p.items.size() && p.items[i].kind == ItemKind::Control &&
         (!p.items[i].control || p.items[i].control->lists.empty())) {
    ++i;
  }
  return i;
}

size_t InsertionIndex(Paragraph& p, int32_t pos, const Layout& layout) {
  size_t i = SplitAt(p, pos, layout);
  for (size_t next = i;; i = next) {
    next = SkipDefinitions(p, SkipEndMarks(p, i, layout));
    if (next == i) return i;
  }
}

int32_t ShapeAt(const Paragraph& p, size_t index) {
  for (size_t i = index; i-- > 0;) {
    if (!ItemChars(p.items[i]).empty()) return p.items[i].charShape;
  }
  for (size_t i = index; i < p.items.size(); ++i) {
    if (!ItemChars(p.items[i]).empty()) return p.items[i].charShape;
  }
  return p.items.empty() ? 0 : p.items.front().charShape;
}

size_t EraseSelection(Document& doc, const Position& start, const Position& end, const Layout& layout) {
  auto& paras = doc.lists[start.list].paras;
  // Splitting at the end never moves items before the start's index.
  size_t first = InsertionIndex(paras[start.para], start.pos, layout);
  size_t last = InsertionIndex(paras[end.para], end.pos, layout);
  const int32_t count = end.para - start.para + 1;
  auto at = [&](int32_t k) -> Paragraph& { return paras[start.para + k]; };
  auto held = [&](int32_t k, size_t i) {
    return (k > 0 || i >= first) && (k < count - 1 || i < last);
  };
  std::vector<std::vector<bool>> drop(count);
  for (int32_t k = 0; k < count; ++k) drop[k].assign(at(k).items.size(), false);
  DropEnclosedPairs(count, at, held, drop);
  for (int32_t k = 0; k < count; ++k) {
    Paragraph& p = at(k);
    bool middle = k > 0 && k < count - 1;
    int32_t pos = 0;
    for (size_t i = 0; i < p.items.size(); ++i) {
      const Item& it = p.items[i];
      bool strictlyInside = (k > 0 || pos > start.pos) && (k < count - 1 || pos < end.pos);
      pos += ItemWidth(it, layout);
      if (!held(k, i) || IsMark(it.kind)) continue;
      bool hasLists = it.control && !it.control->lists.empty();
      drop[k][i] = !ItemChars(it).empty() || (hasLists && strictlyInside) || middle;
      if (drop[k][i] && hasLists) {
        for (int32_t id : it.control->lists) DetachList(doc, id);
      }
    }
  }
  std::vector<Item> joined;
  for (int32_t k = 0; k < count; ++k) {
    std::vector<Item>& items = at(k).items;
    for (size_t i = 0; i < items.size(); ++i) {
      // The first item of a TEXT element carries its attributes: hand them on.
      if (drop[k][i] && items[i].newRun && i + 1 < items.size() && !items[i + 1].newRun) {
        items[i + 1].newRun = true;
        items[i + 1].runAttrs = items[i].runAttrs;
      }
      if (!drop[k][i]) joined.push_back(std::move(items[i]));
    }
  }
  paras[start.para].items = std::move(joined);
  paras.erase(paras.begin() + start.para + 1, paras.begin() + end.para + 1);
  return first;
}

void DetachList(Document& doc, int32_t list) {
  if (list <= 0 || list >= static_cast<int32_t>(doc.lists.size())) return;
  doc.lists[list].attached = false;
  for (const Paragraph& p : doc.lists[list].paras) {
    for (const Item& it : p.items) {
      if (it.control) for (int32_t id : it.control->lists) DetachList(doc, id);
    }
  }
}

void RebuildParents(Document& doc) {
  for (size_t l = 0; l < doc.lists.size(); ++l) {
    if (!doc.lists[l].attached) continue;
    const auto& paras = doc.lists[l].paras;
    for (size_t p = 0; p < paras.size(); ++p) {
      for (const Item& it : paras[p].items) {
        if (!it.control) continue;
        for (int32_t id : it.control->lists) {
          if (id <= 0 || id >= static_cast<int32_t>(doc.lists.size())) continue;
          doc.lists[id].parentList = static_cast<int32_t>(l);
          doc.lists[id].parentPara = static_cast<int32_t>(p);
        }
      }
    }
  }
}

}  // namespace dochost
