// Fills a fixed JSON body template: each "%s" takes the next value, in order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

std::u16string FillTemplate(std::u16string_view format, std::initializer_list<std::u16string> values);
