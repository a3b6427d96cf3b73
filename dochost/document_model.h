// The in-memory document of the document host: lists of paragraphs, paragraphs
// as sequences of items (text, inline marks, controls), character shapes, and
// the XML kept from a loaded file so that saving it back loses nothing.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_text.h"
#include "dochost/char_shapes.h"

namespace dochost {

struct XmlAttr {
  std::string name;
  std::string value;
};
using XmlAttrs = std::vector<XmlAttr>;

// The value of attribute `name`, or null.
const std::string* FindAttr(const XmlAttrs& attrs, std::string_view name);
// Sets (or appends) attribute `name`.
void SetAttr(XmlAttrs& attrs, std::string_view name, std::string value);

enum class ItemKind : uint8_t {
  Text,          // characters of a CHAR element
  Tab,           // TAB: one character "\t"
  LineBreak,     // LINEBREAK: one character "\n"
  Glyph,         // NBSPACE, FWSPACE, HYPEN: one character of its own
  MarkPenBegin,  // MARKPENBEGIN Color
  MarkPenEnd,
  FieldBegin,    // FIELDBEGIN (Type="Hyperlink" Command=...)
  FieldEnd,
  Control,       // any other element (table, text box, section definition...)
};

// An element kept as written, with its nested paragraph lists cut out: each
// PARALIST inside the element is emptied and `lists` names, in document order,
// the list that refills it.
struct Control {
  std::string tag;
  // The document holding the element. A loaded file keeps all its controls in
  // one document, since each document costs a whole memory page.
  std::shared_ptr<pugi::xml_document> xml;
  pugi::xml_node element;  // null: the first child of `xml`
  std::vector<int32_t> lists;

  pugi::xml_node Element() const { return element ? element : xml->first_child(); }
};

struct Item {
  ItemKind kind = ItemKind::Text;
  bool newRun = false;   // opened its own TEXT element when read
  bool newChar = false;  // opened its own CHAR element when read
  bool inChar = false;   // Control only: sat inside a CHAR element
  bool bare = false;     // Control only: sat directly in P, outside TEXT
  int32_t charShape = 0;
  std::u16string text;   // Text: its characters; Glyph: its one character
  std::string tag;       // Glyph: the element name
  XmlAttrs attrs;        // the inline element's own attributes
  XmlAttrs runAttrs;     // newRun: the TEXT element's attributes other than CharShape
  std::shared_ptr<const Control> control;
};

struct Paragraph {
  XmlAttrs attrs;
  int32_t section = 0;
  std::vector<Item> items;
};

// A paragraph list. The root list (id 0) is the body; every table cell and text
// box holds a nested list whose parent is the paragraph holding the control.
struct ParaList {
  int32_t parentList = -1;
  int32_t parentPara = -1;
  int32_t row = -1;  // table cells: the cell's address
  int32_t col = -1;
  bool attached = true;  // false once its control left the document
  std::vector<Paragraph> paras;
};

struct Position {
  int32_t list = 0;
  int32_t para = 0;
  int32_t pos = 0;
  bool operator==(const Position&) const = default;
};

// Orders two positions of the same list.
bool PosBefore(const Position& a, const Position& b);

// Layout switches that change how many positions an item occupies.
struct Layout {
  bool marksOccupyPosition = false;  // marker-pen and hyperlink marks take one position each
};

struct Document {
  std::vector<ParaList> lists{ParaList{}};
  CharShapeTable charShapes;
  std::vector<XmlAttrs> sections{XmlAttrs{}};
  // The file as read with the body's paragraphs and the char-shape list removed
  // (null for documents built in memory).
  std::shared_ptr<pugi::xml_document> skeleton;
  // How the file was encoded; saving writes it back the same way unless the
  // XML declaration names another encoding.
  ByteEncoding fileEncoding = ByteEncoding::kUtf8;
  size_t textSize = 0;  // bytes of the text read: what saving reserves
  uint64_t generation = 0;  // bumped on every edit
};

// Number of positions item `it` occupies.
int32_t ItemWidth(const Item& it, const Layout& layout);
// Number of positions of a paragraph.
int32_t ParagraphLength(const Paragraph& p, const Layout& layout);
// The characters of an item as the scan and the text export deliver them.
std::u16string_view ItemChars(const Item& it);

// The visible text of a paragraph with, for every character, its position, and
// the position after the last one.
struct ParaText {
  std::u16string text;
  std::vector<int32_t> posOf;  // size text.size() + 1
};
ParaText MakeParaText(const Paragraph& p, const Layout& layout);

// True when `p` names an attached list, an existing paragraph and a position
// inside it.
bool IsValidPosition(const Document& doc, const Position& p, const Layout& layout);

// Appends a text item with char shape `shape` (a new run when `newRun`).
void AppendText(Paragraph& p, std::u16string_view text, int32_t shape, bool newRun = false);

}  // namespace dochost
