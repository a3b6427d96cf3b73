// Writing every unit's planned text into the document in one pass of the text
// applier ("ApplyPlainText"); the stage function itself is declared with the
// others in rich_stages.h.
#pragma once

#include <string>
#include <vector>

#include "hwp/line_unit.h"
#include "pipeline/rich/rich_run.h"

inline constexpr char16_t kApplyTraceRegistryPath[] = u"HKCU\\Software\\Lumora\\ApplyDebug\\LastRun";
inline constexpr char16_t kApplyZeroWarning[] =
    u"Could not apply translated text in bulk (0 lines applied); continuing with per-line repair.";

// Line number → the plan's final visible text, for every unit of the run.
LineTextMap PlainApplyUpdates(const std::vector<RichUnit>& units);
// The units' anchors as they were collected, for the applier.
std::vector<LineUnit> PlainApplyAnchors(const std::vector<RichUnit>& units);
// Moves the progress (when the dialog exists) and lets the dialog see its Stop button.
void RichProgress(RichRun& run, int position, std::u16string_view text);
