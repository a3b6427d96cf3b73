#include "support/rich_apply_trial.h"

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "dochost/doc_builder.h"
#include "dochost/doc_generator.h"
#include "dochost/document_host.h"
#include "hwp/char_shape_apply.h"
#include "hwp/doc_scan.h"
#include "hwp/hyperlink_apply.h"
#include "hwp/hyperlink_forms.h"
#include "hwp/style_apply.h"
#include "markup/charpr_reader.h"
#include "markup/hwpml_normalize.h"
#include "markup/hwpml_parse.h"

namespace lumora_test {
namespace {

using dochost::Document;
using dochost::Item;
using dochost::ItemKind;
using dochost::Paragraph;
using ParaKey = std::pair<int32_t, int32_t>;

// What one character shows in the export.
struct CharAttrs {
  bool bold = false, italic = false, underline = false, strike = false, superscript = false, subscript = false;
  int height = 0;
  std::u16string textColor, shadeColor, markpen, link;
  bool operator==(const CharAttrs&) const = default;
};

std::string Show(const CharAttrs& a) {
  std::ostringstream s;
  s << (a.bold ? "b" : "-") << (a.italic ? "i" : "-") << (a.underline ? "u" : "-") << (a.strike ? "s" : "-")
    << (a.superscript ? "^" : "-") << (a.subscript ? "_" : "-") << " h=" << a.height
    << " fg=" << Utf16ToUtf8(a.textColor) << " bg=" << Utf16ToUtf8(a.shadeColor)
    << " pen=" << Utf16ToUtf8(a.markpen) << " link=" << Utf16ToUtf8(a.link);
  return s.str();
}

// Per paragraph (document order), the attributes of every character of the model
// paragraph that the parse shows (nullopt for one it does not, such as a leading tab).
struct DocState {
  std::vector<ParaKey> order;
  std::map<ParaKey, std::u16string> texts;
  std::map<ParaKey, std::vector<std::optional<CharAttrs>>> attrs;
  std::string fault;
};

void CollectParas(const Document& doc, int32_t list, std::vector<ParaKey>& out) {
  const auto& paras = doc.lists[list].paras;
  for (size_t p = 0; p < paras.size(); ++p) {
    out.push_back({list, static_cast<int32_t>(p)});
    for (const Item& it : paras[p].items) {
      if (!it.control) continue;
      for (int32_t id : it.control->lists)
        if (id > 0 && id < static_cast<int32_t>(doc.lists.size())) CollectParas(doc, id, out);
    }
  }
}

void CollectP(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c : node.children()) {
    if (c.type() != pugi::node_element) continue;
    if (std::string_view(c.name()) == "P") out.push_back(c);
    CollectP(c, out);
  }
}

// The visible text the parser makes of a model paragraph, and where each character went.
std::u16string EmulateVisible(const Paragraph& p, std::vector<int>& visOf) {
  std::u16string vis;
  visOf.clear();
  for (const Item& it : p.items) {
    const std::u16string_view chars = dochost::ItemChars(it);
    for (char16_t c : chars) {
      int at = -1;
      if (it.kind == ItemKind::Text) {
        at = static_cast<int>(vis.size());
        vis += c;
      } else if (it.kind == ItemKind::Tab && !vis.empty()) {
        at = static_cast<int>(vis.size());
        vis += u'\t';
      } else if (it.kind == ItemKind::LineBreak && !vis.empty() && !IsUnicodeWhitespace(vis.back())) {
        at = static_cast<int>(vis.size());
        vis += u' ';
      }
      visOf.push_back(at);
    }
  }
  size_t lead = 0, trail = 0;
  while (lead < vis.size() && IsUnicodeWhitespace(vis[lead])) ++lead;
  while (trail < vis.size() - lead && IsUnicodeWhitespace(vis[vis.size() - 1 - trail])) ++trail;
  const int keep = static_cast<int>(vis.size() - lead - trail);
  for (int& v : visOf) {
    if (v < 0) continue;
    v -= static_cast<int>(lead);
    if (v < 0 || v >= keep) v = -1;
  }
  return vis.substr(lead, keep);
}

template <class Run>
std::u16string CoveringValue(const std::vector<Run>& runs, int at, std::u16string Run::*field) {
  std::u16string value;
  int count = 0;
  for (const Run& r : runs)
    if (r.start <= at && at < r.end) value = r.*field, ++count;
  return count > 1 ? u"(overlapping)" : value;
}

DocState ReadDocState(CHwpObject& hwp, const Document& doc) {
  DocState s;
  const Variant exported = hwp.GetTextFile(u"HWPML2X", u"");
  const std::u16string raw = exported.Deref().type == VarType::Bstr ? exported.Deref().text : std::u16string();
  CharPrMap defs;
  std::u16string warning;
  if (!ReadCharPrDefs(raw, defs, nullptr, &warning)) return s.fault = "export unreadable: " + Utf16ToUtf8(warning), s;
  pugi::xml_document xml;
  const std::string utf8 = Utf16ToUtf8(raw);
  if (!xml.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_ws_pcdata))
    return s.fault = "export does not load", s;
  std::vector<pugi::xml_node> ps;
  CollectP(xml, ps);
  CollectParas(doc, 0, s.order);
  if (ps.size() != s.order.size()) return s.fault = "export paragraph count differs from the model", s;
  for (size_t i = 0; i < ps.size(); ++i) {
    const ParaKey key = s.order[i];
    const Paragraph& para = doc.lists[key.first].paras[key.second];
    s.texts[key] = dochost::MakeParaText(para, dochost::Layout{}).text;
    pugi::xml_document frag;
    frag.append_child("HWPML").append_child("BODY").append_child("SECTION").append_copy(ps[i]);
    std::ostringstream out;
    frag.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    HwpmlParseResult parse;
    if (!ParseHwpmlFragmentDom(Utf8ToUtf16(out.str()), u"", parse)) return s.fault = "paragraph does not parse", s;
    std::vector<int> visOf;
    const std::u16string vis = EmulateVisible(para, visOf);
    if (vis != parse.visibleText)
      return s.fault = "visible text of a paragraph is not what its items make: \"" + Utf16ToUtf8(parse.visibleText) +
                       "\" vs \"" + Utf16ToUtf8(vis) + "\"", s;
    auto& attrs = s.attrs[key];
    for (int v : visOf) {
      if (v < 0) { attrs.push_back(std::nullopt); continue; }
      CharAttrs a;
      for (const HwpmlRunRef& r : parse.runRefs) {
        if (r.start > v || v >= r.end) continue;
        const auto def = defs.find(r.charPrId);
        if (def == defs.end()) break;
        const CharPrDef& d = def->second;
        a.bold = d.bold;
        a.italic = d.italic;
        a.underline = !d.underlineType.empty() && !EqualsIgnoreAsciiCase(d.underlineType, u"None");
        a.strike = !d.strikeoutShape.empty() && !EqualsIgnoreAsciiCase(d.strikeoutShape, u"None");
        a.superscript = d.superscript;
        a.subscript = d.subscript;
        a.height = d.height;
        a.textColor = NormalizeColorText(d.textColor);
        a.shadeColor = NormalizeColorText(d.shadeColor);
      }
      a.markpen = CoveringValue(parse.markpenRuns, v, &HwpmlMarkpenRun::color);
      a.link = CoveringValue(parse.hyperlinkRuns, v, &HwpmlHyperlinkRun::target);
      attrs.push_back(a);
    }
  }
  return s;
}

