// Entity encoding and decoding of the pass-2 HTML dialect.
#pragma once

#include <string>
#include <string_view>

// "&", "<", ">" → "&amp;", "&lt;", "&gt;"; nothing else is encoded.
std::u16string HtmlEncodeText(std::u16string_view text);
// Decodes exactly "&amp;", "&lt;", "&gt;" (case-sensitive); any other "&" stays.
std::u16string HtmlDecodeBasic(std::u16string_view text);
// HtmlDecodeBasic, then "&quot;", "&apos;", "&nbsp;" and numeric references.
std::u16string HtmlDecodeEntities(std::u16string_view text);
