// A host parameter set: named items readable and writable through SetItem/Item
// and as properties by name. The per-action sets of HParameterSet are the same
// objects; their HSet is the set itself.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "dochost/host_core.h"
#include "hwp/dispatch.h"

namespace dochost {

inline constexpr DispId kDispIdSetItem = 1;
inline constexpr DispId kDispIdItem = 2;
inline constexpr DispId kDispIdHSet = 3;
inline constexpr DispId kDispIdItemExist = 4;
inline constexpr DispId kDispIdSetId = 5;
inline constexpr DispId kDispIdClone = 15000;
inline constexpr DispId kDispIdFirstItem = 1000;

class ParameterSet : public RefCountedDispatch {
 public:
  // Hyperlink sets (`linkSet`) know only one spelling of the no-link item, as the
  // host's quirks say.
  ParameterSet(std::u16string setId, std::shared_ptr<HostCore> core, bool linkSet = false);

  HResult GetIdOfName(std::u16string_view name, DispId* id) override;
  HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override;

  const std::u16string& SetId() const { return setId_; }
  bool Has(const std::u16string& name) const { return items_.count(name) > 0; }
  // The item's value (Empty when absent).
  Variant Get(const std::u16string& name) const;
  int32_t GetInt(const std::u16string& name, int32_t fallback) const;
  std::u16string GetStr(const std::u16string& name) const;
  bool Set(const std::u16string& name, Variant value);  // false for a rejected name
  // Sets a default value, which an action applies only where it must.
  void SetDefault(const std::u16string& name, Variant value);
  // True when the item was put by the caller rather than filled in as a default.
  bool IsExplicit(const std::u16string& name) const { return explicit_.count(name) > 0; }
  void Clear() { items_.clear(); explicit_.clear(); }
  bool Rejects(std::u16string_view name) const;
  uint64_t generation = 0;  // document generation when a position set was taken

 private:
  std::u16string setId_;
  std::shared_ptr<HostCore> core_;
  bool linkSet_ = false;
  std::map<std::u16string, Variant> items_;
  std::set<std::u16string> explicit_;
  std::vector<std::u16string> names_;  // dynamic DISPIDs, from kDispIdFirstItem
};

using ParameterSetPtr = RefPtr<ParameterSet>;

}  // namespace dochost
