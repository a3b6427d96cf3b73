#include "service/template.h"

std::u16string FillTemplate(std::u16string_view format, std::initializer_list<std::u16string> values) {
  std::u16string out;
  const std::u16string* next = values.begin();
  size_t pos = 0;
  while (pos < format.size()) {
    const size_t marker = format.find(u"%s", pos);
    if (marker == std::u16string_view::npos) break;
    out.append(format.substr(pos, marker - pos));
    if (next != values.end()) out += *next++;
    pos = marker + 2;
  }
  out.append(format.substr(std::min(pos, format.size())));
  return out;
}
