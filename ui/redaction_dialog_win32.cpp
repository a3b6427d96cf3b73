#include "ui/redaction_dialog_win32.h"

#include <algorithm>

#include "common/text.h"
#include "settings/redaction_rules.h"
#include "ui/progress_dialog_win32.h"
#include "ui/ui.h"

namespace {

constexpr wchar_t kPanelClass[] = L"LumoraRedactRulesPanel";
constexpr UINT kDeleteRowMessage = WM_APP + 2;
constexpr int kNoId = -1;

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void ShowRulesMessage(std::u16string_view text, MessageIcon icon) {
  ShowMessageBox(kRedactionRulesTitle, text, icon);
}

}  // namespace

// ---- panel ----

bool COpenAIRedactRulesPanel::Create(HWND parent, const RECT& rect) {
  if (!RegisterOwnClass(kPanelClass, 0, LoadCursorW(nullptr, IDC_ARROW))) return false;
  if (!CreateChild(kPanelClass, WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN, rect, parent,
                   kRedactPanelId))
    return false;
  SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) | WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT);
  SetWindowPos(Hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  return true;
}

void COpenAIRedactRulesPanel::DestroyRows() {
  for (const RowWindows& row : rows_)
    for (HWND w : {row.match, row.term, row.remove})
      if (w) DestroyWindow(w);
  rows_.clear();
}

void COpenAIRedactRulesPanel::BuildRows(const std::vector<RedactionRule>& rules) {
  // Up to 1,500 controls: draw once when they are all in place.
  SendMessageW(Hwnd(), WM_SETREDRAW, FALSE, 0);
  DestroyRows();
  const size_t count = std::min(rules.size(), kMaxEditableRules);
  rows_.reserve(count);
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  for (size_t i = 0; i < count; ++i) {
    const int index = static_cast<int>(i);
    const std::wstring match(rules[i].matchText.begin(), rules[i].matchText.end());
    const std::wstring term(rules[i].translatedTerm.begin(), rules[i].translatedTerm.end());
    RowWindows row;
    row.match = CreateChildControl(Hwnd(), L"EDIT", match.c_str(), edit, {0, 0, 80, kRuleRowHeight},
                                   kRedactMatchBaseId + index, GuiFont());
    row.term = CreateChildControl(Hwnd(), L"EDIT", term.c_str(), edit, {0, 0, 80, kRuleRowHeight},
                                  kRedactTermBaseId + index, GuiFont());
    row.remove = CreateChildControl(Hwnd(), L"BUTTON", L"X", WS_TABSTOP | BS_PUSHBUTTON,
                                    {0, 0, kRuleDeleteWidth, kRuleRowHeight}, kRedactDeleteBaseId + index, GuiFont());
    rows_.push_back(row);
  }
  SendMessageW(Hwnd(), WM_SETREDRAW, TRUE, 0);
  UpdateLayout();
}

std::vector<RuleRow> COpenAIRedactRulesPanel::Rows() const {
  std::vector<RuleRow> rows;
  rows.reserve(rows_.size());
  for (const RowWindows& row : rows_) rows.push_back({WindowText16(row.match), WindowText16(row.term)});
  return rows;
}

int COpenAIRedactRulesPanel::PanelHeight() const {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  return client.bottom;
}

void COpenAIRedactRulesPanel::ScrollTo(int position) {
  scroll_ = ClampRulesScroll(position, rows_.size(), PanelHeight());
  UpdateLayout();
}

