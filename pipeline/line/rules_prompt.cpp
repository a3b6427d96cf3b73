#include "pipeline/line/rules_prompt.h"

#include <string>

#include "common/text.h"
#include "settings/redaction_rules.h"
#include "ui/ui.h"

namespace {

constexpr char16_t kRulesTitle[] = u"Redaction Rules";
constexpr char16_t kRulesResetQuestion[] =
    u"%s\r\n\r\nChoose YES to reset redaction rules and continue.\r\nChoose NO to cancel translation.";

}  // namespace

bool LoadRulesWithResetPrompt(RedactionRules& rules) {
  std::u16string reason;
  if (LoadRedactionRules(rules, reason)) return true;
  rules = RedactionRules{};
  const MessageAnswer answer = ShowMessageBox(kRulesTitle, Format16(kRulesResetQuestion, reason.c_str()),
                                              MessageIcon::Warning, MessageButtons::YesNo);
  if (answer != MessageAnswer::Yes) return false;
  std::u16string error;
  if (ResetRedactionRules(error)) return true;
  ShowMessageBox(kRulesTitle, error, MessageIcon::Error);
  return false;
}
