// Calling the document host through the dispatch seam, as the module does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hwp/dispatch.h"

namespace dochost_test {

struct CallResult {
  HResult hr = kSOk;
  Variant value;
  bool ok() const { return Succeeded(hr); }
};

// Looks `name` up and invokes it with `args` (natural order).
inline CallResult Call(DispatchObject* obj, std::u16string_view name, std::vector<Variant> args = {},
                       InvokeKind kind = InvokeKind::Method) {
  CallResult r;
  DispId id = kDispIdUnknown;
  r.hr = obj->GetIdOfName(name, &id);
  if (!Succeeded(r.hr)) return r;
  r.hr = obj->Invoke(id, kind, args, &r.value);
  return r;
}

inline CallResult Get(DispatchObject* obj, std::u16string_view name) {
  return Call(obj, name, {}, InvokeKind::PropertyGet);
}

inline bool IsTrue(const CallResult& r) {
  return r.ok() && r.value.type == VarType::Bool && r.value.number == kVariantTrue;
}

// ASCII text of a UTF-16 literal for failure messages.
inline std::string NarrowForTest(std::u16string_view s) { return std::string(s.begin(), s.end()); }

inline Variant I4(int32_t v) { return Variant::I4(v); }
inline Variant Str(std::u16string v) { return Variant::Str(std::move(v)); }

struct Piece {
  int32_t code;
  std::u16string text;
  bool operator==(const Piece&) const = default;
};

// InitScan(option, range, ...) then GetText until a terminal or error code.
inline std::vector<Piece> ScanPieces(DispatchObject* hwp, int32_t range = 0x77) {
  std::vector<Piece> pieces;
  if (!IsTrue(Call(hwp, u"InitScan", {I4(7), I4(range), Variant::Missing(), Variant::Missing(),
                                      Variant::Missing(), Variant::Missing()}))) {
    return pieces;
  }
  for (int guard = 0; guard < 100000; ++guard) {
    Variant text = Variant::Str(u"");
    std::vector<Variant> args{Variant::Ref(&text)};
    CallResult r = Call(hwp, u"GetText", args);
    int32_t code = static_cast<int32_t>(r.value.number);
    pieces.push_back({code, text.text});
    if (code == 0 || code == 1 || code >= 100) break;
  }
  Call(hwp, u"EndScan");
  return pieces;
}

struct Pos3 {
  int32_t list, para, pos;
  bool operator==(const Pos3&) const = default;
};

inline Pos3 CaretOf(DispatchObject* hwp) {
  Variant l = Variant::I4(-1), p = Variant::I4(-1), c = Variant::I4(-1);
  Call(hwp, u"GetPos", {Variant::Ref(&l), Variant::Ref(&p), Variant::Ref(&c)});
  return {static_cast<int32_t>(l.number), static_cast<int32_t>(p.number), static_cast<int32_t>(c.number)};
}

}  // namespace dochost_test
