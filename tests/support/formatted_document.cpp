#include "support/formatted_document.h"

#include <array>
#include <random>
#include <vector>

namespace lumora_test {
namespace {

// Character shapes: 0 plain, 1 bold, 2 italic + underline, 3 red, 4 superscript,
// 5 subscript, 6 large blue bold, 7 link blue underlined.
constexpr char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"
    "<HWPML Style=\"embed\" SubVersion=\"10.0.0.0\" Version=\"2.91\"><HEAD SecCnt=\"1\"><MAPPINGTABLE>"
    "<CHARSHAPELIST Count=\"8\">"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"0\" ShadeColor=\"4294967295\" SymMark=\"0\" TextColor=\"0\">"
    "<FONTID Hangul=\"0\" Latin=\"0\"/></CHARSHAPE>"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"1\" ShadeColor=\"4294967295\" SymMark=\"0\" TextColor=\"0\">"
    "<FONTID Hangul=\"0\" Latin=\"0\"/><BOLD/></CHARSHAPE>"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"2\" ShadeColor=\"4294967295\" SymMark=\"0\" TextColor=\"0\">"
    "<FONTID Hangul=\"0\" Latin=\"0\"/><ITALIC/><UNDERLINE Type=\"Bottom\" Shape=\"Solid\" Color=\"0\"/></CHARSHAPE>"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"3\" ShadeColor=\"4294967295\" SymMark=\"0\" TextColor=\"255\">"
    "<FONTID Hangul=\"0\" Latin=\"0\"/></CHARSHAPE>"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"4\" ShadeColor=\"4294967295\" SymMark=\"0\" TextColor=\"0\">"
    "<FONTID Hangul=\"0\" Latin=\"0\"/><SUPERSCRIPT/></CHARSHAPE>"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"5\" ShadeColor=\"4294967295\" SymMark=\"0\" TextColor=\"0\">"
    "<FONTID Hangul=\"0\" Latin=\"0\"/><SUBSCRIPT/></CHARSHAPE>"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1400\" Id=\"6\" ShadeColor=\"4294967295\" SymMark=\"0\" "
    "TextColor=\"16711680\"><FONTID Hangul=\"0\" Latin=\"0\"/><BOLD/></CHARSHAPE>"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"7\" ShadeColor=\"4294967295\" SymMark=\"0\" "
    "TextColor=\"16711680\"><FONTID Hangul=\"0\" Latin=\"0\"/><UNDERLINE Type=\"Bottom\" Shape=\"Solid\" "
    "Color=\"16711680\"/></CHARSHAPE>"
    "</CHARSHAPELIST></MAPPINGTABLE></HEAD><BODY><SECTION Id=\"0\">";
constexpr char kTail[] = "</SECTION></BODY><TAIL/></HWPML>";

constexpr std::array<const char*, 16> kWords = {
    "report", "quarter", "sales", "growth", "market", "region", "team", "plan",
    "result", "budget", "review", "project", "meeting", "target", "value", "summary"};

std::string Run(int shape, const std::string& chars) {
  return "<TEXT CharShape=\"" + std::to_string(shape) + "\"><CHAR>" + chars + "</CHAR></TEXT>";
}

std::string Link(const std::string& chars, int id) {
  return "<TEXT CharShape=\"7\"><FIELDBEGIN Type=\"Hyperlink\" Name=\"\" InstId=\"" + std::to_string(id) +
         "\" Editable=\"false\" Dirty=\"false\" Property=\"0\" Command=\"https\\://example.com/" +
         std::to_string(id) + ";1;0;0;\"/><CHAR>" + chars +
         "</CHAR><FIELDEND Type=\"Hyperlink\" Editable=\"false\" Property=\"0\"/></TEXT>";
}

std::string Para(const std::string& body) { return "<P ParaShape=\"0\" Style=\"0\">" + body + "</P>"; }

class Writer {
 public:
  explicit Writer(uint32_t seed) : rng_(seed) {}

  std::string Words(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ' ';
      out += kWords[rng_() % kWords.size()];
    }
    return out;
  }

