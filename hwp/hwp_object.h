// CHwpObject: the typed driver over the host's automation object. It is the only
// way the module touches a document. It never owns the object it is attached to
// (the host keeps it alive for the duration of an action call).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "hwp/dispatch.h"

// A caret position: (list, para, pos), pos in UTF-16 code units.
struct HwpPos {
  int32_t list = 0;
  int32_t para = 0;
  int32_t pos = 0;
  bool operator==(const HwpPos&) const = default;
};

// The member identifiers of the host object.
namespace hwp_dispid {
inline constexpr DispId kEditMode = 3;
inline constexpr DispId kSelectionMode = 4;
inline constexpr DispId kCurFieldState = 5;
inline constexpr DispId kSelectText = 10004;
inline constexpr DispId kMovePos = 10016;
inline constexpr DispId kInitScan = 10017;
inline constexpr DispId kEndScan = 10018;
inline constexpr DispId kGetText = 10019;
inline constexpr DispId kGetPos = 10020;
inline constexpr DispId kSetPos = 10021;
inline constexpr DispId kGetTextFile = 10023;
inline constexpr DispId kSetTextFile = 10024;
inline constexpr DispId kRun = 10026;
inline constexpr DispId kCreateAction = 10031;
inline constexpr DispId kInitHParameterSet = 10038;
inline constexpr DispId kGetPosBySet = 10040;
inline constexpr DispId kSetPosBySet = 10041;
inline constexpr DispId kHParameterSet = 20004;
inline constexpr DispId kHAction = 20005;
inline constexpr DispId kMakeRgbColor = 30007;
inline constexpr DispId kLineTypeValue = 30009;
inline constexpr DispId kUnderlineTypeValue = 30020;
inline constexpr DispId kStrikeOutTypeValue = 30023;
inline constexpr DispId kClone = 15000;  // on a position parameter set
}  // namespace hwp_dispid

// MovePos identifiers used by the module.
inline constexpr int32_t kMoveRootList = 26;
inline constexpr int32_t kMoveDocBegin = 2;
inline constexpr int32_t kMoveScanPos = 201;

// GetText codes.
inline constexpr int32_t kScanEndOfDocument = 0;
inline constexpr int32_t kScanEndOfList = 1;
inline constexpr int32_t kScanText = 2;
inline constexpr int32_t kScanParaEnd = 3;
inline constexpr int32_t kScanEnterList = 4;
inline constexpr int32_t kScanLeaveList = 5;
inline constexpr int32_t kScanInitFailed = 101;
inline constexpr int32_t kScanConvertFailed = 102;

// The success rule: a failed call is false; a Bool is true only as the host's true
// value, an I4 when non-zero, any other result type counts as true.
bool IsSuccessResult(HResult hr, const Variant& result);
// The object rule: a dispatch result (directly or by reference) with a reference
// of its own; anything else gives null.
DispatchPtr ObjectFromResult(HResult hr, const Variant& result);
// A by-name call on any automation object (the name is looked up on every call).
HResult CallMember(DispatchObject* object, std::u16string_view name, InvokeKind kind,
                   std::span<Variant> args, Variant* result);
// Clone of a position parameter set, or null.
DispatchPtr ClonePosSet(DispatchObject* set);

class CHwpObject {
 public:
  CHwpObject() = default;
  explicit CHwpObject(DispatchObject* dispatch) : dispatch_(dispatch) {}
  CHwpObject(const CHwpObject&) = delete;
  CHwpObject& operator=(const CHwpObject&) = delete;

  // Attaches without taking a reference; Detach hands the pointer back.
  void AttachDispatch(DispatchObject* dispatch) { dispatch_ = dispatch; names_.clear(); }
  DispatchObject* DetachDispatch() { DispatchObject* d = dispatch_; dispatch_ = nullptr; names_.clear(); return d; }
  DispatchObject* Dispatch() const { return dispatch_; }
  bool IsNull() const { return dispatch_ == nullptr; }

  // Raw calls; a null object gives kEFail.
  HResult InvokeId(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result);
  // The identifier of a member name (locale 0x400), cached for this object.
  HResult LookupName(std::u16string_view name, DispId* id);
  HResult InvokeName(std::u16string_view name, InvokeKind kind, std::span<Variant> args, Variant* result);

  // State properties. A failed read gives -1 (EditMode, CurFieldState) or 0 (SelectionMode).
  int32_t GetEditMode();
  bool PutEditMode(int32_t mode);
  int32_t GetSelectionMode();
  int32_t GetCurFieldState();

  bool SelectText(int32_t spara, int32_t spos, int32_t epara, int32_t epos);
  // Missing arguments are passed as Variant::Missing().
  bool MovePos(int32_t moveId, const Variant& para, const Variant& pos);
  bool InitScan(const Variant& option, const Variant& range, const Variant& spara, const Variant& spos,
                const Variant& epara, const Variant& epos);
  void EndScan();
  // The scan code; a failed call reads as kScanInitFailed.
  int32_t GetText(std::u16string* text);
  // False (and the position -1,-1,-1, which matches nothing) when the call fails.
  bool GetPos(HwpPos* pos);
  HwpPos CurrentPos();
  bool SetPos(int32_t list, int32_t para, int32_t pos);
  bool SetPos(const HwpPos& p) { return SetPos(p.list, p.para, p.pos); }
  // The raw result (a string or a reference to one); Empty when the call fails.
  Variant GetTextFile(std::u16string_view format, std::u16string_view option);
  int32_t SetTextFile(const Variant& data, std::u16string_view format, std::u16string_view option);
  bool Run(std::u16string_view action);
  DispatchPtr CreateAction(std::u16string_view action);
  bool InitHParameterSet();
  DispatchPtr GetPosBySet();
  bool SetPosBySet(DispatchObject* set);
  DispatchPtr HParameterSet();
  DispatchPtr HAction();
  int32_t MakeRgbColor(uint8_t red, uint8_t green, uint8_t blue);
  int32_t LineTypeValue(std::u16string_view name);
  int32_t UnderlineTypeValue(std::u16string_view name);
  int32_t StrikeOutTypeValue(std::u16string_view name);

 private:
  int32_t GetIntProperty(DispId id, int32_t fallback);
  int32_t NamedValue(DispId id, std::u16string_view name);
  bool CallBool(DispId id, std::span<Variant> args);
  DispatchPtr GetObjectProperty(DispId id);

  DispatchObject* dispatch_ = nullptr;
  std::unordered_map<std::u16string, DispId> names_;
};
