#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/byte_text.h"
#include "common/text.h"
#include "dochost/hwpml.h"

namespace dochost {
namespace {

struct InlineKind {
  const char* tag;
  ItemKind kind;
  char16_t glyph;
};
constexpr InlineKind kInlines[] = {
    {"TAB", ItemKind::Tab, 0}, {"LINEBREAK", ItemKind::LineBreak, 0},
    {"NBSPACE", ItemKind::Glyph, u'\u00A0'}, {"FWSPACE", ItemKind::Glyph, u'\u3000'},
    {"HYPEN", ItemKind::Glyph, u'-'}, {"MARKPENBEGIN", ItemKind::MarkPenBegin, 0},
    {"MARKPENEND", ItemKind::MarkPenEnd, 0},
};

XmlAttrs AttrsOf(pugi::xml_node n, const char* skip = nullptr) {
  XmlAttrs attrs;
  for (pugi::xml_attribute a : n.attributes()) {
    if (skip && std::strcmp(a.name(), skip) == 0) continue;
    attrs.push_back({a.name(), a.value()});
  }
  return attrs;
}

// The PARALISTs below `n`, in document order, not looking inside one: those
// nested deeper belong to the controls of its paragraphs. Iterative, so that
// no nesting of elements can exhaust the stack.
void CollectParaLists(pugi::xml_node n, std::vector<pugi::xml_node>& out) {
  pugi::xml_node c = n.first_child();
  while (c) {
    bool descend = false;
    if (c.type() == pugi::node_element) {
      if (std::strcmp(c.name(), "PARALIST") == 0) out.push_back(c);
      else descend = static_cast<bool>(c.first_child());
    }
    if (descend) {
      c = c.first_child();
      continue;
    }
    while (c && !c.next_sibling() && c != n) c = c.parent();
    if (!c || c == n) break;
    c = c.next_sibling();
  }
}

// Paragraphs are refilled from the model on saving; everything else stays.
// Layout white space between them goes too.
void RemoveParagraphs(pugi::xml_node parent) {
  for (pugi::xml_node c = parent.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();
    bool blank = c.type() == pugi::node_pcdata && std::string_view(c.value()).find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (blank || (c.type() == pugi::node_element && std::strcmp(c.name(), "P") == 0)) parent.remove_child(c);
    c = next;
  }
}

class Reader {
 public:
  explicit Reader(Document& doc) : doc_(doc), controls_(std::make_shared<pugi::xml_document>()) {}
  // False once a control nested its lists deeper than kMaxListNesting.
  bool ok() const { return !tooDeep_; }

  void Paragraphs(pugi::xml_node parent, int32_t list, int32_t section) {
    for (pugi::xml_node p : parent.children("P")) Para(p, list, section);
  }

 private:
  void Para(pugi::xml_node node, int32_t list, int32_t section) {
    int32_t index = static_cast<int32_t>(doc_.lists[list].paras.size());
    doc_.lists[list].paras.emplace_back();
    Paragraph para;
    para.attrs = AttrsOf(node);
    para.section = section;
    for (pugi::xml_node c : node.children()) {
      if (c.type() != pugi::node_element) continue;
      if (std::strcmp(c.name(), "TEXT") == 0) {
        Text(c, list, index, para);
      } else {
        Item it = ControlItem(c, list, index);
        it.bare = true;
        para.items.push_back(std::move(it));
      }
    }
    doc_.lists[list].paras[index] = std::move(para);
  }

  void Text(pugi::xml_node node, int32_t list, int32_t index, Paragraph& para) {
    int32_t shape = node.attribute("CharShape").as_int(0);
    size_t first = para.items.size();
    for (pugi::xml_node c : node.children()) {
      if (c.type() != pugi::node_element) continue;
      if (std::strcmp(c.name(), "CHAR") == 0) {
        Char(c, shape, list, index, para);
      } else if (std::strcmp(c.name(), "FIELDBEGIN") == 0 || std::strcmp(c.name(), "FIELDEND") == 0) {
        Item it;
        it.kind = c.name()[5] == 'B' ? ItemKind::FieldBegin : ItemKind::FieldEnd;
        it.attrs = AttrsOf(c);
        para.items.push_back(std::move(it));
      } else {
        para.items.push_back(ControlItem(c, list, index));
      }
      para.items.back().charShape = shape;
    }
    if (para.items.size() == first) para.items.emplace_back();  // an empty TEXT element
    Item& head = para.items[first];
    head.charShape = shape;
    head.newRun = true;
    head.runAttrs = AttrsOf(node, "CharShape");
  }

