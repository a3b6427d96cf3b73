// The formatting of one planned unit over its live place in the document, in a
// fixed order: base style, hyperlinks, style spans, hyperlink visual style (LM3
// strict), superscript and subscript. Each step records itself in the run trace
// and a failed step never stops the ones after it. FormatUnit (rich_stages.h)
// is the stage entry; these are its rules.
#pragma once

#include <cstdint>

#include "markup/html_style.h"
#include "pipeline/rich/rich_unit.h"

// Whether a style span is left out after the base style covered the whole unit.
// Spans from an accepted pass-2 HTML are absolute: only one equal to the base is
// skipped, so a span that sets nothing clears what the base set. Spans of a line
// planned without HTML are the one default span over the text, skipped as well
// when it sets nothing, so that a uniform line keeps its base style.
bool SkipStyleSpan(const HtmlSpanStyle& span, const HtmlSpanStyle& base, bool usedHtml);

// The span's style without the size and colours the base already gave the unit.
// The four flags stay as they are: they are always put, on or off.
HtmlSpanStyle EffectiveSpanStyle(const HtmlSpanStyle& span, const HtmlSpanStyle& base);
