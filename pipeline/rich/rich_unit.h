// One line of a formatted translation run and everything each stage adds to it,
// and the parameters that are fixed for every run. The driver owns the list, in
// document order; each stage reads and fills its own fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hwp/line_unit.h"
#include "markup/hwpml_model.h"
#include "markup/html_style.h"
#include "markup/semantic_spans.h"

// The unit's parsed HWPML2X fragment and how it was obtained.
struct HwpmlUnitSnapshot : HwpmlParseResult {
  bool selectionOk = false;
  bool exportOk = false;
  std::u16string raw;  // the exported fragment (per-unit export mode only)

  // Two or more runs, several ids, a marker pen or a hyperlink.
  bool HasFormatMapVariation() const {
    return runRefs.size() >= 2 || distinctCharPrIds.size() > 1 || !markpenRuns.empty() || !hyperlinkRuns.empty();
  }
};

// What will replace the unit's text: the final visible text with the style spans
// and the link, superscript and subscript spans to apply over it.
struct UnitPlan {
  std::u16string finalVisibleText;
  std::vector<StyledSpan> styleSpans;
  std::vector<SemanticSpan> semanticSpans;
  bool usedHtml = false;
  std::u16string warning;
};

// Where a unit's planned text lies in the document after the apply, found again
// by the verification. Plan offsets become live offsets through LiveOffset.
struct LiveBinding {
  bool bound = false;
  std::u16string strategy;  // how it was found: "line_text", "text_match", "para_substring", ...
  int32_t offset = 0;       // where the planned text starts inside the live unit's text
  // A gap of the plan the host dropped: plan offsets at or after gapStart + gapCount
  // shift left by gapCount, offsets inside the gap map to gapStart.
  int32_t gapStart = -1;
  int32_t gapCount = 0;

  int32_t LiveOffset(int32_t planOffset) const {
    int32_t mapped = planOffset;
    if (gapStart >= 0 && gapCount > 0 && planOffset > gapStart)
      mapped = planOffset >= gapStart + gapCount ? planOffset - gapCount : gapStart;
    return offset + mapped;
  }
};

struct RichUnit {
  LineUnit unit;  // line number and anchors from the collection

  // Snapshot and its preparation.
  HwpmlUnitSnapshot snapshot;
  CharPrMap charPrDefs;
  std::vector<StyledSpan> sourceStyleSpans;
  std::vector<SemanticSpan> sourceSemanticSpans;
  std::vector<HtmlSpanStyle> sourceLinkStyles;  // in link order
  HtmlSpanStyle sourceBaseStyle;
  bool hasSourceBaseStyle = false;
  std::u16string pass1InputText;
  std::u16string sourceReferenceHtml;

  // Pass 1 and pass 2.
  bool pass2Eligible = false;
  bool pass2Requested = false;
  bool pass2Accepted = false;
  bool pass2Rejected = false;
  std::u16string pass2RejectReason;
  std::u16string lockedTranslation;
  std::u16string pass2Html;
  std::u16string pass3SourceText;

  UnitPlan plan;

  // Verification and rebind: the unit's place after the apply.
  LiveBinding binding;
};

// Fixed for every run.
inline constexpr char16_t kRichSourceLanguage[] = u"auto";
inline constexpr char16_t kRichDomain[] = u"general";
inline constexpr char16_t kRichTone[] = u"neutral";
inline constexpr char16_t kRichDefaultTargetLanguage[] = u"English";

inline constexpr int kPass1BatchSize = 25;
inline constexpr int kPass1BatchMaxConcurrent = 5;
inline constexpr int kPass2MaxConcurrent = 5;
inline constexpr uint32_t kLm3ApiRequestTimeoutMs = 60000;
inline constexpr uint32_t kRichPollSleepMs = 35;
inline constexpr uint32_t kRichCompletedPauseMs = 120;

// 1 when the third action runs with strict one-pass parsing: requests are then
// retried once after a time-out and fall back to their source instead of failing.
inline int Lm3ApiNoHardStop(int mode, bool strictOnePass) { return mode == 1 && strictOnePass ? 1 : 0; }
inline int Lm3ApiRequestMaxAttempts(int mode, bool strictOnePass) { return 1 + Lm3ApiNoHardStop(mode, strictOnePass); }

// The settings' target language, trimmed; "English" when empty.
std::u16string RichTargetLanguage(std::u16string_view settingsLanguage);
