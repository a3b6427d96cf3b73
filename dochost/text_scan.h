// The host's text scan: the document (or a range of one list) as the sequence of
// pieces that GetText hands out, each with its code and the position after it.
#pragma once

#include <string>
#include <vector>

#include "dochost/document_model.h"

namespace dochost {

// GetText codes.
inline constexpr int32_t kScanEnd = 0;
inline constexpr int32_t kScanEndOfList = 1;
inline constexpr int32_t kScanText = 2;
inline constexpr int32_t kScanParaEnd = 3;
inline constexpr int32_t kScanEnterList = 4;
inline constexpr int32_t kScanLeaveList = 5;
inline constexpr int32_t kScanError = 101;
inline constexpr int32_t kScanNotStarted = 102;

struct ScanEvent {
  int32_t code = kScanText;
  std::u16string text;
  Position after;  // where the scan position stands once this piece is read
};

// Every piece of the document in document order: text pieces (code 2, split where
// the char shape changes or a mark sits), the last piece of a paragraph (code 3,
// possibly empty), and each nested list framed by codes 4 and 5.
void ScanDocument(const Document& doc, const Layout& layout, std::vector<ScanEvent>& out);
// The pieces between `start` and `end` of one list (either order); false when the
// positions lie in different lists or are invalid.
bool ScanRange(const Document& doc, const Layout& layout, Position start, Position end,
               std::vector<ScanEvent>& out);

}  // namespace dochost
