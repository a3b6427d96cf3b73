// HWPML2X (the word processor's XML document format): reading a whole document
// into the model and writing the model, or the selection, back out.
#pragma once

#include <string>
#include <string_view>

#include "dochost/document_model.h"

namespace dochost {

class HostCore;

// pugixml options for HWPML: keep the declaration and white-space-only text.
unsigned HwpmlParseOptions();
// Text as UTF-8: UTF-8 with or without BOM, or UTF-16 with a BOM (or recognisably
// UTF-16 without one); invalid sequences become U+FFFD (for comparing files).
std::string DecodeXmlBytes(std::string_view bytes);

// Tables and text boxes nested inside one another deeper than this are refused:
// reading and writing them recurses once per level. Real documents nest a
// handful; the limit only keeps a hostile file from exhausting the stack.
inline constexpr int kMaxListNesting = 1000;

// Reads an HWPML document; false (and `out` untouched) for malformed input
// (invalid UTF-8 or UTF-16, with its byte offset; XML errors, with line and
// column), a root other than HWPML or lists nested beyond kMaxListNesting.
// `error` receives a short reason. The rvalue form parses the bytes in place.
bool ImportDocument(std::string_view bytes, Document* out, std::string* error);
bool ImportDocument(std::string&& bytes, Document* out, std::string* error);
// The whole document as UTF-8 HWPML (no BOM).
std::string ExportDocument(const Document& doc);
// The whole document as file bytes with a byte-order mark: UTF-16 when the XML
// declaration says so (or, without one, when the file was read as UTF-16), else UTF-8.
std::string ExportDocumentFile(const Document& doc);
// The selected paragraphs (clipped to the selection) with the char shapes they use;
// empty without a selection.
std::string ExportSelection(const HostCore& core);

}  // namespace dochost
