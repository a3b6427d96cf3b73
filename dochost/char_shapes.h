// Character shapes (CHARSHAPE definitions). Each definition is kept as the XML
// element it was read from, so that attributes and children the host does not
// model survive a load and save; the modelled properties are read from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace dochost {

// Host enumeration values used by the character-shape items.
inline constexpr int32_t kUnderlineNone = 0;
inline constexpr int32_t kUnderlineBottom = 1;
inline constexpr int32_t kUnderlineCenter = 2;
inline constexpr int32_t kUnderlineTop = 3;
inline constexpr int32_t kLineNone = 0;
inline constexpr int32_t kLineSolid = 1;
inline constexpr uint32_t kNoColor = 0xFFFFFFFFu;

struct CharShapeProps {
  int32_t height = 1000;  // 1/100 pt
  uint32_t textColor = 0;
  uint32_t shadeColor = kNoColor;
  bool bold = false;
  bool italic = false;
  int32_t underlineType = kUnderlineNone;
  int32_t strikeOutType = kLineNone;
  int32_t strikeOutShape = kLineNone;
  bool superscript = false;
  bool subscript = false;
};

// What a CharShape action changes; unset fields keep the base definition's value.
struct CharShapeChange {
  std::optional<int32_t> height;
  std::optional<uint32_t> textColor;
  std::optional<uint32_t> shadeColor;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<int32_t> underlineType;
  std::optional<int32_t> strikeOutType;
  std::optional<int32_t> strikeOutShape;
  std::optional<bool> superscript;
  std::optional<bool> subscript;
  bool Empty() const;
};

// Host line-type names ("Solid", "Dash"...) and their values; unknown names give -1.
int32_t LineTypeFromName(std::u16string_view name);
const char* LineTypeName(int32_t value);
int32_t UnderlineTypeFromName(std::u16string_view name);

class CharShapeTable {
 public:
  // A table holding one plain 10 pt definition with id 0.
  CharShapeTable();
  CharShapeTable(const CharShapeTable& other);
  CharShapeTable& operator=(const CharShapeTable& other);

  int32_t Count() const { return static_cast<int32_t>(defs_.size()); }
  bool Has(int32_t id) const { return id >= 0 && id < Count(); }
  // Properties of definition `id` (defaults for an unknown id).
  CharShapeProps Props(int32_t id) const;
  // The id of a definition equal to `base` with `change` applied, reusing an
  // existing one when there is one.
  int32_t Derive(int32_t base, const CharShapeChange& change);
  // Replaces the table by the CHARSHAPE children of `list` (ids are renumbered
  // to their order when they do not count from 0); false when there are none.
  bool Load(pugi::xml_node list);
  // Writes every definition as a CHARSHAPE child of `list`, only those in `ids` when given.
  void Write(pugi::xml_node list, const std::vector<int32_t>* ids = nullptr) const;

 private:
  void Append(pugi::xml_node def);
  std::vector<std::shared_ptr<const pugi::xml_document>> defs_;
  std::vector<std::string> keys_;  // serialised without the Id, for reuse
};

}  // namespace dochost
