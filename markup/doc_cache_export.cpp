#include "markup/doc_cache_export.h"

HwpmlDocumentExporter HostDocumentExporter(CHwpObject& hwp) {
  return [&hwp](std::u16string& text) {
    const Variant exported = hwp.GetTextFile(u"HWPML2X", u"");
    if (exported.type != VarType::Bstr || exported.text.empty()) return false;
    text = exported.text;
    return true;
  };
}