  void Char(pugi::xml_node node, int32_t shape, int32_t list, int32_t index, Paragraph& para) {
    size_t first = para.items.size();
    for (pugi::xml_node c : node.children()) {
      Item it;
      it.charShape = shape;
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        it.text = Utf8ToUtf16(c.value());
      } else if (c.type() == pugi::node_element) {
        const InlineKind* known = nullptr;
        for (const InlineKind& k : kInlines) if (std::strcmp(c.name(), k.tag) == 0) known = &k;
        if (known && !c.first_child()) {
          it.kind = known->kind;
          it.attrs = AttrsOf(c);
          if (known->glyph) { it.text = std::u16string(1, known->glyph); it.tag = known->tag; }
        } else {
          it = ControlItem(c, list, index);
          it.inChar = true;
        }
      } else {
        continue;
      }
      it.charShape = shape;
      para.items.push_back(std::move(it));
    }
    if (para.items.size() == first) para.items.emplace_back();  // an empty CHAR element
    para.items[first].charShape = shape;
    para.items[first].newChar = true;
  }

  // An element kept as written, its PARALISTs read into nested lists.
  Item ControlItem(pugi::xml_node node, int32_t list, int32_t index) {
    auto control = std::make_shared<Control>();
    control->tag = node.name();
    control->xml = controls_;
    pugi::xml_node copy = controls_->append_copy(node);
    control->element = copy;
    std::vector<pugi::xml_node> paraLists;
    CollectParaLists(copy, paraLists);
    if (!paraLists.empty() && ++nesting_ > kMaxListNesting) tooDeep_ = true;
    for (pugi::xml_node pl : paraLists) {
      if (tooDeep_) break;
      int32_t id = static_cast<int32_t>(doc_.lists.size());
      ParaList nested;
      nested.parentList = list;
      nested.parentPara = index;
      pugi::xml_node cell = pl.parent();
      if (std::strcmp(cell.name(), "CELL") == 0) {
        nested.row = cell.attribute("RowAddr").as_int(0);
        nested.col = cell.attribute("ColAddr").as_int(0);
      }
      doc_.lists.push_back(std::move(nested));
      control->lists.push_back(id);
      Paragraphs(pl, id, 0);
      RemoveParagraphs(pl);
    }
    if (!paraLists.empty()) --nesting_;
    Item it;
    it.kind = ItemKind::Control;
    it.control = std::move(control);
    return it;
  }

