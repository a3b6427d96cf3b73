#include "markup/nested_lists.h"

#include <pugixml.hpp>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "markup/hwpml_parse.h"

namespace {

bool NameIs(const char* name, const char* lower) {
  for (; *name && *lower; ++name, ++lower)
    if ((*name >= 'A' && *name <= 'Z' ? *name + 32 : *name) != *lower) return false;
  return *name == 0 && *lower == 0;
}

// Nested lists in document order (an outer list before the lists inside it),
// each with the outermost paragraph holding it: the one of the text flow.
struct NestedList {
  pugi::xml_node list;
  pugi::xml_node owner;
};

class NestedListFinder : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node& node) override {
    if (node.type() != pugi::node_element || !NameIs(node.name(), "paralist")) return true;
    pugi::xml_node owner;
    for (pugi::xml_node n = node.parent(); n; n = n.parent())
      if (n.type() == pugi::node_element && NameIs(n.name(), "p")) owner = n;
    lists.push_back({node, owner});
    return true;
  }
  std::vector<NestedList> lists;
};

struct Insertion {
  size_t at;  // offset in the flow's text
  HwpmlParseResult parse;
};

// Where flow offsets move to (insertions sorted by offset): a run starting at an
// insertion point moves after the inserted text, a run ending there stays before.
class Shift {
 public:
  explicit Shift(const std::vector<Insertion>& insertions) {
    total_.push_back(0);
    for (const Insertion& i : insertions) {
      at_.push_back(static_cast<int>(i.at));
      total_.push_back(total_.back() + static_cast<int>(i.parse.visibleText.size()));
    }
  }
  int Start(int p) const { return p + total_[std::upper_bound(at_.begin(), at_.end(), p) - at_.begin()]; }
  int End(int p) const { return p + total_[std::lower_bound(at_.begin(), at_.end(), p) - at_.begin()]; }
  // The insertion points strictly inside (from, to).
  std::pair<size_t, size_t> Inside(int from, int to) const {
    const size_t first = std::upper_bound(at_.begin(), at_.end(), from) - at_.begin();
    const size_t last = std::lower_bound(at_.begin(), at_.end(), to) - at_.begin();
    return {first, std::max(first, last)};
  }
  int At(size_t k) const { return at_[k]; }

 private:
  std::vector<int> at_;
  std::vector<int> total_;  // inserted length before insertion k
};

// The flow's runs split where text is inserted inside them, and moved.
template <typename Run>
std::vector<Run> MoveFlowRuns(const std::vector<Run>& runs, const Shift& shift) {
  std::vector<Run> out;
  out.reserve(runs.size());
  for (const Run& run : runs) {
    int from = run.start;
    const auto [first, last] = shift.Inside(run.start, run.end);
    for (size_t k = first; k < last; ++k) {
      if (shift.At(k) == from) continue;
      Run piece = run;
      piece.start = shift.Start(from);
      piece.end = shift.End(shift.At(k));
      out.push_back(std::move(piece));
      from = shift.At(k);
    }
    Run rest = run;
    rest.start = shift.Start(from);
    rest.end = shift.End(run.end);
    out.push_back(std::move(rest));
  }
  return out;
}

template <typename Run>
void AppendMoved(std::vector<Run>& to, std::vector<Run>& from, int offset) {
  for (Run& run : from) {
    run.start += offset;
    run.end += offset;
    to.push_back(std::move(run));
  }
}

HwpmlParseResult Splice(HwpmlParseResult flow, std::vector<Insertion>& insertions) {
  const Shift shift(insertions);
  HwpmlParseResult out;
  out.parseOk = flow.parseOk;
  out.textMatchesUnit = flow.textMatchesUnit;
  out.warning = flow.warning;
  out.runRefs = MoveFlowRuns(flow.runRefs, shift);
  out.markpenRuns = MoveFlowRuns(flow.markpenRuns, shift);
  out.hyperlinkRuns = MoveFlowRuns(flow.hyperlinkRuns, shift);
  size_t taken = 0;
  for (Insertion& i : insertions) {
    out.visibleText.append(flow.visibleText, taken, i.at - taken);
    taken = i.at;
    const int offset = static_cast<int>(out.visibleText.size());
    out.visibleText += i.parse.visibleText;
    AppendMoved(out.runRefs, i.parse.runRefs, offset);
    AppendMoved(out.markpenRuns, i.parse.markpenRuns, offset);
    AppendMoved(out.hyperlinkRuns, i.parse.hyperlinkRuns, offset);
    if (out.warning.empty()) out.warning = i.parse.warning;
  }
  out.visibleText.append(flow.visibleText, taken, std::u16string::npos);
  // Slices look run references up by position; pens and links are indexed apart.
  std::stable_sort(out.runRefs.begin(), out.runRefs.end(),
                   [](const HwpmlRunRef& a, const HwpmlRunRef& b) { return a.start < b.start; });
  out.distinctCharPrIds = flow.distinctCharPrIds;
  for (const HwpmlRunRef& run : out.runRefs)
    if (run.charPrId >= 0) out.distinctCharPrIds.insert(run.charPrId);
  return out;
}

}  // namespace

void WalkDocumentWithNestedLists(const pugi::xml_document& doc, HwpmlParseResult& out) {
  NestedListFinder finder;
  doc.root().traverse(finder);
  std::unordered_map<const void*, size_t> ends;
  for (const NestedList& n : finder.lists)
    if (n.owner) ends.emplace(n.owner.internal_object(), 0);

  HwpmlParseResult flow;
  WalkHwpmlDocumentUntrimmed(doc, flow, [&ends](const pugi::xml_node& element, size_t length) {
    const auto it = ends.find(element.internal_object());
    if (it != ends.end()) it->second = length;
  });
  if (finder.lists.empty()) {
    out = std::move(flow);
    return;
  }
  std::vector<Insertion> insertions;
  insertions.reserve(finder.lists.size());
  for (const NestedList& n : finder.lists) {
    Insertion insertion{n.owner ? ends[n.owner.internal_object()] : flow.visibleText.size(), {}};
    WalkHwpmlChildren(n.list, std::u16string_view(), insertion.parse, false);
    if (insertion.parse.visibleText.empty()) continue;
    insertion.at = std::min(insertion.at, flow.visibleText.size());
    insertions.push_back(std::move(insertion));
  }
  std::stable_sort(insertions.begin(), insertions.end(),
                   [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
  out = Splice(std::move(flow), insertions);
}
