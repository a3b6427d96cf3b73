#include <array>

#include "common/text.h"
#include "diag/run_trace_sink.h"
#include "hwp/hwp_actions.h"
#include "hwp/hyperlink_apply.h"
#include "hwp/hyperlink_forms.h"
#include "hwp/log_format.h"
#include "hwp/offset_select.h"
#include "hwp/text_normalize.h"

namespace {

constexpr char16_t kParamNull[] = u"preflight:lm3_param_null_dispatch";
constexpr char16_t kParamException[] = u"preflight:lm3_param_exception";
constexpr char16_t kParamLinkMissing[] = u"preflight:lm3_param_hhyperlink_missing";
constexpr char16_t kParamHSetMissing[] = u"preflight:lm3_param_hset_missing";
constexpr char16_t kParam[] =
    u"preflight:lm3_param default=%d textOk=%d cmdOk=%d noLinkOk=%d noLink=%ld matched=%d hasLink=%d urlMatch=%d "
    u"textMatch=%d text=%s cmd=%s";
constexpr char16_t kNoSaveblock[] = u"preflight:no_hwpml_saveblock";
constexpr char16_t kParseFailed[] = u"preflight:parse_failed warn=%s";
constexpr char16_t kNoLink[] =
    u"preflight:no_link visible=%s parsedLen=%d runRefs=%u links=%u rawHasFieldBegin=%d rawHasHyperlink=%d "
    u"rawHasField=%d warn=%s raw=%s";
constexpr char16_t kExisting[] = u"preflight:existing_link skip vis=%s url=%s warn=%s";
constexpr char16_t kNoMatch[] = u"preflight:link_present_but_no_match count=%u warn=%s";

constexpr char16_t kExpandedVisibleEmpty[] = u"expanded_preflight:visible_empty";
constexpr char16_t kExpandedNotLink[] = u"expanded_preflight:not_link_or_empty";
constexpr char16_t kExpandedInvalid[] = u"expanded_preflight:invalid_range";
constexpr char16_t kExpandedSelectFailed[] = u"expanded_preflight:select_failed [%d,%d) trace={%s}";
constexpr char16_t kExpanded[] = u"expanded_preflight range=[%d,%d) expected=%s selected=%s inner={%s}";

constexpr char16_t kWholeVisibleEmpty[] = u"whole_unit_preflight:visible_empty";
constexpr char16_t kWholeNotLink[] = u"whole_unit_preflight:not_link_or_empty";
constexpr char16_t kWholeOutOfBounds[] = u"whole_unit_preflight:range_out_of_bounds";
constexpr char16_t kWholeSelectFailed[] = u"whole_unit_preflight:lm3_select_whole_failed";
constexpr char16_t kWholeParam[] = u"whole_unit_preflight:lm3_param has=%d targetVisible=%s selectedWhole=%s inner={%s}";
constexpr char16_t kWholeCaptureFailed[] =
    u"whole_unit_preflight:capture_failed selectionOk=%d exportOk=%d parseOk=%d warn=%s";
constexpr char16_t kWholeNoLink[] = u"whole_unit_preflight:no_link textMatch=%d visible=%s warn=%s";
constexpr char16_t kWholeExisting[] =
    u"whole_unit_preflight:existing_link skip idx=%u hr=[%d,%d) sem=[%d,%d) exact=%d overlap=%d url=%s vis=%s "
    u"warn=%s";
constexpr char16_t kWholeNoMatch[] =
    u"whole_unit_preflight:link_present_but_no_match count=%u sem=[%d,%d) targetUrl=%s targetVis=%s textMatch=%d "
    u"warn=%s";

std::u16string Text(std::u16string_view text) { return CutExcerpt(text, kLinkTextExcerpt); }
std::u16string Url(std::u16string_view text) { return CutExcerpt(text, kLinkCommandExcerpt); }

bool ContainsIgnoreCase(std::u16string_view haystack, std::u16string_view needle) {
  if (needle.size() > haystack.size()) return false;
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i)
    if (EqualsIgnoreAsciiCase(haystack.substr(i, needle.size()), needle)) return true;
  return false;
}

void EndEdit(CHwpObject& hwp) {
  hwp.Run(kRunCancel);
  hwp.Run(kRunMoveRootList);
}

