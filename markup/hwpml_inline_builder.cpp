#include "markup/hwpml_inline_builder.h"

#include <climits>

#include "common/text.h"
#include "markup/hwpml_normalize.h"
#include "markup/hwpml_runs.h"
#include "markup/utf_fast.h"

namespace {

constexpr std::string_view kCharPrIdNames[] = {"charPrIDRef", "CharPrID", "CharPrId", "CharShape",
                                               "CharShapeID", "CharShapeId", "CharShapeIDRef",
                                               "CharShapeIdRef"};
// The real format writes `Color`, so both engines accept the capitalised forms too.
constexpr std::string_view kPenColorNames[] = {
    "markpenColor", "color", "faceColor", "fillColor", "shadeColor", "backColor", "backgroundColor",
    "hiliteColor", "MarkPenColor", "MarkpenColor", "Color", "FaceColor", "FillColor", "ShadeColor",
    "BackColor", "BackgroundColor", "HiliteColor"};
constexpr std::string_view kLinkTargetNames[] = {"Path", "url", "Url", "Command", "command"};
constexpr std::string_view kPenBeginWords[] = {"markpenbegin", "markpen_begin", "beginmarkpen",
                                               "highlightstart", "highlight_start", "hilitestart",
                                               "hilite_start"};
constexpr std::string_view kPenEndWords[] = {"markpenend", "markpen_end", "endmarkpen",
                                             "highlightend", "highlight_end", "hiliteend",
                                             "hilite_end"};
constexpr char16_t kPenNoColor[] = u"(markpen)";
// Inline glyph marks, rendered as the host's text shows them.
constexpr char16_t kNoBreakSpace = u'\u00A0';
constexpr char16_t kFixedWidthSpace = u'\u3000';
constexpr char16_t kHyphenGlyph = u'-';
constexpr char16_t kLinkNoTarget[] = u"(hyperlink)";

std::string_view FirstNonEmpty(const HwpmlAttributes& a, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    std::string_view v = a.Get(n);
    if (!v.empty()) return v;
  }
  return {};
}

template <size_t N>
std::string_view FirstNonEmpty(const HwpmlAttributes& a, const std::string_view (&names)[N]) {
  for (std::string_view n : names) {
    std::string_view v = a.Get(n);
    if (!v.empty()) return v;
  }
  return {};
}

// Leading decimal integer (optional sign, surrounding blanks); false when none or out of range.
bool ParseLeadingInt(std::string_view text, int& out) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > INT_MAX) return false;
  }
  out = static_cast<int>(negative ? -v : v);
  return true;
}

bool ContainsAny(std::string_view text, const std::string_view* words, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (text.find(words[i]) != std::string_view::npos) return true;
  return false;
}

// True when `text`, ASCII-lowered, equals `lower` (already lower case).
bool EqualsLowerAscii(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c) != lower[i]) return false;
  }
  return true;
}

// True when `text`, ASCII-lowered, contains `lower` (already lower case).
bool ContainsLowerAscii(std::string_view text, std::string_view lower) {
  for (size_t i = 0; i + lower.size() <= text.size(); ++i)
    if (EqualsLowerAscii(text.substr(i, lower.size()), lower)) return true;
  return false;
}

// The character a glyph element (already classified as one) stands for.
char16_t GlyphOf(std::string_view name) {
  if (EqualsLowerAscii(name, "nbspace")) return kNoBreakSpace;
  if (EqualsLowerAscii(name, "fwspace")) return kFixedWidthSpace;
  return kHyphenGlyph;
}

void AppendLower(std::string& out, std::string_view text) {
  for (char c : text) out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
}

std::u16string Utf16Of(std::string_view utf8) {
  std::u16string out;
  AppendUtf8AsUtf16(out, utf8);
  return out;
}

// Colour text of a marker pen; empty when it has none.
std::u16string PenColor(const HwpmlAttributes& attributes) {
  std::u16string color = NormalizeColorText(Utf16Of(FirstNonEmpty(attributes, kPenColorNames)));
  if (EqualsIgnoreAsciiCase(color, u"none")) color.clear();
  return color;
}

}  // namespace

