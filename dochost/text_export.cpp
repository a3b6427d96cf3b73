// The "UNICODE" export: paragraphs as lines, tables as rows of tab-separated cells.
#include <algorithm>
#include <climits>

#include "dochost/host_core.h"

namespace dochost {
namespace {

constexpr char16_t kLineEnd[] = u"\r\n";

class UnicodeWriter {
 public:
  UnicodeWriter(const Document& doc, const Layout& layout) : doc_(doc), layout_(layout) {}

  // Paragraph (list, para) limited to positions [from, to).
  void Para(int32_t list, int32_t para, int32_t from, int32_t to, std::u16string& out) {
    int32_t pos = 0;
    for (const Item& it : doc_.lists[list].paras[para].items) {
      std::u16string_view chars = ItemChars(it);
      for (size_t i = 0; i < chars.size(); ++i) {
        int32_t at = pos + static_cast<int32_t>(i);
        if (at >= from && at < to) out.push_back(chars[i]);
      }
      if (it.control && !it.control->lists.empty() && pos >= from && (pos < to || to == INT32_MAX)) {
        Control(*it.control, out);
      }
      pos += ItemWidth(it, layout_);
    }
  }

  // A list's paragraphs joined by `separator`.
  void List(int32_t list, std::u16string_view separator, std::u16string& out) {
    const auto& paras = doc_.lists[list].paras;
    for (size_t p = 0; p < paras.size(); ++p) {
      if (p > 0) out += separator;
      Para(list, static_cast<int32_t>(p), 0, INT32_MAX, out);
    }
  }

 private:
  void Control(const dochost::Control& c, std::u16string& out) {
    if (!out.empty() && out.back() != u'\n') out += kLineEnd;
    if (c.tag != "TABLE") {
      for (int32_t id : c.lists) { List(id, kLineEnd, out); out += kLineEnd; }
      return;
    }
    int32_t row = -1;
    std::vector<int32_t> cells(c.lists.begin(), c.lists.end());
    std::stable_sort(cells.begin(), cells.end(), [&](int32_t a, int32_t b) {
      const ParaList &x = doc_.lists[a], &y = doc_.lists[b];
      return x.row != y.row ? x.row < y.row : x.col < y.col;
    });
    for (int32_t id : cells) {
      if (row != -1 && doc_.lists[id].row != row) out += kLineEnd;
      else if (row != -1) out.push_back(u'\t');
      row = doc_.lists[id].row;
      List(id, u" ", out);
    }
    out += kLineEnd;
  }

  const Document& doc_;
  const Layout layout_;
};

}  // namespace

std::u16string HostCore::UnicodeText(bool selectionOnly) const {
  std::u16string out;
  UnicodeWriter writer(doc, layout());
  if (!selectionOnly) {
    writer.List(0, kLineEnd, out);
    return out;
  }
  Position s, e;
  if (!SelectionRange(&s, &e)) return out;
  for (int32_t p = s.para; p <= e.para; ++p) {
    if (p > s.para) out += kLineEnd;
    writer.Para(s.list, p, p == s.para ? s.pos : 0, p == e.para ? e.pos : INT32_MAX, out);
  }
  return out;
}

}  // namespace dochost