// ---- requests --------------------------------------------------------------

int Roll(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

std::u16string ColorText(uint32_t colorRef) {
  return Format16(u"#%02X%02X%02X", colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

const uint32_t kColors[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0x123456, 0xFFFFFF, 0x000000};
const char16_t* const kTargets[] = {u"https://host1.example/doc1", u"https://host2.example/a?b=c",
                                    u"http://host3.example/x;1;0;0;", u"https://host4.example/\uBB38\uC11C",
                                    u"mailto:someone@host5.example"};

HtmlSpanStyle RandomStyle(std::mt19937& rng) {
  HtmlSpanStyle s;
  s.bold = Roll(rng, 2);
  s.italic = Roll(rng, 2);
  s.underline = Roll(rng, 3) == 0;
  s.strike = Roll(rng, 4) == 0;
  if (Roll(rng, 3) == 0) {
    s.hasFontSize = true;
    s.fontSizePt = Roll(rng, 4) == 0 ? 0 : 8 + Roll(rng, 14);
  }
  if (Roll(rng, 3) == 0) s.hasTextColor = true, s.textColor = kColors[Roll(rng, 7)];
  if (Roll(rng, 4) == 0) s.hasBackColor = true, s.backColor = kColors[Roll(rng, 7)];
  return s;
}

void ApplyStyle(CharAttrs& a, const HtmlSpanStyle& s, bool pen) {
  a.bold = s.bold, a.italic = s.italic, a.underline = s.underline, a.strike = s.strike;
  if (s.hasFontSize && s.fontSizePt > 0) a.height = s.fontSizePt * 100;
  if (s.hasTextColor) a.textColor = ColorText(s.textColor);
  if (s.hasBackColor) a.shadeColor = ColorText(s.backColor);
  if (s.hasBackColor && pen) a.markpen = ColorText(s.backColor);
}

// A unit with the characters of its paragraph it covers.
struct UnitChars {
  const LineUnit* unit;
  ParaKey key;
  int first = 0, last = 0;  // [first, last) character indices in the paragraph
};

std::vector<UnitChars> MapUnits(const LineMap& map, const Document& doc) {
  std::vector<UnitChars> out;
  for (const LineUnit& u : map.units) {
    const dochost::ParaText t = dochost::MakeParaText(doc.lists[u.list].paras[u.para], dochost::Layout{});
    int first = -1, last = -1;
    for (size_t i = 0; i < t.text.size(); ++i)
      if (t.posOf[i] >= u.pos && t.posOf[i] < u.endPos) {
        if (first < 0) first = static_cast<int>(i);
        last = static_cast<int>(i) + 1;
      }
    if (first >= 0) out.push_back({&u, {u.list, u.para}, first, last});
  }
  return out;
}

bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A span [a, b) of the unit starting and ending on a visible character, not splitting pairs.
bool PickSpan(std::mt19937& rng, const std::u16string& text, const UnitChars& u, int* a, int* b) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int x = u.first + Roll(rng, u.last - u.first);
    int y = x + 1 + Roll(rng, std::min(12, u.last - x));
    if (y > u.last) y = u.last;
    while (x < y && IsLow(text[x])) ++x;
    while (y < u.last && IsLow(text[y])) ++y;
    if (x >= y || IsUnicodeWhitespace(text[x]) || IsUnicodeWhitespace(text[y - 1])) continue;
    *a = x, *b = y;
    return true;
  }
  return false;
}

// The unit's characters are exactly its text: whole-unit selection is then unambiguous.
bool PlainUnit(const std::u16string& text, const UnitChars& u) {
  return text.substr(u.first, u.last - u.first) == u.unit->text;
}

dochost::Quirks RandomQuirks(std::mt19937& rng, uint32_t seed) {
  dochost::Quirks q;
  q.seed = seed;
  q.globalExecuteReportsFailure = Roll(rng, 3) == 0;
  q.noLinkMisspelled = Roll(rng, 2) == 0;
  q.setPosStrayPercent = Roll(rng, 3) == 0 ? 25 : 0;
  q.strikeOutNamesThrow = Roll(rng, 3) == 0;
  q.marksOccupyPosition = Roll(rng, 3) == 0;
  q.findWraps = Roll(rng, 2) == 0;
  q.stalePosSets = Roll(rng, 2) == 0;
  q.noGetSelectedPos = Roll(rng, 3) == 0;
  return q;
}

Document TrialDocument(std::mt19937& rng, uint32_t seed) {
  dochost::GeneratorOptions o;
  o.seed = seed;
  o.paragraphs = 4 + Roll(rng, 10);
  Document doc = dochost::GenerateDocument(o);
  // Duplicates, repeated words and text outside the basic plane.
  dochost::AddParagraph(doc, 0, u"twin words twin");
  dochost::AddParagraph(doc, 0, u"twin words twin");
  dochost::AddParagraph(doc, 0, u"\U0001D400\U0001D401 math \U0001F600 face");
  return doc;
}

}  // namespace

