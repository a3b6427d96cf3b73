#include "pipeline/rich/charpr_signature.h"

#include "common/text.h"

std::u16string CharPrSignature(const CharPrDef& d) {
  return Format16(u"h=%d|fg=%s|bg=%s|bf=%d|sym=%s|b=%d|i=%d|sup=%d|sub=%d|u=%s|s=%s", d.height, d.textColor.c_str(),
                  d.shadeColor.c_str(), d.borderFillIDRef, d.symMark.c_str(), d.bold ? 1 : 0, d.italic ? 1 : 0,
                  d.superscript ? 1 : 0, d.subscript ? 1 : 0, d.underlineType.c_str(), d.strikeoutShape.c_str());
}

CharPrSignatureMap BuildCharPrSignatureMap(const CharPrMap& docDefs) {
  CharPrSignatureMap map;
  for (const auto& [id, def] : docDefs) map[CharPrSignature(def)].push_back(id);
  return map;
}

std::vector<int> DocCharPrIdsFor(int localId, const CharPrMap& localDefs, const CharPrSignatureMap& docSignatures) {
  const auto local = localDefs.find(localId);
  if (local == localDefs.end()) return {};
  const auto doc = docSignatures.find(CharPrSignature(local->second));
  return doc == docSignatures.end() ? std::vector<int>{} : doc->second;
}

std::u16string DocCharPrIdSuffix(const std::vector<int>& candidates) {
  if (candidates.empty()) return u"->doc?";
  if (candidates.size() == 1) return Format16(u"->doc%d", candidates.front());
  std::u16string out = u"->doc{amb:";
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) out += u',';
    out += Format16(u"%d", candidates[i]);
  }
  out += u'}';
  return out;
}
