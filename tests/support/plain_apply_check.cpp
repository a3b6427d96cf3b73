#include "support/plain_apply_check.h"

#include <pugixml.hpp>

#include <algorithm>
#include <set>
#include <sstream>

#include "common/text.h"
#include "hwp/doc_scan.h"
#include "hwp/text_applier.h"
#include "hwp/text_normalize.h"
#include "pipeline/rich/live_units.h"
#include "pipeline/rich/rich_stages.h"

namespace lumora_test {
namespace {

using ParaKey = std::pair<int32_t, int32_t>;

void CollectKeys(const dochost::Document& doc, int32_t list, std::vector<ParaKey>& out) {
  const auto& paras = doc.lists[list].paras;
  for (size_t p = 0; p < paras.size(); ++p) {
    out.push_back({list, static_cast<int32_t>(p)});
    for (const dochost::Item& it : paras[p].items) {
      if (!it.control) continue;
      for (int32_t id : it.control->lists)
        if (id > 0 && id < static_cast<int32_t>(doc.lists.size())) CollectKeys(doc, id, out);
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

void RemoveNestedParagraphs(pugi::xml_node node) {
  for (pugi::xml_node c = node.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_element && std::string_view(c.name()) == "P") node.remove_child(c);
    else RemoveNestedParagraphs(c);
    c = next;
  }
}

std::string Own(pugi::xml_node p) {
  pugi::xml_document copy;
  pugi::xml_node mine = copy.append_copy(p);
  for (pugi::xml_node c : mine.children()) RemoveNestedParagraphs(c);
  std::ostringstream out;
  copy.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

std::string Show(std::u16string_view text) {
  std::string quoted(1, '"');
  quoted += Utf16ToUtf8(text);
  quoted += '"';
  return quoted;
}

}  // namespace

std::u16string PseudoTranslate(std::u16string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u' ') {
      out += text[i++];
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] != u' ') ++j;
    std::u16string word(text.substr(i, j - i));
    // Reversing would split a surrogate pair: such words stay as they are.
    bool pairs = false;
    for (char16_t c : word) pairs = pairs || (c >= 0xD800 && c <= 0xDFFF);
    if (!pairs) {
      std::reverse(word.begin(), word.end());
      for (char16_t& c : word)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    out += word;
    i = j;
  }
  return out + u" (tr)";
}

std::vector<RichUnit> PlanDocument(CHwpObject& hwp, const PlanMaker& plan) {
  std::vector<RichUnit> units;
  for (LineUnit& u : BuildLineMap(hwp).units) {
    RichUnit r;
    r.unit = std::move(u);
    if (plan) r.plan = plan(r.unit);
    else r.plan.finalVisibleText = PseudoTranslate(r.unit.text);
    units.push_back(std::move(r));
  }
  return units;
}

PlainApplyOutcome RunPlainApply(RichRun& run) {
  PlainApplyOutcome out;
  run.trace.BeginRun(false);
  out.applyResult = ApplyPlainText(run);
  if (!out.applyResult.Ok()) return out;
  std::vector<LineUnit> live;
  std::u16string error;
  out.collected = CollectLiveUnits(run.hwp, live, error);
  if (out.collected) out.rebound = VerifyAndRepair(run, std::move(live));
  return out;
}

ParagraphExport ExportParagraphs(dochost::DocumentHost& host) {
  ParagraphExport out;
  pugi::xml_document xml;
  const std::string saved = host.SaveXml();
  if (!xml.load_buffer(saved.data(), saved.size(), pugi::parse_default | pugi::parse_ws_pcdata))
    return out.fault = "export does not load", out;
  std::vector<pugi::xml_node> ps;
  CollectP(xml, ps);
  CollectKeys(host.Doc(), 0, out.keys);
  if (ps.size() != out.keys.size()) return out.fault = "export paragraph count differs from the model", out;
  for (pugi::xml_node p : ps) out.xml.push_back(Own(p));
  return out;
}

std::string CheckAppliedDocument(dochost::DocumentHost& host, const ParagraphExport& before, const RichRun& run,
                                 const std::vector<LineUnit>& rebound, bool visibleForm) {
  if (!before.fault.empty()) return "before: " + before.fault;
  const ParagraphExport after = ExportParagraphs(host);
  if (!after.fault.empty()) return "after: " + after.fault;
  if (after.keys != before.keys) return "the paragraphs moved";
  std::set<ParaKey> unitParas;
  for (const RichUnit& u : run.units) unitParas.insert({u.unit.list, u.unit.para});
  for (size_t i = 0; i < before.keys.size(); ++i) {
    if (unitParas.count(before.keys[i])) continue;
    if (before.xml[i] != after.xml[i]) return "a paragraph outside the units changed: " + after.xml[i];
  }
  if (rebound.size() != run.units.size()) return "rebound units are not one per unit";
  for (size_t i = 0; i < run.units.size(); ++i) {
    const RichUnit& u = run.units[i];
    const std::u16string para =
        dochost::MakeParaText(host.Doc().lists[u.unit.list].paras[u.unit.para], dochost::Layout{}).text;
    const std::u16string& plan = u.plan.finalVisibleText;
    // Written as the applier writes it: one line, spaces tidied, the source's bullet kept.
    const std::u16string written = PrepareReplacement(plan, u.unit.text);
    const bool same = visibleForm ? NormalizeVisibleForCompare(para) == NormalizeVisibleForCompare(written)
                                  : para == written;
    if (!same) return "line " + std::to_string(u.unit.line) + " holds " + Show(para) + ", planned " + Show(written);
    if (!u.binding.bound) return "line " + std::to_string(u.unit.line) + " is not bound";
    if (rebound[i].list != u.unit.list || rebound[i].para != u.unit.para)
      return "line " + std::to_string(u.unit.line) + " is bound to another paragraph (" +
             std::to_string(rebound[i].list) + "," + std::to_string(rebound[i].para) + ")";
  }
  return {};
}

}  // namespace lumora_test