HwpmlInlineBuilder::HwpmlInlineBuilder(size_t reserveText) {
  result_.visibleText.reserve(reserveText);
  result_.runRefs.reserve(64);
  frames_.reserve(32);
}

HwpmlInlineBuilder::Kind HwpmlInlineBuilder::Classify(std::string_view name) {
  // Compared without a lowered copy: every element is classified, few are pens.
  const std::string_view n = name;
  switch (n.size()) {
    case 1: if (EqualsLowerAscii(n, "t")) return Kind::kT; if (EqualsLowerAscii(n, "p")) return Kind::kContainer; break;
    case 2: if (EqualsLowerAscii(n, "br")) return Kind::kBreak; break;
    case 3:
      if (EqualsLowerAscii(n, "tab")) return Kind::kTab;
      if (EqualsLowerAscii(n, "run") || EqualsLowerAscii(n, "sec")) return Kind::kContainer;
      break;
    case 4:
      if (EqualsLowerAscii(n, "char")) return Kind::kChar;
      if (EqualsLowerAscii(n, "text") || EqualsLowerAscii(n, "body") || EqualsLowerAscii(n, "para"))
        return Kind::kContainer;
      break;
    case 5: if (EqualsLowerAscii(n, "hypen")) return Kind::kGlyph; break;  // the format's own spelling
    case 7:
      if (EqualsLowerAscii(n, "section")) return Kind::kContainer;
      if (EqualsLowerAscii(n, "nbspace") || EqualsLowerAscii(n, "fwspace")) return Kind::kGlyph;
      break;
    case 8: if (EqualsLowerAscii(n, "fieldend")) return Kind::kFieldEnd; break;
    case 9: if (EqualsLowerAscii(n, "linebreak")) return Kind::kBreak; break;
    case 10: if (EqualsLowerAscii(n, "fieldbegin")) return Kind::kFieldBegin; break;
    case 11: if (EqualsLowerAscii(n, "stringparam")) return Kind::kStringParam; break;
    default: break;
  }
  if (n.size() >= 7 && ContainsLowerAscii(n, "markpen")) return Kind::kMarkpen;
  return Kind::kOther;
}

int HwpmlInlineBuilder::CharPrIdOf(const HwpmlAttributes& attributes, int inherited) const {
  // One pass over the attributes: every element is asked, most carry none of the names.
  size_t best = std::size(kCharPrIdNames);
  std::string_view value;
  for (size_t i = 0, n = attributes.Count(); i < n; ++i) {
    const std::string_view name = attributes.NameAt(i);
    if (name.empty() || (name[0] | 0x20) != 'c') continue;
    for (size_t k = 0; k < best; ++k) {
      if (name != kCharPrIdNames[k]) continue;
      // The first attribute of a name counts, and only a non-empty value wins.
      const std::string_view v = attributes.Get(name);
      if (!v.empty()) {
        best = k;
        value = v;
      }
      break;
    }
  }
  int id = 0;
  return (!value.empty() && ParseLeadingInt(value, id)) ? id : inherited;
}

void HwpmlInlineBuilder::Append(std::u16string_view text, int charPrId) {
  const size_t start = result_.visibleText.size();
  result_.visibleText.append(text);
  AppendRun(start, charPrId);
}

void HwpmlInlineBuilder::AppendRun(size_t from, int charPrId) {
  // Offsets are int; a document beyond that is cut rather than wrapped.
  if (result_.visibleText.size() > static_cast<size_t>(INT_MAX)) result_.visibleText.resize(INT_MAX);
  if (result_.visibleText.size() <= from) return;
  const int start = static_cast<int>(from);
  const int end = static_cast<int>(result_.visibleText.size());
  auto& runs = result_.runRefs;
  if (!runs.empty() && runs.back().charPrId == charPrId && runs.back().end == start) {
    runs.back().end = end;
  } else {
    runs.push_back({start, end, charPrId});
  }
}

