// A numbered non-empty paragraph of the document and the line map built from them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hwp/dispatch.h"

struct LineUnit {
  int32_t line = 0;     // from 1; 0 in an empty record
  std::u16string text;  // light-normalised paragraph text
  int32_t list = 0;     // of the paragraph's first text piece
  int32_t para = 0;
  int32_t pos = 0;      // where the first piece starts
  int32_t endPos = 0;   // after the last piece
  int32_t depth = 0;    // nesting depth of lists when the paragraph started
  DispatchPtr posSet;   // cloned position set at (list, para, pos), or null

  // A unit without a recorded extent (endPos == pos) is located by paragraph.
  bool HasSpan() const { return endPos > pos; }
};

struct LineMap {
  std::u16string text;          // "[Page 1]\r\n" + one "Line-%d: %s\r\n" per line
  std::vector<LineUnit> units;  // in line order
};

// Line number → text: batch contents, parsed replies and updates.
using LineTextMap = std::map<int32_t, std::u16string>;
// Line number → unit, for the units captured again before writing.
using LineUnitMap = std::map<int32_t, LineUnit>;
