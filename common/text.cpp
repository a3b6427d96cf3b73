#include "common/text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t DecodeUtf8At(std::string_view s, size_t& i) {
  const auto b0 = static_cast<uint8_t>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
  else return kReplacement;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) AppendUtf16(out, DecodeUtf8At(utf8, i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3 / 2);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Widen(std::string_view narrow) {
  std::u16string out(narrow.size(), u'\0');
  for (size_t i = 0; i < narrow.size(); ++i) out[i] = static_cast<uint8_t>(narrow[i]);
  return out;
}

std::string NarrowAscii(std::u16string_view text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + 32 : c; }

std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::u16string AsciiLowerText(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

namespace {

struct Conversion {
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
  int precision = -1;
  int length = 0;  // 0 int, 1 long, 2 long long, 3 size_t, -1 short
};

void Pad(std::u16string& out, std::u16string_view body, const Conversion& conv, bool numeric) {
  const size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
  if (body.size() >= width) { out += body; return; }
  const size_t fill = width - body.size();
  if (conv.left) { out += body; out.append(fill, u' '); return; }
  if (conv.zero && numeric) {
    size_t sign = (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1 : 0;
    out += body.substr(0, sign);
    out.append(fill, u'0');
    out += body.substr(sign);
    return;
  }
  out.append(fill, u' ');
  out += body;
}

std::u16string Digits(unsigned long long v, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buf[32];
  int n = 0;
  do { buf[n++] = digits[v % base]; v /= base; } while (v);
  std::u16string s;
  while (n) s += static_cast<char16_t>(buf[--n]);
  return s;
}

long long SignedArg(const Conversion& conv, va_list& args) {
  switch (conv.length) {
    case 1: return va_arg(args, long);
    case 2: return va_arg(args, long long);
    case 3: return static_cast<long long>(va_arg(args, size_t));
    case -1: return static_cast<short>(va_arg(args, int));
    default: return va_arg(args, int);
  }
}

unsigned long long UnsignedArg(const Conversion& conv, va_list& args) {
  switch (conv.length) {
    case 1: return va_arg(args, unsigned long);
    case 2: return va_arg(args, unsigned long long);
    case 3: return va_arg(args, size_t);
    case -1: return static_cast<unsigned short>(va_arg(args, unsigned int));
    default: return va_arg(args, unsigned int);
  }
}

}  // namespace

std::u16string VFormat16(const char16_t* format, va_list input) {
  std::u16string out;
  if (!format) return out;
  va_list args;
  va_copy(args, input);
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') { out += *p; continue; }
    const char16_t* start = p++;
    Conversion conv;
    for (;; ++p) {
      if (*p == u'-') conv.left = true;
      else if (*p == u'0') conv.zero = true;
      else if (*p == u'+') conv.plus = true;
      else if (*p == u' ') conv.space = true;
      else break;
    }
    if (*p == u'*') { conv.width = va_arg(args, int); if (conv.width < 0) { conv.left = true; conv.width = -conv.width; } ++p; }
    while (*p >= u'0' && *p <= u'9') conv.width = conv.width * 10 + (*p++ - u'0');
    if (*p == u'.') {
      ++p;
      conv.precision = 0;
      if (*p == u'*') { conv.precision = va_arg(args, int); ++p; }
      while (*p >= u'0' && *p <= u'9') conv.precision = conv.precision * 10 + (*p++ - u'0');
    }
    if (*p == u'h') { conv.length = -1; ++p; }
    else if (*p == u'z') { conv.length = 3; ++p; }
    else if (*p == u'l') { conv.length = 1; ++p; if (*p == u'l') { conv.length = 2; ++p; } }
    switch (*p) {
      case u'%': out += u'%'; break;
      case u'd': case u'i': {
        const long long v = SignedArg(conv, args);
        std::u16string body = Digits(v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v, 10, false);
        if (conv.precision >= 0 && body.size() < static_cast<size_t>(conv.precision))
          body.insert(0, conv.precision - body.size(), u'0');
        if (v < 0) body.insert(0, 1, u'-');
        else if (conv.plus) body.insert(0, 1, u'+');
        else if (conv.space) body.insert(0, 1, u' ');
        Pad(out, body, conv, conv.precision < 0);
        break;
      }
      case u'u': case u'x': case u'X': {
        std::u16string body = Digits(UnsignedArg(conv, args), *p == u'u' ? 10 : 16, *p == u'X');
        if (conv.precision >= 0 && body.size() < static_cast<size_t>(conv.precision))
          body.insert(0, conv.precision - body.size(), u'0');
        Pad(out, body, conv, conv.precision < 0);
        break;
      }
      case u'c': {
        const char16_t c = static_cast<char16_t>(va_arg(args, int));
        Pad(out, std::u16string_view(&c, 1), conv, false);
        break;
      }
      case u's': {
        const char16_t* s = va_arg(args, const char16_t*);
        std::u16string_view body = s ? std::u16string_view(s) : std::u16string_view(u"(null)");
        if (conv.precision >= 0 && body.size() > static_cast<size_t>(conv.precision))
          body = body.substr(0, conv.precision);
        Pad(out, body, conv, false);
        break;
      }
      case u'S': {
        const char* s = va_arg(args, const char*);
        std::u16string body = Utf8ToUtf16(s ? s : "(null)");
        if (conv.precision >= 0 && body.size() > static_cast<size_t>(conv.precision))
          body.resize(conv.precision);
        Pad(out, body, conv, false);
        break;
      }
      default:
        // Not a conversion we know: keep the text as written.
        out.append(start, (*p ? p + 1 : p) - start);
        if (!*p) { va_end(args); return out; }
    }
  }
  va_end(args);
  return out;
}

std::u16string Format16(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string out = VFormat16(format, args);
  va_end(args);
  return out;
}