void HwpmlInlineBuilder::AppendCodePoint(int code, int charPrId) {
  // NUL and lone surrogates are not text; values beyond Unicode are dropped.
  if (code <= 0 || (code >= 0xD800 && code <= 0xDFFF) || code >= 0x110000) return;
  char16_t units[2];
  if (code >= 0x10000) {
    units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    Append(std::u16string_view(units, 2), charPrId);
  } else {
    units[0] = static_cast<char16_t>(code);
    Append(std::u16string_view(units, 1), charPrId);
  }
}

void HwpmlInlineBuilder::AppendCharCode(int code, int charPrId) {
  const size_t length = result_.visibleText.size();
  if (code >= 0xD800 && code <= 0xDBFF) {
    pendingHigh_ = static_cast<char16_t>(code);
    pendingHighAt_ = length;
    pendingHighId_ = charPrId;
    return;
  }
  const char16_t high = pendingHigh_;
  pendingHigh_ = 0;
  // The low half completes the character only right after its high half.
  if (code >= 0xDC00 && code <= 0xDFFF) {
    if (high == 0 || pendingHighAt_ != length) return;
    const char16_t pair[2] = {high, static_cast<char16_t>(code)};
    Append(std::u16string_view(pair, 2), pendingHighId_);
    return;
  }
  AppendCodePoint(code, charPrId);
}

void HwpmlInlineBuilder::HandleMarkpen(std::string_view name, const HwpmlAttributes& attributes,
                                       Frame& frame) {
  std::string key;
  AppendLower(key, name);
  AppendLower(key, FirstNonEmpty(attributes, {"name", "Name"}));
  AppendLower(key, FirstNonEmpty(attributes, {"type", "Type"}));
  AppendLower(key, FirstNonEmpty(attributes, {"kind", "Kind"}));
  const int length = static_cast<int>(result_.visibleText.size());
  if (ContainsAny(key, kPenBeginWords, std::size(kPenBeginWords))) {
    std::u16string color = PenColor(attributes);
    pens_.push_back({color.empty() ? std::u16string(kPenNoColor) : std::move(color), length});
  } else if (ContainsAny(key, kPenEndWords, std::size(kPenEndWords))) {
    if (!pens_.empty()) ClosePen(pens_.size() - 1);
  } else {
    std::u16string color = PenColor(attributes);
    if (color.empty()) return;
    frame.selfPen = static_cast<int>(pens_.size());
    pens_.push_back({std::move(color), length});
  }
}

void HwpmlInlineBuilder::ClosePen(size_t index) {
  OpenPen pen = std::move(pens_[index]);
  pens_.erase(pens_.begin() + static_cast<std::ptrdiff_t>(index));
  const int end = static_cast<int>(result_.visibleText.size());
  if (end > pen.start) result_.markpenRuns.push_back({pen.start, end, std::move(pen.color)});
}

void HwpmlInlineBuilder::HandleFieldBegin(const HwpmlAttributes& attributes) {
  // ASCII bytes of UTF-8 are exactly the ASCII units of its UTF-16 form, so the
  // word is looked for in the bytes.
  const std::string_view type = FirstNonEmpty(attributes, {"type", "Type"});
  OpenField field{ContainsLowerAscii(type, "hyperlink"), {},
                  static_cast<int>(result_.visibleText.size())};
  if (field.hyperlink)
    field.target = NormalizeLinkTarget(Utf16Of(FirstNonEmpty(attributes, kLinkTargetNames)));
  fields_.push_back(std::move(field));
}

void HwpmlInlineBuilder::HandleStringParam(const HwpmlAttributes& attributes) {
  if (fields_.empty() || !fields_.back().hyperlink || !fields_.back().target.empty()) return;
  std::u16string name = AsciiLowerText(Utf8ToUtf16(FirstNonEmpty(attributes, {"name", "Name"})));
  if (name != u"path" && name != u"command") return;
  fields_.back().target = NormalizeLinkTarget(Utf8ToUtf16(FirstNonEmpty(attributes, {"value", "Value"})));
}

