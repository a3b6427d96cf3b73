// The string scanner: reads tags, attributes, text and CDATA straight from the
// bytes without building a tree. On any input the DOM engine accepts it reports
// the same elements, attributes and text in the same order.
#include <string>
#include <vector>

#include "common/text.h"
#include "markup/hwpml_inline_builder.h"
#include "markup/hwpml_parse.h"
#include "markup/utf_fast.h"
#include "markup/xml_escapes.h"

namespace {

constexpr char16_t kWarnParseEmpty[] = u"hwpml_parse_empty";
constexpr char16_t kWarnUtf8Failed[] = u"hwpml_utf8_encode_failed";

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names and plain values are views into the scanned text, which never moves. A
// decoded value lives in its item's own string and is viewed only on access, so
// the list may grow (moving the items and their short-string buffers) freely.
class ScannedAttributes : public HwpmlAttributes {
 public:
  void Clear() { count_ = 0; }
  void Add(std::string_view name, std::string_view raw) {
    if (count_ == items_.size()) items_.emplace_back();
    Item& item = items_[count_++];
    item.name = name;
    item.raw = raw;
    item.isDecoded = raw.find('&') != std::string_view::npos;
    if (item.isDecoded) DecodeXmlEscapesUtf8(raw, item.decoded);
  }
  size_t Count() const override { return count_; }
  std::string_view NameAt(size_t i) const override { return items_[i].name; }
  std::string_view ValueAt(size_t i) const override {
    const Item& item = items_[i];
    return item.isDecoded ? std::string_view(item.decoded) : item.raw;
  }

 private:
  struct Item {
    std::string_view name, raw;
    bool isDecoded = false;
    std::string decoded;
  };
  std::vector<Item> items_;
  size_t count_ = 0;
};

class Scanner {
 public:
  Scanner(std::string_view text, HwpmlInlineBuilder& builder) : s_(text), builder_(builder) {}
  void Run();

 private:
  size_t Find(std::string_view what, size_t from) const {
    size_t p = s_.find(what, from);
    return p == std::string_view::npos ? s_.size() : p;
  }
  void ReadText();
  void ReadMarkup();
  void ReadStartTag();
  void SkipDoctype();
  size_t SkipDoctypePrimitive(size_t i) const;

