#include "hwp/hyperlink_forms.h"

#include "addin/translate_mode.h"
#include "common/text.h"
#include "hwp/text_normalize.h"
#include "markup/hwpml_parse.h"

namespace {

constexpr char16_t kDefaultCommandTail[] = u";1;0;0;";

bool IsNumericField(std::u16string_view field) {
  if (field.empty()) return false;
  for (char16_t c : field)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// "text;n;n;n" with a non-empty text before the three numeric fields.
bool HasCommandForm(std::u16string_view text) {
  if (!text.empty() && text.back() == u';') text.remove_suffix(1);
  for (int field = 0; field < 3; ++field) {
    const size_t semi = text.rfind(u';');
    if (semi == std::u16string_view::npos || !IsNumericField(text.substr(semi + 1))) return false;
    text = text.substr(0, semi);
  }
  return !text.empty();
}

bool StartsWithHttp(std::u16string_view text) {
  return text.size() >= 4 && EqualsIgnoreAsciiCase(text.substr(0, 4), u"http");
}

}  // namespace

std::u16string HostLinkCommand(std::u16string_view target) {
  std::u16string command = Trim16(target);
  if (command.empty()) return command;
  for (size_t at = command.find(u"://", 1); at != std::u16string::npos; at = command.find(u"://", at + 3)) {
    if (command[at - 1] == u'\\') continue;
    command.insert(at, 1, u'\\');
    ++at;
  }
  if (HasCommandForm(command)) {
    if (command.back() != u';') command += u';';
    return command;
  }
  return command + kDefaultCommandTail;
}

std::u16string LinkTargetCompareForm(std::u16string_view target) {
  std::u16string form = Trim16(target);
  for (size_t at = form.find(u"\\:"); at != std::u16string::npos; at = form.find(u"\\:", at)) form.erase(at, 1);
  if (StartsWithHttp(form)) {
    const size_t semi = form.find(u';');
    if (semi != std::u16string::npos) form.resize(semi);
  }
  return form;
}

bool SameLinkTarget(std::u16string_view a, std::u16string_view b) {
  return EqualsIgnoreAsciiCase(LinkTargetCompareForm(a), LinkTargetCompareForm(b));
}

bool LooseTargetMatch(std::u16string_view command, std::u16string_view target) {
  const std::u16string a = LinkTargetCompareForm(command), b = LinkTargetCompareForm(target);
  if (a.empty() || b.empty() || EqualsIgnoreAsciiCase(a, b)) return true;
  return a.find(b) != std::u16string::npos || b.find(a) != std::u16string::npos;
}

bool LooseTextMatch(std::u16string_view itemText, std::u16string_view visible) {
  const std::u16string a = NormalizeVisibleForCompare(itemText), b = NormalizeVisibleForCompare(visible);
  if (a.empty() || b.empty() || a == b) return true;
  return a.find(b) != std::u16string::npos || b.find(a) != std::u16string::npos;
}

std::u16string CutExcerpt(std::u16string_view text, size_t limit) {
  if (text.size() <= limit) return std::u16string(text);
  return std::u16string(text.substr(0, limit)) +
         Format16(u"... [truncated %d chars]", static_cast<int>(text.size() - limit));
}

SelectionCapture CaptureSelection(CHwpObject& hwp, std::u16string_view expected) {
  SelectionCapture c;
  const Variant exported = hwp.GetTextFile(u"HWPML2X", u"saveblock");
  const Variant& v = exported.Deref();
  if (v.type == VarType::Bstr) c.raw = v.text;
  c.exportOk = !c.raw.empty();
  if (!c.exportOk) return c;
  const HwpmlEngine engine = TranslateMode == kTranslateModeVela ? HwpmlEngine::kDom : HwpmlEngine::kScanner;
  c.parseOk = ParseHwpmlFragment(engine, c.raw, expected, c.parse, &c.warning);
  if (c.warning.empty()) c.warning = c.parse.warning;
  return c;
}

std::u16string LinkRunText(const HwpmlParseResult& parse, const HwpmlHyperlinkRun& run) {
  const int size = static_cast<int>(parse.visibleText.size());
  const int start = std::max(0, std::min(run.start, size));
  const int end = std::max(start, std::min(run.end, size));
  return parse.visibleText.substr(start, end - start);
}

std::u16string LinkRunPreview(const HwpmlParseResult& parse) {
  std::u16string out;
  for (const HwpmlHyperlinkRun& run : parse.hyperlinkRuns) {
    if (!out.empty()) out += u"; ";
    out += Format16(u"[%d,%d) url=%s vis=%s", run.start, run.end,
                    CutExcerpt(run.target, kLinkCommandExcerpt).c_str(),
                    CutExcerpt(LinkRunText(parse, run), kLinkTextExcerpt).c_str());
  }
  return out;
}
