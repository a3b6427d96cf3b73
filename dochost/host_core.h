// The state of one document host (document, caret, selection, scan, undo, quirks,
// recorder) and the operations its automation objects perform on it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dochost/call_recorder.h"
#include "dochost/char_shapes.h"
#include "dochost/document_model.h"
#include "dochost/quirks.h"
#include "dochost/text_scan.h"

namespace dochost {

// InitScan ranges.
inline constexpr int32_t kScanRangeDocument = 0x77;
inline constexpr int32_t kScanRangeToEnd = 1;
inline constexpr int32_t kScanRangeSelection = 255;

// MovePos ids.
inline constexpr int32_t kMoveMain = 0;
inline constexpr int32_t kMoveCurList = 1;
inline constexpr int32_t kMoveTopOfFile = 2;
inline constexpr int32_t kMoveRootList = 26;
inline constexpr int32_t kMoveScanPos = 201;

enum class CellMove { Right, Left, Upper, Lower };

class HostCore {
 public:
  HostCore();

  Document doc;
  Quirks quirks;
  std::shared_ptr<CallRecorder> recorder = std::make_shared<CallRecorder>();
  Position caret;
  Position anchor;
  bool selecting = false;
  int32_t editMode = 1;
  std::u16string path;
  std::u16string name;
  std::u16string documentId;

  // Command-bar registration, as the UI objects saw it.
  std::set<std::u16string> registeredKeys;
  bool lastKeyWasNew = true;
  std::vector<std::u16string> uiLog;

  Layout layout() const { return Layout{quirks.marksOccupyPosition}; }
  // Re-seeds the random draws of the quirks.
  void Reseed() { rng_.seed(quirks.seed); }
  // True with probability percent/100 (seeded).
  bool Chance(int32_t percent);

  // Positions and selection.
  bool SetCaret(const Position& p);  // false (nothing changes) for an invalid position
  bool Select(const Position& from, const Position& to);
  bool HasSelection() const { return selecting && !(anchor == caret); }
  int32_t SelectionMode() const { return HasSelection() ? 1 : 0; }
  // The selection in document order; false without one.
  bool SelectionRange(Position* start, Position* end) const;
  void Cancel() { selecting = false; }
  bool MoveRootList();
  void MoveDocBegin();
  bool MoveParaEnd(bool extendSelection);
  bool MoveRight();
  bool MoveCurList(int32_t para, int32_t pos);
  bool InTableCell() const;
  bool MoveCell(CellMove move);
  // The list/para/pos of the control that holds `list`, climbing to root level.
  Position RootAnchor(int32_t list) const;

  // Scan.
  bool InitScan(int32_t option, int32_t range, std::optional<Position> start, std::optional<Position> end);
  int32_t GetText(std::u16string* text);
  void EndScan() { scan_ = ScanState{}; }
  bool ScanActive() const { return scan_.active; }
  bool MoveToScanPos();

  // Text export: rows of tables as lines with tab-separated cells.
  std::u16string UnicodeText(bool selectionOnly) const;

  // Editing (editing.cpp, formatting.cpp, table_convert.cpp, find.cpp).
  bool InsertText(std::u16string_view text);
  bool ApplyCharShape(const CharShapeChange& change);
  bool ApplyMarkPen(uint32_t color);
  bool ApplyHyperlink(const std::u16string& command);
  // The hyperlink command of the field around the selection or caret; empty when none.
  std::u16string LinkAtSelection() const;
  bool Find(std::u16string_view needle, bool backward, bool matchCase);
  bool TableToString(std::u16string_view delimiter);
  bool Undo();
  std::u16string clipboard;  // what "Copy" put there
  // Marks the document edited; earlier undo snapshots no longer apply.
  void Touch() { ++doc.generation; undo_.clear(); }

 private:
  struct ScanState {
    bool active = false;
    std::vector<ScanEvent> events;
    size_t next = 0;
    Position pos;
    bool errorInjected = false;
  };
  struct UndoEntry {
    Document doc;
    Position caret, anchor;
    bool selecting = false;
  };
  void PushUndo(UndoEntry entry) { undo_.push_back(std::move(entry)); }

  ScanState scan_;
  std::vector<UndoEntry> undo_;
  std::mt19937 rng_;
};

}  // namespace dochost
