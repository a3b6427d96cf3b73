#include "dochost/text_scan.h"

#include <climits>

namespace dochost {
namespace {

constexpr int32_t kToEnd = INT32_MAX;

class ScanWriter {
 public:
  ScanWriter(const Document& doc, const Layout& layout, std::vector<ScanEvent>& out)
      : doc_(doc), layout_(layout), out_(out) {}

  void List(int32_t list) {
    const auto& paras = doc_.lists[list].paras;
    for (size_t p = 0; p < paras.size(); ++p) Para(list, static_cast<int32_t>(p), 0, kToEnd);
  }

  // Pieces of paragraph (list, para) limited to positions [from, to).
  void Para(int32_t list, int32_t para, int32_t from, int32_t to) {
    const Paragraph& p = doc_.lists[list].paras[para];
    std::u16string buf;
    int32_t bufEnd = from;
    int32_t lastShape = -1;
    int32_t pos = 0;
    auto flush = [&] {
      if (!buf.empty()) out_.push_back({kScanText, std::move(buf), {list, para, bufEnd}});
      buf.clear();
    };
    for (const Item& it : p.items) {
      int32_t width = ItemWidth(it, layout_);
      std::u16string_view chars = ItemChars(it);
      if (!chars.empty()) {
        if (lastShape != -1 && it.charShape != lastShape) flush();
        lastShape = it.charShape;
        for (size_t i = 0; i < chars.size(); ++i) {
          int32_t at = pos + static_cast<int32_t>(i);
          if (at < from || at >= to) continue;
          buf.push_back(chars[i]);
          bufEnd = at + 1;
        }
      } else if (pos >= from && (pos < to || to == kToEnd)) {
        flush();
        if (it.kind == ItemKind::Control && it.control) {
          for (int32_t nested : it.control->lists) {
            if (nested < 0 || nested >= static_cast<int32_t>(doc_.lists.size())) continue;
            out_.push_back({kScanEnterList, {}, {nested, 0, 0}});
            List(nested);
            out_.push_back({kScanLeaveList, {}, {list, para, pos + width}});
          }
        }
        bufEnd = pos + width;
      }
      pos += width;
    }
    int32_t end = std::min(std::max(pos, from), to);
    out_.push_back({kScanParaEnd, std::move(buf), {list, para, end}});
  }

 private:
  const Document& doc_;
  const Layout layout_;
  std::vector<ScanEvent>& out_;
};

}  // namespace

void ScanDocument(const Document& doc, const Layout& layout, std::vector<ScanEvent>& out) {
  ScanWriter(doc, layout, out).List(0);
}

bool ScanRange(const Document& doc, const Layout& layout, Position start, Position end,
               std::vector<ScanEvent>& out) {
  if (start.list != end.list || !IsValidPosition(doc, start, layout) ||
      !IsValidPosition(doc, end, layout)) {
    return false;
  }
  if (PosBefore(end, start)) std::swap(start, end);
  ScanWriter writer(doc, layout, out);
  for (int32_t p = start.para; p <= end.para; ++p) {
    writer.Para(start.list, p, p == start.para ? start.pos : 0, p == end.para ? end.pos : kToEnd);
  }
  return true;
}

}  // namespace dochost
