// The dispatch seam: a portable stand-in for COM automation (VARIANT + IDispatch).
// Document code talks to the host only through DispatchObject; on Windows an
// adapter wraps the host's real IDispatch, on Linux the document host implements
// it directly, and under Wine tests expose the document host as a real IDispatch.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

using HResult = int32_t;
using DispId = int32_t;

inline constexpr HResult kSOk = 0;
inline constexpr HResult kSFalse = 1;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057);
inline constexpr HResult kENotImpl = static_cast<HResult>(0x80004001);
inline constexpr HResult kDispEMemberNotFound = static_cast<HResult>(0x80020003);
inline constexpr HResult kDispEParamNotFound = static_cast<HResult>(0x80020004);
inline constexpr HResult kDispETypeMismatch = static_cast<HResult>(0x80020005);
inline constexpr HResult kDispEUnknownName = static_cast<HResult>(0x80020006);
inline constexpr HResult kDispEBadParamCount = static_cast<HResult>(0x8002000E);
inline constexpr HResult kDispEException = static_cast<HResult>(0x80020009);
inline constexpr DispId kDispIdUnknown = -1;
inline constexpr uint32_t kLocaleUserDefault = 0x400;

inline bool Succeeded(HResult hr) { return hr >= 0; }

// Intrusive reference-counted pointer (AddRef on copy, Release on drop).
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  // Takes a new reference to p.
  explicit RefPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
  ~RefPtr() { if (p_) p_->Release(); }
  RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
  // Adopts a reference the caller already owns.
  static RefPtr Adopt(T* p) { RefPtr r; r.p_ = p; return r; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* Detach() { return std::exchange(p_, nullptr); }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args) { return RefPtr<T>(new T(std::forward<Args>(args)...)); }

class DispatchObject;
using DispatchPtr = RefPtr<DispatchObject>;

// The VARTYPE values we carry, numbered as in COM.
enum class VarType : uint16_t {
  Empty = 0, Null = 1, I2 = 2, I4 = 3, Bstr = 8, Dispatch = 9, Error = 10, Bool = 11,
  UI1 = 17, UI2 = 18, UI4 = 19, I8 = 20, UI8 = 21, Int = 22, UInt = 23,
  ByRef = 0x4000,  // points at another Variant (an out argument)
};

inline constexpr int16_t kVariantTrue = -1;  // the host's true value
inline constexpr int16_t kVariantFalse = 0;

// A value crossing the seam. Integers of every width live in `number`; a Bool keeps
// its raw 16-bit value, because only the host's true value (-1) counts as true.
struct Variant {
  VarType type = VarType::Empty;
  int64_t number = 0;
  std::u16string text;     // Bstr
  DispatchPtr object;      // Dispatch (may be null)
  Variant* ref = nullptr;  // ByRef: the caller-owned target; its type says what is expected

  static Variant I4(int32_t v) { Variant r; r.type = VarType::I4; r.number = v; return r; }
  static Variant I2(int16_t v) { Variant r; r.type = VarType::I2; r.number = v; return r; }
  static Variant UI1(uint8_t v) { Variant r; r.type = VarType::UI1; r.number = v; return r; }
  static Variant UI4(uint32_t v) { Variant r; r.type = VarType::UI4; r.number = v; return r; }
  static Variant Bool(bool v) { return RawBool(v ? kVariantTrue : kVariantFalse); }
  static Variant RawBool(int16_t raw) { Variant r; r.type = VarType::Bool; r.number = raw; return r; }
  static Variant Str(std::u16string v) { Variant r; r.type = VarType::Bstr; r.text = std::move(v); return r; }
  static Variant Object(DispatchPtr v) { Variant r; r.type = VarType::Dispatch; r.object = std::move(v); return r; }
  static Variant Error(HResult code) { Variant r; r.type = VarType::Error; r.number = code; return r; }
  // An omitted optional argument, as COM passes it.
  static Variant Missing() { return Error(kDispEParamNotFound); }
  static Variant Ref(Variant* target) { Variant r; r.type = VarType::ByRef; r.ref = target; return r; }

  bool IsMissing() const { return type == VarType::Error && number == kDispEParamNotFound; }
  bool IsInteger() const {
    switch (type) {
      case VarType::I2: case VarType::I4: case VarType::UI1: case VarType::UI2: case VarType::UI4:
      case VarType::I8: case VarType::UI8: case VarType::Int: case VarType::UInt: return true;
      default: return false;
    }
  }
  // The value after following a by-reference argument.
  const Variant& Deref() const { return (type == VarType::ByRef && ref) ? *ref : *this; }
};

enum class InvokeKind : uint16_t { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// A late-bound automation object. Arguments are passed in natural (left-to-right)
// order; an adapter to real COM reverses them. Out arguments are Variant::Ref.
class DispatchObject {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // The identifier of a member name (locale 0x400); kDispEUnknownName when absent.
  virtual HResult GetIdOfName(std::u16string_view name, DispId* id) = 0;
  virtual HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) = 0;

 protected:
  virtual ~DispatchObject() = default;
};

// Reference counting for objects implemented in C++ on this side of the seam.
// Create them with MakeRef, which takes the first reference.
class RefCountedDispatch : public DispatchObject {
 public:
  void AddRef() override { count_.fetch_add(1, std::memory_order_relaxed); }
  void Release() override {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  std::atomic<int32_t> count_{0};
};
