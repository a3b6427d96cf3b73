#include "addin/host_commands.h"

#include <array>
#include <span>

#include "hwp/hwp_object.h"

namespace {

// Member identifiers of the host's user-interface objects.
constexpr DispId kUiRoot = 20003;           // on HwpObject
constexpr DispId kUiFrame = 2;              // on the UI root
constexpr DispId kCommandBars = 9;          // on the frame
constexpr DispId kRegisterKey = 15006;      // on the command bars
constexpr DispId kIsNewRegistration = 15007;
constexpr DispId kAddToolbar = 15000;       // on the command bars; on a toolbar: append
constexpr DispId kCreateCommand = 15004;
constexpr DispId kRibbonBar = 15008;
constexpr DispId kAddChild = 10010;         // tab, group, panel, control
constexpr DispId kGroupControls = 10020;
constexpr DispId kCreateButton = 10041;     // on the ribbon bar

constexpr char16_t kRegistrationKey[] = u"LumoraTranslatorV3_LM3Dom02";
constexpr char16_t kBarName[] = u"Lumora";
constexpr char16_t kTabId[] = u"{EE1DAE22-7B0F-41ED-9CF7-D657A5BE0841}";
constexpr char16_t kGroupId[] = u"{189D2B2A-60DC-4C09-B234-971141BB45ED}";
constexpr char16_t kPanelId[] = u"{6E999844-C8AD-4FC1-B993-A742276EC893}";

struct HostCommand {
  const char16_t* caption;
  const char16_t* id;
};

constexpr HostCommand kToolbarCommands[] = {
    {u"Vela Translate", u"{260D7A9E-794F-480E-BFD1-64C4FD36CDD2}"},
    {u"Translation Prompt", u"{FE9D41D8-5A45-49C0-8B95-0CA4D1B4532E}"},
    {u"Lumora Settings", u"{A8B33B7A-DC14-4A5F-9972-17C55EE6410A}"},
    {u"A+", u"{7BE8DCA4-9FE3-460D-9E50-4F85F671AA4B}"},
    {u"A-", u"{2C37E401-4B1D-4E12-8A45-6AE1C1A99CA1}"},
};

constexpr HostCommand kCommandBarCommands[] = {
    {u"Vela Translate", u"{81362152-E7F7-489E-B593-E4E3E11808FC}"},
    {u"Translation Prompt", u"{1546F6CD-17F2-45A8-B95E-1142794470E7}"},
    {u"Lumora Settings", u"{A6471B3C-2A66-4E93-8DC4-BB0A75A2DE31}"},
    {u"A+", u"{49F68A3A-95B5-4F88-B30B-6D3E8CE04A4A}"},
    {u"A-", u"{D7D78999-5228-43D4-B09B-876A72A28E0A}"},
};

HResult Call(DispatchObject* object, DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
  if (!object) return kEFail;
  return object->Invoke(id, kind, args, result);
}

DispatchPtr GetObject(DispatchObject* object, DispId id) {
  Variant result;
  return ObjectFromResult(Call(object, id, InvokeKind::PropertyGet, {}, &result), result);
}

DispatchPtr CallObject(DispatchObject* object, DispId id, std::span<Variant> args) {
  Variant result;
  return ObjectFromResult(Call(object, id, InvokeKind::Method, args, &result), result);
}

void AddToolbar(DispatchObject* commandBars) {
  std::array<Variant, 2> toolbarArgs{Variant::Str(kBarName), Variant::I4(0)};
  DispatchPtr toolbar = CallObject(commandBars, kAddToolbar, toolbarArgs);
  if (!toolbar) return;
  for (const HostCommand& command : kToolbarCommands) {
    std::array<Variant, 3> createArgs{Variant::Str(command.caption), Variant::Str(command.id), Variant::I4(0)};
    DispatchPtr created = CallObject(commandBars, kCreateCommand, createArgs);
    if (!created) continue;
    std::array<Variant, 2> appendArgs{Variant::Object(created), Variant::I4(-1)};
    Variant ignored;
    Call(toolbar.get(), kAddToolbar, InvokeKind::Method, appendArgs, &ignored);
  }
}

void AddCommandBarTab(DispatchObject* commandBars) {
  DispatchPtr bar = CallObject(commandBars, kRibbonBar, {});
  if (!bar) return;
  std::array<Variant, 3> tabArgs{Variant::I4(-1), Variant::Str(kTabId), Variant::Str(kBarName)};
  DispatchPtr tab = CallObject(bar.get(), kAddChild, tabArgs);
  std::array<Variant, 3> groupArgs{Variant::I4(-1), Variant::Str(kGroupId), Variant::Str(kBarName)};
  DispatchPtr group = CallObject(tab.get(), kAddChild, groupArgs);
  std::array<Variant, 1> controlsArgs{Variant::I4(0)};
  DispatchPtr controls = CallObject(group.get(), kGroupControls, controlsArgs);
  std::array<Variant, 5> panelArgs{Variant::I4(-1), Variant::Str(kPanelId), Variant::I4(0), Variant::I4(1),
                                   Variant::I4(5)};
  DispatchPtr panel = CallObject(controls.get(), kAddChild, panelArgs);
  for (const HostCommand& command : kCommandBarCommands) {
    std::array<Variant, 4> buttonArgs{Variant::Str(command.caption), Variant::Str(command.id), Variant::I4(1),
                                      Variant::I4(0)};
    DispatchPtr button = CallObject(bar.get(), kCreateButton, buttonArgs);
    if (!button) continue;
    std::array<Variant, 2> placeArgs{Variant::I4(-1), Variant::Object(button)};
    Variant ignored;
    Call(panel.get(), kAddChild, InvokeKind::Method, placeArgs, &ignored);
  }
}

}  // namespace

int RegisterHostCommands(CHwpObject& hwp) {
  Variant rootResult;
  DispatchPtr root = ObjectFromResult(hwp.InvokeId(kUiRoot, InvokeKind::PropertyGet, {}, &rootResult), rootResult);
  DispatchPtr frame = GetObject(root.get(), kUiFrame);
  DispatchPtr commandBars = GetObject(frame.get(), kCommandBars);
  if (!commandBars) return 1;

  std::array<Variant, 1> keyArgs{Variant::Str(kRegistrationKey)};
  Variant ignored;
  Call(commandBars.get(), kRegisterKey, InvokeKind::Method, keyArgs, &ignored);
  Variant isNew;
  const HResult hr = Call(commandBars.get(), kIsNewRegistration, InvokeKind::Method, {}, &isNew);
  if (!IsSuccessResult(hr, isNew)) return 1;

  AddToolbar(commandBars.get());
  AddCommandBarTab(commandBars.get());
  return 1;
}
