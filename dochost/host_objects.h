// Smaller automation objects of the host: the documents collection and its
// active document, the command-bar (UI) objects, and the Run commands.
#pragma once

#include <memory>
#include <string>

#include "dochost/host_core.h"
#include "hwp/dispatch.h"

namespace dochost {

// Runs a Run command ("Cancel", "MoveRootList", "Copy", "Undo", "TableRightCell"...);
// false for an unknown name or a move that cannot be made.
bool RunCommand(HostCore& core, std::u16string_view name);
// IsActionAvailable: the table-cell moves inside a cell; every known action otherwise.
bool IsRunAvailable(const HostCore& core, std::u16string_view name);

// The documents collection (DISPID 13: the active document with its Path (2),
// DocumentID (3) and Name).
DispatchPtr NewDocumentsObject(const std::shared_ptr<HostCore>& core);
// A command-bar object: records every call in core.uiLog, hands out child objects,
// registers keys (15006) and answers whether the last key was new (15007).
DispatchPtr NewUiObject(const std::shared_ptr<HostCore>& core, std::u16string name);

}  // namespace dochost
