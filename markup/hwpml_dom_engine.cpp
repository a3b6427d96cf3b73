#include <pugixml.hpp>

#include <vector>

#include "common/text.h"
#include "markup/doc_cache.h"
#include "markup/hwpml_inline_builder.h"
#include "markup/hwpml_parse.h"
#include "markup/utf_fast.h"

namespace {

constexpr char16_t kWarnParseEmpty[] = u"hwpml_parse_empty";
constexpr char16_t kWarnUtf8Failed[] = u"hwpml_utf8_encode_failed";
constexpr char16_t kWarnDomParseFailed[] = u"hwpml_dom_parse_failed";
constexpr char16_t kWarnDomRootEmpty[] = u"hwpml_dom_root_empty";
constexpr size_t kDomTextReserve = 4096;

// Entities and CDATA decoded, white-space text kept (a lone space in a `char` is
// text), line ends and attribute white space left as written.
constexpr unsigned kHwpmlParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata;

// The element's attributes gathered once, so that the several name lookups of
// one element do not walk the attribute list again each time.
class DomAttributes : public HwpmlAttributes {
 public:
  void Reset(pugi::xml_node node) {
    items_.clear();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      items_.push_back({a.name(), a.value()});
  }
  size_t Count() const override { return items_.size(); }
  std::string_view NameAt(size_t i) const override { return items_[i].name; }
  std::string_view ValueAt(size_t i) const override { return items_[i].value; }

 private:
  struct Item { std::string_view name; const char* value; };
  std::vector<Item> items_;
};

bool Fail(HwpmlParseResult& out, std::u16string* warning, const char16_t* code) {
  out = HwpmlParseResult{};
  out.warning = code;
  if (warning) *warning = code;
  return false;
}

}  // namespace

bool LoadHwpmlDocument(std::u16string_view raw, Utf8Buffer& buffer, pugi::xml_document& doc,
                       std::u16string& warning) {
  buffer = EncodeUtf8Buffer(raw);
  if (buffer.size == 0) {
    warning = kWarnUtf8Failed;
    return false;
  }
  pugi::xml_parse_result parsed =
      doc.load_buffer_inplace(buffer.data.get(), buffer.size, kHwpmlParseOptions, pugi::encoding_utf8);
  if (!parsed) {
    warning = kWarnDomParseFailed;
    return false;
  }
  if (!doc.document_element()) {
    warning = kWarnDomRootEmpty;
    return false;
  }
  return true;
}

namespace {

// Feeds the builder in document order. The open elements are always the
// ancestors of the node visited, one per depth, so an element closes when the
// walk next reaches its depth or above.
class BuilderWalker : public pugi::xml_tree_walker {
 public:
  explicit BuilderWalker(HwpmlInlineBuilder& builder, const HwpmlElementClosed* closed = nullptr)
      : builder_(builder), closed_(closed) {}
  bool for_each(pugi::xml_node& node) override {
    CloseTo(static_cast<size_t>(depth()));
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_element) {
      attributes_.Reset(node);
      builder_.StartElement(node.name(), attributes_);
      ++open_;
      if (closed_) elements_.push_back(node);
    } else if ((type == pugi::node_pcdata || type == pugi::node_cdata) && builder_.AcceptsText()) {
      builder_.Text(node.value());
    }
    return true;
  }
  bool end(pugi::xml_node&) override {
    CloseTo(0);
    return true;
  }

 private:
  void CloseTo(size_t depth) {
    for (; open_ > depth; --open_) {
      builder_.EndElement();
      if (!closed_) continue;
      (*closed_)(elements_.back(), builder_.VisibleLength());
      elements_.pop_back();
    }
  }
  HwpmlInlineBuilder& builder_;
  const HwpmlElementClosed* closed_;
  std::vector<pugi::xml_node> elements_;  // the open elements, when closes are reported
  DomAttributes attributes_;
  size_t open_ = 0;
};

}  // namespace

void WalkHwpmlDocument(const pugi::xml_document& doc, std::u16string_view expected, HwpmlParseResult& out,
                       bool trimEnds) {
  HwpmlInlineBuilder builder(kDomTextReserve);
  // The library's walk is iterative, so deep nesting cannot exhaust the stack.
  BuilderWalker walker(builder);
  doc.root().traverse(walker);
  builder.Finish(expected, out, trimEnds);
}

void WalkHwpmlDocumentUntrimmed(const pugi::xml_document& doc, HwpmlParseResult& out,
                                const HwpmlElementClosed& closed) {
  HwpmlInlineBuilder builder(kDomTextReserve);
  BuilderWalker walker(builder, &closed);
  doc.root().traverse(walker);
  builder.Finish(std::u16string_view(), out, false);
}

void WalkHwpmlChildren(pugi::xml_node parent, std::u16string_view expected, HwpmlParseResult& out, bool trimEnds) {
  HwpmlInlineBuilder builder(kDomTextReserve);
  BuilderWalker walker(builder);
  parent.traverse(walker);
  builder.Finish(expected, out, trimEnds);
}

bool ParseHwpmlFragmentDom(std::u16string_view raw, std::u16string_view expected, HwpmlParseResult& out,
                           std::u16string* warning, const HwpmlParseContext* context) {
  const Lm3DocCache* cache = context ? context->docCache : nullptr;
  if (cache && cache->Document() && (raw.empty() || raw == cache->DocumentText())) {
    WalkHwpmlDocument(*cache->Document(), expected, out);
  } else {
    if (raw.empty()) return Fail(out, warning, kWarnParseEmpty);
    Utf8Buffer buffer;
    pugi::xml_document doc;
    std::u16string code;
    if (!LoadHwpmlDocument(raw, buffer, doc, code)) return Fail(out, warning, code.c_str());
    if (context && context->domParseCount) ++*context->domParseCount;
    WalkHwpmlDocument(doc, expected, out);
  }
  if (warning) *warning = out.warning;
  return true;
}

bool ParseHwpmlFragment(HwpmlEngine engine, std::u16string_view raw, std::u16string_view expected,
                        HwpmlParseResult& out, std::u16string* warning, const HwpmlParseContext* context) {
  if (engine == HwpmlEngine::kDom) return ParseHwpmlFragmentDom(raw, expected, out, warning, context);
  return ParseHwpmlFragmentScanner(raw, expected, out, warning);
}
