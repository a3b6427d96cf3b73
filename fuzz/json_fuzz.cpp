// The JSON helpers: an escaped value read back by key is the value, whatever
// sits in an earlier member; unescaping undoes escaping; and the readers, given
// the raw bytes as a reply, never read past them (the text lives in a buffer of
// exactly its size, so AddressSanitizer sees any overrun).
#include <memory>

#include "fuzz/fuzz_input.h"
#include "service/json.h"

namespace {

constexpr std::u16string_view kAlphabet = u"ab\"\\/:{},ntu0\r\n\t\x01 key\xE9\xD55C";

// An exact-size heap copy: a read one past the end is a reported overflow.
void ReadRaw(std::u16string_view text) {
  std::unique_ptr<char16_t[]> exact(new char16_t[text.size()]);
  std::copy(text.begin(), text.end(), exact.get());
  const std::u16string_view view(exact.get(), text.size());
  JsonUnescape(view);
  JsonGetString(view, u"key");
  JsonGetBool(view, u"key");
  ExtractApiError(view);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const std::u16string other = in.Text(24, kAlphabet);
  const std::u16string value = in.Text(64, kAlphabet);
  const std::u16string escaped = JsonEscape(value);
  const std::u16string json = u"{\"other\": \"" + JsonEscape(other) + u"\", \"key\" :\"" + escaped + u"\"}";
  FuzzRequire(JsonGetString(json, u"key") == value, "JsonGetString(JsonEscape(v)) == v", JsonGetString(json, u"key"),
              value);
  FuzzRequire(JsonUnescape(escaped) == value, "JsonUnescape(JsonEscape(v)) == v", JsonUnescape(escaped), value);
  for (char16_t c : escaped) FuzzRequire(c >= 0x20, "JsonEscape leaves no control character", escaped);

  FuzzInput raw(data, size);
  ReadRaw(raw.RestAsUnits());
  return 0;
}
