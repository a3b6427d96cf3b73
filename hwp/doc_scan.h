// Scanning the document into numbered lines.
#pragma once

#include <string>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

inline constexpr char16_t kLineMapHeader[] = u"[Page 1]\r\n";
inline constexpr char16_t kLineMapLine[] = u"Line-%d: %s\r\n";

// The numbered text block and the units of every non-empty paragraph. Never fails:
// when the scan cannot start the map holds only its header.
LineMap BuildLineMap(CHwpObject& hwp);
// Captures again the units of the lines that are about to be replaced (the keys of
// `targets`) into `units`; true when at least one was captured.
bool LiveScan(CHwpObject& hwp, const LineTextMap& targets, LineUnitMap& units, std::u16string& log);
