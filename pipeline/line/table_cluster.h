// Matching table cell texts to the cluster of document lines they most likely
// came from: the densest window of candidate lines near the caret, then the
// cheapest in-order path of one line per cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hwp/line_unit.h"

// The search keys of one cell text: the trimmed text, then shorter middles of it
// (from 10, 14 and 20 units), each once, in that order.
std::vector<std::u16string> FragmentProbeKeys(std::u16string_view fragment);

struct ClusterMatch {
  int first = 0;
  int last = 0;
  int cells = 0;  // fragments covered by the best window
};

// `caretIndex` is the index of the caret's unit (for the distance score).
// False when no fragment has candidates or no path through them exists.
bool MatchTableCluster(const std::vector<LineUnit>& units, const std::vector<std::u16string>& fragments,
                       int caretIndex, ClusterMatch& match);
