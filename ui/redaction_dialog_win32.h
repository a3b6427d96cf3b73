// The redaction rules dialogs: the rules as editable rows in a scrolling panel,
// and the same rules as .env text for bulk editing.
#pragma once

#include <string>
#include <vector>

#include "settings/redaction.h"
#include "ui/redaction_rows.h"
#include "ui/window_win32.h"

inline constexpr int kRedactDialogTemplateId = 32762;
inline constexpr int kRedactEnvDialogTemplateId = 32761;
inline constexpr int kRedactDialogWidth = 860;
inline constexpr int kRedactDialogHeight = 520;
inline constexpr int kRedactEnvDialogWidth = 760;
inline constexpr int kRedactEnvDialogHeight = 520;
inline constexpr int kRedactEmailCheckId = 3001;
inline constexpr int kRedactPanelId = 3002;
inline constexpr int kRedactAddId = 3003;
inline constexpr int kRedactImportExportId = 3004;
inline constexpr int kRedactMatchHeaderId = 3005;
inline constexpr int kRedactTermHeaderId = 3006;
inline constexpr int kRedactDeleteBaseId = 3200;
inline constexpr int kRedactMatchBaseId = 3400;
inline constexpr int kRedactTermBaseId = 3600;
inline constexpr int kRedactEnvEditId = 4100;

// Loads the stored rules (offering a reset when they cannot be read), runs the
// rules dialog and stores what OK returns. `parent` owns the dialog.
void OpenRedactionRulesDialog(HWND parent);

// The scrolling list of rule rows inside the rules dialog.
class COpenAIRedactRulesPanel : public CWindow {
 public:
  bool Create(HWND parent, const RECT& rect);
  // Replaces every row with one per rule.
  void BuildRows(const std::vector<RedactionRule>& rules);
  std::vector<RuleRow> Rows() const;
  size_t RowCount() const { return rows_.size(); }
  HWND MatchEdit(size_t row) const { return row < rows_.size() ? rows_[row].match : nullptr; }
  int ScrollPosition() const { return scroll_; }
  void ScrollTo(int position);
  void ScrollToBottom() { ScrollTo(RulesScrollableHeight(rows_.size())); }
  // Places the rows and updates the scroll bar for the panel's current size.
  void UpdateLayout();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct RowWindows {
    HWND match = nullptr;
    HWND term = nullptr;
    HWND remove = nullptr;
    bool shown = false;
  };
  void DestroyRows();
  int PanelHeight() const;
  void OnScroll(WORD request);
  void NotifyDelete(HWND button);

  std::vector<RowWindows> rows_;
  int scroll_ = 0;
};

class COpenAIRedactDialog : public CDialogWindow {
 public:
  // Shows the first 500 rules; on OK `rules` holds the edited rules followed by
  // any stored beyond them, unchanged.
  explicit COpenAIRedactDialog(RedactionRules& rules);
  ~COpenAIRedactDialog() override;
  INT_PTR DoModal(HWND parent);

 protected:
  BOOL OnInitDialog() override;
  bool DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void TakeRules(const RedactionRules& rules);
  void Layout();
  bool EmailChecked() const;
  // Validates the rows; on failure says why and puts the focus in the bad row.
  bool ValidateOrComplain(RowValidation& result);
  void AddRow();
  void DeleteRow(size_t row);
  void ImportExport();
  void OnOk();

  RedactionRules& rules_;
  std::vector<RedactionRule> beyondLimit_;
  COpenAIRedactRulesPanel panel_;
  HWND emailCheck_ = nullptr;
  HWND matchHeader_ = nullptr;
  HWND termHeader_ = nullptr;
  HWND addButton_ = nullptr;
  HWND importButton_ = nullptr;
  HWND okButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  HICON icon_ = nullptr;
};

class COpenAIRedactEnvDialog : public CDialogWindow {
 public:
  explicit COpenAIRedactEnvDialog(std::u16string envText);
  ~COpenAIRedactEnvDialog() override;
  INT_PTR DoModal(HWND parent);
  // The imported rules after OK.
  const RedactionRules& Rules() const { return rules_; }

 protected:
  BOOL OnInitDialog() override;
  bool DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnWindowGone() override;

 private:
  void Layout();

  std::u16string envText_;
  RedactionRules rules_;
  HWND hint_ = nullptr;
  HWND edit_ = nullptr;
  HWND okButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  HFONT editFont_ = nullptr;
  HICON icon_ = nullptr;
};
