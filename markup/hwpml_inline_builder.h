// The element vocabulary of HWPML2X inline content, shared by both parse engines:
// each engine reports elements and text in document order and this builder turns
// them into visible text, run references, marker-pen runs and hyperlink runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markup/hwpml_model.h"

// Attribute lookup of the element being started; values are decoded UTF-8.
class HwpmlAttributes {
 public:
  virtual ~HwpmlAttributes() = default;
  virtual size_t Count() const = 0;
  virtual std::string_view NameAt(size_t index) const = 0;
  virtual std::string_view ValueAt(size_t index) const = 0;
  // The value of the first attribute with exactly this name; empty when absent.
  std::string_view Get(std::string_view name) const {
    for (size_t i = 0, n = Count(); i < n; ++i)
      if (NameAt(i) == name) return ValueAt(i);
    return {};
  }
};

class HwpmlInlineBuilder {
 public:
  explicit HwpmlInlineBuilder(size_t reserveText);

  // An element opens (name as written, UTF-8).
  void StartElement(std::string_view name, const HwpmlAttributes& attributes);
  // Whether Text would keep text now; lets a caller skip measuring text it drops.
  bool AcceptsText() const {
    return skipDepth_ == 0 && !frames_.empty() &&
           (frames_.back().kind == Kind::kChar || frames_.back().kind == Kind::kT);
  }
  // A text or CDATA node of the innermost open element (decoded UTF-8).
  void Text(std::string_view utf8);
  // The innermost open element closes.
  void EndElement();
  // Length of the visible text built so far.
  size_t VisibleLength() const { return result_.visibleText.size(); }
  // Applies the finishing steps against the expected text and moves the result out.
  void Finish(std::u16string_view expected, HwpmlParseResult& out, bool trimEnds = true);

 private:
  enum class Kind : uint8_t { kOther, kContainer, kChar, kT, kBreak, kTab, kGlyph, kMarkpen, kFieldBegin,
                              kStringParam, kFieldEnd };
  struct Frame {
    Kind kind;
    int charPrId;
    int selfPen;       // index in pens_ of the pen this element opened, -1 when none
    int code;          // `char` code attribute, -1 when none
    bool hasText;
    bool inField;      // inside a field's begin element, where its parameters sit
  };
  struct OpenPen { std::u16string color; int start; };
  struct OpenField { bool hyperlink; std::u16string target; int start; };

  Kind Classify(std::string_view name);
  int CharPrIdOf(const HwpmlAttributes& attributes, int inherited) const;
  void Append(std::u16string_view text, int charPrId);
  // Records the text appended since `from` under the id.
  void AppendRun(size_t from, int charPrId);
  void AppendCodePoint(int code, int charPrId);
  // A `char` code: a high surrogate waits for the low half of the next code.
  void AppendCharCode(int code, int charPrId);
  void HandleMarkpen(std::string_view name, const HwpmlAttributes& attributes, Frame& frame);
  void HandleFieldBegin(const HwpmlAttributes& attributes);
  void HandleStringParam(const HwpmlAttributes& attributes);
  void HandleFieldEnd();
  void ClosePen(size_t index);

  HwpmlParseResult result_;
  std::vector<Frame> frames_;
  size_t skipDepth_ = 0;  // open elements of a subtree that is not rendered
  std::vector<OpenPen> pens_;
  std::vector<OpenField> fields_;
  // The high half of a code point split over two `char` codes, with the text
  // length and id it was read at; 0 when none waits.
  char16_t pendingHigh_ = 0;
  size_t pendingHighAt_ = 0;
  int pendingHighId_ = -1;
};
