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
// Index just past the zero-width begin marks at `index`.
size_t SkipBeginMarks(const Paragraph& p, size_t index, const Layout& layout);
// The char shape for text inserted at item `index` (the text before it, else after it).
int32_t ShapeAt(const Paragraph& p, size_t index);
// Removes the characters of positions [from, to) and the controls strictly inside;
// marks and list-less controls stay.
void EraseSpan(Document& doc, Paragraph& p, int32_t from, int32_t to, const Layout& layout);
// Marks `list` and every list nested in it as no longer part of the document.
void DetachList(Document& doc, int32_t list);
// Recomputes every nested list's parent paragraph after paragraphs moved.
void RebuildParents(Document& doc);

}  // namespace dochost
