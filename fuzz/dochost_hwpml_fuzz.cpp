// The document host's HWPML import. A document that imports exports to text that
// imports again, and exporting that gives the same text: import → export → import
// is stable, so a save never changes what the next load sees.
#include <string>

#include "dochost/hwpml.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  dochost::Document first;
  std::string error;
  if (!dochost::ImportDocument(bytes, &first, &error)) {
    FuzzRequire(!error.empty(), "a refused document says why");
    return 0;
  }
  const std::string exported = dochost::ExportDocument(first);
  dochost::Document second;
  FuzzRequire(dochost::ImportDocument(exported, &second, &error), "an exported document imports",
              Utf8ToUtf16(error), Utf8ToUtf16(exported));
  const std::string again = dochost::ExportDocument(second);
  FuzzRequire(again == exported, "import, export, import is stable", Utf8ToUtf16(again), Utf8ToUtf16(exported));
  return 0;
}
