#include "pipeline/line/untranslated_notice.h"

#include <algorithm>

#include "common/text.h"
#include "diag/debuglog.h"
#include "ui/ui.h"

namespace {

constexpr char16_t kLead[] = u"Translation finished, but ";
constexpr char16_t kCountOne[] = u"Translation finished, but 1 of %d lines was left unchanged: the translation "
                                 u"service returned no translation for it.";
constexpr char16_t kCountMany[] = u"Translation finished, but %d of %d lines were left unchanged: the translation "
                                  u"service returned no translation for them.";
constexpr char16_t kLinesHead[] = u"\r\n\r\nUntranslated lines: ";
constexpr char16_t kMoreLines[] = u", ... (%d more)";
constexpr char16_t kAdvice[] = u"\r\n\r\nRun the translation again over these lines, or translate them by hand.";
constexpr char16_t kLogLine[] = u"[Notice] %s";

}  // namespace

std::u16string UntranslatedNoticeText(const std::vector<int32_t>& lines, int totalLines) {
  const int count = static_cast<int>(lines.size());
  const int total = std::max(totalLines, count);
  std::u16string text = count == 1 ? Format16(kCountOne, total) : Format16(kCountMany, count, total);
  text += kLinesHead;
  const size_t named = std::min(lines.size(), kUntranslatedNoticeLineCount);
  for (size_t i = 0; i < named; ++i) {
    if (i > 0) text += u", ";
    text += Format16(u"%d", lines[i]);
  }
  if (lines.size() > named) text += Format16(kMoreLines, static_cast<int>(lines.size() - named));
  return text + kAdvice;
}

bool IsUntranslatedNotice(std::u16string_view text) { return text.starts_with(kLead); }

void ShowUntranslatedNotice(std::u16string_view actionName, std::vector<int32_t> lines, int totalLines) {
  if (lines.empty()) return;
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  const std::u16string text = UntranslatedNoticeText(lines, totalLines);
  DebugLogF(kLogLine, text.c_str());
  ShowMessageBox(actionName, text, MessageIcon::Information);
}