  std::string_view s_;
  size_t i_ = 0;
  HwpmlInlineBuilder& builder_;
  ScannedAttributes attributes_;
  std::string decoded_;
};

void Scanner::Run() {
  if (s_.size() >= 3 && s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
  while (i_ < s_.size()) {
    if (s_[i_] == '<') {
      ReadMarkup();
    } else {
      ReadText();
    }
  }
}

void Scanner::ReadText() {
  const size_t end = Find("<", i_);
  std::string_view raw = s_.substr(i_, end - i_);
  i_ = end;
  if (raw.find('&') == std::string_view::npos) {
    builder_.Text(raw);
  } else {
    DecodeXmlEscapesUtf8(raw, decoded_);
    builder_.Text(decoded_);
  }
}

void Scanner::ReadMarkup() {
  std::string_view rest = s_.substr(i_);
  if (rest.size() > 1 && rest[1] == '/') {
    i_ = Find(">", i_ + 2);
    if (i_ < s_.size()) ++i_;
    builder_.EndElement();
  } else if (rest.substr(0, 4) == "<!--") {
    i_ = Find("-->", i_ + 4);
    i_ = std::min(s_.size(), i_ + 3);
  } else if (rest.substr(0, 9) == "<![CDATA[") {
    const size_t end = Find("]]>", i_ + 9);
    builder_.Text(s_.substr(i_ + 9, end - (i_ + 9)));
    i_ = std::min(s_.size(), end + 3);
  } else if (rest.substr(0, 9) == "<!DOCTYPE") {
    SkipDoctype();
  } else if (rest.substr(0, 2) == "<?") {
    i_ = Find("?>", i_ + 2);
    i_ = std::min(s_.size(), i_ + 2);
  } else if (rest.substr(0, 2) == "<!") {
    i_ = Find(">", i_ + 2);
    if (i_ < s_.size()) ++i_;
  } else {
    ReadStartTag();
  }
}

void Scanner::ReadStartTag() {
  size_t p = i_ + 1;
  const size_t nameStart = p;
  while (p < s_.size() && !IsXmlSpace(s_[p]) && s_[p] != '/' && s_[p] != '>') ++p;
  std::string_view name = s_.substr(nameStart, p - nameStart);
  attributes_.Clear();
  bool selfClosing = false;
  while (p < s_.size()) {
    while (p < s_.size() && IsXmlSpace(s_[p])) ++p;
    if (p >= s_.size()) break;
    if (s_[p] == '>') { ++p; break; }
    if (s_[p] == '/') {
      selfClosing = true;
      ++p;
      if (p < s_.size() && s_[p] == '>') ++p;
      break;
    }
    const size_t attrStart = p;
    while (p < s_.size() && !IsXmlSpace(s_[p]) && s_[p] != '=' && s_[p] != '>' && s_[p] != '/') ++p;
    std::string_view attrName = s_.substr(attrStart, p - attrStart);
    while (p < s_.size() && IsXmlSpace(s_[p])) ++p;
    if (p >= s_.size() || s_[p] != '=') {
      if (p == attrStart) ++p;  // a stray byte: step over it
      continue;
    }
    ++p;
    while (p < s_.size() && IsXmlSpace(s_[p])) ++p;
    if (p >= s_.size() || (s_[p] != '"' && s_[p] != '\'')) continue;
    const char quote = s_[p++];
    const size_t valueEnd = Find(std::string_view(&quote, 1), p);
    attributes_.Add(attrName, s_.substr(p, valueEnd - p));
    p = std::min(s_.size(), valueEnd + 1);
  }
  i_ = p;
  builder_.StartElement(name, attributes_);
  if (selfClosing) builder_.EndElement();
}

size_t Scanner::SkipDoctypePrimitive(size_t i) const {
  if (s_[i] == '"' || s_[i] == '\'') return std::min(s_.size(), Find(s_.substr(i, 1), i + 1) + 1);
  if (s_.substr(i, 2) == "<?") return std::min(s_.size(), Find("?>", i + 2) + 2);
  if (s_.substr(i, 4) == "<!--") return std::min(s_.size(), Find("-->", i + 4) + 3);
  return i + 1;
}

// Skips a document type declaration with its internal subset, nested groups,
// quoted strings, comments and ignore sections.
void Scanner::SkipDoctype() {
  size_t p = i_ + 2;
  size_t depth = 0;
  while (p < s_.size()) {
    if (s_.substr(p, 3) == "<![") {
      size_t nested = 0;
      p += 3;
      while (p < s_.size()) {
        if (s_.substr(p, 3) == "<![") { p += 3; ++nested; }
        else if (s_.substr(p, 3) == "]]>") { p += 3; if (nested-- == 0) break; }
        else ++p;
      }
    } else if (s_.substr(p, 2) == "<!" && s_.substr(p, 3) != "<!-") {
      p += 2;
      ++depth;
    } else if (s_[p] == '<' || s_[p] == '"' || s_[p] == '\'') {
      p = SkipDoctypePrimitive(p);
    } else if (s_[p] == '>') {
      if (depth == 0) break;
      --depth;
      ++p;
    } else {
      ++p;
    }
  }
  i_ = std::min(s_.size(), p + 1);
}

}  // namespace

bool ParseHwpmlFragmentScanner(std::u16string_view raw, std::u16string_view expected,
                               HwpmlParseResult& out, std::u16string* warning) {
  if (raw.empty()) {
    out = HwpmlParseResult{};
    out.warning = kWarnParseEmpty;
    if (warning) *warning = out.warning;
    return false;
  }
  const Utf8Buffer utf8 = EncodeUtf8Buffer(raw);
  if (utf8.size == 0) {
    out = HwpmlParseResult{};
    out.warning = kWarnUtf8Failed;
    if (warning) *warning = out.warning;
    return false;
  }
  // The XML parser ends its input at the first NUL; so does the scanner.
  std::string_view text(utf8.data.get(), utf8.size);
  text = text.substr(0, text.find('\0'));
  HwpmlInlineBuilder builder(raw.size() / 2);
  Scanner(text, builder).Run();
  builder.Finish(expected, out);
  if (warning) *warning = out.warning;
  return true;
}
