// The pure part of the font-size commands: the size ladder and the rewrite of
// every character shape height of an HWPML2X document.
#pragma once

#include <string>
#include <string_view>

// The size one step (or |direction| steps) up or down from `points`.
double NextFontSize(int direction, double points);

struct FontScalingResult {
  bool ok = false;
  std::u16string error;      // the failure text when not ok
  std::u16string text;       // the rewritten document
  int charShapeCount = 0;    // character shape elements seen
  int changedCount = 0;      // heights changed
};

// Rewrites the `height` of every `charPr` / `CHARSHAPE`; nothing else changes.
FontScalingResult ScaleHwpml2xDocument(std::u16string_view document, int direction);
