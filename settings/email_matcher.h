// A linear matcher with exactly the results of the case-insensitive ECMAScript pattern
// [A-Z0-9._%+\-]+@[A-Z0-9.\-]+\.[A-Z]{2,}: leftmost, greedy, non-overlapping. It never
// recurses, so it is safe on texts of any length.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct EmailMatch {
  size_t start = 0;
  size_t length = 0;
  bool operator==(const EmailMatch&) const = default;
};

// The leftmost match at or after `from`, if any.
bool FindEmail(std::u16string_view text, size_t from, EmailMatch& match);
// All matches, left to right, each search starting where the previous match ended.
std::vector<EmailMatch> FindAllEmails(std::u16string_view text);