  // A mixed line: one or more formatted pieces between plain words.
  std::string Mixed(int index) {
    std::string body = Run(0, "Line " + std::to_string(index) + " " + Words(2) + " ");
    switch (rng_() % 6) {
      case 0: body += Run(1, Words(2)) + Run(0, " and " + Words(2)); break;
      case 1: body += Run(2, Words(1)) + Run(0, " then ") + Run(3, Words(2)) + Run(0, " end"); break;
      case 2: body += Run(0, "see ") + Link(Words(2), ++links_) + Run(0, " for " + Words(1)); break;
      case 3: body += Run(0, "area 10") + Run(4, "2") + Run(0, " and H") + Run(5, "2") + Run(0, "O " + Words(1)); break;
      case 4:
        body += "<TEXT CharShape=\"0\"><CHAR>key <MARKPENBEGIN Color=\"65535\"/>" + Words(2) +
                "<MARKPENEND/> done</CHAR></TEXT>";
        break;
      default: body += Run(6, Words(2)) + Run(0, " with ") + Link(Words(1), ++links_) + Run(0, " ok"); break;
    }
    return Para(body);
  }

  std::string Plain(int index) { return Para(Run(0, "Plain " + std::to_string(index) + " " + Words(5) + ".")); }

 private:
  std::mt19937 rng_;
  int links_ = 0;
};

std::string Cell(int row, int col, const std::string& para) {
  return "<CELL BorderFill=\"3\" ColAddr=\"" + std::to_string(col) +
         "\" ColSpan=\"1\" Dirty=\"false\" Editable=\"false\" HasMargin=\"false\" Header=\"false\" Height=\"282\" "
         "Protect=\"false\" RowAddr=\"" + std::to_string(row) +
         "\" RowSpan=\"1\" Width=\"20978\"><PARALIST LineWrap=\"Break\" LinkListID=\"0\" LinkListIDNext=\"0\" "
         "TextDirection=\"0\" VertAlign=\"Center\">" + para + "</PARALIST></CELL>";
}

std::string Table(const std::array<std::string, 4>& cells) {
  std::string t =
      "<P ParaShape=\"0\" Style=\"0\"><TEXT CharShape=\"0\"><TABLE BorderFill=\"3\" CellSpacing=\"0\" ColCount=\"2\" "
      "PageBreak=\"Cell\" RepeatHeader=\"true\" RowCount=\"2\"><SHAPEOBJECT InstId=\"900\" Lock=\"false\" "
      "NumberingType=\"Table\" TextFlow=\"BothSides\" ZOrder=\"1\"><SIZE Height=\"564\" HeightRelTo=\"Absolute\" "
      "Protect=\"false\" Width=\"41956\" WidthRelTo=\"Absolute\"/><POSITION AffectLSpacing=\"false\" "
      "AllowOverlap=\"false\" FlowWithText=\"true\" HoldAnchorAndSO=\"false\" HorzAlign=\"Left\" HorzOffset=\"0\" "
      "HorzRelTo=\"Para\" TreatAsChar=\"true\" VertAlign=\"Top\" VertOffset=\"0\" VertRelTo=\"Para\"/></SHAPEOBJECT>"
      "<INSIDEMARGIN Bottom=\"141\" Left=\"510\" Right=\"510\" Top=\"141\"/>";
  for (int row = 0; row < 2; ++row) {
    t += "<ROW>";
    for (int col = 0; col < 2; ++col) t += Cell(row, col, cells[row * 2 + col]);
    t += "</ROW>";
  }
  return t + "</TABLE></TEXT></P>";
}

}  // namespace

std::string FormattedDocument(const FormattedDocumentOptions& options) {
  Writer writer(options.seed);
  std::string body;
  std::vector<std::string> written;
  int line = 0;
  while (line < options.lines) {
    std::string para;
    if (options.duplicates && line % 7 == 6 && !written.empty()) para = written[written.size() / 2];
    else para = line % 2 == 0 ? writer.Mixed(line + 1) : writer.Plain(line + 1);
    written.push_back(para);
    body += para;
    ++line;
    if (line % 5 == 0) body += Para("");  // an empty paragraph between groups
    if (options.tables && line % 20 == 10 && line + 4 <= options.lines) {
      body += Table({writer.Mixed(line + 1), writer.Plain(line + 2), writer.Plain(line + 3), writer.Mixed(line + 4)});
      line += 4;
    }
  }
  return std::string(kHead) + body + kTail;
}

}  // namespace lumora_test
