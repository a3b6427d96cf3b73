// Item-level surgery on paragraphs shared by the editing operations.
#pragma once

#include "dochost/document_model.h"

namespace dochost {

// Makes an item boundary at `pos` (splitting a text item when needed) and returns
// the index of the first item at that position (before zero-width items there).
size_t SplitAt(Paragraph& p, int32_t pos, const Layout& layout);
// Inserts `item` before index `index`. It joins the preceding TEXT element, or the
// following one when `joinFollowing` or at the start, taking over the opening of
// that element so that the element keeps its attributes.
void InsertItem(Paragraph& p, size_t index, Item item, bool joinFollowing = false);
// Index just past the zero-width end marks (MarkPenEnd, FieldEnd) at `index`.
size_t SkipEndMarks(const Paragraph& p, size_t index, const Layout& layout);
// Index just past the controls without text at `index` (section and column
// definitions), which stay at the head of what follows them.
size_t SkipDefinitions(const Paragraph& p, size_t index);
// The item index where text typed at `pos` goes (splitting a text item when
// needed): after the end marks and section definitions there, before any begin
// mark, so text at a field's or marker pen's begin stays outside it and text at
// its end follows it.
size_t InsertionIndex(Paragraph& p, int32_t pos, const Layout& layout);
// The char shape for text inserted at item `index` (the text before it, else after it).
int32_t ShapeAt(const Paragraph& p, size_t index);
// Deletes the selection [start, end) of list `start.list` as a word processor
// does: its characters, the controls with lists strictly inside, and every field
// and marker pen whose begin and end marks both lie inside; a pair only partly
// inside keeps its marks. Paragraphs the selection crosses are joined. Returns
// the item index of the selection's place in paragraph `start.para`, before the
// marks that stayed, so that a replacement goes where the selected text began.
size_t EraseSelection(Document& doc, const Position& start, const Position& end, const Layout& layout);
// Marks `list` and every list nested in it as no longer part of the document.
void DetachList(Document& doc, int32_t list);
// Recomputes every nested list's parent paragraph after paragraphs moved.
void RebuildParents(Document& doc);

}  // namespace dochost
