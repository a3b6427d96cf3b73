// Building documents in memory: paragraphs with text, links, highlights, tables
// and text boxes, written the way an HWPML file would hold them.
#pragma once

#include <string>
#include <vector>

#include "dochost/document_model.h"

namespace dochost {

// A document whose root list holds one paragraph per text (char shape 0).
Document MakeDocument(const std::vector<std::u16string>& paragraphs);
// Appends a paragraph to `list` and returns its index.
int32_t AddParagraph(Document& doc, int32_t list, std::u16string_view text = {}, int32_t shape = 0);
// Appends `text` wrapped in a hyperlink field with `command`.
void AppendLink(Paragraph& p, std::u16string_view text, const std::string& command, int32_t shape = 0);
// Appends `text` between marker-pen marks of `color` (0x00BBGGRR).
void AppendMarkPen(Paragraph& p, std::u16string_view text, uint32_t color, int32_t shape = 0);
void AppendTab(Paragraph& p, int32_t shape = 0);
void AppendLineBreak(Paragraph& p, int32_t shape = 0);
// Appends a table (rows of cell texts) to paragraph (list, para); each cell is a
// nested list. Returns the ids of the cell lists in row order.
std::vector<int32_t> AppendTable(Document& doc, int32_t list, int32_t para,
                                 const std::vector<std::vector<std::u16string>>& cells);
// Appends a text box holding one paragraph per text; returns its list id.
int32_t AppendTextBox(Document& doc, int32_t list, int32_t para, const std::vector<std::u16string>& texts);

}  // namespace dochost
