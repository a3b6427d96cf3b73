#include "support/hwpml_generator.h"

#include <random>

#include "common/text.h"

namespace lumora_test {

namespace {

constexpr const char* kWords[] = {"alpha", "beta", "gamma", "delta", "H2O", "x&y", "a<b", "\xED\x95\x9C\xEA\xB8\x80",
                                  "caf\xC3\xA9", "\xF0\x9F\x98\x80", "quote\"", "tail"};
constexpr int kCharShapes = 12;

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

class Writer {
 public:
  Writer(uint32_t seed, bool pretty) : rng_(seed), pretty_(pretty) {}

  std::string Head() {
    std::string head = "<HEAD SecCnt=\"1\"><MAPPINGTABLE><CHARSHAPELIST Count=\"12\">";
    for (int i = 0; i < kCharShapes; ++i) {
      head += "<CHARSHAPE BorderFillId=\"2\" Height=\"" + std::to_string(800 + 100 * i) + "\" Id=\"" +
              std::to_string(i) + "\" ShadeColor=\"" + (i == 5 ? "65535" : "4294967295") + "\" TextColor=\"" +
              std::to_string(i == 3 ? 255 : 0) + "\">";
      if (i % 4 == 1) head += "<BOLD/>";
      if (i == 7) head += "<SUPERSCRIPT/>";
      if (i == 8) head += "<SUBSCRIPT/>";
      head += "</CHARSHAPE>";
    }
    return head + "</CHARSHAPELIST></MAPPINGTABLE></HEAD>";
  }

  // One paragraph; appends its visible text to `visible`.
  std::string Paragraph(int index, std::string& visible) {
    std::string p = Break(2) + "<P ParaShape=\"0\" Style=\"0\">";
    const int runs = 1 + Pick(4);
    for (int r = 0; r < runs; ++r) {
      p += Break(3) + "<TEXT CharShape=\"" + std::to_string(Pick(kCharShapes)) + "\">";
      if (Pick(5) == 0) {
        const std::string target = "https\\://example.com/p" + std::to_string(index) + ";1;0;0;";
        p += "<FIELDBEGIN Type=\"Hyperlink\" Command=\"" + target + "\"/>";
        p += Char(r == 0 ? Label(index) + " link" : std::string("link"), visible);
        p += "<FIELDEND Type=\"Hyperlink\"/>";
      } else {
        p += Char(Words(r == 0 ? Label(index) + ":" : std::string()), visible);
      }
      p += "</TEXT>";
    }
    return p + Break(2) + "</P>";
  }

 private:
  static std::string Label(int index) {
    std::string label(1, 'P');
    label += std::to_string(index);
    return label;
  }
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  std::string Break(int depth) {
    std::string out;
    if (pretty_) out.append(1, '\n').append(static_cast<size_t>(depth) * 2, ' ');
    return out;
  }

  std::string Words(std::string text) {
    const int count = 2 + Pick(8);
    for (int i = 0; i < count; ++i) {
      if (!text.empty()) text += ' ';
      text += kWords[Pick(std::size(kWords))];
    }
    return text;
  }

  // A CHAR element whose text may carry a marker pen (sometimes with another
  // nested inside), a tab, a line break or a glyph mark.
  std::string Char(const std::string& text, std::string& visible) {
    const size_t split = text.find(' ');
    const int extra = Pick(7);
    if (split == std::string::npos || extra > 3) {
      visible += text;
      return "<CHAR>" + Escape(text) + "</CHAR>";
    }
    const std::string head = text.substr(0, split), rest = text.substr(split + 1);
    std::string out = "<CHAR>" + Escape(head);
    if (extra == 0) {
      out += "<MARKPENBEGIN Color=\"" + std::to_string(65280 + Pick(3)) + "\"/> " + Pen(rest) + "<MARKPENEND/>";
      visible += head + " " + rest;
    } else if (extra == 1) {
      out += "<TAB/>" + Escape(rest);
      visible += head + "\t" + rest;
    } else if (extra == 2) {
      out += "<LINEBREAK/>" + Escape(rest);
      visible += head + " " + rest;
    } else {
      static constexpr const char* kGlyphs[][2] = {
          {"NBSPACE", "\xC2\xA0"}, {"FWSPACE", "\xE3\x80\x80"}, {"HYPEN", "-"}};
      const auto& glyph = kGlyphs[Pick(3)];
      out += std::string("<") + glyph[0] + "/>" + Escape(rest);
      visible += head + glyph[1] + rest;
    }
    return out + "</CHAR>";
  }

  // The text inside an open marker pen; half the time a second pen of another
  // colour covers its second word.
  std::string Pen(const std::string& text) {
    const size_t split = text.find(' ');
    if (split == std::string::npos || Pick(2) == 0) return Escape(text);
    const size_t end = text.find(' ', split + 1);
    const std::string inner = text.substr(split, end == std::string::npos ? std::string::npos : end - split);
    return Escape(text.substr(0, split)) + "<MARKPENBEGIN Color=\"16711680\"/>" + Escape(inner) + "<MARKPENEND/>" +
           (end == std::string::npos ? std::string() : Escape(text.substr(end)));
  }

  std::mt19937 rng_;
  bool pretty_;
};

}  // namespace

GeneratedHwpml GenerateHwpmlDocument(size_t targetChars, uint32_t seed, bool pretty) {
  Writer writer(seed, pretty);
  std::string doc = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>";
  doc += "<HWPML Style=\"embed\" SubVersion=\"10.0.0.0\" Version=\"2.91\">" + writer.Head() + "<BODY><SECTION Id=\"0\">";
  GeneratedHwpml out;
  for (int i = 1; doc.size() < targetChars; ++i) {
    std::string visible;
    doc += writer.Paragraph(i, visible);
    out.units.push_back(Utf8ToUtf16(visible));
  }
  doc += "</SECTION></BODY><TAIL/></HWPML>";
  out.document = Utf8ToUtf16(doc);
  return out;
}

}  // namespace lumora_test
