// Reading the character property definitions (`charPr` / `CHARSHAPE`) of an
// HWPML2X fragment or document.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "markup/hwpml_model.h"

namespace pugi { class xml_document; }

// Every definition in the loaded document, or only the wanted ids when given.
CharPrMap ReadCharPrDefs(const pugi::xml_document& doc, const std::set<int>* wanted = nullptr);
// Parses the raw text first; false with "hwpml_doc_empty" for an empty text or the
// load warning when it does not parse.
bool ReadCharPrDefs(std::u16string_view raw, CharPrMap& out, const std::set<int>* wanted = nullptr,
                    std::u16string* warning = nullptr);
