// Matching the character property ids of a unit's own fragment to the document's
// ids: definitions with the same properties share a signature.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "markup/hwpml_model.h"

// "h=%d|fg=%s|bg=%s|bf=%d|sym=%s|b=%d|i=%d|sup=%d|sub=%d|u=%s|s=%s"
std::u16string CharPrSignature(const CharPrDef& def);

// Signature → the document ids that have it, in id order.
using CharPrSignatureMap = std::map<std::u16string, std::vector<int>>;
CharPrSignatureMap BuildCharPrSignatureMap(const CharPrMap& docDefs);

// The document ids equivalent to a local id; empty when the id has no local
// definition or no document definition shares its signature.
std::vector<int> DocCharPrIdsFor(int localId, const CharPrMap& localDefs, const CharPrSignatureMap& docSignatures);

// "->doc%d" for one candidate, "->doc?" for none, "->doc{amb:3,7}" for several.
std::u16string DocCharPrIdSuffix(const std::vector<int>& candidates);
