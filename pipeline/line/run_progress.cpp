#include "pipeline/line/run_progress.h"

bool RunProgress::Open() {
  std::unique_ptr<ProgressDialog> dialog = Ui().NewProgressDialog();
  if (!dialog || !dialog->CreateAndShow(Ui().MainWindow())) return false;
  dialog_ = std::move(dialog);
  return true;
}

void RunProgress::Stage(int position, int total, std::u16string_view text) {
  if (dialog_) dialog_->SetProgress(position, total, text);
}

bool RunProgress::StopRequested() { return dialog_ && dialog_->IsStopRequested(); }

void RunProgress::Close() {
  if (!dialog_) return;
  if (dialog_->Handle()) dialog_->Close();
  dialog_.reset();
}
