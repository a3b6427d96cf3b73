// Summaries and previews of links and semantic spans for the run trace, and the
// link-token statistics of one unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markup/hwpml_model.h"
#include "markup/semantic_spans.h"

// Where a unit's trace values go. The registry run trace implements it.
class UnitTraceWriter {
 public:
  virtual ~UnitTraceWriter() = default;
  virtual bool ContentCaptureOn() const = 0;
  // `key` is the unit's key below the trace root (RunTrace::UnitKey).
  virtual void WriteDword(std::u16string_view key, std::u16string_view name, uint32_t value) = 0;
  virtual void WriteText(std::u16string_view key, std::u16string_view name, std::u16string_view text) = 0;
};

// "[s,e):target" for the first 8 hyperlink runs.
std::u16string LinkListSummary(const std::vector<HwpmlHyperlinkRun>& runs);
// "SUP[s,e)" / "LINK[s,e):url" for the first 24 spans.
std::u16string SemanticSpanSummary(const std::vector<SemanticSpan>& spans);
// "url=... text=..." for the first 6 link sections of a token text.
std::u16string LinkSectionPreview(std::u16string_view tokens);
// The text around each of the first 6 link sections.
std::u16string LinkContextPreview(std::u16string_view tokens);
// Writes the open/close token counts (and the preview with content capture) for
// the unit; nothing when the prefix is empty.
void RecordLinkTokenStats(UnitTraceWriter& writer, int line, std::u16string_view prefix, std::u16string_view text);
