#include "pipeline/line/table_cluster.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "pipeline/line/selection_fragments.h"
#include "pipeline/line/line_text.h"

namespace {

constexpr size_t kMinKeyUnits = 2;
constexpr long kBackwardPenalty = 5000;

struct Candidate {
  size_t unit = 0;
  size_t fragment = 0;
};

// Candidate units of every fragment (empty lists for fragments without any).
std::vector<std::vector<size_t>> FragmentCandidates(const std::vector<LineUnit>& units,
                                                    const std::vector<std::u16string>& fragments) {
  const std::vector<std::u16string> texts = NormalizedUnitTexts(units);
  std::vector<std::vector<size_t>> all;
  for (const std::u16string& fragment : fragments) {
    std::vector<size_t> found;
    for (const std::u16string& key : FragmentProbeKeys(fragment)) {
      if (key.size() < kMinKeyUnits) continue;
      for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].find(key) != std::u16string::npos) found.push_back(i);
      if (!found.empty()) break;
    }
    std::vector<size_t> nested;
    for (size_t i : found)
      if (units[i].depth > 0) nested.push_back(i);
    all.push_back(nested.empty() ? found : nested);
  }
  return all;
}

struct WindowScore {
  int covered = 0;
  long span = 0;
  long distance = 0;
  size_t first = 0;
  size_t last = 0;
  bool Better(const WindowScore& o) const {
    if (covered != o.covered) return covered > o.covered;
    if (span != o.span) return span < o.span;
    return distance < o.distance;
  }
};

std::optional<WindowScore> BestWindow(const std::vector<Candidate>& pairs, int caretIndex) {
  std::optional<WindowScore> best;
  std::map<size_t, int> inWindow;  // fragment → occurrences
  size_t left = 0;
  for (size_t right = 0; right < pairs.size(); ++right) {
    ++inWindow[pairs[right].fragment];
    while (left < right && inWindow[pairs[left].fragment] > 1) --inWindow[pairs[left++].fragment];
    WindowScore score;
    score.covered = static_cast<int>(std::count_if(inWindow.begin(), inWindow.end(), [](auto& e) { return e.second > 0; }));
    score.first = pairs[left].unit;
    score.last = pairs[right].unit;
    score.span = static_cast<long>(score.last - score.first);
    score.distance = std::labs(static_cast<long>(score.first) + score.span / 2 - caretIndex);
    if (!best || score.Better(*best)) best = score;
  }
  return best;
}

// One unit per fragment (fragments in order), cheapest path from the anchor.
std::optional<std::pair<int, int>> OrderedPath(const std::vector<LineUnit>& units,
                                               const std::vector<std::vector<size_t>>& candidates, long anchor) {
  struct Step { long cost; size_t unit; int previous; };
  std::vector<std::vector<Step>> steps;
  for (const std::vector<size_t>& list : candidates) {
    // A cell found nowhere leaves no path through every cell: the cluster would
    // cover only the matched cells and the others would stay untranslated.
    if (list.empty()) return std::nullopt;
    std::vector<Step> row;
    for (size_t b : list) {
      if (steps.empty()) {
        row.push_back({std::labs(static_cast<long>(b) - anchor), b, -1});
        continue;
      }
      std::optional<Step> pick;
      const std::vector<Step>& prev = steps.back();
      for (size_t k = 0; k < prev.size(); ++k) {
        const long a = static_cast<long>(prev[k].unit);
        const long cost = prev[k].cost + std::labs(static_cast<long>(b) - a) + (static_cast<long>(b) < a ? kBackwardPenalty : 0);
        if (!pick || cost < pick->cost) pick = Step{cost, b, static_cast<int>(k)};
      }
      if (pick) row.push_back(*pick);
    }
    steps.push_back(std::move(row));
  }
  if (steps.empty() || steps.back().empty()) return std::nullopt;
  int k = static_cast<int>(std::min_element(steps.back().begin(), steps.back().end(),
                                            [](const Step& x, const Step& y) { return x.cost < y.cost; }) -
                           steps.back().begin());
  int low = 0, high = 0;
  for (size_t row = steps.size(); row-- > 0;) {
    const Step& s = steps[row][static_cast<size_t>(k)];
    const int line = units[s.unit].line;
    low = row + 1 == steps.size() ? line : std::min(low, line);
    high = row + 1 == steps.size() ? line : std::max(high, line);
    k = s.previous;
  }
  if (low <= 0) return std::nullopt;
  return std::make_pair(low, high);
}

}  // namespace

std::vector<std::u16string> FragmentProbeKeys(std::u16string_view fragment) {
  const std::u16string_view text = TrimWhiteSpace(fragment);
  std::vector<std::u16string> keys;
  auto add = [&keys](std::u16string_view key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.emplace_back(key);
  };
  add(text);
  const size_t n = text.size();
  if (n >= 10) add(text.substr(1, n - 2));
  if (n >= 14) {
    const size_t cut = std::max<size_t>(n / 8, 1);
    add(text.substr(cut, n - 2 * cut));
  }
  if (n >= 20) {
    const size_t cut = std::max<size_t>(n / 6, 1);
    add(text.substr(cut, n - 2 * cut));
  }
  return keys;
}

bool MatchTableCluster(const std::vector<LineUnit>& units, const std::vector<std::u16string>& fragments,
                       int caretIndex, ClusterMatch& match) {
  const std::vector<std::vector<size_t>> candidates = FragmentCandidates(units, fragments);
  std::vector<Candidate> pairs;
  for (size_t f = 0; f < candidates.size(); ++f)
    for (size_t u : candidates[f]) pairs.push_back({u, f});
  std::stable_sort(pairs.begin(), pairs.end(), [](const Candidate& a, const Candidate& b) { return a.unit < b.unit; });
  if (pairs.empty()) return false;
  const std::optional<WindowScore> window = BestWindow(pairs, caretIndex);
  if (!window || window->covered == 0) return false;
  const long anchor = static_cast<long>(window->first + (window->last - window->first) / 2);
  const std::optional<std::pair<int, int>> path = OrderedPath(units, candidates, anchor);
  if (!path) return false;
  match = {path->first, path->second, window->covered};
  return true;
}
