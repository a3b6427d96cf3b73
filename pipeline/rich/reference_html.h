// The source reference HTML of a unit: its pass-1 token text marked up with the
// source's style spans, which pass 2 carries onto the locked translation. Every
// span is written against the default style, so each one states its flags, size
// and colours outright: the reply is read back as absolute styles, and a span
// written relative to the line's base style would lose what the base already had.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markup/html_style.h"

// The spans over the visible text carried onto the token text: visible characters
// keep their style; a link token takes the style of the text it opens or closes,
// and a script token's brackets that of its own text, so that a span covering the
// whole token is read back onto that text.
std::vector<StyledSpan> StyleSpansOverTokens(std::u16string_view tokens, int visibleLength,
                                             const std::vector<StyledSpan>& visibleSpans);

// The HTML of the token text; the escaped token text when the markup would not
// strip back to it.
std::u16string BuildSourceReferenceHtml(std::u16string_view tokens, int visibleLength,
                                        const std::vector<StyledSpan>& visibleSpans);
