// The host's automation object (HwpObject): every member by DISPID and by name.
#pragma once

#include <memory>

#include "dochost/host_core.h"
#include "hwp/dispatch.h"

namespace dochost {

// DISPIDs of the automation object.
inline constexpr DispId kDispIdEditMode = 3;
inline constexpr DispId kDispIdSelectionMode = 4;
inline constexpr DispId kDispIdCurFieldState = 5;
inline constexpr DispId kDispIdSelectText = 10004;
inline constexpr DispId kDispIdMovePos = 10016;
inline constexpr DispId kDispIdInitScan = 10017;
inline constexpr DispId kDispIdEndScan = 10018;
inline constexpr DispId kDispIdGetText = 10019;
inline constexpr DispId kDispIdGetPos = 10020;
inline constexpr DispId kDispIdSetPos = 10021;
inline constexpr DispId kDispIdGetTextFile = 10023;
inline constexpr DispId kDispIdSetTextFile = 10024;
inline constexpr DispId kDispIdRun = 10026;
inline constexpr DispId kDispIdCreateAction = 10031;
inline constexpr DispId kDispIdInitHParameterSet = 10038;
inline constexpr DispId kDispIdGetPosBySet = 10040;
inline constexpr DispId kDispIdSetPosBySet = 10041;
inline constexpr DispId kDispIdDocuments = 20002;
inline constexpr DispId kDispIdUiRoot = 20003;
inline constexpr DispId kDispIdHParameterSet = 20004;
inline constexpr DispId kDispIdHAction = 20005;
inline constexpr DispId kDispIdMakeRgbColor = 30007;
inline constexpr DispId kDispIdLineTypeValue = 30009;
inline constexpr DispId kDispIdUnderlineTypeValue = 30020;
inline constexpr DispId kDispIdStrikeOutTypeValue = 30023;
inline constexpr DispId kDispIdIsActionAvailable = 30092;
inline constexpr DispId kDispIdGetSelectedPos = 30200;

// Documents collection and document members.
inline constexpr DispId kDispIdActiveDocument = 13;
inline constexpr DispId kDispIdDocumentPath = 2;
inline constexpr DispId kDispIdDocumentId = 3;
inline constexpr DispId kDispIdDocumentName = 4;

// A new automation object over `core`.
DispatchPtr NewHwpAutomation(const std::shared_ptr<HostCore>& core);

}  // namespace dochost