RichTrialResult RunRichApplyTrial(uint32_t seed, bool withQuirks, const WrapHostObject& wrap) {
  RichTrialResult result;
  std::mt19937 rng(seed);
  dochost::DocumentHost host;
  host.SetDocument(TrialDocument(rng, seed));
  DispatchPtr object = host.HwpObject();
  if (wrap) object = wrap(object);
  CHwpObject hwp(object.get());

  const LineMap map = BuildLineMap(hwp);
  const std::vector<UnitChars> units = MapUnits(map, host.Doc());
  DocState before = ReadDocState(hwp, host.Doc());
  if (!before.fault.empty()) return result.fault = "before: " + before.fault, result;
  if (units.empty()) return result;
  auto expected = before.attrs;

  dochost::Quirks quirks = withQuirks ? RandomQuirks(rng, seed) : dochost::Quirks{};
  host.SetQuirks(quirks);
  ResetStrikeOutProbeForTesting();

  const int ops = 2 + Roll(rng, 6);
  for (int op = 0; op < ops; ++op) {
    const UnitChars& u = units[Roll(rng, static_cast<int>(units.size()))];
    const std::u16string& text = before.texts[u.key];
    int a = 0, b = 0;
    const int kind = Roll(rng, 8);
    const bool whole = kind == 0;
    if (whole ? !PlainUnit(text, u) : !PickSpan(rng, text, u, &a, &b)) continue;
    if (whole) a = u.first, b = u.last;
    const std::u16string span = text.substr(a, b - a);
    const int32_t start = a - u.first, end = b - u.first;
    std::u16string log;
    bool ok = false;
    std::function<void(CharAttrs&)> change;
    if (kind <= 4) {
      const HtmlSpanStyle style = RandomStyle(rng);
      const bool pen = Roll(rng, 2) == 0;
      ok = whole ? ApplyStyleToWholeUnit(hwp, *u.unit, style, pen, log)
                 : ApplyStyleSpan(hwp, *u.unit, start, end, span, style, pen, log);
      change = [style, pen](CharAttrs& c) { ApplyStyle(c, style, pen); };
    } else if (kind == 5) {
      const int script = Roll(rng, 2);
      ok = ApplyScriptSpan(hwp, *u.unit, start, end, script, log);
      change = [script](CharAttrs& c) {
        c.bold = c.italic = c.underline = c.strike = false;
        c.superscript = script == kScriptSuper;
        c.subscript = script == kScriptSub;
      };
    } else {
      const std::u16string target = kTargets[Roll(rng, 5)];
      ok = SelectHyperlink(hwp, *u.unit, u.unit->line, LinkRange{start, end}, span, target, Roll(rng, 2) == 0, log);
      const std::u16string stored = NormalizeLinkTarget(HostLinkCommand(target));
      change = [stored](CharAttrs& c) { c.link = stored; };
    }
    ++result.operations;
    result.log += "op " + std::to_string(op) + " line " + std::to_string(u.unit->line) + " [" + std::to_string(a) +
                  "," + std::to_string(b) + ") kind " + std::to_string(kind) + (ok ? " ok\n" : " REFUSED\n") +
                  Utf16ToUtf8(log) + "\n";
    if (!ok) {
      ++result.refused;
      continue;
    }
    for (int i = a; i < b; ++i)
      if (expected[u.key][i]) change(*expected[u.key][i]);
  }

  host.SetQuirks(dochost::Quirks{});
  const DocState after = ReadDocState(hwp, host.Doc());
  if (!after.fault.empty()) return result.fault = "after: " + after.fault, result;
  std::ostringstream fault;
  if (after.order != before.order) fault << "paragraph structure changed; ";
  int shown = 0;
  for (const ParaKey& key : before.order) {
    if (after.texts.count(key) == 0 || after.texts.at(key) != before.texts[key]) {
      fault << "text of paragraph (" << key.first << "," << key.second << ") changed; ";
      continue;
    }
    const auto& want = expected[key];
    const auto& got = after.attrs.at(key);
    for (size_t i = 0; i < want.size() && i < got.size() && shown < 4; ++i) {
      if (want[i] == got[i]) continue;
      ++shown;
      fault << "(" << key.first << "," << key.second << ")[" << i << "] '"
            << Utf16ToUtf8(before.texts[key].substr(i, 1)) << "' want {" << (want[i] ? Show(*want[i]) : "hidden")
            << "} got {" << (got[i] ? Show(*got[i]) : "hidden") << "}; ";
    }
  }
  result.fault = fault.str();
  return result;
}

}  // namespace lumora_test
