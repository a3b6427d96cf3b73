#include "support/mark_carriers.h"

#include <algorithm>

#include "common/text.h"

namespace lumora_test {
namespace {

using dochost::Item;
using dochost::ItemKind;

using Marks = std::vector<std::string> MarkedParagraph::*;

std::string Attr(const Item& it, const char* name) {
  const std::string* value = dochost::FindAttr(it.attrs, name);
  return "\"" + (value ? *value : std::string()) + "\"";
}

MarkedParagraph Mark(const dochost::Paragraph& p, int32_t list, int32_t para) {
  MarkedParagraph out{list, para, {}, {}, {}};
  std::vector<std::string> links, pens;
  for (const Item& it : p.items) {
    switch (it.kind) {
      case ItemKind::FieldBegin: links.push_back(Attr(it, "Command")); break;
      case ItemKind::MarkPenBegin: pens.push_back(Attr(it, "Color")); break;
      case ItemKind::FieldEnd: if (!links.empty()) links.pop_back(); break;
      case ItemKind::MarkPenEnd: if (!pens.empty()) pens.pop_back(); break;
      default: break;
    }
    std::u16string_view chars = dochost::ItemChars(it);
    for (char16_t c : chars) {
      out.text.push_back(c);
      out.links.push_back(links.empty() ? "" : links.back());
      out.pens.push_back(pens.empty() ? "" : pens.back());
    }
  }
  return out;
}

const MarkedParagraph* Find(const std::vector<MarkedParagraph>& all, int32_t list, int32_t para) {
  for (const MarkedParagraph& p : all) {
    if (p.list == list && p.para == para) return &p;
  }
  return nullptr;
}

// Checks one kind of mark of paragraph `a` against its earlier form `b`.
void Compare(const MarkedParagraph& b, const MarkedParagraph& a, Marks marks, const char* kind, std::string& out) {
  size_t shorter = std::min(a.text.size(), b.text.size());
  size_t head = 0, tail = 0;
  while (head < shorter && a.text[head] == b.text[head]) ++head;
  while (tail < shorter - head && a.text[a.text.size() - 1 - tail] == b.text[b.text.size() - 1 - tail]) ++tail;
  // The mark every replaced character carried, if they all carried the same one;
  // for a pure insertion, the mark of the characters on both sides.
  size_t from = head, to = b.text.size() - tail;
  if (from == to && from > 0 && to < b.text.size()) --from, ++to;
  std::string replaced;
  bool uniform = to > from;
  for (size_t j = from; uniform && j < to; ++j) {
    if (j == from) replaced = (b.*marks)[j];
    uniform = (b.*marks)[j] == replaced;
  }
  if (!uniform) replaced.clear();
  for (size_t i = 0; i < a.text.size(); ++i) {
    const std::string& now = (a.*marks)[i];
    if (now.empty()) continue;
    std::string was = replaced;
    if (i < head) was = (b.*marks)[i];
    else if (i >= a.text.size() - tail) was = (b.*marks)[i + b.text.size() - a.text.size()];
    // A character may lose a mark; it may not gain one, nor change it.
    if (now == was) continue;
    out += "list " + std::to_string(a.list) + " para " + std::to_string(a.para) + " char " + std::to_string(i) +
           " of \"" + Utf16ToUtf8(a.text) + "\" carries " + kind + " " + now + ", before " +
           (was.empty() ? "none" : was) + "\n";
  }
}

}  // namespace

std::vector<MarkedParagraph> MarkedParagraphs(const dochost::Document& doc) {
  std::vector<MarkedParagraph> out;
  for (size_t l = 0; l < doc.lists.size(); ++l) {
    if (!doc.lists[l].attached) continue;
    const auto& paras = doc.lists[l].paras;
    for (size_t p = 0; p < paras.size(); ++p) {
      out.push_back(Mark(paras[p], static_cast<int32_t>(l), static_cast<int32_t>(p)));
    }
  }
  return out;
}

std::string NewlyMarked(const std::vector<MarkedParagraph>& before, const std::vector<MarkedParagraph>& after) {
  static const MarkedParagraph kNone;
  std::string out;
  for (const MarkedParagraph& a : after) {
    const MarkedParagraph* found = Find(before, a.list, a.para);
    Compare(found ? *found : kNone, a, &MarkedParagraph::links, "link", out);
    Compare(found ? *found : kNone, a, &MarkedParagraph::pens, "marker pen", out);
  }
  return out;
}

}  // namespace lumora_test
