// Running the rich pipeline's plain-text apply, verification, repair and rebind
// on the document host with hand-made plans, and checking the document after:
// every unit's paragraph holds its plan's text, every unit is bound to the
// paragraph it came from, and no other paragraph changed (export and compare).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dochost/document_host.h"
#include "hwp/line_unit.h"
#include "pipeline/rich/rich_run.h"

namespace lumora_test {

// A pseudo-translation that changes the length: every word reversed and
// upper-cased, " (tr)" appended. Equal texts give equal translations.
std::u16string PseudoTranslate(std::u16string_view text);

// The units of the document as collected, each planned with `plan` (the
// pseudo-translation when null).
using PlanMaker = std::function<UnitPlan(const LineUnit&)>;
std::vector<RichUnit> PlanDocument(CHwpObject& hwp, const PlanMaker& plan = {});

// A fresh run trace, ApplyPlainText, the re-collection and VerifyAndRepair.
struct PlainApplyOutcome {
  RichStageResult applyResult;
  bool collected = false;
  std::vector<LineUnit> rebound;
};
PlainApplyOutcome RunPlainApply(RichRun& run);

// The per-paragraph export of the document: every P element (document order) as
// XML without the paragraphs nested in it, and the model's key of each.
struct ParagraphExport {
  std::vector<std::pair<int32_t, int32_t>> keys;
  std::vector<std::string> xml;
  std::string fault;
};
ParagraphExport ExportParagraphs(dochost::DocumentHost& host);

// Empty when the document after the run is as the plans say; otherwise what is wrong.
// A unit's paragraph must hold its plan's text as the applier writes it (one line,
// spaces tidied, the source's bullet kept): exactly, or with `visibleForm` in the
// visible-text comparison form (hosts that write no-break spaces).
std::string CheckAppliedDocument(dochost::DocumentHost& host, const ParagraphExport& before, const RichRun& run,
                                 const std::vector<LineUnit>& rebound, bool visibleForm);

}  // namespace lumora_test
