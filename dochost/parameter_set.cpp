#include "dochost/parameter_set.h"

#include "common/text.h"
#include "dochost/dispatch_args.h"

namespace dochost {
namespace {

struct FixedMember {
  const char16_t* name;
  DispId id;
};
constexpr FixedMember kMembers[] = {
    {u"SetItem", kDispIdSetItem}, {u"Item", kDispIdItem}, {u"HSet", kDispIdHSet},
    {u"ItemExist", kDispIdItemExist}, {u"SetID", kDispIdSetId}, {u"Clone", kDispIdClone},
};

std::string MemberName(DispId id) {
  for (const auto& m : kMembers) if (m.id == id) return NarrowAscii(m.name);
  return "Item";
}

}  // namespace

constexpr char16_t kNoLink[] = u"NoLink";
constexpr char16_t kNoLinkMisspelled[] = u"NoLInk";

ParameterSet::ParameterSet(std::u16string setId, std::shared_ptr<HostCore> core, bool linkSet)
    : setId_(std::move(setId)), core_(std::move(core)), linkSet_(linkSet) {}

bool ParameterSet::Rejects(std::u16string_view name) const {
  if (!linkSet_) return false;
  return name == (core_ && core_->quirks.noLinkMisspelled ? kNoLink : kNoLinkMisspelled);
}

HResult ParameterSet::GetIdOfName(std::u16string_view name, DispId* id) {
  for (const auto& m : kMembers) {
    if (EqualsIgnoreAsciiCase(name, m.name)) { *id = m.id; return kSOk; }
  }
  if (name.empty() || Rejects(name)) { *id = kDispIdUnknown; return kDispEUnknownName; }
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) { *id = kDispIdFirstItem + static_cast<DispId>(i); return kSOk; }
  }
  names_.emplace_back(name);
  *id = kDispIdFirstItem + static_cast<DispId>(names_.size() - 1);
  return kSOk;
}

Variant ParameterSet::Get(const std::u16string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? Variant{} : it->second;
}

int32_t ParameterSet::GetInt(const std::u16string& name, int32_t fallback) const {
  Variant v = Get(name);
  return (v.IsInteger() || v.type == VarType::Bool) ? static_cast<int32_t>(v.number) : fallback;
}

std::u16string ParameterSet::GetStr(const std::u16string& name) const {
  Variant v = Get(name);
  return v.type == VarType::Bstr ? v.text : std::u16string();
}

bool ParameterSet::Set(const std::u16string& name, Variant value) {
  if (name.empty() || Rejects(name)) return false;
  if (value.type == VarType::ByRef) value = value.Deref();
  items_[name] = std::move(value);
  explicit_.insert(name);
  return true;
}

void ParameterSet::SetDefault(const std::u16string& name, Variant value) {
  if (Rejects(name)) return;
  items_[name] = std::move(value);
  explicit_.erase(name);
}

HResult ParameterSet::Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
  Variant ignored;
  if (!result) result = &ignored;
  if (id >= kDispIdFirstItem && id < kDispIdFirstItem + static_cast<DispId>(names_.size())) {
    const std::u16string& name = names_[id - kDispIdFirstItem];
    if (core_) core_->recorder->Record(NarrowAscii(name));
    if (kind == InvokeKind::PropertyPut) {
      if (args.empty()) return kDispEBadParamCount;
      return Set(name, args[0]) ? kSOk : kDispEMemberNotFound;
    }
    *result = Get(name);
    return kSOk;
  }
  if (core_) core_->recorder->Record(MemberName(id));
  std::u16string name;
  switch (id) {
    case kDispIdSetItem:
      if (ReadStr(args, 0, &name) != ArgState::Ok || args.size() < 2) return kDispETypeMismatch;
      *result = Variant::Bool(Set(name, args[1]));
      return kSOk;
    case kDispIdItem:
      if (ReadStr(args, 0, &name) != ArgState::Ok) return kDispETypeMismatch;
      if (Rejects(name)) return kDispEMemberNotFound;
      *result = Get(name);
      return kSOk;
    case kDispIdItemExist:
      if (ReadStr(args, 0, &name) != ArgState::Ok) return kDispETypeMismatch;
      *result = Variant::Bool(Has(name));
      return kSOk;
    case kDispIdSetId:
      *result = Variant::Str(setId_);
      return kSOk;
    case kDispIdHSet:
      *result = Variant::Object(DispatchPtr(this));
      return kSOk;
    case kDispIdClone: {
      auto copy = MakeRef<ParameterSet>(setId_, core_, linkSet_);
      copy->items_ = items_;
      copy->explicit_ = explicit_;
      copy->generation = generation;
      *result = Variant::Object(DispatchPtr(copy.get()));
      return kSOk;
    }
    default:
      return kDispEMemberNotFound;
  }
}

}  // namespace dochost
