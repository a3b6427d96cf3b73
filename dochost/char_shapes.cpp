#include "dochost/char_shapes.h"

#include <sstream>

#include "common/text.h"

namespace dochost {
namespace {

constexpr const char* kLineNames[] = {"None", "Solid", "Dash", "Dot", "DashDot", "DashDotDot",
                                      "LongDash", "Circle", "DoubleSlim", "SlimThick", "ThickSlim",
                                      "SlimThickSlim"};
constexpr const char* kUnderlineNames[] = {"None", "Bottom", "Center", "Top"};
constexpr const char* kDefaultCharShape =
    "<CHARSHAPE BorderFillId=\"0\" Height=\"1000\" Id=\"0\" ShadeColor=\"4294967295\" "
    "SymMark=\"0\" TextColor=\"0\" UseFontSpace=\"false\" UseKerning=\"false\">"
    "<FONTID Hangul=\"1\" Hanja=\"1\" Japanese=\"1\" Latin=\"1\" Other=\"1\" Symbol=\"1\" User=\"1\"/>"
    "<RATIO Hangul=\"100\" Hanja=\"100\" Japanese=\"100\" Latin=\"100\" Other=\"100\" Symbol=\"100\" User=\"100\"/>"
    "<CHARSPACING Hangul=\"0\" Hanja=\"0\" Japanese=\"0\" Latin=\"0\" Other=\"0\" Symbol=\"0\" User=\"0\"/>"
    "<RELSIZE Hangul=\"100\" Hanja=\"100\" Japanese=\"100\" Latin=\"100\" Other=\"100\" Symbol=\"100\" User=\"100\"/>"
    "<CHAROFFSET Hangul=\"0\" Hanja=\"0\" Japanese=\"0\" Latin=\"0\" Other=\"0\" Symbol=\"0\" User=\"0\"/>"
    "</CHARSHAPE>";

int32_t IndexOfName(std::u16string_view name, const char* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (EqualsIgnoreAsciiCase(name, Widen(names[i]))) return static_cast<int32_t>(i);
  }
  return -1;
}

std::string KeyOf(pugi::xml_node def) {
  pugi::xml_document copy;
  pugi::xml_node c = copy.append_copy(def);
  c.remove_attribute("Id");
  std::ostringstream out;
  c.print(out, "", pugi::format_raw);
  return out.str();
}

// Sets or removes an empty flag child such as BOLD.
void SetFlagChild(pugi::xml_node def, const char* name, bool on) {
  pugi::xml_node child = def.child(name);
  if (on && !child) def.append_child(name);
  if (!on && child) def.remove_child(child);
}

pugi::xml_node EnsureChild(pugi::xml_node def, const char* name) {
  pugi::xml_node child = def.child(name);
  return child ? child : def.append_child(name);
}

void ApplyChange(pugi::xml_node def, const CharShapeChange& c) {
  auto setNumber = [&](const char* attr, const auto& v) {
    if (!v) return;
    pugi::xml_attribute a = def.attribute(attr);
    if (!a) a = def.append_attribute(attr);
    a.set_value(std::to_string(*v).c_str());
  };
  setNumber("Height", c.height);
  setNumber("TextColor", c.textColor);
  setNumber("ShadeColor", c.shadeColor);
  if (c.bold) SetFlagChild(def, "BOLD", *c.bold);
  if (c.italic) SetFlagChild(def, "ITALIC", *c.italic);
  if (c.superscript) SetFlagChild(def, "SUPERSCRIPT", *c.superscript);
  if (c.subscript) SetFlagChild(def, "SUBSCRIPT", *c.subscript);
  if (c.underlineType) {
    int32_t t = *c.underlineType;
    if (t <= kUnderlineNone || t > kUnderlineTop) {
      def.remove_child("UNDERLINE");
    } else {
      pugi::xml_node u = EnsureChild(def, "UNDERLINE");
      (u.attribute("Type") ? u.attribute("Type") : u.append_attribute("Type")).set_value(kUnderlineNames[t]);
      if (!u.attribute("Shape")) u.append_attribute("Shape").set_value("Solid");
    }
  }
  if (c.strikeOutType || c.strikeOutShape) {
    int32_t type = c.strikeOutType.value_or(def.child("STRIKEOUT") ? 1 : 0);
    if (type <= kLineNone) {
      def.remove_child("STRIKEOUT");
    } else {
      pugi::xml_node s = EnsureChild(def, "STRIKEOUT");
      if (!s.attribute("Type")) s.append_attribute("Type").set_value("Continuous");
      int32_t shape = c.strikeOutShape.value_or(kLineSolid);
      const char* shapeName = LineTypeName(shape);
      (s.attribute("Shape") ? s.attribute("Shape") : s.append_attribute("Shape")).set_value(shapeName);
    }
  }
}

}  // namespace

