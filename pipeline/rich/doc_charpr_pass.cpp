#include "pipeline/rich/doc_charpr_pass.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "markup/charpr_reader.h"
#include "markup/hwpml_parse.h"
#include "markup/hwpml_runs.h"
#include "pipeline/rich/charpr_signature.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/snapshot_previews.h"
#include "pipeline/rich/unit_prepare.h"

namespace {

constexpr size_t kDocIdPreviewLimit = 8;

struct DocumentParse {
  bool exportOk = false;
  bool inlineOk = false;
  CharPrMap defs;
  HwpmlParseResult parse;
};

struct DocPassTotals {
  int mappedRuns = 0;
  int unresolvedRuns = 0;
  int recoveredUnits = 0;
  int recoveredRuns = 0;
};

void ReadDocumentDefs(RichRun& run, std::u16string_view raw, DocumentParse& doc) {
  std::u16string warning;
  const bool ok = ReadCharPrDefs(raw, doc.defs, nullptr, &warning);
  run.trace.RunNumber(u"HwpmlCharPrDefParseOk", ok ? 1 : 0);
  run.trace.RunString(u"HwpmlCharPrDefParseWarning", warning);
  run.trace.RunNumber(u"HwpmlResolvedCharPrDefCount", static_cast<int64_t>(doc.defs.size()));
}

void ParseDocumentInline(RichRun& run, std::u16string_view raw, DocumentParse& doc) {
  std::u16string warning;
  const bool parsed = ParseHwpmlFragment(HwpmlEngine::kScanner, raw, u"", doc.parse, &warning);
  doc.inlineOk = parsed && !doc.parse.visibleText.empty();
  run.trace.RunNumber(u"HwpmlDocInlineParseOk", doc.inlineOk ? 1 : 0);
  run.trace.RunNumber(u"HwpmlDocInlineMarkpenRunCount", static_cast<int64_t>(doc.parse.markpenRuns.size()));
  run.trace.RunNumber(u"HwpmlDocInlineHyperlinkRunCount", static_cast<int64_t>(doc.parse.hyperlinkRuns.size()));
  run.trace.RunString(u"HwpmlDocInlineParseWarning", warning);
}

DocumentParse ExportAndParseDocument(RichRun& run) {
  DocumentParse doc;
  const Variant exported = run.hwp.GetTextFile(u"HWPML2X", u"");
  ++CurrentRichRunState().HwpmlDocExportCallCount;
  const Variant& value = exported.Deref();
  const std::u16string raw = value.type == VarType::Bstr ? value.text : std::u16string();
  doc.exportOk = !raw.empty();
  run.trace.RunNumber(u"HwpmlDocExportOk", doc.exportOk ? 1 : 0);
  if (!doc.exportOk) return doc;
  ReadDocumentDefs(run, raw, doc);
  ParseDocumentInline(run, raw, doc);
  return doc;
}

// Where the unit's text lies in the document's: after the previous unit's hit,
// else anywhere.
size_t FindInDocument(const std::u16string& docText, const std::u16string& unitText, size_t& searchFrom) {
  if (unitText.empty()) return std::u16string::npos;
  size_t hit = docText.find(unitText, searchFrom);
  if (hit == std::u16string::npos) hit = docText.find(unitText);
  if (hit != std::u16string::npos) searchFrom = hit + unitText.size();
  return hit;
}

// Marker pens whose marks lay outside the unit's own export are taken from the
// document; the unit's spans, tokens, HTML and eligibility follow them.
void RecoverMarkpens(RichRun& run, RichUnit& unit, const DocumentParse& doc, size_t hit, DocPassTotals& totals) {
  std::vector<HwpmlMarkpenRun> pens = MarkpenRunsInWindow(doc.parse.markpenRuns, static_cast<int>(hit),
                                                          static_cast<int>(unit.snapshot.visibleText.size()));
  if (pens.empty()) return;
  unit.snapshot.markpenRuns = std::move(pens);
  PrepareUnitSource(run, unit);
  const int line = unit.unit.line;
  run.trace.UnitNumber(line, u"HwpmlDocMarkpenRecovered", 1);
  run.trace.UnitNumber(line, u"HwpmlMarkpenRunCount", static_cast<int64_t>(unit.snapshot.markpenRuns.size()));
  run.trace.UnitString(line, u"HwpmlMarkpenPreview", MarkpenPreview(unit.snapshot.markpenRuns));
  ++totals.recoveredUnits;
  totals.recoveredRuns += static_cast<int>(unit.snapshot.markpenRuns.size());
}

void MapRunIds(RichRun& run, const RichUnit& unit, const CharPrSignatureMap& signatures, DocPassTotals& totals) {
  std::u16string preview;
  const std::vector<HwpmlRunRef>& runs = unit.snapshot.runRefs;
  for (size_t i = 0; i < runs.size(); ++i) {
    const HwpmlRunRef& r = runs[i];
    const std::vector<int> candidates = DocCharPrIdsFor(r.charPrId, unit.charPrDefs, signatures);
    ++(candidates.empty() ? totals.unresolvedRuns : totals.mappedRuns);
    if (i >= kDocIdPreviewLimit) continue;
    if (i > 0) preview += u' ';
    preview += Format16(u"[%d,%d):%d", r.start, r.end, r.charPrId) + DocCharPrIdSuffix(candidates);
  }
  if (runs.size() > kDocIdPreviewLimit) preview += u" ...";
  run.trace.UnitString(unit.unit.line, u"HwpmlRunDocCharPrIdPreview", preview);
}

void RecordTotals(RichRun& run, const DocPassTotals& totals) {
  run.trace.RunNumber(u"HwpmlDocCharPrMappedRunCount", totals.mappedRuns);
  run.trace.RunNumber(u"HwpmlDocCharPrUnresolvedRunCount", totals.unresolvedRuns);
  run.trace.RunNumber(u"HwpmlDocMarkpenRecoveredUnitCount", totals.recoveredUnits);
  run.trace.RunNumber(u"HwpmlDocMarkpenRecoveredRunCount", totals.recoveredRuns);
  run.trace.RunString(u"HwpmlRunRefIdNote", kLm2RunRefIdNote);
}

}  // namespace

