#include "dochost/paragraph_edit.h"

namespace dochost {
namespace {

bool IsMark(ItemKind k) {
  return k == ItemKind::MarkPenBegin || k == ItemKind::MarkPenEnd || k == ItemKind::FieldBegin ||
         k == ItemKind::FieldEnd;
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

size_t SkipBeginMarks(const Paragraph& p, size_t i, const Layout& layout) {
  while (i < p.items.size() && ItemWidth(p.items[i], layout) == 0 &&
         (p.items[i].kind == ItemKind::MarkPenBegin || p.items[i].kind == ItemKind::FieldBegin)) {
    ++i;
  }
  return i;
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

void EraseSpan(Document& doc, Paragraph& p, int32_t from, int32_t to, const Layout& layout) {
  if (to <= from) return;
  size_t first = SplitAt(p, from, layout);
  size_t last = SplitAt(p, to, layout);
  std::vector<Item> kept;
  kept.reserve(p.items.size());
  int32_t pos = 0;
  for (size_t i = 0; i < p.items.size(); ++i) {
    Item& it = p.items[i];
    int32_t w = ItemWidth(it, layout);
    bool inside = i >= first && i < last;
    bool erase = inside && (!ItemChars(it).empty() ||
                            (it.control && !it.control->lists.empty() && pos > from && pos < to));
    if (erase && it.control) {
      for (int32_t id : it.control->lists) DetachList(doc, id);
    }
    // The first text item of a TEXT element carries its attributes: hand them on.
    if (erase && it.newRun && i + 1 < p.items.size() && !p.items[i + 1].newRun) {
      p.items[i + 1].newRun = true;
      p.items[i + 1].runAttrs = it.runAttrs;
    }
    if (!erase || IsMark(it.kind)) kept.push_back(std::move(it));
    pos += w;
  }
  p.items = std::move(kept);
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
