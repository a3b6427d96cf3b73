#include "pipeline/line/fake_mode.h"

#include <array>
#include <optional>

#include "common/text.h"
#include "pipeline/line/line_text.h"
#include "platform/env.h"

bool IsFakeTranslationEnabled(const OpenAISettings& settings) {
  if (EqualsIgnoreAsciiCase(TrimWhiteSpace(settings.model), kFakeModelName)) return true;
  const std::optional<std::u16string> value = Env().GetVariable(kFakeTranslationVariable);
  if (!value) return false;
  static constexpr std::array<std::u16string_view, 4> kOn{u"1", u"true", u"yes", u"on"};
  const std::u16string_view trimmed = TrimWhiteSpace(*value);
  for (std::u16string_view on : kOn)
    if (EqualsIgnoreAsciiCase(trimmed, on)) return true;
  return false;
}
