// Pieces of selected text used to find the document lines a selection touches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hwp/line_unit.h"

// The text split at line breaks and tabs into comparison-normalised, non-empty pieces.
std::vector<std::u16string> SplitSelectionFragments(std::u16string_view selectedText);

// The comparison-normalised text of every unit, in unit order.
std::vector<std::u16string> NormalizedUnitTexts(const std::vector<LineUnit>& units);

// Each fragment (at least 2 units long) is looked for from a cursor that moves behind
// the last unit taken, wrapping to the start once; the smallest and largest line
// taken. False when nothing matched.
bool MatchFragmentsToLines(const std::vector<LineUnit>& units, const std::vector<std::u16string>& fragments,
                           int& first, int& last);

// The document lines the selection units map to (sorted, unique): each unit, in
// order and never before the previous match, goes to the nearest document unit of
// its list and paragraph (equal text wins over any distance), or without such
// candidates to the next document unit with equal text.
std::vector<int> MapSelectionToDocumentLines(const std::vector<LineUnit>& selectionUnits,
                                             const std::vector<LineUnit>& documentUnits);