bool CharShapeChange::Empty() const {
  return !height && !textColor && !shadeColor && !bold && !italic && !underlineType &&
         !strikeOutType && !strikeOutShape && !superscript && !subscript;
}

int32_t LineTypeFromName(std::u16string_view name) {
  return IndexOfName(name, kLineNames, std::size(kLineNames));
}
const char* LineTypeName(int32_t value) {
  return (value >= 0 && value < static_cast<int32_t>(std::size(kLineNames))) ? kLineNames[value] : "Solid";
}
int32_t UnderlineTypeFromName(std::u16string_view name) {
  return IndexOfName(name, kUnderlineNames, std::size(kUnderlineNames));
}

CharShapeTable::CharShapeTable() {
  pugi::xml_document d;
  d.load_string(kDefaultCharShape);
  Append(d.first_child());
}
CharShapeTable::CharShapeTable(const CharShapeTable& other) = default;
CharShapeTable& CharShapeTable::operator=(const CharShapeTable& other) = default;

void CharShapeTable::Append(pugi::xml_node def) {
  auto doc = std::make_shared<pugi::xml_document>();
  pugi::xml_node copy = doc->append_copy(def);
  pugi::xml_attribute id = copy.attribute("Id");
  if (!id) id = copy.append_attribute("Id");
  id.set_value(static_cast<int>(defs_.size()));
  keys_.push_back(KeyOf(copy));
  defs_.push_back(std::move(doc));
}

CharShapeProps CharShapeTable::Props(int32_t id) const {
  CharShapeProps p;
  if (!Has(id)) return p;
  pugi::xml_node d = defs_[id]->first_child();
  p.height = d.attribute("Height").as_int(1000);
  p.textColor = d.attribute("TextColor").as_uint(0);
  p.shadeColor = d.attribute("ShadeColor").as_uint(kNoColor);
  p.bold = d.child("BOLD");
  p.italic = d.child("ITALIC");
  p.superscript = d.child("SUPERSCRIPT");
  p.subscript = d.child("SUBSCRIPT");
  if (pugi::xml_node u = d.child("UNDERLINE")) {
    int32_t t = UnderlineTypeFromName(Widen(u.attribute("Type").value()));
    p.underlineType = t < 0 ? kUnderlineBottom : t;
  }
  if (pugi::xml_node s = d.child("STRIKEOUT")) {
    p.strikeOutType = 1;
    int32_t shape = LineTypeFromName(Widen(s.attribute("Shape").value()));
    p.strikeOutShape = shape < 0 ? kLineSolid : shape;
  }
  return p;
}

int32_t CharShapeTable::Derive(int32_t base, const CharShapeChange& change) {
  if (!Has(base)) base = 0;
  if (change.Empty()) return base;
  pugi::xml_document scratch;
  pugi::xml_node def = scratch.append_copy(defs_[base]->first_child());
  ApplyChange(def, change);
  std::string key = KeyOf(def);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return static_cast<int32_t>(i);
  }
  Append(def);
  return Count() - 1;
}

bool CharShapeTable::Load(pugi::xml_node list) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node d : list.children("CHARSHAPE")) found.push_back(d);
  if (found.empty()) return false;
  // Definitions sit at their Id; a gap (never written by the host) gets a plain one.
  std::vector<pugi::xml_node> byId;
  for (size_t i = 0; i < found.size(); ++i) {
    int id = found[i].attribute("Id").as_int(static_cast<int>(i));
    if (id < 0 || id > 65535) id = static_cast<int>(i);
    if (static_cast<size_t>(id) >= byId.size()) byId.resize(id + 1);
    byId[id] = found[i];
  }
  CharShapeTable plain;
  defs_.clear();
  keys_.clear();
  for (pugi::xml_node d : byId) Append(d ? d : plain.defs_[0]->first_child());
  return true;
}

void CharShapeTable::Write(pugi::xml_node list, const std::vector<int32_t>* ids) const {
  if (ids) {
    for (int32_t id : *ids) if (Has(id)) list.append_copy(defs_[id]->first_child());
  } else {
    for (const auto& d : defs_) list.append_copy(d->first_child());
  }
}

}  // namespace dochost
