/*
 * Returns the trimmed target-language setting, or kRichDefaultTargetLanguage when nothing is left
 * after trimming.
 */
#include "pipeline/rich/rich_unit.h"

#include "hwp/text_normalize.h"

std::u16string RichTargetLanguage(std::u16string_view settingsLanguage) {
  const std::u16string trimmed = Trim16(settingsLanguage);
  return trimmed.empty() ? std::u16string(kRichDefaultTargetLanguage) : trimmed;
}
