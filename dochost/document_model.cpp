#include "dochost/document_model.h"

namespace dochost {

const std::string* FindAttr(const XmlAttrs& attrs, std::string_view name) {
  for (const XmlAttr& a : attrs) {
    if (a.name == name) return &a.value;
  }
  return nullptr;
}

void SetAttr(XmlAttrs& attrs, std::string_view name, std::string value) {
  for (XmlAttr& a : attrs) {
    if (a.name == name) { a.value = std::move(value); return; }
  }
  attrs.push_back({std::string(name), std::move(value)});
}

bool PosBefore(const Position& a, const Position& b) {
  return a.para < b.para || (a.para == b.para && a.pos < b.pos);
}

int32_t ItemWidth(const Item& it, const Layout& layout) {
  switch (it.kind) {
    case ItemKind::Text: return static_cast<int32_t>(it.text.size());
    case ItemKind::Tab: case ItemKind::LineBreak: case ItemKind::Glyph: return 1;
    case ItemKind::MarkPenBegin: case ItemKind::MarkPenEnd:
    case ItemKind::FieldBegin: case ItemKind::FieldEnd: return layout.marksOccupyPosition ? 1 : 0;
    case ItemKind::Control: return 0;
  }
  return 0;
}

int32_t ParagraphLength(const Paragraph& p, const Layout& layout) {
  int32_t n = 0;
  for (const Item& it : p.items) n += ItemWidth(it, layout);
  return n;
}

std::u16string_view ItemChars(const Item& it) {
  static const std::u16string kTab = u"\t", kBreak = u"\n";
  switch (it.kind) {
    case ItemKind::Text: case ItemKind::Glyph: return it.text;
    case ItemKind::Tab: return kTab;
    case ItemKind::LineBreak: return kBreak;
    default: return {};
  }
}

ParaText MakeParaText(const Paragraph& p, const Layout& layout) {
  ParaText t;
  int32_t pos = 0;
  for (const Item& it : p.items) {
    std::u16string_view chars = ItemChars(it);
    for (size_t i = 0; i < chars.size(); ++i) {
      t.text.push_back(chars[i]);
      t.posOf.push_back(pos + static_cast<int32_t>(i));
    }
    pos += ItemWidth(it, layout);
  }
  t.posOf.push_back(pos);
  return t;
}

bool IsValidPosition(const Document& doc, const Position& p, const Layout& layout) {
  if (p.list < 0 || p.list >= static_cast<int32_t>(doc.lists.size())) return false;
  const ParaList& l = doc.lists[p.list];
  if (!l.attached || p.para < 0 || p.para >= static_cast<int32_t>(l.paras.size())) return false;
  return p.pos >= 0 && p.pos <= ParagraphLength(l.paras[p.para], layout);
}

void AppendText(Paragraph& p, std::u16string_view text, int32_t shape, bool newRun) {
  Item it;
  it.kind = ItemKind::Text;
  it.charShape = shape;
  it.newRun = newRun;
  it.text = text;
  p.items.push_back(std::move(it));
}

}  // namespace dochost
