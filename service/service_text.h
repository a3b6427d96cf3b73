// Small text helpers of the service client.
#pragma once

#include <string>
#include <string_view>

// Removes spaces, tabs, carriage returns and line feeds at both ends.
std::u16string TrimServiceText(std::u16string_view text);
// ASCII lower-casing, used by the failure classifiers.
std::u16string LowerServiceText(std::u16string_view text);
