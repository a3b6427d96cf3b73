// The document DOM cache of an LM3 run: the whole document is exported and parsed
// once, and every unit's snapshot is a slice of that one parse. Owned by the run.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "markup/hwpml_model.h"
#include "markup/utf_fast.h"

namespace pugi { class xml_document; }

// Exports the whole document as HWPML2X text; false when the host refused.
using HwpmlDocumentExporter = std::function<bool(std::u16string& text)>;

// Counters of the run that the cache adds to.
struct HwpmlRunCounters {
  int wholeDocumentExports = 0;
  int documentDomParses = 0;
};

// Positions of a run list sorted by start, with the running maximum of their ends.
struct RunStartIndex {
  std::vector<size_t> order;
  std::vector<int> maxEnd;
};

class Lm3DocCache {
 public:
  Lm3DocCache();
  ~Lm3DocCache();
  Lm3DocCache(const Lm3DocCache&) = delete;
  Lm3DocCache& operator=(const Lm3DocCache&) = delete;

  // Drops the DOM, texts, runs, map and flags; the search starts at 0 again.
  void Reset();
  // Builds the cache on the first call of a run, reports the stored state later.
  bool EnsureReady(bool cacheEnabled, bool lm3Active, const HwpmlDocumentExporter& exporter,
                   std::u16string& warning, HwpmlRunCounters* counters = nullptr);
  // The unit's slice of the document parse, found at or after the previous hit.
  bool TakeSlice(std::u16string_view unitText, HwpmlParseResult& slice, std::u16string& warning);
  // Sends the slice search back to the start of the document.
  void RestartSearch() { searchPosition_ = 0; }

  bool Ready() const { return ready_; }
  bool ExportOk() const { return exportOk_; }
  bool InlineParseOk() const { return inlineParseOk_; }
  bool CharPrParseOk() const { return charPrParseOk_; }
  const std::u16string& DocumentText() const { return documentText_; }
  // The cached DOM; null when none was built.
  const pugi::xml_document* Document() const { return document_.get(); }
  const HwpmlParseResult& DocumentParse() const { return parse_; }
  const std::u16string& InlineWarning() const { return inlineWarning_; }
  const CharPrMap& CharPrDefs() const { return charPrDefs_; }
  // The cached definitions of the wanted ids (all when null); warns when the
  // cache holds none.
  CharPrMap CharPrDefsFor(const std::set<int>* wanted, std::u16string* warning = nullptr) const;
  const std::u16string& CharPrWarning() const { return charPrWarning_; }
  int SearchPosition() const { return searchPosition_; }

 private:
  bool Build(const HwpmlDocumentExporter& exporter, std::u16string& warning, HwpmlRunCounters* counters);
  void IndexRuns();
  std::u16string StoredWarning() const;

  bool ready_ = false;
  bool exportOk_ = false;
  bool inlineParseOk_ = false;
  bool charPrParseOk_ = false;
  std::u16string documentText_;
  Utf8Buffer documentUtf8_;  // the DOM refers into this buffer
  std::unique_ptr<pugi::xml_document> document_;
  HwpmlParseResult parse_;
  std::u16string inlineWarning_;
  CharPrMap charPrDefs_;
  std::u16string charPrWarning_;
  int searchPosition_ = 0;
  // Marker-pen and hyperlink runs indexed by start, so that a slice finds its
  // overlapping runs without a full scan.
  RunStartIndex pensByStart_;
  RunStartIndex linksByStart_;
};
