// Short texts of a snapshot's run lists for the run trace.
#pragma once

#include <string>
#include <vector>

#include "markup/hwpml_model.h"

// "[s,e):id" for the first 8 run references, " ..." when there are more.
std::u16string RunRefPreview(const std::vector<HwpmlRunRef>& runs);
// "[s,e):colour" for the first 12 marker-pen runs, " ..." when there are more.
std::u16string MarkpenPreview(const std::vector<HwpmlMarkpenRun>& runs);
// "[s,e):id{b,sz=10pt,...}" for the first 12 runs with their resolved style,
// "{unresolved}" for an id without a definition.
std::u16string RunAttrPreview(const std::vector<HwpmlRunRef>& runs, const CharPrMap& defs);