// The host's own idea of the link over the selection, from the Hyperlink set's defaults.
bool ParamCheck(CHwpObject& hwp, std::u16string_view visible, std::u16string_view target, std::u16string& diag) {
  ResetGlobalSets(hwp);
  DispatchPtr hAction = hwp.HAction();
  DispatchPtr hParameterSet = hwp.HParameterSet();
  if (!hAction || !hParameterSet) {
    diag = kParamNull;
    return false;
  }
  Variant linkResult;
  DispatchPtr link = ObjectFromResult(
      CallMember(hParameterSet.get(), u"HHyperLink", InvokeKind::PropertyGet, {}, &linkResult), linkResult);
  if (!link) {
    diag = kParamLinkMissing;
    return false;
  }
  DispatchPtr hset = GetHSet(link.get());
  if (!hset) {
    diag = kParamHSetMissing;
    return false;
  }
  const bool def = GlobalGetDefault(hAction.get(), u"Hyperlink", hset.get());
  const LinkItems items = ReadLinkItems(link.get());
  const bool hasLink = (items.noLinkOk && items.noLink == 0) || !items.command.empty();
  const bool urlMatch = LooseTargetMatch(items.command, target);
  const bool textMatch = LooseTextMatch(items.text, visible);
  const bool matched = hasLink && urlMatch && textMatch;
  diag = Format16(kParam, def ? 1 : 0, items.textOk ? 1 : 0, items.commandOk ? 1 : 0, items.noLinkOk ? 1 : 0,
                  items.noLink, matched ? 1 : 0, hasLink ? 1 : 0, urlMatch ? 1 : 0, textMatch ? 1 : 0,
                  Text(items.text).c_str(), Url(items.command).c_str());
  return matched;
}

// The exported selection holds a link run equal to the request.
bool DocumentCheck(CHwpObject& hwp, std::u16string_view visible, std::u16string_view target, std::u16string& diag) {
  const SelectionCapture c = CaptureSelection(hwp, visible);
  if (!c.exportOk) {
    diag = kNoSaveblock;
    return false;
  }
  if (!c.parseOk) {
    diag = Format16(kParseFailed, c.warning.c_str());
    return false;
  }
  const HwpmlParseResult& p = c.parse;
  if (p.hyperlinkRuns.empty()) {
    diag = Format16(kNoLink, Text(p.visibleText).c_str(), static_cast<int>(p.visibleText.size()),
                    static_cast<unsigned>(p.runRefs.size()), 0u, ContainsIgnoreCase(c.raw, u"fieldbegin") ? 1 : 0,
                    ContainsIgnoreCase(c.raw, u"hyperlink") ? 1 : 0, ContainsIgnoreCase(c.raw, u"field") ? 1 : 0,
                    c.warning.c_str(), Text(c.raw).c_str());
    return false;
  }
  const std::u16string wanted = NormalizeVisibleForCompare(visible);
  for (const HwpmlHyperlinkRun& run : p.hyperlinkRuns) {
    const std::u16string runText = LinkRunText(p, run);
    if (SameLinkTarget(run.target, target) && NormalizeVisibleForCompare(runText) == wanted) {
      diag = Format16(kExisting, Text(runText).c_str(), Url(run.target).c_str(), c.warning.c_str());
      return true;
    }
  }
  diag = Format16(kNoMatch, static_cast<unsigned>(p.hyperlinkRuns.size()), c.warning.c_str());
  return false;
}

void TraceWholeUnit(int32_t line, bool selectionOk, const SelectionCapture& c) {
  RunTraceSink& trace = CurrentRunTrace();
  trace.UnitNumber(line, u"Pass3HyperlinkWholeUnitSelectionOk", selectionOk ? 1 : 0);
  trace.UnitNumber(line, u"Pass3HyperlinkWholeUnitHwpmlOk", c.exportOk ? 1 : 0);
  trace.UnitNumber(line, u"Pass3HyperlinkWholeUnitParseOk", c.parseOk ? 1 : 0);
  trace.UnitNumber(line, u"Pass3HyperlinkWholeUnitTextMatch", c.parse.textMatchesUnit ? 1 : 0);
  trace.UnitNumber(line, u"Pass3HyperlinkWholeUnitLinkRunCount", static_cast<uint32_t>(c.parse.hyperlinkRuns.size()));
  trace.UnitString(line, u"Pass3HyperlinkWholeUnitWarn", c.warning, false);
  trace.UnitString(line, u"Pass3HyperlinkWholeUnitVisible", c.parse.visibleText, true);
  trace.UnitString(line, u"Pass3HyperlinkWholeUnitLinkPreview", LinkRunPreview(c.parse), true);
}

}  // namespace

LinkItems ReadLinkItems(DispatchObject* link) {
  LinkItems items;
  Variant v;
  if (Succeeded(CallMember(link, u"Text", InvokeKind::PropertyGet, {}, &v)) && v.Deref().type == VarType::Bstr) {
    items.textOk = true;
    items.text = v.Deref().text;
  }
  v = Variant{};
  if (Succeeded(CallMember(link, u"Command", InvokeKind::PropertyGet, {}, &v)) && v.Deref().type == VarType::Bstr) {
    items.commandOk = true;
    items.command = v.Deref().text;
  }
  for (const char16_t* name : {u"NoLink", u"NoLInk"}) {
    v = Variant{};
    if (!Succeeded(CallMember(link, name, InvokeKind::PropertyGet, {}, &v))) continue;
    const Variant& d = v.Deref();
    if (!d.IsInteger() && d.type != VarType::Bool) continue;
    items.noLinkOk = true;
    items.noLink = static_cast<long>(d.number);
    break;
  }
  return items;
}

