// The progress dialog of one translation run: every step updates it only when it
// was created, and closing is safe at any time.
#pragma once

#include <memory>
#include <string_view>

#include "ui/ui.h"

class RunProgress {
 public:
  RunProgress() = default;
  ~RunProgress() { Close(); }
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // Creates the modeless dialog under the main window and shows it; false when it
  // could not be made (the run continues without it).
  bool Open();
  bool Exists() const { return dialog_ != nullptr; }
  void Stage(int position, int total, std::u16string_view text);
  // True when the dialog exists and its Stop was requested.
  bool StopRequested();
  // Destroys the window (the dialog pumps once); later calls do nothing.
  void Close();

 private:
  std::unique_ptr<ProgressDialog> dialog_;
};
