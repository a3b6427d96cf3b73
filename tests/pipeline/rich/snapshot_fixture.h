// A formatted document on the document host for the snapshot and preparation
// stages, with what each of its lines must come out as, derived from how the
// document was built (character shapes, links, pens), never from the stages'
// output; and a host object that can change what HWPML2X exports answer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/run_trace.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "hwp/doc_scan.h"
#include "hwp/hwp_object.h"
#include "markup/html_style.h"
#include "markup/semantic_spans.h"
#include "pipeline/rich/rich_run.h"
#include "pipeline/rich/rich_run_state.h"
#include "platform/registry.h"
#include "support/test_environment.h"

namespace snapshot_test {

// One piece of a line: text in a character shape derived from the plain one,
// optionally inside a hyperlink or a marker pen.
struct Piece {
  std::u16string text;
  dochost::CharShapeChange shape;
  std::string linkCommand;        // hyperlink field command, or empty
  std::u16string linkTarget;      // the target the command stands for
  std::optional<uint32_t> pen;    // marker-pen colour (0x00BBGGRR)
};

inline dochost::CharShapeChange Bold() { dochost::CharShapeChange c; c.bold = true; return c; }
inline dochost::CharShapeChange Italic() { dochost::CharShapeChange c; c.italic = true; return c; }
inline dochost::CharShapeChange BoldItalic() { dochost::CharShapeChange c = Bold(); c.italic = true; return c; }
inline dochost::CharShapeChange Underline() {
  dochost::CharShapeChange c;
  c.underlineType = dochost::kUnderlineBottom;
  return c;
}
inline dochost::CharShapeChange Strike() { dochost::CharShapeChange c; c.strikeOutType = 1; return c; }
inline dochost::CharShapeChange Height(int32_t h) { dochost::CharShapeChange c; c.height = h; return c; }
inline dochost::CharShapeChange Color(uint32_t bgr) { dochost::CharShapeChange c; c.textColor = bgr; return c; }
inline dochost::CharShapeChange Shade(uint32_t bgr) { dochost::CharShapeChange c; c.shadeColor = bgr; return c; }
inline dochost::CharShapeChange Sup() { dochost::CharShapeChange c; c.superscript = true; return c; }
inline dochost::CharShapeChange Sub() { dochost::CharShapeChange c; c.subscript = true; return c; }
inline dochost::CharShapeChange operator+(dochost::CharShapeChange a, const dochost::CharShapeChange& b) {
  if (b.height) a.height = b.height;
  if (b.textColor) a.textColor = b.textColor;
  if (b.shadeColor) a.shadeColor = b.shadeColor;
  if (b.bold) a.bold = b.bold;
  if (b.italic) a.italic = b.italic;
  if (b.underlineType) a.underlineType = b.underlineType;
  if (b.strikeOutType) a.strikeOutType = b.strikeOutType;
  if (b.superscript) a.superscript = b.superscript;
  if (b.subscript) a.subscript = b.subscript;
  return a;
}

inline Piece Text(std::u16string text, dochost::CharShapeChange shape = {}) { return {std::move(text), shape, {}, {}, {}}; }
inline Piece Link(std::u16string text, std::string command, std::u16string target, dochost::CharShapeChange shape = {}) {
  return {std::move(text), shape, std::move(command), std::move(target), {}};
}
inline Piece Pen(std::u16string text, uint32_t color, dochost::CharShapeChange shape = {}) {
  return {std::move(text), shape, {}, {}, color};
}

// What a line must give: its text, every character's style, its link and script
// spans and its pass-1 token text.
struct ExpectedLine {
  std::u16string text;
  std::vector<HtmlSpanStyle> styles;
  std::vector<SemanticSpan> semantic;
  std::u16string tokens;
  bool uniform = true;  // one style over the whole line
};

// The style a character shape gives its text (and a pen its background), read
// from the host's model of the shape.
inline HtmlSpanStyle StyleOf(const dochost::CharShapeProps& p, std::optional<uint32_t> pen) {
  HtmlSpanStyle s;
  s.bold = p.bold;
  s.italic = p.italic;
  s.underline = p.underlineType != dochost::kUnderlineNone;
  s.strike = p.strikeOutType != dochost::kLineNone;
  s.hasFontSize = p.height > 0;
  s.fontSizePt = (p.height + 50) / 100;
  s.hasTextColor = p.textColor != dochost::kNoColor;
  s.textColor = p.textColor & 0xFFFFFF;
  s.hasBackColor = p.shadeColor != dochost::kNoColor;
  s.backColor = p.shadeColor & 0xFFFFFF;
  if (pen) {
    s.hasBackColor = true;
    s.backColor = *pen & 0xFFFFFF;
  }
  return s;
}

inline void SortSemantic(std::vector<SemanticSpan>& spans) {
  std::sort(spans.begin(), spans.end(), [](const SemanticSpan& a, const SemanticSpan& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end < b.end;
    return a.kind < b.kind;
  });
}

// Fills the paragraph with the pieces and says what it must come out as.
inline ExpectedLine FillParagraph(dochost::Document& doc, dochost::Paragraph& p, const std::vector<Piece>& pieces) {
  ExpectedLine e;
  for (const Piece& piece : pieces) {
    const int32_t shape = doc.charShapes.Derive(0, piece.shape);
    if (!piece.linkCommand.empty()) dochost::AppendLink(p, piece.text, piece.linkCommand, shape);
    else if (piece.pen) dochost::AppendMarkPen(p, piece.text, *piece.pen, shape);
    else dochost::AppendText(p, piece.text, shape);
    const dochost::CharShapeProps props = doc.charShapes.Props(shape);
    const int32_t start = static_cast<int32_t>(e.text.size());
    const int32_t end = start + static_cast<int32_t>(piece.text.size());
    e.text += piece.text;
    for (size_t k = 0; k < piece.text.size(); ++k) e.styles.push_back(StyleOf(props, piece.pen));
    std::u16string written = piece.text;
    if (props.superscript) written = u"[[SUP:" + written + u"]]";
    if (props.subscript) written = u"[[SUB:" + written + u"]]";
    if (props.superscript) e.semantic.push_back({start, end, kSemanticSup, {}});
    if (props.subscript) e.semantic.push_back({start, end, kSemanticSub, {}});
    if (!piece.linkCommand.empty()) {
      written = u"[[LINK:" + piece.linkTarget + u"]]" + written + u"[[/LINK]]";
      e.semantic.push_back({start, end, kSemanticLink, piece.linkTarget});
    }
    e.tokens += written;
  }
  SortSemantic(e.semantic);
  for (const HtmlSpanStyle& s : e.styles) e.uniform = e.uniform && StyleEquals(s, e.styles.front());
  return e;
}

// A document built line by line; table cells are filled the same way.
class FormattedDocument {
 public:
  void Line(const std::vector<Piece>& pieces) {
    const int32_t para = dochost::AddParagraph(doc_, 0);
    Remember(FillParagraph(doc_, doc_.lists[0].paras[para], pieces));
  }
  // A line followed by a table whose cells are given as pieces.
  void LineWithTable(const std::vector<Piece>& pieces, const std::vector<std::vector<std::vector<Piece>>>& cells) {
    const int32_t para = dochost::AddParagraph(doc_, 0);
    Remember(FillParagraph(doc_, doc_.lists[0].paras[para], pieces));
    std::vector<std::vector<std::u16string>> empty;
    for (const auto& row : cells) empty.emplace_back(row.size());
    const std::vector<int32_t> lists = dochost::AppendTable(doc_, 0, para, empty);
    size_t k = 0;
    for (const auto& row : cells)
      for (const auto& cell : row) Remember(FillParagraph(doc_, doc_.lists[lists[k++]].paras[0], cell));
  }