void COpenAIRedactRulesPanel::UpdateLayout() {
  if (!Hwnd()) return;
  RECT client{};
  GetClientRect(Hwnd(), &client);
  scroll_ = ClampRulesScroll(scroll_, rows_.size(), client.bottom);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = RulesScrollableHeight(rows_.size()) - 1;
  info.nPage = static_cast<UINT>(std::max(client.bottom, 0L));
  info.nPos = scroll_;
  SetScrollInfo(Hwnd(), SB_VERT, &info, TRUE);
  // The scroll bar may have changed the client width.
  GetClientRect(Hwnd(), &client);
  // Rows out of view are only hidden; they are placed when they come into view.
  for (size_t i = 0; i < rows_.size(); ++i) {
    RowWindows& row = rows_[i];
    const RuleRowRects r = RuleRowGeometry(i, scroll_, client.right);
    const bool visible = RuleRowVisible(r.top, client.bottom);
    if (!visible && !row.shown) continue;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    SetWindowPos(row.match, nullptr, r.matchLeft, r.top, r.matchWidth, kRuleRowHeight, flags);
    SetWindowPos(row.term, nullptr, r.termLeft, r.top, r.termWidth, kRuleRowHeight, flags);
    SetWindowPos(row.remove, nullptr, r.deleteLeft, r.top, kRuleDeleteWidth, kRuleRowHeight, flags);
    row.shown = visible;
  }
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

void COpenAIRedactRulesPanel::OnScroll(WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(Hwnd(), SB_VERT, &info);
  const int page = PanelHeight();
  int position = scroll_;
  switch (request) {
    case SB_LINEUP: position -= kRuleRowPitch; break;
    case SB_LINEDOWN: position += kRuleRowPitch; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = RulesScrollableHeight(rows_.size()); break;
    default: return;
  }
  ScrollTo(position);
}

void COpenAIRedactRulesPanel::NotifyDelete(HWND button) {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].remove == button) {
      // Posted: the button must not be destroyed inside its own click.
      PostMessageW(GetParent(Hwnd()), kDeleteRowMessage, i, 0);
      return;
    }
}

LRESULT COpenAIRedactRulesPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL:
      OnScroll(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      ScrollTo(WheelRulesScroll(scroll_, GET_WHEEL_DELTA_WPARAM(wParam)));
      return 0;
    case WM_SIZE:
      UpdateLayout();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && lParam) NotifyDelete(reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(Hwnd(), &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
  }
  return CWindow::WindowProc(message, wParam, lParam);
}

// ---- rules dialog ----

COpenAIRedactDialog::COpenAIRedactDialog(RedactionRules& rules) : rules_(rules) {}

COpenAIRedactDialog::~COpenAIRedactDialog() { Destroy(); }

INT_PTR COpenAIRedactDialog::DoModal(HWND parent) { return CDialogWindow::DoModal(kRedactDialogTemplateId, parent); }

BOOL COpenAIRedactDialog::OnInitDialog() {
  SetWindowTextW(Hwnd(), Wide(kRedactionRulesTitle));
  icon_ = SetWindowIconResource(Hwnd(), kProgressIconResourceId);
  SizeAndCenter(Hwnd(), kRedactDialogWidth, kRedactDialogHeight, GetWindow(Hwnd(), GW_OWNER));
  const HWND d = Hwnd();
  const DWORD visible = WS_VISIBLE;
  emailCheck_ = CreateChildControl(d, L"BUTTON", L"Auto-redact email addresses", visible | WS_TABSTOP | BS_AUTOCHECKBOX,
                                   {12, 12, 200, 34}, kRedactEmailCheckId);
  matchHeader_ = CreateChildControl(d, L"STATIC", L"Redact (exact text)", visible, {20, 46, 100, 64},
                                    kRedactMatchHeaderId);
  termHeader_ = CreateChildControl(d, L"STATIC", L"Translated term (optional)", visible, {120, 46, 200, 64},
                                   kRedactTermHeaderId);
  panel_.Create(d, {12, 68, 200, 200});
  addButton_ = CreateChildControl(d, L"BUTTON", L"+", visible | WS_TABSTOP | BS_PUSHBUTTON, {0, 0, 32, 24},
                                  kRedactAddId);
  importButton_ = CreateChildControl(d, L"BUTTON", L"Import/Export...", visible | WS_TABSTOP | BS_PUSHBUTTON,
                                     {0, 0, 150, 24}, kRedactImportExportId);
  okButton_ = CreateChildControl(d, L"BUTTON", L"OK", visible | WS_TABSTOP | BS_DEFPUSHBUTTON, {0, 0, 80, 24}, IDOK);
  cancelButton_ = CreateChildControl(d, L"BUTTON", L"Cancel", visible | WS_TABSTOP | BS_PUSHBUTTON, {0, 0, 80, 24},
                                     IDCANCEL);
  Layout();
  TakeRules(rules_);
  return TRUE;
}

void COpenAIRedactDialog::TakeRules(const RedactionRules& rules) {
  EditableRules split = SplitAtEditingLimit(rules);
  beyondLimit_ = std::move(split.beyondLimit);
  SendMessageW(emailCheck_, BM_SETCHECK, rules.autoRedactEmail ? BST_CHECKED : BST_UNCHECKED, 0);
  panel_.BuildRows(split.shown.rules);
  Layout();
  const std::u16string warning = EditingLimitWarning(rules.rules.size());
  if (!warning.empty()) ShowMessageBox(kRedactionRulesTitle, warning, MessageIcon::Warning);
}