void HwpmlInlineBuilder::HandleFieldEnd() {
  // Fields nest; an end closes the innermost one, so a field inside a hyperlink
  // does not end the link early.
  if (fields_.empty()) return;
  OpenField field = std::move(fields_.back());
  fields_.pop_back();
  if (!field.hyperlink) return;
  const int end = static_cast<int>(result_.visibleText.size());
  if (end > field.start)
    result_.hyperlinkRuns.push_back(
        {field.start, end, field.target.empty() ? std::u16string(kLinkNoTarget) : std::move(field.target)});
}

void HwpmlInlineBuilder::StartElement(std::string_view name, const HwpmlAttributes& attributes) {
  if (skipDepth_ > 0) {
    ++skipDepth_;
    return;
  }
  const int inherited = frames_.empty() ? -1 : frames_.back().charPrId;
  const bool parentInField = !frames_.empty() && frames_.back().inField;
  Frame frame{Classify(name), CharPrIdOf(attributes, inherited), -1, -1, false, parentInField};
  const bool atStart = result_.visibleText.empty();
  switch (frame.kind) {
    case Kind::kChar: {
      std::string_view code = FirstNonEmpty(attributes, {"Code", "code"});
      int value = 0;
      if (!code.empty() && ParseLeadingInt(code, value) && value >= 0) frame.code = value;
      break;
    }
    case Kind::kBreak: {
      const char16_t last = atStart ? u' ' : result_.visibleText.back();
      if (!atStart && !IsUnicodeWhitespace(last)) Append(u" ", frame.charPrId);
      break;
    }
    case Kind::kTab:
      if (!atStart) Append(u"\t", frame.charPrId);
      break;
    case Kind::kGlyph: {
      const char16_t glyph = GlyphOf(name);
      Append(std::u16string_view(&glyph, 1), frame.charPrId);
      break;
    }
    case Kind::kMarkpen: HandleMarkpen(name, attributes, frame); break;
    case Kind::kFieldBegin: HandleFieldBegin(attributes); break;
    case Kind::kStringParam: HandleStringParam(attributes); break;
    case Kind::kFieldEnd: HandleFieldEnd(); break;
    default: break;
  }
  frame.inField = parentInField || frame.kind == Kind::kFieldBegin;
  frames_.push_back(frame);
  // Only the text flow is rendered: the root, containers, text elements, marker
  // pens and field parameters. Tables, text boxes, section definitions and the
  // head hold text of their own lists, which is not the paragraph's text.
  const bool rendered = frames_.size() == 1 || frame.inField || frame.kind == Kind::kContainer ||
                        frame.kind == Kind::kChar || frame.kind == Kind::kT || frame.kind == Kind::kMarkpen;
  if (!rendered) skipDepth_ = 1;
}

void HwpmlInlineBuilder::Text(std::string_view utf8) {
  if (frames_.empty() || utf8.empty() || skipDepth_ > 0) return;
  Frame& top = frames_.back();
  if (top.kind != Kind::kChar && top.kind != Kind::kT) return;
  top.hasText = true;
  const size_t start = result_.visibleText.size();
  AppendUtf8AsUtf16(result_.visibleText, utf8);
  AppendRun(start, top.charPrId);
}

void HwpmlInlineBuilder::EndElement() {
  if (skipDepth_ > 1) {
    --skipDepth_;
    return;
  }
  skipDepth_ = 0;
  if (frames_.empty()) return;
  Frame frame = frames_.back();
  frames_.pop_back();
  if (frame.kind == Kind::kChar && !frame.hasText && frame.code >= 0) AppendCharCode(frame.code, frame.charPrId);
  if (frame.selfPen >= 0 && static_cast<size_t>(frame.selfPen) < pens_.size()) ClosePen(frame.selfPen);
}

void HwpmlInlineBuilder::Finish(std::u16string_view expected, HwpmlParseResult& out, bool trimEnds) {
  bool linkOpen = false;
  for (const OpenField& f : fields_) linkOpen = linkOpen || f.hyperlink;
  FinishHwpmlParse(result_, expected, !pens_.empty(), linkOpen, trimEnds);
  out = std::move(result_);
}
