// TableTableToString: a table replaced by delimited text, undoable.
#include <algorithm>

#include "dochost/host_core.h"
#include "dochost/paragraph_edit.h"

namespace dochost {
namespace {

struct TableAt {
  int32_t list = -1, para = -1;
  size_t item = 0;
};

bool IsTable(const Item& it) { return it.control && it.control->tag == "TABLE"; }

// The table holding the caret's cell, else the first table inside the selection.
TableAt FindTable(const HostCore& core) {
  const Document& doc = core.doc;
  int32_t list = core.caret.list;
  while (list > 0 && doc.lists[list].row < 0) list = doc.lists[list].parentList;
  if (list > 0) {
    const ParaList& cell = doc.lists[list];
    const Paragraph& p = doc.lists[cell.parentList].paras[cell.parentPara];
    for (size_t i = 0; i < p.items.size(); ++i) {
      const auto& c = p.items[i].control;
      if (IsTable(p.items[i]) && std::find(c->lists.begin(), c->lists.end(), list) != c->lists.end()) {
        return {cell.parentList, cell.parentPara, i};
      }
    }
  }
  Position s, e;
  if (!core.SelectionRange(&s, &e)) return {};
  for (int32_t para = s.para; para <= e.para; ++para) {
    const Paragraph& p = doc.lists[s.list].paras[para];
    int32_t pos = 0;
    for (size_t i = 0; i < p.items.size(); ++i) {
      bool inRange = (para > s.para || pos >= s.pos) && (para < e.para || pos <= e.pos);
      if (IsTable(p.items[i]) && inRange) return {s.list, para, i};
      pos += ItemWidth(p.items[i], core.layout());
    }
  }
  return {};
}

std::u16string CellText(const Document& doc, int32_t list, const Layout& layout) {
  std::u16string text;
  for (const Paragraph& p : doc.lists[list].paras) {
    if (!text.empty()) text += u' ';
    text += MakeParaText(p, layout).text;
  }
  return text;
}

}  // namespace

bool HostCore::TableToString(std::u16string_view delimiter) {
  TableAt at = FindTable(*this);
  if (at.list < 0) return false;
  UndoEntry before{doc, caret, anchor, selecting};
  const Layout lay = layout();
  auto& paras = doc.lists[at.list].paras;
  std::shared_ptr<const Control> table = paras[at.para].items[at.item].control;
  std::vector<int32_t> cells = table->lists;
  std::stable_sort(cells.begin(), cells.end(), [&](int32_t a, int32_t b) {
    return doc.lists[a].row != doc.lists[b].row ? doc.lists[a].row < doc.lists[b].row
                                                : doc.lists[a].col < doc.lists[b].col;
  });
  std::vector<std::u16string> rows;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i == 0 || doc.lists[cells[i]].row != doc.lists[cells[i - 1]].row) rows.emplace_back();
    else rows.back() += delimiter;
    rows.back() += CellText(doc, cells[i], lay);
  }
  if (rows.empty()) rows.emplace_back();
  for (int32_t id : table->lists) DetachList(doc, id);

  Paragraph& host = paras[at.para];
  int32_t shape = ShapeAt(host, at.item);
  std::vector<Item> after(std::make_move_iterator(host.items.begin() + at.item + 1),
                          std::make_move_iterator(host.items.end()));
  host.items.resize(at.item);
  int32_t startPos = ParagraphLength(host, lay);
  AppendText(host, rows[0], shape);
  // Inserting rows may move the paragraphs: take what they copy from `host` first.
  const XmlAttrs hostAttrs = host.attrs;
  const int32_t hostSection = host.section;
  for (size_t r = 1; r < rows.size(); ++r) {
    Paragraph next;
    next.attrs = hostAttrs;
    next.section = hostSection;
    AppendText(next, rows[r], shape, true);
    paras.insert(paras.begin() + at.para + static_cast<int32_t>(r), std::move(next));
  }
  Paragraph& last = paras[at.para + rows.size() - 1];
  int32_t endPos = ParagraphLength(last, lay);
  last.items.insert(last.items.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
  RebuildParents(doc);
  Touch();
  PushUndo(std::move(before));
  anchor = Position{at.list, at.para, startPos};
  caret = Position{at.list, at.para + static_cast<int32_t>(rows.size()) - 1, endPos};
  selecting = true;
  return true;
}

}  // namespace dochost
