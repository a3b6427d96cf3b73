#include "markup/doc_cache.h"

#include <pugixml.hpp>

#include <algorithm>

#include "markup/charpr_reader.h"
#include "markup/hwpml_parse.h"
#include "markup/hwpml_runs.h"
#include "markup/nested_lists.h"

namespace {

constexpr char16_t kWarnDisabled[] = u"lm3_doc_cache_disabled";
constexpr char16_t kWarnNotLm3[] = u"lm3_mode_not_active";
constexpr char16_t kWarnExportFailed[] = u"hwpml_doc_export_failed";
constexpr char16_t kWarnInlineFailed[] = u"hwpml_doc_inline_parse_failed";
constexpr char16_t kWarnCharPrEmpty[] = u"lm3_charpr_cache_empty";
constexpr char16_t kWarnException[] = u"lm3_doc_cache_exception";
constexpr char16_t kWarnNotReady[] = u"lm3_doc_cache_not_ready";
constexpr char16_t kWarnRestarted[] = u"lm3_doc_search_restarted";
constexpr char16_t kWarnNotFound[] = u"lm3_doc_visible_unit_not_found";
constexpr char16_t kWarnOutOfBounds[] = u"lm3_doc_visible_slice_oob";

template <typename Run>
void IndexByStart(const std::vector<Run>& runs, RunStartIndex& index) {
  index.order.resize(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) index.order[i] = i;
  std::stable_sort(index.order.begin(), index.order.end(),
                   [&runs](size_t a, size_t b) { return runs[a].start < runs[b].start; });
  index.maxEnd.resize(runs.size());
  int m = 0;
  for (size_t i = 0; i < runs.size(); ++i) index.maxEnd[i] = m = std::max(m, runs[index.order[i]].end);
}

// Runs overlapping [lo, hi), in the parse's own order: the first candidate is the
// first whose running maximum end passes lo; candidates stop at the first start at
// or after hi. The order matters to marker pens, which the parse lists innermost
// first so that the overlay gives inner text the inner pen's colour.
template <typename Run>
std::vector<Run> Overlapping(const std::vector<Run>& runs, const RunStartIndex& index, int lo, int hi) {
  std::vector<size_t> hits;
  auto first = std::upper_bound(index.maxEnd.begin(), index.maxEnd.end(), lo);
  for (size_t i = static_cast<size_t>(first - index.maxEnd.begin());
       i < index.order.size() && runs[index.order[i]].start < hi; ++i)
    if (runs[index.order[i]].end > lo) hits.push_back(index.order[i]);
  std::sort(hits.begin(), hits.end());
  std::vector<Run> out;
  out.reserve(hits.size());
  for (size_t i : hits) out.push_back(runs[i]);
  return out;
}

}  // namespace

Lm3DocCache::Lm3DocCache() = default;
Lm3DocCache::~Lm3DocCache() = default;

void Lm3DocCache::Reset() {
  ready_ = exportOk_ = inlineParseOk_ = charPrParseOk_ = false;
  documentText_.clear();
  documentText_.shrink_to_fit();
  document_.reset();
  documentUtf8_ = Utf8Buffer{};
  parse_ = HwpmlParseResult{};
  inlineWarning_.clear();
  charPrDefs_.clear();
  charPrWarning_.clear();
  searchPosition_ = 0;
  pensByStart_ = RunStartIndex{};
  linksByStart_ = RunStartIndex{};
}

std::u16string Lm3DocCache::StoredWarning() const {
  return charPrWarning_.empty() ? inlineWarning_ : charPrWarning_;
}

bool Lm3DocCache::EnsureReady(bool cacheEnabled, bool lm3Active, const HwpmlDocumentExporter& exporter,
                              std::u16string& warning, HwpmlRunCounters* counters) {
  if (!cacheEnabled) {
    warning = kWarnDisabled;
    return false;
  }
  if (!lm3Active) {
    warning = kWarnNotLm3;
    return false;
  }
  if (ready_) {
    warning = StoredWarning();
    return exportOk_ && inlineParseOk_;
  }
  // Set first: a build that fails is not repeated within the run.
  ready_ = true;
  try {
    return Build(exporter, warning, counters);
  } catch (...) {
    warning = kWarnException;
    return false;
  }
}

