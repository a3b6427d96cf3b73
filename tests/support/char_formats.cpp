#include "support/char_formats.h"

#include "common/text.h"

namespace lumora_test {
namespace {

using dochost::Item;
using dochost::ItemKind;

std::string Attr(const Item& it, const char* name) {
  const std::string* value = dochost::FindAttr(it.attrs, name);
  return value ? *value : std::string();
}

std::string ShapeText(const dochost::CharShapeProps& p) {
  std::string s = "h=" + std::to_string(p.height) + " fg=" + std::to_string(p.textColor);
  if (p.bold) s += " bold";
  if (p.italic) s += " italic";
  if (p.underlineType != dochost::kUnderlineNone) s += " u=" + std::to_string(p.underlineType);
  if (p.strikeOutShape != dochost::kLineNone) s += " s=" + std::to_string(p.strikeOutShape);
  if (p.superscript) s += " sup";
  if (p.subscript) s += " sub";
  return s;
}

FormattedParagraph Format(const dochost::Document& doc, const dochost::Paragraph& p, int32_t list, int32_t para) {
  FormattedParagraph out;
  out.list = list;
  out.para = para;
  std::vector<std::string> links, pens;
  for (const Item& it : p.items) {
    switch (it.kind) {
      case ItemKind::FieldBegin:
        links.push_back(Attr(it, "Command"));
        ++out.links;
        break;
      case ItemKind::MarkPenBegin: pens.push_back(Attr(it, "Color")); break;
      case ItemKind::FieldEnd: if (!links.empty()) links.pop_back(); break;
      case ItemKind::MarkPenEnd: if (!pens.empty()) pens.pop_back(); break;
      default: break;
    }
    const dochost::CharShapeProps props = doc.charShapes.Props(it.charShape);
    const std::string shape = ShapeText(props);
    for (char16_t c : dochost::ItemChars(it)) {
      out.text.push_back(c);
      out.formats.push_back({shape, props.shadeColor, links.empty() ? "" : links.back(), pens.empty() ? "" : pens.back()});
    }
  }
  return out;
}

bool Blank(std::u16string_view text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != 0xA0) return false;
  return true;
}

std::string Where(const FormattedParagraph& p) {
  return "list " + std::to_string(p.list) + " para " + std::to_string(p.para) + " \"" + Utf16ToUtf8(p.text) + "\"";
}

// The format as the comparison sees it under `tolerance`.
CharFormat Tolerated(CharFormat f, FormatTolerance tolerance) {
  if (tolerance.shadeAsPen && !f.pen.empty() && std::to_string(f.shade) == f.pen) f.shade = dochost::kNoColor;
  if (tolerance.linkShape && !f.link.empty()) f.shape.clear();
  return f;
}

}  // namespace

std::string CharFormat::Text() const {
  return shape + " bg=" + std::to_string(shade) + " link=" + link + " pen=" + pen;
}

std::vector<FormattedParagraph> FormattedParagraphs(const dochost::Document& doc) {
  std::vector<FormattedParagraph> out;
  for (size_t l = 0; l < doc.lists.size(); ++l) {
    if (!doc.lists[l].attached) continue;
    const auto& paras = doc.lists[l].paras;
    for (size_t p = 0; p < paras.size(); ++p)
      out.push_back(Format(doc, paras[p], static_cast<int32_t>(l), static_cast<int32_t>(p)));
  }
  return out;
}

std::string FormattingDifferences(const std::vector<FormattedParagraph>& before,
                                  const std::vector<FormattedParagraph>& after,
                                  std::u16string (*translate)(std::u16string_view), FormatTolerance tolerance) {
  if (before.size() != after.size())
    return "paragraph count " + std::to_string(before.size()) + " became " + std::to_string(after.size()) + "\n";
  std::string out;
  for (size_t i = 0; i < before.size(); ++i) {
    const FormattedParagraph& b = before[i];
    const FormattedParagraph& a = after[i];
    const std::u16string expected = Blank(b.text) ? b.text : translate(b.text);
    if (a.text != expected) {
      out += Where(b) + " became \"" + Utf16ToUtf8(a.text) + "\", expected \"" + Utf16ToUtf8(expected) + "\"\n";
      continue;
    }
    if (a.links != b.links)
      out += Where(b) + ": " + std::to_string(b.links) + " links became " + std::to_string(a.links) + "\n";
    for (size_t c = 0; c < a.formats.size() && c < b.formats.size(); ++c) {
      const std::string was = Tolerated(b.formats[c], tolerance).Text();
      const std::string now = Tolerated(a.formats[c], tolerance).Text();
      if (was != now) out += Where(b) + " char " + std::to_string(c) + ": {" + was + "} became {" + now + "}\n";
    }
  }
  return out;
}

}  // namespace lumora_test
