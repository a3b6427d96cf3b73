// The selection analysis of the translate action: whether a selection exists, what
// it holds (text, paragraphs, table cells), and whether it is translated as one
// exact snippet or through the lines it touches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hwp/hwp_object.h"
#include "pipeline/line/line_run.h"

// Fills `analysis` from the host's current selection; never throws.
void AnalyseSelection(CHwpObject& hwp, SelectionAnalysis& analysis);

// The decisions made from what was captured; pure, so the rules can be checked alone.
struct SelectionFacts {
  bool scanOk = false;
  size_t unitCount = 0;
  bool tableNavigation = false;
  std::u16string selectedText;
  std::vector<std::u16string> fragments;
  bool crossesParagraph = false;  // the host's range starts and ends in different paragraphs
};
struct SelectionDecision {
  bool multiCell = false;
  bool tableContext = false;
  bool exactPath = false;
};
SelectionDecision DecideSelection(const SelectionFacts& facts);

// Cells of the selected text's rows (split at tabs), normalised, non-empty.
std::vector<std::u16string> TabCellFragments(std::u16string_view text);
// The delimited probe text split at the cell delimiter, normalised, non-empty.
std::vector<std::u16string> DelimitedFragments(std::u16string_view text);