bool Lm3DocCache::Build(const HwpmlDocumentExporter& exporter, std::u16string& warning,
                        HwpmlRunCounters* counters) {
  std::u16string text;
  const bool exported = exporter && exporter(text);
  if (counters) ++counters->wholeDocumentExports;
  exportOk_ = exported && !text.empty();
  if (!exportOk_) {
    warning = kWarnExportFailed;
    return false;
  }
  documentText_ = std::move(text);
  auto document = std::make_unique<pugi::xml_document>();
  if (!LoadHwpmlDocument(documentText_, documentUtf8_, *document, warning)) return false;
  if (counters) ++counters->documentDomParses;
  document_ = std::move(document);

  // Untrimmed, so that a unit at the document's start or end that begins or ends
  // with a no-break space is still found; offsets are relative to each hit anyway.
  WalkDocumentWithNestedLists(*document_, parse_);
  inlineParseOk_ = parse_.parseOk;
  inlineWarning_ = parse_.warning;
  if (!inlineParseOk_) {
    warning = kWarnInlineFailed;
    return false;
  }
  IndexRuns();

  charPrDefs_ = ReadCharPrDefs(*document_);
  charPrParseOk_ = !charPrDefs_.empty();
  if (!charPrParseOk_) charPrWarning_ = kWarnCharPrEmpty;
  warning = StoredWarning();
  return true;
}

void Lm3DocCache::IndexRuns() {
  IndexByStart(parse_.markpenRuns, pensByStart_);
  IndexByStart(parse_.hyperlinkRuns, linksByStart_);
}

CharPrMap Lm3DocCache::CharPrDefsFor(const std::set<int>* wanted, std::u16string* warning) const {
  if (warning) *warning = charPrDefs_.empty() ? kWarnCharPrEmpty : u"";
  if (!wanted) return charPrDefs_;
  CharPrMap out;
  for (int id : *wanted) {
    auto it = charPrDefs_.find(id);
    if (it != charPrDefs_.end()) out.insert(*it);
  }
  return out;
}

bool Lm3DocCache::TakeSlice(std::u16string_view unitText, HwpmlParseResult& slice, std::u16string& warning) {
  slice = HwpmlParseResult{};
  if (!ready_ || !inlineParseOk_ || unitText.empty()) {
    warning = kWarnNotReady;
    return false;
  }
  const std::u16string& visible = parse_.visibleText;
  warning.clear();
  size_t hit = visible.find(unitText, static_cast<size_t>(searchPosition_));
  if (hit == std::u16string::npos) {
    hit = visible.find(unitText);
    if (hit == std::u16string::npos) {
      warning = kWarnNotFound;
      return false;
    }
    warning = kWarnRestarted;
  }
  if (hit + unitText.size() > visible.size()) {
    warning = kWarnOutOfBounds;
    return false;
  }
  const int lo = static_cast<int>(hit), hi = static_cast<int>(hit + unitText.size());
  const auto& refs = parse_.runRefs;
  auto first = std::upper_bound(refs.begin(), refs.end(), lo,
                                [](int value, const HwpmlRunRef& run) { return value < run.end; });
  for (auto it = first; it != refs.end() && it->start < hi; ++it) slice.runRefs.push_back(*it);
  slice.markpenRuns = Overlapping(parse_.markpenRuns, pensByStart_, lo, hi);
  slice.hyperlinkRuns = Overlapping(parse_.hyperlinkRuns, linksByStart_, lo, hi);
  ClipHwpmlRuns(slice, lo, hi, false);
  slice.visibleText = std::u16string(unitText);
  slice.parseOk = slice.textMatchesUnit = true;
  slice.distinctCharPrIds = DistinctCharPrIds(slice.runRefs);
  slice.warning = warning;
  searchPosition_ = hi;
  return true;
}
