// Parsing of one HWPML2X fragment (or a whole document taken as one fragment)
// into an HwpmlParseResult, with either engine.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "markup/hwpml_model.h"
#include "markup/utf_fast.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi
class Lm3DocCache;

// What a parse may use from the run: the document cache of an LM3 run and the
// counter of document DOM parses. Both optional.
struct HwpmlParseContext {
  const Lm3DocCache* docCache = nullptr;
  int* domParseCount = nullptr;
};

// Converts the text to UTF-8 into `buffer` and loads it in place; the document
// refers to the buffer, which must outlive it. False with the warning code on failure.
bool LoadHwpmlDocument(std::u16string_view raw, Utf8Buffer& buffer, pugi::xml_document& doc,
                       std::u16string& warning);
// Walks a loaded document as one fragment; always succeeds. The document cache
// keeps the white space at the ends (`trimEnds` false): a unit may begin or end
// with a no-break space that the host shows.
void WalkHwpmlDocument(const pugi::xml_document& doc, std::u16string_view expected, HwpmlParseResult& out,
                       bool trimEnds = true);
// The same walk over the children of one element (a nested paragraph list).
void WalkHwpmlChildren(pugi::xml_node parent, std::u16string_view expected, HwpmlParseResult& out,
                       bool trimEnds = true);
// Called for every element as it closes, with the length of the visible text then.
using HwpmlElementClosed = std::function<void(const pugi::xml_node& element, size_t visibleLength)>;
// The untrimmed document walk, telling `closed` where each element ends.
void WalkHwpmlDocumentUntrimmed(const pugi::xml_document& doc, HwpmlParseResult& out,
                                const HwpmlElementClosed& closed);

// The DOM engine. With a ready cache and a raw text that is empty or the cached
// document text, the cached DOM is walked instead of parsing again.
bool ParseHwpmlFragmentDom(std::u16string_view raw, std::u16string_view expected, HwpmlParseResult& out,
                           std::u16string* warning = nullptr, const HwpmlParseContext* context = nullptr);
// The string scanner.
bool ParseHwpmlFragmentScanner(std::u16string_view raw, std::u16string_view expected,
                               HwpmlParseResult& out, std::u16string* warning = nullptr);
// The engine the pipeline mode chose.
bool ParseHwpmlFragment(HwpmlEngine engine, std::u16string_view raw, std::u16string_view expected,
                        HwpmlParseResult& out, std::u16string* warning = nullptr,
                        const HwpmlParseContext* context = nullptr);
