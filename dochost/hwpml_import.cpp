#include <cstring>
#include <string_view>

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

void CollectParaLists(pugi::xml_node n, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (std::strcmp(c.name(), "PARALIST") == 0) out.push_back(c);
    else CollectParaLists(c, out);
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
  explicit Reader(Document& doc) : doc_(doc) {}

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
    control->xml = std::make_shared<pugi::xml_document>();
    pugi::xml_node copy = control->xml->append_copy(node);
    std::vector<pugi::xml_node> paraLists;
    CollectParaLists(copy, paraLists);
    for (pugi::xml_node pl : paraLists) {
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
    Item it;
    it.kind = ItemKind::Control;
    it.control = std::move(control);
    return it;
  }

  Document& doc_;
};

bool LooksLikeUtf16(std::string_view b) {
  return b.size() >= 4 && ((b[1] == 0 && b[0] != 0) || (b[0] == 0 && b[1] != 0));
}

std::u16string FromUtf16Bytes(std::string_view b, bool bigEndian) {
  std::u16string out;
  out.reserve(b.size() / 2);
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
    auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
    out.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return out;
}

}  // namespace

unsigned HwpmlParseOptions() {
  // White space inside CHAR is text, even beside marks; layout white space elsewhere
  // is dropped by the reader or kept as the file had it.
  return pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;
}

std::string DecodeXmlBytes(std::string_view b) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return std::string(b.substr(3));
  if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8(FromUtf16Bytes(b.substr(2), false));
  if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8(FromUtf16Bytes(b.substr(2), true));
  if (LooksLikeUtf16(b)) return Utf16ToUtf8(FromUtf16Bytes(b, b[0] == 0));
  return std::string(b);
}

bool ImportDocument(std::string_view bytes, Document* out, std::string* error) {
  std::string text = DecodeXmlBytes(bytes);
  auto xml = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result parsed = xml->load_buffer(text.data(), text.size(), HwpmlParseOptions(), pugi::encoding_utf8);
  if (!parsed) {
    if (error) *error = std::string("xml: ") + parsed.description();
    return false;
  }
  pugi::xml_node root = xml->document_element();
  if (std::strcmp(root.name(), "HWPML") != 0) {
    if (error) *error = "root is not HWPML";
    return false;
  }
  Document doc;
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
  }
  if (doc.lists[0].paras.empty()) doc.lists[0].paras.emplace_back();  // the host always has one paragraph
  doc.skeleton = std::move(xml);
  *out = std::move(doc);
  return true;
}

}  // namespace dochost
