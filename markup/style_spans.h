// Style spans of a parsed HWPML2X fragment: character properties, marker pens
// and the line's dominant base style.
#pragma once

#include <string_view>
#include <vector>

#include "markup/html_style.h"
#include "markup/hwpml_model.h"

// The style a character property definition gives its text.
HtmlSpanStyle CharPrToStyle(const CharPrDef& def);
// Spans over the fragment's visible text from its runs and marker pens. In the
// third action's mode, pens whose end marks were lost are rebuilt from shading;
// `runStateWarning` stands in when the fragment carries no warning.
std::vector<StyledSpan> BuildStyleSpans(const HwpmlParseResult& fragment, const CharPrMap& defs,
                                        bool thirdActionMode = false, std::u16string_view runStateWarning = {});
// Marker-pen ranges recovered where pens and shaded runs of the same colour meet.
std::vector<HwpmlMarkpenRun> RebuildMarkPenRanges(const std::vector<HwpmlRunRef>& runs, const CharPrMap& defs,
                                                  const std::vector<HwpmlMarkpenRun>& pens, int textLength);
// Splits the spans at the pen ranges and gives covered pieces the pen's colour.
std::vector<StyledSpan> OverlayMarkPen(const std::vector<StyledSpan>& spans, int textLength,
                                       const std::vector<HwpmlMarkpenRun>& pens);

struct DominantStyle {
  HtmlSpanStyle style;
  bool found = false;
};
// The style of the longest span, without colours the spans disagree on.
DominantStyle DominantSpanStyle(const std::vector<StyledSpan>& spans);
// Whether any span differs from the base so that the line needs markup.
bool SpansNeedMarkup(const std::vector<StyledSpan>& spans, const HtmlSpanStyle& base);
