// The modeless progress window of a translation run: product image, title,
// status line, sheen progress bar and a Stop button that only requests a stop.
#pragma once

#include <string>

#include "ui/sheen_progress_bar_win32.h"
#include "ui/ui.h"
#include "ui/window_win32.h"

inline constexpr int kProgressDialogTemplateId = 32765;
inline constexpr int kProductImageResourceId = 8004;
inline constexpr int kProgressIconResourceId = 8007;
inline constexpr int kProgressImageControlId = 2003;
inline constexpr int kProgressBarControlId = 2001;
inline constexpr int kProgressStopControlId = 2002;
inline constexpr int kProgressDialogWidth = 560;
inline constexpr int kProgressDialogHeight = 150;
inline constexpr int kProductImageSize = 64;

class COpenAIProgressDialog : public CDialogWindow, public ProgressDialog {
 public:
  // `imageResourceId` lets a caller (tests) name another image resource.
  explicit COpenAIProgressDialog(int imageResourceId = kProductImageResourceId);
  ~COpenAIProgressDialog() override;

  bool CreateAndShow(WindowHandle parent) override;
  void SetProgress(int position, int total, std::u16string_view stageText) override;
  void RequestStop() override;
  bool IsStopRequested() override;
  void Close() override;
  WindowHandle Handle() const override { return Hwnd(); }

  const CSheenProgressBar& Bar() const { return bar_; }

 protected:
  BOOL OnInitDialog() override;
  bool DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnWindowGone() override;

 private:
  void SizeAndCenter();
  void CreateChildren();
  HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect, int id);
  std::wstring StatusText() const;

  // Members in the order the dialog lays them out.
  HWND imageStatic_ = nullptr;
  HWND titleStatic_ = nullptr;
  HWND statusStatic_ = nullptr;
  CSheenProgressBar bar_;
  HWND stopButton_ = nullptr;
  HICON icon_ = nullptr;
  bool stopRequested_ = false;
  HBITMAP image_ = nullptr;
  int imageResourceId_;
};
