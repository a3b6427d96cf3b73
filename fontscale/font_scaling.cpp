#include "fontscale/font_scaling.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "common/text.h"

namespace {

constexpr double kLadder[] = {4, 5, 6, 7, 8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20,
                              24, 28, 32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96};
constexpr int kLadderLast = static_cast<int>(std::size(kLadder)) - 1;
constexpr double kLadderTop = 96;
constexpr double kGrowth = 1.2;
constexpr double kLargest = 4000;
constexpr double kTolerance = 0.001;

constexpr char16_t kErrUtf8[] = u"Failed to convert HWPML2X to UTF-8.";
constexpr char16_t kErrParse[] = u"Failed to parse HWPML2X document.";
constexpr char16_t kErrSerialize[] = u"Failed to serialize scaled HWPML2X document.";

// Everything the document holds is kept so that only heights change on the way back.
constexpr unsigned kKeepAll = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata |
                              pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype;

bool IsCharShape(const char* name) {
  std::string lower(name);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return lower == "charpr" || lower == "charshape";
}

bool IsHeightName(const char* name) {
  return std::strlen(name) == 6 && (name[0] | 0x20) == 'h' && (name[1] | 0x20) == 'e' && (name[2] | 0x20) == 'i' &&
         (name[3] | 0x20) == 'g' && (name[4] | 0x20) == 'h' && (name[5] | 0x20) == 't';
}

long long ReadDecimal(const char* text) {
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  return end == text ? 0 : v;
}

// Counts and rewrites the height of one character shape element.
void ScaleElement(pugi::xml_node node, int direction, FontScalingResult& r) {
  ++r.charShapeCount;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (!IsHeightName(a.name())) continue;
    const long long h = ReadDecimal(a.value());
    if (h <= 0 || h > INT_MAX) return;
    const double scaled = std::floor(NextFontSize(direction, static_cast<double>(h) / 100) * 100 + 0.5);
    const long long next = static_cast<long long>(scaled);
    if (next > 0 && next != h) {
      a.set_value(next);
      ++r.changedCount;
    }
    return;
  }
}

}  // namespace

double NextFontSize(int direction, double p) {
  if (direction == 0) return p;
  if (p > kLadderTop || (std::fabs(p - kLadderTop) <= kTolerance && direction > 0)) {
    for (int i = 0; i < std::abs(direction); ++i)
      p = direction > 0 ? std::min(p * kGrowth, kLargest) : std::max(p / kGrowth, kLadderTop);
    return std::round(p);
  }
  // A size below the smallest step is already at the limit going down: snapping
  // it to the ladder would make it bigger.
  if (direction < 0 && p < kLadder[0]) return p;
  int nearest = 0;
  for (int i = 1; i <= kLadderLast; ++i)
    if (std::fabs(kLadder[i] - p) < std::fabs(kLadder[nearest] - p)) nearest = i;
  int t = std::clamp(nearest + direction, 0, kLadderLast);
  if (direction > 0 && p >= kLadder[t]) t = std::min(t + 1, kLadderLast);
  if (direction < 0 && kLadder[t] >= p) t = std::max(t - 1, 0);
  return kLadder[t];
}

FontScalingResult ScaleHwpml2xDocument(std::u16string_view document, int direction) {
  FontScalingResult r;
  const std::string utf8 = Utf16ToUtf8(document);
  if (utf8.empty()) {
    r.error = kErrUtf8;
    return r;
  }
  pugi::xml_document doc;
  if (!doc.load_buffer(utf8.data(), utf8.size(), kKeepAll, pugi::encoding_utf8)) {
    r.error = kErrParse;
    return r;
  }
  pugi::xml_node node = doc.first_child();
  while (node) {
    if (node.type() == pugi::node_element && IsCharShape(node.name())) ScaleElement(node, direction, r);
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  r.text = Utf8ToUtf16(out.str());
  if (r.text.empty()) {
    r.error = kErrSerialize;
    return r;
  }
  r.ok = true;
  return r;
}
