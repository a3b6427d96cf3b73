// The pass-1 line-block parser. On any block: every line number is positive, and a
// parse whose texts are all non-empty survives being written out and parsed again
// unchanged. Blocks built from chosen texts come back with those texts.
#include "fuzz/fuzz_input.h"
#include "hwp/text_normalize.h"
#include "pipeline/rich/line_block.h"

namespace {

constexpr std::u16string_view kAlphabet = u"[Line-12]: lINE\r\n\t \x3000\xA0""ab\xD55C:-0";

std::u16string Describe(const LineBlockMap& lines) {
  std::u16string out;
  for (const auto& [number, text] : lines) out += Utf8ToUtf16(std::to_string(number)) + u"=" + text + u"|";
  return out;
}

void CheckFixpoint(std::u16string_view block) {
  LineBlockMap parsed;
  if (!ParseLineBlock(block, parsed)) return;
  for (const auto& [number, text] : parsed) {
    FuzzRequire(number > 0, "line numbers are positive");
    // "[Line-1]: " trims to nine characters, too short for a header: an empty
    // text cannot be written back as its own line.
    if (text.empty()) return;
  }
  LineBlockMap again;
  FuzzRequire(ParseLineBlock(BuildLineBlock(parsed), again), "a written parse parses");
  FuzzRequire(again == parsed, "parse(build(parse(b))) == parse(b)", Describe(again), Describe(parsed));
}

// Texts as a translator writes them: one line, not empty, nothing to trim.
bool PlainText(std::u16string_view text) {
  if (text.empty() || Trim16(text) != text) return false;
  for (char16_t c : text)
    if (c == u'\n' || c == u'\r') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  if (in.Bool()) {
    CheckFixpoint(in.RestAsUtf8());
    return 0;
  }
  LineBlockMap chosen;
  for (int i = 0, n = in.Below(8); i < n; ++i) {
    const int number = 1 + in.Below(40);
    const std::u16string text = in.Text(20, kAlphabet);
    if (PlainText(text)) chosen[number] = text;
  }
  if (!chosen.empty()) {
    LineBlockMap parsed;
    FuzzRequire(ParseLineBlock(BuildLineBlock(chosen), parsed), "a built block parses");
    FuzzRequire(parsed == chosen, "lines written come back", Describe(parsed), Describe(chosen));
  }
  CheckFixpoint(BuildLineBlock(chosen) + u"\r\n" + in.RestAsUtf8());
  return 0;
}
