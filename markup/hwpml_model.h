// The parse of one HWPML2X fragment and the character property definitions it
// refers to. Offsets are UTF-16 code units, ranges half-open.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct HwpmlRunRef {
  int start = 0;
  int end = 0;
  int charPrId = -1;  // -1: the run carries no id
  bool operator==(const HwpmlRunRef&) const = default;
};

struct HwpmlMarkpenRun {
  int start = 0;
  int end = 0;
  std::u16string color;
  bool operator==(const HwpmlMarkpenRun&) const = default;
};

struct HwpmlHyperlinkRun {
  int start = 0;
  int end = 0;
  std::u16string target;
  bool operator==(const HwpmlHyperlinkRun&) const = default;
};

struct HwpmlParseResult {
  bool parseOk = false;
  bool textMatchesUnit = false;
  std::u16string visibleText;
  std::u16string warning;  // first warning code, empty when none
  std::vector<HwpmlRunRef> runRefs;
  std::set<int> distinctCharPrIds;
  std::vector<HwpmlMarkpenRun> markpenRuns;
  std::vector<HwpmlHyperlinkRun> hyperlinkRuns;
  bool operator==(const HwpmlParseResult&) const = default;
};

struct CharPrDef {
  int id = 0;
  int height = 0;  // 1/100 pt, 0 when absent
  std::u16string textColor;
  std::u16string shadeColor;
  int borderFillIDRef = -1;
  std::u16string symMark;
  bool bold = false;
  bool italic = false;
  bool superscript = false;
  bool subscript = false;
  std::u16string underlineType;  // empty when none
  std::u16string strikeoutShape;  // empty when none
  bool operator==(const CharPrDef&) const = default;
};

using CharPrMap = std::map<int, CharPrDef>;

enum class HwpmlEngine { kScanner, kDom };

inline constexpr char16_t kHwpmlEngineScannerName[] = u"legacy_stream_scanner";
inline constexpr char16_t kHwpmlEngineDomName[] = u"pugixml_dom_in_memory";

// The name the run trace records for an engine.
const char16_t* HwpmlEngineName(HwpmlEngine engine);
