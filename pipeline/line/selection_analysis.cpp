#include "pipeline/line/selection_analysis.h"

#include <algorithm>

#include "common/text.h"
#include "diag/debuglog.h"
#include "hwp/hwp_actions.h"
#include "hwp/selection_scan.h"
#include "hwp/text_normalize.h"
#include "pipeline/line/guarded.h"
#include "pipeline/line/table_probe.h"

namespace {

constexpr char16_t kSaveblockProbe[] = u"[OpenAI] Saveblock table probe: tabCount=%d extractedFragments=%d";
constexpr char16_t kProbeFailed[] = u"[OpenAI] TableTableToString probe failed (no delimited text captured).";
constexpr char16_t kProbeTrace[] = u" Trace: ";
constexpr char16_t kProbeOk[] = u"[OpenAI] TableTableToString probe: delimiterCount=%d estimatedCells=%d extractedFragments=%d";
constexpr size_t kFailedTraceUnits = 1800;
constexpr size_t kTraceLogUnits = 3000;
constexpr GuardTexts kScanGuard{u"CException while scanning selected text: %s",
                                u"CException while scanning selected text.",
                                u"Unknown C++ exception while scanning selected text."};

bool HasBreakOrTab(std::u16string_view text) { return text.find_first_of(u"\r\n\t") != std::u16string_view::npos; }

// The selected text's lines, each split at tabs.
std::vector<std::vector<std::u16string>> Rows(std::u16string_view text) {
  std::u16string unified;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      unified += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      unified += text[i];
    }
  }
  std::vector<std::vector<std::u16string>> rows;
  size_t start = 0;
  while (start <= unified.size()) {
    const size_t end = std::min(unified.find(u'\n', start), unified.size());
    std::vector<std::u16string> cells;
    size_t cell = start;
    for (size_t i = start; i <= end; ++i)
      if (i == end || unified[i] == u'\t') {
        cells.push_back(unified.substr(cell, i - cell));
        cell = i + 1;
      }
    rows.push_back(std::move(cells));
    start = end + 1;
  }
  return rows;
}

bool AnyRowHasCells(const std::vector<std::vector<std::u16string>>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.size() > 1; });
}

int NonEmptyCells(const std::vector<std::vector<std::u16string>>& rows) {
  int count = 0;
  for (const auto& row : rows)
    for (const std::u16string& cell : row)
      if (!NormalizeForCompare(cell).empty()) ++count;
  return count;
}

std::vector<std::u16string> SplitNormalized(std::u16string_view text, std::u16string_view separator) {
  std::vector<std::u16string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    std::u16string piece = NormalizeForCompare(text.substr(start, end - start));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    start = end + separator.size();
  }
  return pieces;
}

void RunTableProbe(CHwpObject& hwp, SelectionAnalysis& a) {
  std::u16string delimited, trace;
  if (!ProbeTableToString(hwp, delimited, trace)) {
    std::u16string line = kProbeFailed;
    if (!trace.empty()) line += kProbeTrace + trace.substr(0, kFailedTraceUnits);
    DebugLog(line);
    return;
  }
  a.fragments = DelimitedFragments(delimited);
  int delimiters = 0;
  for (size_t at = delimited.find(kCellDelimiter); at != std::u16string::npos;
       at = delimited.find(kCellDelimiter, at + 1))
    ++delimiters;
  DebugLogF(kProbeOk, delimiters, delimiters + 1, static_cast<int>(a.fragments.size()));
  if (!trace.empty()) DebugLog(trace.substr(0, kTraceLogUnits));
}

// Table fragments from the saveblock text, then from the conversion probe when needed.
void CollectTableFragments(CHwpObject& hwp, SelectionAnalysis& a) {
  const std::u16string& text = a.selectedText;
  if (!text.empty() && (text.find(u'\t') != std::u16string::npos || AnyRowHasCells(Rows(text)))) {
    a.fragments = TabCellFragments(text);
    if (!a.fragments.empty())
      DebugLogF(kSaveblockProbe, static_cast<int>(std::count(text.begin(), text.end(), u'\t')),
                static_cast<int>(a.fragments.size()));
  }
  if (a.fragments.empty() && (!a.scanOk || a.units.size() > 1 || HasBreakOrTab(text))) RunTableProbe(hwp, a);
}

