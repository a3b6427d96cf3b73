#include "cli/cli_ui.h"

#include "cli/tool_hints.h"
#include "pipeline/line/untranslated_notice.h"

class WatchedProgressDialog : public ProgressDialog {
 public:
  WatchedProgressDialog(WatchedUi& owner, std::unique_ptr<ProgressDialog> inner)
      : owner_(owner), inner_(std::move(inner)) {}
  bool CreateAndShow(WindowHandle parent) override { return inner_->CreateAndShow(parent); }
  void SetProgress(int position, int total, std::u16string_view stageText) override {
    inner_->SetProgress(position, total, stageText);
  }
  void RequestStop() override {
    inner_->RequestStop();
    Note();
  }
  bool IsStopRequested() override { return Note(); }
  void Close() override { inner_->Close(); }
  WindowHandle Handle() const override { return inner_->Handle(); }

 private:
  bool Note() {
    const bool stop = inner_->IsStopRequested();
    if (stop) owner_.stopRequested_ = true;
    return stop;
  }

  WatchedUi& owner_;
  std::unique_ptr<ProgressDialog> inner_;
};

WatchedUi::WatchedUi(std::unique_ptr<UserInterface> inner) : inner_(std::move(inner)) {}

MessageAnswer WatchedUi::ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                                     MessageButtons buttons) {
  if (icon == MessageIcon::Information && IsUntranslatedNotice(text)) {
    noticeShown_ = true;  // the run did its work; the notice goes to stderr like any message
    return inner_->ShowMessage(title, text, icon, buttons);
  }
  const MessageAnswer answer = inner_->ShowMessage(title, AddToolHints(text), icon, buttons);
  if (buttons != MessageButtons::Ok) {
    // A question counts only when it was declined: the run does not go on.
    if (answer == MessageAnswer::No || answer == MessageAnswer::Cancel) messageShown_ = errorShown_ = true;
    return answer;
  }
  messageShown_ = true;
  if (icon == MessageIcon::Error || icon == MessageIcon::Warning) errorShown_ = true;
  return answer;
}

std::unique_ptr<ProgressDialog> WatchedUi::NewProgressDialog() {
  return std::make_unique<WatchedProgressDialog>(*this, inner_->NewProgressDialog());
}

bool WatchedUi::RunSettingsDialog(OpenAISettings& settings) {
  signInRequested_ = true;
  signedIn_ = inner_->RunSettingsDialog(settings);
  return signedIn_;
}

bool WatchedUi::RunTargetLanguageDialog(std::u16string& language) {
  if (languageAnswer_.given) {
    language = *languageAnswer_.given;
    return true;
  }
  if (!languageAnswer_.canAsk) {
    if (languageAnswer_.onKeptStored) languageAnswer_.onKeptStored(language);
    return true;
  }
  const bool chosen = inner_->RunTargetLanguageDialog(language);
  if (!chosen) languageDeclined_ = true;
  return chosen;
}