void COpenAIRedactDialog::Layout() {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  const int w = client.right, h = client.bottom, b = h - 36;
  MoveChild(emailCheck_, {12, 12, w - 12, 34});
  const int panelHeight = std::max(b - 44, 128) - 68;
  MoveChild(panel_.Hwnd(), {12, 68, w - 12, 68 + panelHeight});
  MoveChild(addButton_, {12, b - 34, 44, b - 10});
  MoveChild(importButton_, {52, b - 34, 202, b - 10});
  MoveChild(okButton_, {w - 180, b, w - 100, b + 24});
  MoveChild(cancelButton_, {w - 90, b, w - 10, b + 24});
  RECT panelClient{};
  GetClientRect(panel_.Hwnd(), &panelClient);
  const RuleRowRects columns = RuleRowGeometry(0, 0, panelClient.right);
  const int matchLeft = 12 + columns.matchLeft;
  MoveChild(matchHeader_, {matchLeft, 46, matchLeft + columns.matchWidth, 64});
  const int termLeft = matchLeft + columns.matchWidth + kRuleRowMargin;
  MoveChild(termHeader_, {termLeft, 46, termLeft + columns.termWidth, 64});
  panel_.UpdateLayout();
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

bool COpenAIRedactDialog::EmailChecked() const {
  return SendMessageW(emailCheck_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool COpenAIRedactDialog::ValidateOrComplain(RowValidation& result) {
  result = ValidateRows(EmailChecked(), panel_.Rows());
  if (!result.badRow) return true;
  ShowRulesMessage(result.error, MessageIcon::Warning);
  // Bring the bad row into view before focusing it.
  const int top = RuleRowGeometry(*result.badRow, 0, 0).top - kRuleRowMargin;
  if (top < panel_.ScrollPosition()) panel_.ScrollTo(top);
  else {
    RECT client{};
    GetClientRect(panel_.Hwnd(), &client);
    if (top + kRuleRowPitch + kRuleRowMargin > panel_.ScrollPosition() + client.bottom)
      panel_.ScrollTo(top + kRuleRowPitch + kRuleRowMargin - client.bottom);
  }
  SetFocus(panel_.MatchEdit(*result.badRow));
  return false;
}

void COpenAIRedactDialog::AddRow() {
  if (panel_.RowCount() >= kMaxEditableRules) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  RedactionRules rows = CollectRows(EmailChecked(), panel_.Rows());
  rows.rules.push_back({});
  panel_.BuildRows(rows.rules);
  panel_.ScrollToBottom();
  SetFocus(panel_.MatchEdit(panel_.RowCount() - 1));
}

void COpenAIRedactDialog::DeleteRow(size_t row) {
  RedactionRules rows = CollectRows(EmailChecked(), panel_.Rows());
  if (row >= rows.rules.size()) return;
  rows.rules.erase(rows.rules.begin() + static_cast<std::ptrdiff_t>(row));
  const int keep = panel_.ScrollPosition();
  panel_.BuildRows(rows.rules);
  panel_.ScrollTo(keep);
}

void COpenAIRedactDialog::ImportExport() {
  RowValidation valid;
  if (!ValidateOrComplain(valid)) return;
  // The .env text holds every rule, also those past the editing limit.
  COpenAIRedactEnvDialog env(ExportRulesEnv(JoinEditedRules(valid.rules, beyondLimit_)));
  if (env.DoModal(Hwnd()) != IDOK) return;
  TakeRules(env.Rules());
}

void COpenAIRedactDialog::OnOk() {
  RowValidation valid;
  if (!ValidateOrComplain(valid)) return;
  rules_ = JoinEditedRules(std::move(valid.rules), beyondLimit_);
  EndModal(IDOK);
}

bool COpenAIRedactDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (okButton_) Layout();
      return true;
    case WM_MOUSEWHEEL:
      SendMessageW(panel_.Hwnd(), message, wParam, lParam);
      return true;
    case kDeleteRowMessage:
      DeleteRow(static_cast<size_t>(wParam));
      return true;
    case WM_DESTROY:
      if (icon_) DestroyIcon(icon_);
      icon_ = nullptr;
      return false;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kRedactAddId: AddRow(); return true;
        case kRedactImportExportId: ImportExport(); return true;
        case IDOK: OnOk(); return true;
        case IDCANCEL: EndModal(IDCANCEL); return true;
      }
      return false;
  }
  return false;
}