  dochost::Document Take() { return std::move(doc_); }
  const std::map<std::u16string, ExpectedLine>& Expected() const { return expected_; }

 private:
  void Remember(ExpectedLine e) { expected_[e.text] = std::move(e); }

  dochost::Document doc_ = dochost::MakeDocument({});
  std::map<std::u16string, ExpectedLine> expected_;
};

// The host object with its HWPML2X exports open to change: `onBlock` sees every
// "saveblock" answer (numbered from 1), `onDocument` every whole-document one.
class ExportFilter : public RefCountedDispatch {
 public:
  explicit ExportFilter(DispatchPtr inner) : inner_(std::move(inner)) {}
  HResult GetIdOfName(std::u16string_view name, DispId* id) override { return inner_->GetIdOfName(name, id); }
  HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override {
    const HResult hr = inner_->Invoke(id, kind, args, result);
    if (id != hwp_dispid::kGetTextFile || !result || !Succeeded(hr) || result->type != VarType::Bstr) return hr;
    if (args.size() < 2 || !EqualsIgnoreAsciiCase(args[0].Deref().text, u"HWPML2X")) return hr;
    const bool block = EqualsIgnoreAsciiCase(args[1].Deref().text, u"saveblock");
    if (block) {
      ++blockExports;
      if (onBlock) onBlock(blockExports, result->text);
    } else if (onDocument) {
      onDocument(result->text);
    }
    return hr;
  }

