#include "markup/charpr_reader.h"

#include <pugixml.hpp>

#include <climits>
#include <cstring>

#include "common/text.h"
#include "markup/hwpml_parse.h"

namespace {

constexpr char16_t kWarnDocEmpty[] = u"hwpml_doc_empty";

bool NameIs(const char* name, const char* lower) {
  for (; *name && *lower; ++name, ++lower)
    if (((*name >= 'A' && *name <= 'Z') ? *name + 32 : *name) != *lower) return false;
  return *name == 0 && *lower == 0;
}

const char* Attr(pugi::xml_node node, std::initializer_list<const char*> names) {
  for (const char* n : names)
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      if (std::strcmp(a.name(), n) == 0) return a.value();
  return nullptr;
}

bool ParseDecimal(const char* text, int& out) {
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  if (*text < '0' || *text > '9') return false;
  long long v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    if (v > INT_MAX) return false;
  }
  out = static_cast<int>(negative ? -v : v);
  return true;
}

bool ParseFlag(const char* text) {
  if (!text || !*text) return false;
  int v = 0;
  if (ParseDecimal(text, v)) return v != 0;
  return EqualsIgnoreAsciiCase(Utf8ToUtf16(text), u"true");
}

std::u16string Text(const char* value) { return value ? Utf8ToUtf16(value) : std::u16string(); }

void ReadChildren(pugi::xml_node node, CharPrDef& def) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const char* n = c.name();
    if (NameIs(n, "bold")) def.bold = true;
    else if (NameIs(n, "italic")) def.italic = true;
    else if (NameIs(n, "underline")) def.underlineType = Text(Attr(c, {"type", "Type"}));
    else if (NameIs(n, "strikeout")) def.strikeoutShape = Text(Attr(c, {"shape", "Shape"}));
    else if (NameIs(n, "supscript") || NameIs(n, "superscript")) def.superscript = true;
    else if (NameIs(n, "subscript")) def.subscript = true;
  }
}

bool ReadDef(pugi::xml_node node, CharPrDef& def) {
  if (!ParseDecimal(Attr(node, {"id", "Id"}), def.id)) return false;
  if (!ParseDecimal(Attr(node, {"height", "Height"}), def.height)) def.height = 0;
  def.textColor = Text(Attr(node, {"textColor", "TextColor"}));
  def.shadeColor = Text(Attr(node, {"shadeColor", "ShadeColor"}));
  // The real format writes `BorderFillId`.
  if (!ParseDecimal(Attr(node, {"borderFillIDRef", "BorderFillIDRef", "borderFillIdRef", "BorderFillIdRef",
                                "BorderFillId"}),
                    def.borderFillIDRef))
    def.borderFillIDRef = -1;
  def.symMark = Text(Attr(node, {"symMark", "SymMark"}));
  def.bold = ParseFlag(Attr(node, {"bold", "Bold"}));
  def.italic = ParseFlag(Attr(node, {"italic", "Italic"}));
  ReadChildren(node, def);
  return true;
}

}  // namespace

CharPrMap ReadCharPrDefs(const pugi::xml_document& doc, const std::set<int>* wanted) {
  CharPrMap defs;
  pugi::xml_node node = doc.first_child();
  while (node) {
    if (node.type() == pugi::node_element && (NameIs(node.name(), "charpr") || NameIs(node.name(), "charshape"))) {
      CharPrDef def;
      if (ReadDef(node, def) && (!wanted || wanted->count(def.id)) && !defs.count(def.id)) defs[def.id] = std::move(def);
    }
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return defs;
}

bool ReadCharPrDefs(std::u16string_view raw, CharPrMap& out, const std::set<int>* wanted,
                    std::u16string* warning) {
  out.clear();
  std::u16string code;
  if (raw.empty()) code = kWarnDocEmpty;
  Utf8Buffer buffer;
  pugi::xml_document doc;
  if (code.empty() && LoadHwpmlDocument(raw, buffer, doc, code)) {
    out = ReadCharPrDefs(doc, wanted);
    if (warning) warning->clear();
    return true;
  }
  if (warning) *warning = code;
  return false;
}
