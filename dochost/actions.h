// Host actions run with a parameter set: InsertText, ForwardFind/BackwardFind,
// CharShape, MarkPenShape, Hyperlink, InsertHyperlink, TableTableToString.
#pragma once

#include <memory>
#include <string>

#include "dochost/host_core.h"
#include "dochost/parameter_set.h"

namespace dochost {

bool IsKnownAction(std::u16string_view action);
// A fresh, empty set for `action` (null for an unknown action).
ParameterSetPtr NewActionSet(const std::shared_ptr<HostCore>& core, std::u16string_view action);
// Fills `set` with the action's defaults for the current caret and selection.
bool ActionDefaults(HostCore& core, std::u16string_view action, ParameterSet& set);
// Runs the action with the items of `set`; true when it changed or selected something.
bool ActionExecute(HostCore& core, std::u16string_view action, const ParameterSet& set);

// The action object that CreateAction returns.
DispatchPtr NewActionObject(const std::shared_ptr<HostCore>& core, std::u16string action);
// The global HAction object.
DispatchPtr NewGlobalActions(const std::shared_ptr<HostCore>& core);
// The global HParameterSet object with its per-action sets (HInsertText, HCharShape...).
DispatchPtr NewGlobalParameterSets(const std::shared_ptr<HostCore>& core);
// Empties every per-action set of a NewGlobalParameterSets object (InitHParameterSet).
void ResetGlobalParameterSets(DispatchObject* sets);

}  // namespace dochost
