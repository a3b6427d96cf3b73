// The whole document as the document cache reads it: the text flow, with the
// text of every nested paragraph list (table cells, text boxes) placed right
// after the paragraph that holds it. The fragment walk leaves nested lists out,
// since their text is not their paragraph's; the cache still has to find the
// units inside them, in the order the units are collected.
#pragma once

#include "markup/hwpml_model.h"

namespace pugi { class xml_document; }

// Untrimmed, like every walk of the cache.
void WalkDocumentWithNestedLists(const pugi::xml_document& doc, HwpmlParseResult& out);
