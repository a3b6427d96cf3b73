#include "cli/tool_hints.h"

#include "common/text.h"
#include "service/session.h"

namespace {

constexpr std::u16string_view kLoginHint = u" (in this tool: run 'lumora login')";
constexpr std::u16string_view kDialogSentences[] = {
    u"Open 'Lumora Settings' and sign in.",
    u"Open Settings and click Sign In.",
    u"Configure account email/password in Settings and sign in.",
};
constexpr std::u16string_view kRevokedHint =
    u"\nThis device was signed out by the service; run 'lumora login' to sign in again.";

}  // namespace

std::u16string AddToolHints(std::u16string_view text) {
  std::u16string out(text);
  bool hinted = false;
  for (std::u16string_view sentence : kDialogSentences) {
    const size_t at = out.find(sentence);
    if (at == std::u16string::npos) continue;
    out.insert(at + sentence.size() - 1, kLoginHint);  // before the full stop
    hinted = true;
  }
  if (!hinted && IsDeviceRevokedError(out)) out += kRevokedHint;
  return out;
}

std::string AddToolHints(const std::string& text) { return Utf16ToUtf8(AddToolHints(Utf8ToUtf16(text))); }
