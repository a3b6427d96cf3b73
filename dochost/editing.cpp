// Text insertion and deletion at the caret or over the selection.
#include "dochost/host_core.h"
#include "dochost/paragraph_edit.h"

namespace dochost {
namespace {

// Inserts `text` (no line ends) at item `index`; tabs become TAB items. Returns
// the index after the inserted items.
size_t InsertInline(Paragraph& p, size_t index, std::u16string_view text, int32_t shape) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t tab = text.find(u'\t', start);
    std::u16string_view piece = text.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start);
    if (!piece.empty()) {
      Item it;
      it.charShape = shape;
      it.text = piece;
      InsertItem(p, index++, std::move(it));
    }
    if (tab == std::u16string_view::npos) break;
    Item t;
    t.kind = ItemKind::Tab;
    t.charShape = shape;
    InsertItem(p, index++, std::move(t));
    start = tab + 1;
  }
  return index;
}

// Splits `text` into lines at "\r\n", "\r" and "\n".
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

}  // namespace

bool HostCore::InsertText(std::u16string_view text) {
  if (!IsValidPosition(doc, caret, layout())) return false;
  Position s, e;
  bool replacing = SelectionRange(&s, &e);
  if (text.empty() && !replacing) return false;
  Layout lay = layout();
  auto& paras = doc.lists[caret.list].paras;
  bool structural = false;
  if (replacing) {
    if (s.para == e.para) {
      EraseSpan(doc, paras[s.para], s.pos, e.pos, lay);
    } else {
      EraseSpan(doc, paras[s.para], s.pos, ParagraphLength(paras[s.para], lay), lay);
      EraseSpan(doc, paras[e.para], 0, e.pos, lay);
      auto& tail = paras[e.para].items;
      paras[s.para].items.insert(paras[s.para].items.end(), std::make_move_iterator(tail.begin()),
                                 std::make_move_iterator(tail.end()));
      paras.erase(paras.begin() + s.para + 1, paras.begin() + e.para + 1);
      structural = true;
    }
    caret = s;
    selecting = false;
  }
  std::vector<std::u16string_view> lines = SplitLines(text);
  int32_t para = caret.para;
  size_t index = SkipBeginMarks(paras[para], SkipDefinitions(paras[para], SplitAt(paras[para], caret.pos, lay)), lay);
  int32_t shape = ShapeAt(paras[para], index);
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
    index = InsertInline(paras[para], index, lines[i], shape);
  }
  int32_t pos = 0;
  for (size_t i = 0; i < index; ++i) pos += ItemWidth(paras[para].items[i], lay);
  caret = Position{caret.list, para, pos};
  if (structural) RebuildParents(doc);
  Touch();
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