  std::function<void(int, std::u16string&)> onBlock;
  std::function<void(std::u16string&)> onDocument;
  int blockExports = 0;

 private:
  DispatchPtr inner_;
};

// Removes every element whose tag starts with `prefix` (self-closing ones).
inline void RemoveElements(std::u16string& xml, std::u16string_view prefix) {
  for (size_t at = xml.find(prefix); at != std::u16string::npos; at = xml.find(prefix, at)) {
    const size_t end = xml.find(u'>', at);
    if (end == std::u16string::npos) return;
    xml.erase(at, end + 1 - at);
  }
}

// The run trace switched on (debug log and EnableRegistryDebug) in a private
// registry, for both modes.
class TraceOn {
 public:
  explicit TraceOn(bool capture = false) {
    RegistryStore& store = registry_.store();
    store.SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    for (const char16_t* root : {kLm2DebugKey, kLm3DebugKey}) {
      store.SetValue(root, u"EnableRegistryDebug", RegDword(1));
      if (capture) store.SetValue(root, u"CaptureContent", RegDword(1));
    }
    ResetDebugLogSwitchForTesting();
  }
  ~TraceOn() { ResetDebugLogSwitchForTesting(); }

  std::optional<uint32_t> RunNumber(int mode, std::u16string_view name) {
    return Dword(Key(mode, u"LastRun"), name);
  }
  std::optional<std::u16string> RunText(int mode, std::u16string_view name) {
    return Text(Key(mode, u"LastRun"), name);
  }
  std::optional<uint32_t> UnitNumber(int mode, int line, std::u16string_view name) {
    return Dword(Key(mode, RunTrace::UnitKey(line)), name);
  }
  std::optional<std::u16string> UnitText(int mode, int line, std::u16string_view name) {
    return Text(Key(mode, RunTrace::UnitKey(line)), name);
  }

 private:
  static std::u16string Key(int mode, std::u16string_view sub) {
    return std::u16string(mode == 1 ? kLm3DebugKey : kLm2DebugKey) + u"\\" + std::u16string(sub);
  }
  std::optional<uint32_t> Dword(const std::u16string& key, std::u16string_view name) {
    const auto v = registry_.store().GetValue(key, name);
    return v ? RegValueDword(*v) : std::nullopt;
  }
  std::optional<std::u16string> Text(const std::u16string& key, std::u16string_view name) {
    const auto v = registry_.store().GetValue(key, name);
    return v ? RegValueText(*v) : std::nullopt;
  }

  lumora_test::ScopedRegistry registry_;
};

// Every character's style, one summary per character, for readable failures.
inline std::u16string StylesText(const std::vector<HtmlSpanStyle>& styles) {
  std::u16string out;
  for (const HtmlSpanStyle& s : styles) out += StyleSummary(s) + u"|";
  return out;
}
inline std::u16string StylesText(const std::vector<StyledSpan>& spans, size_t length) {
  std::vector<HtmlSpanStyle> styles(length);
  for (const StyledSpan& s : spans)
    for (int32_t k = std::max(s.start, 0); k < s.end && k < static_cast<int32_t>(length); ++k) styles[k] = s.style;
  return StylesText(styles);
}

}  // namespace snapshot_test
