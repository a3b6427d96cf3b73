#include "dochost/doc_generator.h"

#include <random>

#include "dochost/doc_builder.h"

namespace dochost {
namespace {

const char16_t* const kWords[] = {
    u"alpha", u"beta", u"gamma", u"delta", u"문서", u"번역", u"한글", u"테스트", u"word",
    u"lumora", u"\U0001F600", u"\U00020000", u"end.", u"x", u"42",
};

class Generator {
 public:
  explicit Generator(const GeneratorOptions& o) : o_(o), rng_(o.seed) {}

  Document Run() {
    Document doc;
    if (o_.formatting) {  // a few shapes to mix: bold, italic, red, 14 pt, underline
      CharShapeChange bold, italic, red, big, under;
      bold.bold = true;
      italic.italic = true;
      red.textColor = 0x0000FF;
      big.height = 1400;
      under.underlineType = kUnderlineBottom;
      for (const auto* c : {&bold, &italic, &red, &big, &under}) doc.charShapes.Derive(0, *c);
    }
    int32_t count = std::max(1, std::min(o_.paragraphs, 50000));
    for (int32_t i = 0; i < count; ++i) Paragraph(doc);
    return doc;
  }

 private:
  int32_t Pick(int32_t n) { return static_cast<int32_t>(rng_() % static_cast<uint32_t>(n)); }
  int32_t Shape(const Document& doc) { return o_.formatting && Pick(3) == 0 ? Pick(doc.charShapes.Count()) : 0; }
  std::u16string Words(int32_t n) {
    std::u16string s;
    for (int32_t i = 0; i < n; ++i) {
      if (i) s += u' ';
      s += kWords[Pick(static_cast<int32_t>(std::size(kWords)))];
    }
    return s;
  }

  void Paragraph(Document& doc) {
    int32_t para = AddParagraph(doc, 0);
    int32_t kind = Pick(20);
    // Re-fetched after each step: tables and text boxes add lists.
    auto at = [&]() -> dochost::Paragraph& { return doc.lists[0].paras[para]; };
    if (kind == 0) return;                                         // empty
    if (kind == 1) { AppendText(at(), u"   ", 0, true); return; }  // white space only
    // Every draw is its own statement so that the sequence never depends on the compiler.
    std::u16string first = Words(1 + Pick(8));
    int32_t shape = Shape(doc);
    AppendText(at(), first, shape, true);
    std::u16string a = Words(2), b = Words(1), c = Words(2);
    int32_t link = Pick(100);
    shape = Shape(doc);
    if (kind == 2 && o_.links) AppendLink(at(), a, "http\\://example.com/" + std::to_string(link) + ";1;0;0;");
    if (kind == 3 && o_.highlights) AppendMarkPen(at(), a, 0x00FFFF);
    if (kind == 4) { AppendTab(at()); AppendText(at(), a, 0); }
    if (kind == 5) { AppendLineBreak(at()); AppendText(at(), a, shape); }
    if (kind == 6 && o_.tables) AppendTable(doc, 0, para, {{b, a}, {c, u""}});
    if (kind == 7 && o_.textBoxes) AppendTextBox(doc, 0, para, {a});
    if (kind >= 8 && kind < 11) AppendText(at(), u" " + c, shape);
  }

  GeneratorOptions o_;
  std::mt19937 rng_;
};

}  // namespace

Document GenerateDocument(const GeneratorOptions& options) { return Generator(options).Run(); }

}  // namespace dochost
