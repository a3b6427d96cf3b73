// Failure-tolerant helpers over the host object: actions and parameter sets by
// name, the two insertion paths, fixed caret moves, position capture and the
// selected text. None of them throws; failures give false or null.
#pragma once

#include <string>
#include <string_view>

#include "hwp/hwp_object.h"

// Run-actions issued by document access.
inline constexpr char16_t kRunCancel[] = u"Cancel";
inline constexpr char16_t kRunMoveRootList[] = u"MoveRootList";
inline constexpr char16_t kRunMoveDocBegin[] = u"MoveDocBegin";
inline constexpr char16_t kRunMoveSelParaEnd[] = u"MoveSelParaEnd";
inline constexpr char16_t kRunMoveParaEnd[] = u"MoveParaEnd";
inline constexpr char16_t kRunMoveRight[] = u"MoveRight";

// The set object of an action (CreateSet), or null.
DispatchPtr ActionCreateSet(DispatchObject* action);
bool ActionGetDefault(DispatchObject* action, DispatchObject* set);
bool ActionExecute(DispatchObject* action, DispatchObject* set);
// SetItem(name, value) on a parameter set.
bool SetItemValue(DispatchObject* set, std::u16string_view item, const Variant& value);
// HAction.GetDefault / Execute(action name, set).
bool GlobalGetDefault(DispatchObject* hAction, std::u16string_view action, DispatchObject* set);
bool GlobalExecute(DispatchObject* hAction, std::u16string_view action, DispatchObject* set);
// HParameterSet.HInsertText, or null.
DispatchPtr GetInsertTextSet(DispatchObject* hParameterSet);
// The HSet property of a per-action set, or null.
DispatchPtr GetHSet(DispatchObject* actionSet);
bool ResetGlobalSets(CHwpObject& hwp);

// Inserts through HAction with the global InsertText set; the host's verdict.
bool InsertTextGlobal(DispatchObject* hAction, DispatchObject* hParameterSet, std::u16string_view text);
// Inserts through a created InsertText action; the host's verdict.
bool InsertTextByAction(CHwpObject& hwp, std::u16string_view text);
// Replaces the current selection with `text`, accepting a reported failure whose effect is visible.
bool ReplaceSelectionText(CHwpObject& hwp, std::u16string_view text);

// Drops any selection and puts the caret at the start of the root list.
void MoveToDocumentStart(CHwpObject& hwp);
// Moves the caret to the current scan position; false when every form of the call fails.
bool MoveToScanPos(CHwpObject& hwp);
// A clone of the caret's position set (the host's own set released), or null with a log line.
DispatchPtr CapturePosSet(CHwpObject& hwp, std::u16string& log);
// The selected text as UNICODE; true when it is non-empty.
bool GetSelectedText(CHwpObject& hwp, std::u16string* text);
