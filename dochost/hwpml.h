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
// UTF-16 without one).
std::string DecodeXmlBytes(std::string_view bytes);

// Reads an HWPML document; false (and `out` untouched) for malformed input or a
// root other than HWPML. `error` receives a short reason.
bool ImportDocument(std::string_view bytes, Document* out, std::string* error);
// The whole document as UTF-8 HWPML (no BOM).
std::string ExportDocument(const Document& doc);
// The selected paragraphs (clipped to the selection) with the char shapes they use;
// empty without a selection.
std::string ExportSelection(const HostCore& core);

}  // namespace dochost
