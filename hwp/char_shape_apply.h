// Character formatting of the current selection through the host's CharShape and
// MarkPenShape actions: the global path first, a fresh action second, and a call
// whose effect is plausible accepted although the host reported failure. Every
// attempt is summarised in one diagnostic line.
#pragma once

#include <cstdint>
#include <string>

#include "hwp/hwp_object.h"
#include "markup/html_style.h"

// Applies `request` (bold, italic, underline and strike on or off; size, colour and
// background where set) and, with `applySuperSub`, the two script flags. With a
// background and `allowMarkPen` the selection also gets a marker pen. The caret
// ends in the root list with no selection.
bool ApplyCharShape(CHwpObject& hwp, const HtmlSpanStyle& request, bool applySuperSub, bool superscript,
                    bool subscript, std::u16string* diagnostic, bool allowMarkPen);
// Highlights the selection with a marker pen of `background` (red in the low byte).
bool ApplyMarkPen(CHwpObject& hwp, uint32_t background, std::u16string& diagnostic);
// The host's strike-out type for a continuous strike, probed by name once per process.
bool ProbeStrikeOutType(CHwpObject& hwp, int32_t* value, std::u16string* diagnostic);
// Forgets the probed value, so that a test can probe another host.
void ResetStrikeOutProbeForTesting();
