#include "hwp/style_apply.h"

#include "hwp/char_shape_apply.h"
#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/offset_select.h"

namespace {

constexpr char16_t kWholeUnitFailed[] = u"SelectWholeUnit failed";
constexpr char16_t kFindOk[] = u"StyleSpan Find ok (len=%d)\r\n";
constexpr char16_t kFindTrimmedOk[] = u"StyleSpan Find ok (trimmed len=%d)\r\n";

int Len(std::u16string_view text) { return static_cast<int>(text.size()); }

bool ApplyToSelection(CHwpObject& hwp, const HtmlSpanStyle& request, bool superSub, bool superscript, bool subscript,
                      bool allowMarkPen, std::u16string& log) {
  std::u16string diagnostic;
  const bool ok = ApplyCharShape(hwp, request, superSub, superscript, subscript, &diagnostic, allowMarkPen);
  if (!log.empty() && log.back() != u'\n') log += u"\r\n";
  log += diagnostic;
  return ok;
}

// From where the span should start, a forward find meets the span's own occurrence
// before any later repetition of its text.
bool FindSpanText(CHwpObject& hwp, const LineUnit& unit, int32_t start, std::u16string_view text,
                  std::u16string& log) {
  CaretToUnitOffset(hwp, unit, start);
  if (FindExactInUnit(hwp, text, unit, &log)) {
    AppendF(log, kFindOk, Len(text));
    return true;
  }
  const std::u16string trimmed = LeftTrimmed(text);
  if (trimmed.empty() || trimmed == text) return false;
  CaretToUnitOffset(hwp, unit, start);
  if (FindExactInUnit(hwp, trimmed, unit, &log)) {
    AppendF(log, kFindTrimmedOk, Len(trimmed));
    return true;
  }
  return false;
}

}  // namespace

bool ApplyStyleToWholeUnit(CHwpObject& hwp, const LineUnit& unit, const HtmlSpanStyle& request, bool allowMarkPen,
                           std::u16string& log) {
  if (!SelectWholeUnit(hwp, unit, log)) {
    log += kWholeUnitFailed;
    return false;
  }
  return ApplyToSelection(hwp, request, false, false, false, allowMarkPen, log);
}

bool ApplyStyleSpan(CHwpObject& hwp, const LineUnit& unit, int32_t start, int32_t end, std::u16string_view spanText,
                    const HtmlSpanStyle& request, bool allowMarkPen, std::u16string& log) {
  if (end <= start) return true;
  if (!spanText.empty() && FindSpanText(hwp, unit, start, spanText, log))
    return ApplyToSelection(hwp, request, false, false, false, allowMarkPen, log);
  if (!SelectOffsets(hwp, unit, start, end, spanText, &log)) return false;
  return ApplyToSelection(hwp, request, false, false, false, allowMarkPen, log);
}

bool ApplyScriptSpan(CHwpObject& hwp, const LineUnit& unit, int32_t start, int32_t end, int32_t kind,
                     std::u16string& log, const HtmlSpanStyle& keep) {
  if (end <= start) return true;
  // The unit's own text at the range lets the selection be verified, so that a range
  // whose positions moved is found again instead of scripting its neighbours.
  std::u16string_view expected;
  if (start >= 0 && static_cast<size_t>(end) <= unit.text.size())
    expected = std::u16string_view(unit.text).substr(start, end - start);
  if (!SelectOffsets(hwp, unit, start, end, expected, &log)) return false;
  if (kind != kScriptSuper && kind != kScriptSub) {
    hwp.Run(kRunCancel);
    return true;
  }
  HtmlSpanStyle flags;
  flags.bold = keep.bold, flags.italic = keep.italic, flags.underline = keep.underline, flags.strike = keep.strike;
  return ApplyToSelection(hwp, flags, true, kind == kScriptSuper, kind == kScriptSub, true, log);
}
