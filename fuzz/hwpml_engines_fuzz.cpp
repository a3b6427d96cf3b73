// Feeds mutated HWPML2X to both parse engines. Neither may crash, and whenever
// the DOM engine accepts the input the scanner must give the identical result.
// The HTML and token readers get the same bytes, for crashes only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text.h"
#include "markup/hwpml_parse.h"
#include "markup/line_html.h"
#include "markup/semantic_spans.h"

namespace {

// The first byte picks how the rest becomes UTF-16: as UTF-8 text, or as raw
// little-endian code units (which reach lone surrogates and NULs).
std::u16string Decode(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  if ((data[0] & 1) == 0) return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  std::u16string out;
  for (size_t i = 1; i + 1 < size; i += 2) out.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  return out;
}

void CheckAgreement(const std::u16string& raw, std::u16string_view expected) {
  HwpmlParseResult scanned, walked;
  const bool scanOk = ParseHwpmlFragmentScanner(raw, expected, scanned);
  if (!ParseHwpmlFragmentDom(raw, expected, walked)) return;
  if (!scanOk || !(scanned == walked)) {
    std::fprintf(stderr, "engines disagree: scanner \"%s\" [%s] dom \"%s\" [%s]\n",
                 Utf16ToUtf8(scanned.visibleText).c_str(), Utf16ToUtf8(scanned.warning).c_str(),
                 Utf16ToUtf8(walked.visibleText).c_str(), Utf16ToUtf8(walked.warning).c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string raw = Decode(data, size);
  CheckAgreement(raw, u"");
  HwpmlParseResult whole;
  if (ParseHwpmlFragmentDom(raw, u"", whole) && whole.visibleText.size() > 2) {
    // A middle piece as the expected text drives the superstring trim.
    const size_t n = whole.visibleText.size();
    CheckAgreement(raw, std::u16string_view(whole.visibleText).substr(n / 3, n / 3 + 1));
  }
  ParseFormattedHtml(raw);
  ParseInlineTokens(raw, {{0, static_cast<int32_t>(raw.size() / 2), {}}});
  return 0;
}
