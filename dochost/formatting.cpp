// Character shapes, marker pens and hyperlinks over the selection.
#include <map>

#include "common/text.h"
#include "dochost/host_core.h"
#include "dochost/mark_ranges.h"
#include "dochost/paragraph_edit.h"

namespace dochost {
namespace {

constexpr char kHyperlinkType[] = "Hyperlink";

struct Span {
  int32_t para, from, to;
};

// The selection as one span per paragraph.
std::vector<Span> SelectedSpans(const HostCore& core, Position* s, Position* e) {
  std::vector<Span> spans;
  if (!core.SelectionRange(s, e)) return spans;
  const auto& paras = core.doc.lists[s->list].paras;
  for (int32_t p = s->para; p <= e->para; ++p) {
    int32_t from = p == s->para ? s->pos : 0;
    int32_t to = p == e->para ? e->pos : ParagraphLength(paras[p], core.layout());
    if (to > from) spans.push_back({p, from, to});
  }
  return spans;
}

Item MakeMark(ItemKind kind, int32_t shape, XmlAttrs attrs) {
  Item it;
  it.kind = kind;
  it.charShape = shape;
  it.attrs = std::move(attrs);
  return it;
}

// The open hyperlink fields of a paragraph as [begin item, end item) with positions.
struct Field {
  size_t begin, end;
  int32_t from, to;
};
std::vector<Field> HyperlinkFields(const Paragraph& p, const Layout& layout) {
  std::vector<Field> fields, open;
  int32_t pos = 0;
  for (size_t i = 0; i < p.items.size(); ++i) {
    const Item& it = p.items[i];
    const std::string* type = FindAttr(it.attrs, "Type");
    bool link = type && *type == kHyperlinkType;
    if (it.kind == ItemKind::FieldBegin && link) open.push_back({i, i, pos + ItemWidth(it, layout), pos});
    pos += ItemWidth(it, layout);
    if (it.kind == ItemKind::FieldEnd && link && !open.empty()) {
      Field f = open.back();
      open.pop_back();
      f.end = i;
      f.to = pos - ItemWidth(it, layout);
      fields.push_back(f);
    }
  }
  return fields;
}

bool IsHyperlinkMark(const Item& it) {
  if (it.kind != ItemKind::FieldBegin && it.kind != ItemKind::FieldEnd) return false;
  const std::string* type = FindAttr(it.attrs, "Type");
  return type && *type == kHyperlinkType;
}
bool IsMarkPenMark(const Item& it) { return it.kind == ItemKind::MarkPenBegin || it.kind == ItemKind::MarkPenEnd; }

constexpr MarkKind kMarkPen{ItemKind::MarkPenBegin, ItemKind::MarkPenEnd, IsMarkPenMark};
constexpr MarkKind kHyperlinkField{ItemKind::FieldBegin, ItemKind::FieldEnd, IsHyperlinkMark};

}  // namespace

bool HostCore::ApplyCharShape(const CharShapeChange& change) {
  Position s, e;
  std::vector<Span> spans = SelectedSpans(*this, &s, &e);
  if (spans.empty()) return false;
  std::map<int32_t, int32_t> derived;
  auto& paras = doc.lists[s.list].paras;
  for (const Span& span : spans) {
    Paragraph& p = paras[span.para];
    size_t first = SplitAt(p, span.from, layout());
    size_t last = SplitAt(p, span.to, layout());
    for (size_t i = first; i < last; ++i) {
      Item& it = p.items[i];
      if (ItemChars(it).empty()) continue;
      auto found = derived.find(it.charShape);
      if (found == derived.end()) {
        found = derived.emplace(it.charShape, doc.charShapes.Derive(it.charShape, change)).first;
      }
      it.charShape = found->second;
    }
  }
  Touch();
  return true;
}

bool HostCore::ApplyMarkPen(uint32_t color) {
  Position s, e;
  std::vector<Span> spans = SelectedSpans(*this, &s, &e);
  if (spans.empty()) return false;
  auto& paras = doc.lists[s.list].paras;
  for (const Span& span : spans) {
    Paragraph& p = paras[span.para];
    int32_t shape = ShapeAt(p, SplitAt(p, span.from, layout()));
    auto [from, to] = RemarkRange(p, span.from, span.to, kMarkPen,
                                  MakeMark(ItemKind::MarkPenBegin, shape, {{"Color", std::to_string(color)}}),
                                  MakeMark(ItemKind::MarkPenEnd, shape, {}), layout());
    if (span.para == s.para) s.pos = from;
    if (span.para == e.para) e.pos = to;
  }
  if (layout().marksOccupyPosition) Select(s, e);  // the selected text moved with the marks
  Touch();
  return true;
}

bool HostCore::ApplyHyperlink(const std::u16string& command) {
  Position s, e;
  std::vector<Span> spans = SelectedSpans(*this, &s, &e);
  if (spans.size() != 1 || command.empty()) return false;  // a field stays inside one paragraph
  Paragraph& p = doc.lists[s.list].paras[spans[0].para];
  std::string cmd = Utf16ToUtf8(command);
  for (const Field& f : HyperlinkFields(p, layout())) {
    const std::string* current = FindAttr(p.items[f.begin].attrs, "Command");
    if (f.from <= spans[0].from && f.to >= spans[0].to && current && *current == cmd) return true;  // already so
  }
  int32_t shape = ShapeAt(p, SplitAt(p, spans[0].from, layout()));
  XmlAttrs begin = {{"Type", kHyperlinkType}, {"Name", ""}, {"Editable", "false"},
                    {"Dirty", "false"}, {"Property", "0"}, {"Command", cmd}};
  XmlAttrs end = {{"Type", kHyperlinkType}, {"Editable", "false"}};
  auto [from, to] = RemarkRange(p, spans[0].from, spans[0].to, kHyperlinkField,
                                MakeMark(ItemKind::FieldBegin, shape, std::move(begin)),
                                MakeMark(ItemKind::FieldEnd, shape, std::move(end)), layout());
  s.pos = from;
  e.pos = to;
  if (layout().marksOccupyPosition) Select(s, e);  // the selected text moved with the marks
  Touch();
  return true;
}

std::u16string HostCore::LinkAtSelection() const {
  Position s = caret, e = caret;
  bool selection = SelectionRange(&s, &e);
  if (s.para != e.para || !IsValidPosition(doc, s, layout())) return {};
  // A caret is in a field where typed text would join it; a selection when the
  // field holds all of its characters.
  Paragraph p = doc.lists[s.list].paras[s.para];
  size_t typed = selection ? 0 : InsertionIndex(p, s.pos, layout());
  for (const Field& f : HyperlinkFields(p, layout())) {
    bool inside = selection ? f.from <= s.pos && f.to >= e.pos : f.begin < typed && typed <= f.end;
    if (inside) {
      const std::string* cmd = FindAttr(p.items[f.begin].attrs, "Command");
      return cmd ? Utf8ToUtf16(*cmd) : std::u16string();
    }
  }
  return {};
}

}  // namespace dochost
