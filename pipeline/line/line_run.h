// The state of one run of the translate action, owned by the handler for the
// duration of the call. UI thread only; worker tasks get copies of what they need.
#pragma once

#include <string>
#include <vector>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"
#include "pipeline/line/boundary_trim.h"
#include "pipeline/line/range_inference.h"
#include "pipeline/line/run_progress.h"
#include "settings/redaction.h"
#include "settings/settings.h"

inline constexpr char16_t kTranslateTitle[] = u"Translate (Lumora)";
inline constexpr char16_t kTranslateErrorTitle[] = u"Translate (Lumora) error";
inline constexpr char16_t kTranslateApplyErrorTitle[] = u"Translate (Lumora) Apply Error";

// What the selection analysis found before the run starts.
struct SelectionAnalysis {
  bool present = false;          // SelectionMode > 0
  bool exactPath = false;        // a short run of text inside one paragraph
  bool tableNavigation = false;  // a cell-navigation action is available
  bool tableContext = false;
  bool crossesParagraph = false;  // the host's range spans a paragraph break
  bool scanOk = false;
  std::u16string scanError;
  std::vector<LineUnit> units;
  std::u16string selectedText;
  std::vector<std::u16string> fragments;
  HwpPos caret;
};

struct LineRun {
  explicit LineRun(CHwpObject& object) : hwp(object) {}

  CHwpObject& hwp;
  OpenAISettings settings;
  bool fakeMode = false;
  RedactionRules rules;
  SelectionAnalysis selection;
  RunProgress progress;

  // Line path.
  std::u16string documentText;
  std::vector<LineUnit> units;  // what the applier locates: the full lines
  bool selectionMode = false;
  SelectionRange range;
  BoundaryTrim trim;
  bool stopped = false;
  bool redactionActive = false;
  RedactionPlaceholders placeholders;
  std::u16string promptSuffix;  // redacted when redactionActive
  int progressTotal = 1;
  LineTextMap queue;
  LineTextMap updateSet;
  int applied = 0;
  int bestEffort = 0;
  int skipped = 0;
  std::vector<int32_t> untranslatedLines;  // no translation after every attempt
};

// Closes the dialog, then shows an owner-less error box.
void FailRun(LineRun& run, std::u16string_view title, std::u16string_view text);
