#include "dochost/dispatch_args.h"

namespace dochost {

ArgState ReadInt(std::span<Variant> args, size_t i, int32_t* out) {
  if (i >= args.size()) return ArgState::Missing;
  const Variant& v = args[i].Deref();
  if (v.IsMissing() || v.type == VarType::Empty) return ArgState::Missing;
  if (v.IsInteger() || v.type == VarType::Bool) {
    *out = static_cast<int32_t>(v.number);
    return ArgState::Ok;
  }
  return ArgState::Bad;
}

ArgState ReadStr(std::span<Variant> args, size_t i, std::u16string* out) {
  if (i >= args.size()) return ArgState::Missing;
  const Variant& v = args[i].Deref();
  if (v.IsMissing()) return ArgState::Missing;
  if (v.type != VarType::Bstr) return ArgState::Bad;
  *out = v.text;
  return ArgState::Ok;
}

ArgState ReadObject(std::span<Variant> args, size_t i, DispatchObject** out) {
  if (i >= args.size()) return ArgState::Missing;
  const Variant& v = args[i].Deref();
  if (v.IsMissing()) return ArgState::Missing;
  if (v.type != VarType::Dispatch || !v.object) return ArgState::Bad;
  *out = v.object.get();
  return ArgState::Ok;
}

bool WriteOut(Variant& arg, const Variant& value) {
  if (arg.type != VarType::ByRef || !arg.ref) return false;
  VarType expected = arg.ref->type;
  *arg.ref = value;
  // Keep the caller's declared integer width (an I4 out stays I4).
  if (value.IsInteger() && (expected == VarType::I2 || expected == VarType::I4 || expected == VarType::UI4)) {
    arg.ref->type = expected;
  }
  return true;
}

}  // namespace dochost