// ---- .env dialog ----

COpenAIRedactEnvDialog::COpenAIRedactEnvDialog(std::u16string envText) : envText_(std::move(envText)) {}

COpenAIRedactEnvDialog::~COpenAIRedactEnvDialog() { Destroy(); }

INT_PTR COpenAIRedactEnvDialog::DoModal(HWND parent) {
  return CDialogWindow::DoModal(kRedactEnvDialogTemplateId, parent);
}

BOOL COpenAIRedactEnvDialog::OnInitDialog() {
  SetWindowTextW(Hwnd(), Wide(kRedactionEnvTitle));
  icon_ = SetWindowIconResource(Hwnd(), kProgressIconResourceId);
  SizeAndCenter(Hwnd(), kRedactEnvDialogWidth, kRedactEnvDialogHeight, GetWindow(Hwnd(), GW_OWNER));
  const HWND d = Hwnd();
  editFont_ = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, L"Consolas");
  hint_ = CreateChildControl(d, L"STATIC", L"Copy/paste and edit rules in .env format. OK applies changes.", WS_VISIBLE,
                             {12, 12, 100, 30}, kNoId);
  edit_ = CreateChildControl(d, L"EDIT", L"",
                             WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | ES_MULTILINE |
                                 ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                             {12, 36, 100, 100}, kRedactEnvEditId, editFont_);
  SetWindowText16(edit_, envText_);
  InstallSelectAllOnCtrlA(edit_);
  okButton_ = CreateChildControl(d, L"BUTTON", L"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, {0, 0, 80, 24}, IDOK);
  cancelButton_ = CreateChildControl(d, L"BUTTON", L"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, {0, 0, 80, 24},
                                     IDCANCEL);
  Layout();
  SetFocus(edit_);
  return FALSE;
}

void COpenAIRedactEnvDialog::Layout() {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  const int r = client.right, b = client.bottom;
  MoveChild(hint_, {12, 12, r - 12, 30});
  MoveChild(edit_, {12, 36, r - 12, b - 56});
  MoveChild(okButton_, {r - 180, b - 36, r - 100, b - 12});
  MoveChild(cancelButton_, {r - 90, b - 36, r - 10, b - 12});
}

bool COpenAIRedactEnvDialog::DialogProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SIZE:
      if (okButton_) Layout();
      return true;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          std::u16string error;
          if (!ImportRulesEnv(WindowText16(edit_), rules_, error)) {
            ShowMessageBox(kRedactionEnvTitle, error, MessageIcon::Error);
            return true;
          }
          EndModal(IDOK);
          return true;
        }
        case IDCANCEL: EndModal(IDCANCEL); return true;
      }
      return false;
    case WM_DESTROY:
      if (icon_) DestroyIcon(icon_);
      icon_ = nullptr;
      return false;
  }
  return false;
}

void COpenAIRedactEnvDialog::OnWindowGone() {
  if (editFont_) DeleteObject(editFont_);
  editFont_ = nullptr;
  hint_ = edit_ = okButton_ = cancelButton_ = nullptr;
}

// ---- entry point ----

void OpenRedactionRulesDialog(HWND parent) {
  RedactionRules rules;
  std::u16string error;
  if (!LoadRedactionRules(rules, error)) {
    const std::u16string question = Format16(kResetRulesQuestionFormat, error.c_str());
    if (ShowMessageBox(kRedactionRulesTitle, question, MessageIcon::Warning, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
      return;
    std::u16string resetError;
    if (!ResetRedactionRules(resetError)) {
      ShowRulesMessage(resetError, MessageIcon::Error);
      return;
    }
    rules = RedactionRules{};
  }
  COpenAIRedactDialog dialog(rules);
  const INT_PTR result = dialog.DoModal(parent);
  if (result == -1) {
    ShowRulesMessage(kRulesDialogFailed, MessageIcon::Error);
    return;
  }
  if (result != IDOK) return;
  if (!SaveRedactionRules(rules, error)) ShowRulesMessage(error, MessageIcon::Error);
}
