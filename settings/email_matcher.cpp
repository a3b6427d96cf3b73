#include "settings/email_matcher.h"

namespace {

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDomainChar(char16_t c) { return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; }
bool IsLocalChar(char16_t c) { return IsDomainChar(c) || c == u'_' || c == u'%' || c == u'+'; }

// With the local part ending at the '@' at `at`, the end of the match, or 0 when none.
// The domain part is greedy, so the split is the last dot of the domain run that is
// followed by two letters; the top-level part then takes every letter after that dot.
size_t MatchAfterAt(std::u16string_view text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && IsDomainChar(text[end])) ++end;
  for (size_t dot = end; dot-- > at + 2;) {
    if (text[dot] == u'.' && dot + 2 < end && IsLetter(text[dot + 1]) && IsLetter(text[dot + 2])) {
      size_t tld = dot + 1;
      while (tld < text.size() && IsLetter(text[tld])) ++tld;
      return tld;
    }
  }
  return 0;
}

}  // namespace

bool FindEmail(std::u16string_view text, size_t from, EmailMatch& match) {
  size_t runStart = from;
  for (size_t i = from; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsLocalChar(c)) continue;
    // The local part cannot give back characters: none of them is '@'. So a match
    // exists only with the whole run before this '@', starting at its first character.
    if (c == u'@' && i > runStart) {
      if (const size_t end = MatchAfterAt(text, i)) {
        match = EmailMatch{runStart, end - runStart};
        return true;
      }
    }
    runStart = i + 1;
  }
  return false;
}

std::vector<EmailMatch> FindAllEmails(std::u16string_view text) {
  std::vector<EmailMatch> out;
  EmailMatch m;
  for (size_t from = 0; FindEmail(text, from, m); from = m.start + m.length) out.push_back(m);
  return out;
}
