// ForwardFind / BackwardFind over the paragraphs in document order.
#include "common/text.h"
#include "dochost/host_core.h"

namespace dochost {
namespace {

struct ParaRef {
  int32_t list, para;
};

void CollectParas(const Document& doc, int32_t list, std::vector<ParaRef>& out) {
  const auto& paras = doc.lists[list].paras;
  for (size_t p = 0; p < paras.size(); ++p) {
    out.push_back({list, static_cast<int32_t>(p)});
    for (const Item& it : paras[p].items) {
      if (!it.control) continue;
      for (int32_t id : it.control->lists) {
        if (id > 0 && id < static_cast<int32_t>(doc.lists.size())) CollectParas(doc, id, out);
      }
    }
  }
}

std::u16string Fold(std::u16string_view s, bool matchCase) {
  std::u16string out(s);
  if (!matchCase) for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

// The text offset of position `pos` in `t` (first character at or after it).
size_t OffsetOf(const ParaText& t, int32_t pos) {
  size_t i = 0;
  while (i < t.text.size() && t.posOf[i] < pos) ++i;
  return i;
}

}  // namespace

bool HostCore::Find(std::u16string_view needle, bool backward, bool matchCase) {
  if (needle.empty() || !IsValidPosition(doc, caret, layout())) return false;
  std::vector<ParaRef> order;
  CollectParas(doc, 0, order);
  Position s = caret, e = caret;
  SelectionRange(&s, &e);
  size_t here = 0;
  while (here < order.size() && !(order[here].list == caret.list && order[here].para == caret.para)) ++here;
  if (here == order.size()) return false;
  const std::u16string key = Fold(needle, matchCase);
  const size_t n = order.size();
  const size_t rounds = quirks.findWraps ? n + 1 : (backward ? here + 1 : n - here);
  for (size_t k = 0; k < rounds; ++k) {
    size_t idx = backward ? (here + n - k) % n : (here + k) % n;
    const ParaRef& ref = order[idx];
    ParaText t = MakeParaText(doc.lists[ref.list].paras[ref.para], layout());
    std::u16string hay = Fold(t.text, matchCase);
    size_t found = std::u16string::npos;
    if (!backward) {
      size_t from = k == 0 ? OffsetOf(t, e.pos) : 0;
      if (k == n) hay.resize(std::min(hay.size(), OffsetOf(t, e.pos) + key.size() - 1));
      found = hay.find(key, from);
    } else {
      size_t limit = k == 0 ? OffsetOf(t, s.pos) : hay.size();
      if (limit >= key.size()) found = hay.rfind(key, limit - key.size());
      if (k == n && found != std::u16string::npos && found < OffsetOf(t, s.pos)) found = std::u16string::npos;
    }
    if (found == std::u16string::npos) continue;
    Position from{ref.list, ref.para, t.posOf[found]};
    Position to{ref.list, ref.para, t.posOf[found + key.size() - 1] + 1};
    // A backward search leaves the caret at the start of the match.
    return backward ? Select(to, from) : Select(from, to);
  }
  return false;
}

}  // namespace dochost