std::vector<HwpmlMarkpenRun> MarkpenRunsInWindow(const std::vector<HwpmlMarkpenRun>& docRuns, int hit, int length) {
  HwpmlParseResult window;
  for (const HwpmlMarkpenRun& pen : docRuns)
    if (pen.start < hit + length && pen.end > hit) window.markpenRuns.push_back(pen);
  // Pens are listed as they close; neighbours merge only in start order.
  std::stable_sort(window.markpenRuns.begin(), window.markpenRuns.end(),
                   [](const HwpmlMarkpenRun& a, const HwpmlMarkpenRun& b) { return a.start < b.start; });
  ClipHwpmlRuns(window, hit, hit + length);
  return std::move(window.markpenRuns);
}

void RunDocCharPrPass(RichRun& run) {
  const DocumentParse doc = ExportAndParseDocument(run);
  const CharPrSignatureMap signatures = BuildCharPrSignatureMap(doc.defs);
  DocPassTotals totals;
  size_t searchFrom = 0;
  for (RichUnit& unit : run.units) {
    const size_t hit = FindInDocument(doc.parse.visibleText, unit.snapshot.visibleText, searchFrom);
    const bool found = hit != std::u16string::npos;
    run.trace.UnitNumber(unit.unit.line, u"HwpmlDocInlineTextHitStart", found ? static_cast<int64_t>(hit) : -1);
    if (found && doc.inlineOk && unit.snapshot.markpenRuns.empty()) RecoverMarkpens(run, unit, doc, hit, totals);
    MapRunIds(run, unit, signatures, totals);
  }
  RecordTotals(run, totals);
}

void RecordDocCacheState(RichRun& run) {
  const Lm3DocCache& cache = run.docCache;
  run.trace.RunNumber(u"HwpmlDocExportOk", cache.ExportOk() ? 1 : 0);
  run.trace.RunNumber(u"HwpmlDomDocCached", cache.Document() ? 1 : 0);
  run.trace.RunNumber(u"HwpmlDocInlineParseOk", cache.InlineParseOk() ? 1 : 0);
  run.trace.RunNumber(u"HwpmlResolvedCharPrDefCount", static_cast<int64_t>(cache.CharPrDefs().size()));
  run.trace.RunNumber(u"HwpmlDocInlineMarkpenRunCount", static_cast<int64_t>(cache.DocumentParse().markpenRuns.size()));
  run.trace.RunNumber(u"HwpmlDocInlineHyperlinkRunCount",
                      static_cast<int64_t>(cache.DocumentParse().hyperlinkRuns.size()));
  run.trace.RunString(u"HwpmlDocInlineParseWarning", cache.InlineWarning());
  run.trace.RunString(u"HwpmlCharPrDefParseWarning", cache.CharPrWarning());
  run.trace.RunString(u"HwpmlRunRefIdNote", kLm3RunRefIdNote);
}