void ScanSelection(CHwpObject& hwp, SelectionAnalysis& a) {
  std::u16string scanLog;
  a.scanError = RunGuarded([&] { a.scanOk = SelectionScan(hwp, a.units, &scanLog); }, kScanGuard);
  if (!a.scanError.empty()) a.scanOk = false;
}

// Without the host's export the scanned paragraphs stand in, one per line.
std::u16string JoinedUnitTexts(const std::vector<LineUnit>& units) {
  std::u16string joined;
  for (const LineUnit& u : units) {
    if (!joined.empty()) joined += u"\r\n";
    joined += u.text;
  }
  return joined;
}

// The scan drops the selection; the table probe and the exact path need it back.
void RestoreSelection(CHwpObject& hwp, const HwpPos& start, const HwpPos& end) {
  if (start.list != end.list || !hwp.SetPos(start)) return;
  hwp.SelectText(start.para, start.pos, end.para, end.pos);
}

}  // namespace

std::vector<std::u16string> TabCellFragments(std::u16string_view text) {
  std::vector<std::u16string> fragments;
  for (const auto& row : Rows(text))
    for (const std::u16string& cell : row) {
      std::u16string norm = NormalizeForCompare(cell);
      if (!norm.empty()) fragments.push_back(std::move(norm));
    }
  return fragments;
}

std::vector<std::u16string> DelimitedFragments(std::u16string_view text) {
  return SplitNormalized(text, kCellDelimiter);
}

SelectionDecision DecideSelection(const SelectionFacts& f) {
  SelectionDecision d;
  const std::u16string& text = f.selectedText;
  bool decided = false;
  if (f.tableNavigation && !text.empty()) {
    const auto rows = Rows(text);
    d.multiCell = text.find(u'\t') != std::u16string::npos || AnyRowHasCells(rows) ||
                  ((!f.scanOk || f.unitCount == 0) && rows.size() >= 2 && NonEmptyCells(rows) >= 2);
    decided = d.multiCell;
  }
  if (!decided) {
    if (f.fragments.size() > 1) d.multiCell = true;
    else d.tableContext = f.unitCount >= 2 && f.tableNavigation;
  }
  // A selection over a paragraph break must never be replaced as one snippet: the
  // break would go with it and two paragraphs would become one.
  d.exactPath = f.scanOk && !NormalizeForCompare(text).empty() && !d.multiCell && !d.tableContext &&
                f.fragments.size() <= 1 && f.unitCount <= 1 && !HasBreakOrTab(text) && !f.crossesParagraph;
  return d;
}

void AnalyseSelection(CHwpObject& hwp, SelectionAnalysis& a) {
  a = SelectionAnalysis{};
  a.present = hwp.GetSelectionMode() > 0;
  if (!a.present) return;
  hwp.GetPos(&a.caret);
  HwpPos start, end;
  const bool haveRange = GetSelectionRange(hwp, &start, &end, nullptr);
  if (haveRange) OrderRange(start, end);
  a.crossesParagraph = haveRange && (start.list != end.list || start.para != end.para);
  a.tableNavigation = TableNavigationAvailable(hwp);
  // Read before the scan moves the caret: afterwards the host has no selection left
  // to export, and the paragraph breaks inside it would be lost.
  const bool textRead = GetSelectedText(hwp, &a.selectedText);
  ScanSelection(hwp, a);
  if (haveRange) RestoreSelection(hwp, start, end);
  if (!textRead) a.selectedText = JoinedUnitTexts(a.units);
  if (a.tableNavigation) CollectTableFragments(hwp, a);
  const SelectionDecision d = DecideSelection(
      {a.scanOk, a.units.size(), a.tableNavigation, a.selectedText, a.fragments, a.crossesParagraph});
  a.tableContext = d.tableContext;
  a.exactPath = d.exactPath;
  if (!a.exactPath && !a.scanError.empty()) DebugLog(a.scanError);
}
