#include "service/json.h"

#include "common/text.h"

namespace {

bool IsJsonBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The code unit of four hexadecimal digits at `pos`, or -1.
int ReadHex4(std::u16string_view text, size_t pos) {
  if (pos + 4 > text.size()) return -1;
  int value = 0;
  for (size_t i = 0; i < 4; ++i) {
    const int digit = HexValue(text[pos + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool StartsWithIgnoreCase(std::u16string_view text, size_t pos, std::u16string_view word) {
  return pos + word.size() <= text.size() && EqualsIgnoreAsciiCase(text.substr(pos, word.size()), word);
}

// Position of the first value character after `"key"` and its colon, or npos.
size_t ValueAfterNeedle(std::u16string_view json, size_t needleEnd) {
  size_t pos = needleEnd;
  while (pos < json.size() && IsJsonBlank(json[pos])) ++pos;
  if (pos >= json.size() || json[pos] != u':') return std::u16string_view::npos;
  ++pos;
  while (pos < json.size() && IsJsonBlank(json[pos])) ++pos;
  return pos;
}

// Calls accept(valuePos) for each occurrence of the quoted key until it returns true.
template <typename Accept>
bool FindKey(std::u16string_view json, std::u16string_view key, Accept accept) {
  std::u16string needle;
  needle.reserve(key.size() + 2);
  needle += u'"';
  needle += key;
  needle += u'"';
  size_t from = 0;
  while (true) {
    const size_t at = json.find(needle, from);
    if (at == std::u16string_view::npos) return false;
    const size_t value = ValueAfterNeedle(json, at + needle.size());
    if (value != std::u16string_view::npos && accept(value)) return true;
    from = at + needle.size();
  }
}

std::u16string ReadStringValue(std::u16string_view json, size_t pos) {
  std::u16string out;
  while (pos < json.size() && json[pos] != u'"') {
    if (json[pos] != u'\\') {
      out += json[pos++];
      continue;
    }
    if (++pos >= json.size()) break;
    const char16_t c = json[pos++];
    switch (c) {
      case u'b': out += u'\b'; break;
      case u'f': out += u'\f'; break;
      case u'n': out += u'\n'; break;
      case u'r': out += u'\r'; break;
      case u't': out += u'\t'; break;
      case u'u': {
        const int unit = ReadHex4(json, pos);
        if (unit < 0) {
          out += u'u';
        } else {
          out += static_cast<char16_t>(unit);
          pos += 4;
        }
        break;
      }
      default: out += c; break;  // quotation mark, slash, backslash and anything else
    }
  }
  return out;
}

}  // namespace

std::u16string JsonEscape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 16);
  for (char16_t c : text) {
    switch (c) {
      case u'\t': out += u"\\t"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      default:
        if (c < 32) out += Format16(u"\\u%04x", static_cast<unsigned>(c));
        else out += c;
    }
  }
  return out;
}

std::u16string JsonGetString(std::u16string_view json, std::u16string_view key) {
  std::u16string value;
  FindKey(json, key, [&](size_t pos) {
    if (pos >= json.size() || json[pos] != u'"') return false;
    value = ReadStringValue(json, pos + 1);
    return true;
  });
  return value;
}

bool JsonGetBool(std::u16string_view json, std::u16string_view key, bool* found) {
  bool value = false;
  const bool hit = FindKey(json, key, [&](size_t pos) {
    if (StartsWithIgnoreCase(json, pos, u"true")) return value = true;
    return StartsWithIgnoreCase(json, pos, u"false");
  });
  if (found) *found = hit;
  return hit && value;
}

std::u16string ExtractApiError(std::u16string_view reply) {
  const std::u16string code = JsonGetString(reply, u"code");
  const std::u16string message = JsonGetString(reply, u"message");
  if (!code.empty() && !message.empty()) return code + u": " + message;
  if (!code.empty()) return code;
  if (!message.empty()) return message;
  return std::u16string(reply);
}

std::u16string JsonUnescape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] != u'\\' || pos + 1 >= text.size()) {
      out += text[pos++];
      continue;
    }
    const char16_t c = text[pos + 1];
    pos += 2;
    switch (c) {
      case u'n': out += u'\n'; break;
      case u'r': out += u'\r'; break;
      case u't': out += u'\t'; break;
      case u'u': {
        const int unit = ReadHex4(text, pos);
        if (unit < 0) {
          out += u"\\u";
        } else {
          out += static_cast<char16_t>(unit);
          pos += 4;
        }
        break;
      }
      default: out += c; break;  // quotation mark, backslash, slash, b, f, ...
    }
  }
  return out;
}
