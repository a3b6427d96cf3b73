// Clipping, shifting and merging of the run lists of an HWPML2X parse.
#pragma once

#include <string_view>

#include "markup/hwpml_model.h"

// Keeps the parts of every run inside [lo, hi), shifted to start at 0, drops runs
// that become empty and, when asked, merges touching neighbours (same id; same
// colour ignoring case; same target).
void ClipHwpmlRuns(HwpmlParseResult& result, int lo, int hi, bool mergeTouching = true);
// The ids >= 0 of the run references.
std::set<int> DistinctCharPrIds(const std::vector<HwpmlRunRef>& runs);
// Finishing steps shared by both engines: open-stack warnings (given by the
// caller), trim, superstring trim, match test and coverage warnings. Without
// `trimEnds` the white space at the ends stays (and no run is clipped).
void FinishHwpmlParse(HwpmlParseResult& result, std::u16string_view expected, bool markpenOpen,
                      bool hyperlinkOpen, bool trimEnds = true);
