// Text insertion and deletion at the caret or over the selection.
#include "common/text.h"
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
  if (replacing) {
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
  std::vector<std::u16string_view> lines = SplitLines(text);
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
