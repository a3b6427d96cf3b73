// RAII owners for the Windows resources the add-in touches: registry keys, kernel
// handles, BSTRs, VARIANTs and COM interface pointers. Each owner frees its resource
// with the allocator that produced it, exactly once.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <utility>

// An open registry key, closed on scope exit.
class UniqueHKey {
 public:
  UniqueHKey() = default;
  explicit UniqueHKey(HKEY key) : key_(key) {}
  UniqueHKey(const UniqueHKey&) = delete;
  UniqueHKey& operator=(const UniqueHKey&) = delete;
  UniqueHKey(UniqueHKey&& o) noexcept : key_(std::exchange(o.key_, nullptr)) {}
  UniqueHKey& operator=(UniqueHKey&& o) noexcept { Reset(std::exchange(o.key_, nullptr)); return *this; }
  ~UniqueHKey() { Reset(); }

  HKEY Get() const { return key_; }
  // The slot an opening call writes into; closes what was held before.
  HKEY* Put() { Reset(); return &key_; }
  explicit operator bool() const { return key_ != nullptr; }
  void Reset(HKEY key = nullptr) {
    if (key_) RegCloseKey(key_);
    key_ = key;
  }

 private:
  HKEY key_ = nullptr;
};

// A kernel handle (file, event, thread); INVALID_HANDLE_VALUE and null both mean none.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept { Reset(std::exchange(o.h_, nullptr)); return *this; }
  ~UniqueHandle() { Reset(); }

  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return Valid(); }
  void Reset(HANDLE h = nullptr) {
    if (Valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// A BSTR allocated with SysAllocString*, freed with SysFreeString.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(BSTR s) : s_(s) {}
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  UniqueBstr(UniqueBstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  UniqueBstr& operator=(UniqueBstr&& o) noexcept { Reset(std::exchange(o.s_, nullptr)); return *this; }
  ~UniqueBstr() { Reset(); }

  BSTR Get() const { return s_; }
  BSTR Release() { return std::exchange(s_, nullptr); }
  void Reset(BSTR s = nullptr) {
    if (s_) SysFreeString(s_);
    s_ = s;
  }

 private:
  BSTR s_ = nullptr;
};

// A VARIANT cleared with VariantClear on scope exit (frees its BSTR, releases its object).
class UniqueVariant {
 public:
  UniqueVariant() { VariantInit(&v_); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;
  ~UniqueVariant() { VariantClear(&v_); }

  VARIANT* Get() { return &v_; }
  const VARIANT& Ref() const { return v_; }
  // Clears the current value and returns the slot for a call to fill.
  VARIANT* Put() { VariantClear(&v_); return &v_; }

 private:
  VARIANT v_;
};

// A COM interface pointer holding one reference.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept { std::swap(p_, o.p_); return *this; }
  ~ComPtr() { if (p_) p_->Release(); }

  // Takes a new reference to p.
  static ComPtr Retain(T* p) { ComPtr r; r.p_ = p; if (p) p->AddRef(); return r; }
  // Adopts a reference the caller already owns.
  static ComPtr Adopt(T* p) { ComPtr r; r.p_ = p; return r; }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The slot a creating call writes into; releases what was held before.
  T** Put() { ComPtr().Swap(*this); return &p_; }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};
