// Writing translated lines back into the document, each in place of exactly the
// text it translates; a line is refused rather than risk writing over other text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

inline constexpr char16_t kApplyPatchTag[] = u"apply-original-text-selection-v2";
inline constexpr char16_t kApplyModeTag[] = u"HwpTextApplier::Apply";

class HwpTextApplier {
 public:
  // Replaces each updated line (ascending line order) with its prepared translation;
  // returns the number of lines applied. Records the run in the apply trace.
  static int32_t Apply(CHwpObject& hwp, const LineTextMap& updates, const std::vector<LineUnit>& collected);
};

// Replaces the text of one unit; true when the text was inserted.
bool ReplaceUnitText(CHwpObject& hwp, const LineUnit& unit, std::u16string_view replacement, std::u16string& log);
// Accepts an insertion the host reported as failed when its effect is visible.
bool VerifyInsertByPostState(CHwpObject& hwp, int32_t selectionModeBefore, std::u16string_view selectedBeforeNorm,
                             std::u16string_view replacementNorm);
// The text to insert: escapes decoded, one line, the reference's leading bullet kept, spaces tidied.
std::u16string PrepareReplacement(std::u16string_view incoming, std::u16string_view reference);
// Inserts `replacement` over the current selection by the global path, then the
// action path, with the post-state checks; the log lines use `messages`.
struct InsertMessages {
  const char16_t* global;
  const char16_t* globalVerified;
  const char16_t* byAction;
  const char16_t* byActionVerified;
};
bool InsertOverSelection(CHwpObject& hwp, DispatchObject* hAction, DispatchObject* hParameterSet,
                         std::u16string_view replacement, int32_t selectionModeBefore,
                         std::u16string_view selectedBefore, const InsertMessages& messages, std::u16string& log);