bool PreflightExistingLink(CHwpObject& hwp, std::u16string_view visible, std::u16string_view target,
                           std::u16string& diagnostic) {
  std::u16string param, document;
  bool found = false;
  try {
    found = ParamCheck(hwp, visible, target, param);
  } catch (...) {
    param = kParamException;
  }
  if (found) {
    diagnostic = param;
    return true;
  }
  found = DocumentCheck(hwp, visible, target, document);
  diagnostic = param + u" | " + document;
  return found;
}

bool PreflightExpandedRange(CHwpObject& hwp, const LineUnit& unit, LinkRange range, std::u16string_view visible,
                            std::u16string_view target, std::u16string& diagnostic) {
  if (visible.empty()) return diagnostic = kExpandedVisibleEmpty, false;
  if (target.empty()) return diagnostic = kExpandedNotLink, false;
  if (range.start < 0 || range.end <= range.start) return diagnostic = kExpandedInvalid, false;
  std::u16string trace;
  if (!SelectOffsets(hwp, unit, range.start, range.end, visible, &trace)) {
    diagnostic = Format16(kExpandedSelectFailed, range.start, range.end, trace.c_str());
    EndEdit(hwp);
    return false;
  }
  std::u16string selected, inner;
  GetSelectedText(hwp, &selected);
  const bool found = PreflightExistingLink(hwp, visible, target, inner);
  diagnostic = Format16(kExpanded, range.start, range.end, Text(visible).c_str(), Text(selected).c_str(),
                        inner.c_str());
  EndEdit(hwp);
  return found;
}

bool PreflightWholeUnit(CHwpObject& hwp, const LineUnit& unit, int32_t line, LinkRange range,
                        std::u16string_view visible, std::u16string_view target, std::u16string& diagnostic) {
  if (visible.empty()) return diagnostic = kWholeVisibleEmpty, false;
  if (target.empty()) return diagnostic = kWholeNotLink, false;
  if (range.start < 0 || range.end <= range.start || range.end > static_cast<int32_t>(unit.text.size()))
    return diagnostic = kWholeOutOfBounds, false;
  std::u16string selectLog;
  if (!SelectWholeUnit(hwp, unit, selectLog)) {
    EndEdit(hwp);
    CurrentRunTrace().UnitNumber(line, u"Pass3HyperlinkWholeUnitSelectionOk", 0);
    diagnostic = kWholeSelectFailed;
    return false;
  }
  std::u16string selected, inner;
  GetSelectedText(hwp, &selected);
  const bool has = PreflightExistingLink(hwp, unit.text, target, inner);
  diagnostic = Format16(kWholeParam, has ? 1 : 0, Text(visible).c_str(), Text(selected).c_str(), inner.c_str());
  const SelectionCapture c = CaptureSelection(hwp, unit.text);
  EndEdit(hwp);
  TraceWholeUnit(line, true, c);
  const HwpmlParseResult& p = c.parse;
  diagnostic += u" | ";
  if (!c.exportOk || !c.parseOk) {
    diagnostic += Format16(kWholeCaptureFailed, 1, c.exportOk ? 1 : 0, c.parseOk ? 1 : 0, c.warning.c_str());
    return false;
  }
  if (p.hyperlinkRuns.empty()) {
    diagnostic += Format16(kWholeNoLink, p.textMatchesUnit ? 1 : 0, Text(p.visibleText).c_str(), c.warning.c_str());
    return false;
  }
  for (size_t i = 0; i < p.hyperlinkRuns.size(); ++i) {
    const HwpmlHyperlinkRun& run = p.hyperlinkRuns[i];
    const bool exact = run.start == range.start && run.end == range.end;
    const bool overlap = run.end > range.start && run.start < range.end;
    // Only a link over the whole span makes the span done; a link touching part of
    // it leaves the rest to be linked.
    const bool covers = run.start <= range.start && run.end >= range.end;
    if (!covers || !SameLinkTarget(run.target, target)) continue;
    diagnostic += Format16(kWholeExisting, static_cast<unsigned>(i), run.start, run.end, range.start, range.end,
                           exact ? 1 : 0, overlap ? 1 : 0, Url(run.target).c_str(), Text(LinkRunText(p, run)).c_str(),
                           c.warning.c_str());
    return true;
  }
  diagnostic += Format16(kWholeNoMatch, static_cast<unsigned>(p.hyperlinkRuns.size()), range.start, range.end,
                         Url(target).c_str(), Text(visible).c_str(), p.textMatchesUnit ? 1 : 0, c.warning.c_str());
  return false;
}
