#include "markup/doc_cache.h"

#include <pugixml.hpp>

#include <algorithm>

#include "markup/charpr_reader.h"
#include "markup/hwpml_parse.h"
#include "markup/hwpml_runs.h"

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
void SortWithMaxEnd(std::vector<Run>& runs, std::vector<int>& maxEnd) {
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
  maxEnd.resize(runs.size());
  int m = 0;
  for (size_t i = 0; i < runs.size(); ++i) maxEnd[i] = m = std::max(m, runs[i].end);
}

// Runs overlapping [lo, hi): the first candidate is the first whose running
// maximum end passes lo; candidates stop at the first start at or after hi.
template <typename Run>
std::vector<Run> Overlapping(const std::vector<Run>& runs, const std::vector<int>& maxEnd, int lo, int hi) {
  std::vector<Run> out;
  auto first = std::upper_bound(maxEnd.begin(), maxEnd.end(), lo);
  for (size_t i = static_cast<size_t>(first - maxEnd.begin()); i < runs.size() && runs[i].start < hi; ++i)
    if (runs[i].end > lo) out.push_back(runs[i]);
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
  pensByStart_.clear();
  penMaxEnd_.clear();
  linksByStart_.clear();
  linkMaxEnd_.clear();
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

  WalkHwpmlDocument(*document_, std::u16string_view(), parse_);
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
  pensByStart_ = parse_.markpenRuns;
  SortWithMaxEnd(pensByStart_, penMaxEnd_);
  linksByStart_ = parse_.hyperlinkRuns;
  SortWithMaxEnd(linksByStart_, linkMaxEnd_);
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
  slice.markpenRuns = Overlapping(pensByStart_, penMaxEnd_, lo, hi);
  slice.hyperlinkRuns = Overlapping(linksByStart_, linkMaxEnd_, lo, hi);
  ClipHwpmlRuns(slice, lo, hi, false);
  slice.visibleText = std::u16string(unitText);
  slice.parseOk = slice.textMatchesUnit = true;
  slice.distinctCharPrIds = DistinctCharPrIds(slice.runRefs);
  slice.warning = warning;
  searchPosition_ = hi;
  return true;
}
