#include "support/scripted_ui.h"

#include "ui/progress_model.h"

namespace lumora_test {

class ScriptedProgressDialog : public ProgressDialog {
 public:
  explicit ScriptedProgressDialog(ScriptedUi& ui) : ui_(ui) {}
  ~ScriptedProgressDialog() override {
    if (ui_.open_ == this) ui_.open_ = nullptr;
  }

  bool CreateAndShow(WindowHandle) override {
    if (ui_.failProgressCreate) return false;
    created_ = true;
    ui_.open_ = this;
    status_ = kProgressInitialStatus;
    Record(ProgressEventKind::Create, {});
    return true;
  }

  void SetProgress(int position, int total, std::u16string_view stageText) override {
    if (!created_) return;
    const ProgressStep step = ClampProgress(position, total);
    status_ = FormatProgressStatus(stageText, step);
    Record(ProgressEventKind::Progress, step);
  }

  void RequestStop() override {
    if (!created_) return;
    stopRequested_ = true;
    status_ = StatusAfterStopRequest(status_);
    Record(ProgressEventKind::Stop, {});
  }

  bool IsStopRequested() override { return created_ && stopRequested_; }

  void Close() override {
    if (!created_) return;
    created_ = false;
    if (ui_.open_ == this) ui_.open_ = nullptr;
    Record(ProgressEventKind::Close, {});
    ui_.PumpMessages();
  }

  WindowHandle Handle() const override { return created_ ? const_cast<ScriptedProgressDialog*>(this) : nullptr; }

 private:
  void Record(ProgressEventKind kind, ProgressStep step) {
    ui_.progress.push_back({kind, step.position, step.total, status_});
  }

  ScriptedUi& ui_;
  bool created_ = false;
  bool stopRequested_ = false;
  std::u16string status_;
};

MessageAnswer ScriptedUi::ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                                      MessageButtons buttons) {
  MessageAnswer answer = MessageAnswer::Ok;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  } else if (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel) {
    answer = MessageAnswer::No;
  } else if (buttons == MessageButtons::OkCancel) {
    answer = MessageAnswer::Cancel;
  }
  messages.push_back({std::u16string(title), std::u16string(text), icon, buttons, answer, open_ != nullptr});
  return answer;
}

std::unique_ptr<ProgressDialog> ScriptedUi::NewProgressDialog() {
  return std::make_unique<ScriptedProgressDialog>(*this);
}

bool ScriptedUi::PumpMessages() {
  ++pumpCount;
  if (stopAtPump > 0 && pumpCount >= stopAtPump && open_ && !open_->IsStopRequested()) open_->RequestStop();
  return quitRequested;
}

void ScriptedUi::PumpMessagesFor(uint32_t ms) {
  pumpWaits.push_back(ms);
  PumpMessages();
}

bool ScriptedUi::SetClipboardText(std::u16string_view text) {
  clipboard = std::u16string(text);
  return true;
}

}  // namespace lumora_test