  Document& doc_;
  std::shared_ptr<pugi::xml_document> controls_;
  int nesting_ = 0;
  bool tooDeep_ = false;
};

bool LooksLikeUtf16(std::string_view b) {
  return b.size() >= 4 && ((b[1] == 0 && b[0] != 0) || (b[0] == 0 && b[1] != 0));
}

// The file's bytes as UTF-8 text in `text`, its encoding in `encoding`; false
// with the byte offset of the first fault. Bytes already in UTF-8 are taken over,
// not copied.
bool DecodeDocumentBytes(std::string&& bytes, std::string& text, ByteEncoding& encoding, std::string& error) {
  size_t bom = 0;
  encoding = DetectByteOrderMark(bytes, bom);
  if (encoding == ByteEncoding::kUtf8 && bom == 0 && LooksLikeUtf16(bytes))
    encoding = bytes[0] == 0 ? ByteEncoding::kUtf16BE : ByteEncoding::kUtf16LE;
  if (encoding != ByteEncoding::kUtf8) {
    size_t bad = 0;
    text.clear();
    if (Utf16BytesToUtf8(std::string_view(bytes).substr(bom), encoding == ByteEncoding::kUtf16BE, text, bad)) return true;
    error = "invalid UTF-16 at byte offset " + std::to_string(bom + bad);
    return false;
  }
  if (const size_t bad = FindInvalidUtf8(std::string_view(bytes).substr(bom)); bad != std::string_view::npos) {
    error = "invalid UTF-8 at byte offset " + std::to_string(bom + bad);
    return false;
  }
  text = std::move(bytes);
  if (bom) text.erase(0, bom);
  return true;
}

// "line L, column C" of byte `offset` in UTF-8 `text`, columns counted in characters.
std::string PlaceOf(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') { ++line; column = 1; }
    else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parsed skeleton and the text it was parsed from, in place: one allocation
// of the file's size instead of a copy per step.
struct ParsedXml {
  std::string text;
  pugi::xml_document xml;
};

}  // namespace

unsigned HwpmlParseOptions() {
  // White space inside CHAR is text, even beside marks; layout white space elsewhere
  // is dropped by the reader or kept as the file had it.
  return pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;
}

std::string DecodeXmlBytes(std::string_view b) {
  std::string text, error;
  ByteEncoding encoding;
  if (DecodeDocumentBytes(std::string(b), text, encoding, error)) return text;
  // Broken input is still shown, with replacement characters, to the tests that compare files.
  size_t bom = 0;
  encoding = DetectByteOrderMark(b, bom);
  if (encoding == ByteEncoding::kUtf8 && bom == 0 && LooksLikeUtf16(b))
    encoding = b[0] == 0 ? ByteEncoding::kUtf16BE : ByteEncoding::kUtf16LE;
  if (encoding == ByteEncoding::kUtf8) return Utf16ToUtf8(Utf8ToUtf16(b.substr(bom)));
  std::u16string units;
  for (size_t i = bom; i + 1 < b.size(); i += 2) {
    auto lo = static_cast<unsigned char>(b[i + (encoding == ByteEncoding::kUtf16BE ? 1 : 0)]);
    auto hi = static_cast<unsigned char>(b[i + (encoding == ByteEncoding::kUtf16BE ? 0 : 1)]);
    units.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return Utf16ToUtf8(units);
}

bool ImportDocument(std::string_view bytes, Document* out, std::string* error) {
  return ImportDocument(std::string(bytes), out, error);
}

bool ImportDocument(std::string&& bytes, Document* out, std::string* error) {
  auto parsed = std::make_shared<ParsedXml>();
  std::string why;
  ByteEncoding encoding = ByteEncoding::kUtf8;
  if (!DecodeDocumentBytes(std::move(bytes), parsed->text, encoding, why)) {
    if (error) *error = why;
    return false;
  }
  std::string& text = parsed->text;
  pugi::xml_parse_result result =
      parsed->xml.load_buffer_inplace(text.data(), text.size(), HwpmlParseOptions(), pugi::encoding_utf8);
  if (!result) {
    if (error) *error = std::string("xml: ") + result.description() + " at " + PlaceOf(text, result.offset);
    return false;
  }
  pugi::xml_node root = parsed->xml.document_element();
  if (std::strcmp(root.name(), "HWPML") != 0) {
    if (error) *error = "root is not HWPML";
    return false;
  }
  Document doc;
  doc.fileEncoding = encoding;
  doc.textSize = text.size();
  pugi::xml_node shapes = root.child("HEAD").child("MAPPINGTABLE").child("CHARSHAPELIST");
  if (shapes) {
    doc.charShapes.Load(shapes);
    while (shapes.first_child()) shapes.remove_child(shapes.first_child());
  }
  doc.sections.clear();
  Reader reader(doc);
  for (pugi::xml_node section : root.child("BODY").children("SECTION")) {
    int32_t index = static_cast<int32_t>(doc.sections.size());
    doc.sections.push_back(AttrsOf(section));
    reader.Paragraphs(section, 0, index);
    RemoveParagraphs(section);
    if (!reader.ok()) break;
  }
  if (!reader.ok()) {
    if (error) *error = "tables or text boxes nested more than " + std::to_string(kMaxListNesting) + " deep";
    return false;
  }
  if (doc.lists[0].paras.empty()) doc.lists[0].paras.emplace_back();  // the host always has one paragraph
  doc.skeleton = std::shared_ptr<pugi::xml_document>(parsed, &parsed->xml);
  *out = std::move(doc);
  return true;
}

}  // namespace dochost
