// Text insertion and deletion at the caret or over the selection.
#include <optional>

#include "common/text.h"
#include "dochost/host_core.h"
#include "dochost/paragraph_edit.h"

namespace dochost {
namespace {

constexpr char16_t kNbsp = 0x00A0;

// Inserts `text` (no line ends) at item `index`; tabs become TAB items and, when
// `nbspGlyphs`, no-break spaces NBSPACE glyphs. Returns the index after the
// inserted items.
size_t InsertInline(Paragraph& p, size_t index, std::u16string_view text, int32_t shape, bool nbspGlyphs) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = nbspGlyphs ? text.find_first_of(u"\t\u00A0", start) : text.find(u'\t', start);
    std::u16string_view piece = text.substr(start, stop == std::u16string_view::npos ? std::u16string_view::npos : stop - start);
    if (!piece.empty()) {
      Item it;
      it.charShape = shape;
      it.text = piece;
      InsertItem(p, index++, std::move(it));
    }
    if (stop == std::u16string_view::npos) break;
    Item t;
    t.charShape = shape;
    if (text[stop] == kNbsp) {
      t.kind = ItemKind::Glyph;
      t.tag = "NBSPACE";
      t.text = std::u16string(1, kNbsp);
    } else {
      t.kind = ItemKind::Tab;
    }
    InsertItem(p, index++, std::move(t));
    start = stop + 1;
  }
  return index;
}

bool IsHyperlinkMark(const Item& it, ItemKind kind) {
  if (it.kind != kind) return false;
  if (kind == ItemKind::FieldEnd) return true;
  const std::string* type = FindAttr(it.attrs, "Type");
  return type && *type == "Hyperlink";
}

// The quirk of hosts that turn typed spaces into no-break spaces now and then.
std::u16string SomeSpacesAsNbsp(HostCore& core, std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c == u' ' && core.Chance(core.quirks.insertNbspPercent)) c = kNbsp;
  return out;
}

// The quirk of hosts that swallow typed spaces where they meet a hyperlink: the
// leading spaces of text that follows a link's end, the trailing spaces of text
// that precedes a link's begin (no-break spaces stay).
std::u16string_view WithoutSpacesAtLinks(const Paragraph& p, size_t index, std::u16string_view text) {
  if (index > 0 && IsHyperlinkMark(p.items[index - 1], ItemKind::FieldEnd)) {
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  }
  if (index < p.items.size() && IsHyperlinkMark(p.items[index], ItemKind::FieldBegin)) {
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  }
  return text;
}

// A hyperlink that a replaced selection [s, e) of one paragraph starts with and
// holds whole, marks included: its command and how many characters it showed.
struct LeadingLink {
  std::u16string command;
  size_t chars = 0;
};
std::optional<LeadingLink> LinkStartingSelection(const Paragraph& p, const Position& s, const Position& e,
                                                 const Layout& lay) {
  if (s.para != e.para) return std::nullopt;
  int32_t pos = 0;
  for (size_t i = 0; i < p.items.size(); ++i) {
    const Item& it = p.items[i];
    if (pos > s.pos) break;
    if (pos == s.pos && IsHyperlinkMark(it, ItemKind::FieldBegin)) {
      LeadingLink link;
      const std::string* cmd = FindAttr(it.attrs, "Command");
      if (cmd) link.command = Utf8ToUtf16(*cmd);
      int32_t at = pos + ItemWidth(it, lay);
      for (size_t j = i + 1; j < p.items.size(); ++j) {
        if (p.items[j].kind == ItemKind::FieldEnd) {
          if (at > e.pos || link.command.empty() || link.chars == 0) return std::nullopt;
          return link;
        }
        link.chars += ItemChars(p.items[j]).size();
        at += ItemWidth(p.items[j], lay);
      }
      return std::nullopt;
    }
    pos += ItemWidth(it, lay);
  }
  return std::nullopt;
}

}  // namespace

bool HostCore::InsertText(std::u16string_view text) {
  if (!IsValidPosition(doc, caret, layout())) return false;
  Position s, e;
  bool replacing = SelectionRange(&s, &e);
  if (text.empty() && !replacing) return false;
  Layout lay = layout();
  auto& paras = doc.lists[caret.list].paras;
  bool structural = false;
  size_t index = 0;
  int32_t shape = 0;
  std::optional<LeadingLink> keptLink;
  if (replacing) {
    if (quirks.dropSpaceAfterLink) keptLink = LinkStartingSelection(paras[s.para], s, e, lay);
    // Read before the erase: the text before the selection, else its first character.
    shape = ShapeAt(paras[s.para], InsertionIndex(paras[s.para], s.pos, lay));
    index = EraseSelection(doc, s, e, lay);
    structural = s.para != e.para;
    caret = s;
    selecting = false;
  } else {
    index = InsertionIndex(paras[caret.para], caret.pos, lay);
    shape = ShapeAt(paras[caret.para], index);
  }
  const bool nbspGlyphs = quirks.insertNbspPercent > 0;
  std::u16string typed;
  if (nbspGlyphs) text = typed = SomeSpacesAsNbsp(*this, text);
  std::vector<std::u16string_view> lines = SplitLines(text);
  // A host that keeps a link whose text is typed over: the first characters of the
  // new text stay linked, and the spaces right after them are swallowed.
  std::u16string kept;
  if (keptLink && lines.size() == 1 && lines[0].size() > keptLink->chars) {
    std::u16string_view rest = lines[0].substr(keptLink->chars);
    while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
    kept = std::u16string(lines[0].substr(0, keptLink->chars)) + std::u16string(rest);
    lines[0] = kept;
  } else {
    keptLink.reset();
  }
  if (quirks.dropSpaceAfterLink && lines.size() == 1) lines[0] = WithoutSpacesAtLinks(paras[caret.para], index, lines[0]);
  const Position insertedAt = caret;
  int32_t para = caret.para;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {  // a line end starts a new paragraph holding the rest
      Paragraph next;
      next.attrs = paras[para].attrs;
      next.section = paras[para].section;
      next.items.assign(std::make_move_iterator(paras[para].items.begin() + index),
                        std::make_move_iterator(paras[para].items.end()));
      paras[para].items.resize(index);
      paras.insert(paras.begin() + para + 1, std::move(next));
      ++para;
      index = 0;
      structural = true;
    }
    index = InsertInline(paras[para], index, lines[i], shape, nbspGlyphs);
  }
  int32_t pos = 0;
  for (size_t i = 0; i < index; ++i) pos += ItemWidth(paras[para].items[i], lay);
  caret = Position{caret.list, para, pos};
  if (structural) RebuildParents(doc);
  Touch();
  if (keptLink) {
    const Position end = caret;
    const Position linkEnd{insertedAt.list, insertedAt.para, insertedAt.pos + static_cast<int32_t>(keptLink->chars)};
    if (Select(insertedAt, linkEnd) && ApplyHyperlink(keptLink->command)) {
      caret = Position{end.list, end.para, end.pos + (lay.marksOccupyPosition ? 2 : 0)};
    } else {
      caret = end;
    }
    anchor = caret;
    selecting = false;
  }
  return true;
}

bool HostCore::Undo() {
  if (undo_.empty()) return false;
  UndoEntry entry = std::move(undo_.back());
  undo_.pop_back();
  uint64_t generation = doc.generation + 1;
  doc = std::move(entry.doc);
  doc.generation = generation;
  caret = entry.caret;
  anchor = entry.anchor;
  selecting = entry.selecting;
  EndScan();
  return true;
}

}  // namespace dochost
