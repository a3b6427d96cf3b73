// The Line-N reply parser. On any reply: every record number is positive, and
// writing the parsed records out again as a reply and parsing that gives the same
// records (what the parser keeps is exactly what a record can carry). Records
// built from chosen texts come back with those texts.
#include "fuzz/fuzz_input.h"
#include "pipeline/line/line_protocol.h"
#include "pipeline/line/line_text.h"

namespace {

constexpr std::u16string_view kAlphabet = u"Line-12: \r\n[]*\t\x3000\xFEFF\x200B""ab\xD55C:-";

std::u16string WriteReply(const LineTextMap& records) {
  std::u16string reply;
  for (const auto& [number, text] : records) reply += FormatLineRecord(number, text);
  return reply;
}

std::u16string Describe(const LineTextMap& records) {
  std::u16string out;
  for (const auto& [number, text] : records) out += Utf8ToUtf16(std::to_string(number)) + u"=" + text + u"|";
  return out;
}

void CheckFixpoint(std::u16string_view reply) {
  const LineTextMap parsed = ParseLineReply(reply);
  for (const auto& record : parsed) FuzzRequire(record.first > 0, "record numbers are positive");
  const LineTextMap again = ParseLineReply(WriteReply(parsed));
  FuzzRequire(again == parsed, "parse(write(parse(r))) == parse(r)", Describe(again), Describe(parsed));
}

// Texts as a translator writes them: no line break, nothing to trim, not a header.
bool PlainRecordText(std::u16string_view text) {
  if (text.empty()) return true;
  for (char16_t c : text)
    if (c == u'\r' || c == u'\n') return false;
  return !IsLineWhiteSpace(text.front()) && !IsLeadingInvisible(text.front()) && !IsLineWhiteSpace(text.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  if (in.Bool()) {
    CheckFixpoint(in.RestAsUtf8());
    return 0;
  }
  LineTextMap chosen;
  for (int i = 0, n = in.Below(8); i < n; ++i) {
    const int number = 1 + in.Below(40);
    const std::u16string text = in.Text(20, kAlphabet);
    if (PlainRecordText(text)) chosen[number] = text;
  }
  const LineTextMap parsed = ParseLineReply(WriteReply(chosen));
  FuzzRequire(parsed == chosen, "records written come back", Describe(parsed), Describe(chosen));
  CheckFixpoint(WriteReply(chosen) + in.RestAsUtf8());
  return 0;
}
