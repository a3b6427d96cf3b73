// An in-memory registry for tests, with the same name rules as the real one.
#include <map>
#include <mutex>

#include "common/text.h"
#include "platform/registry.h"

namespace {

std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = AsciiLower(c);
  return out;
}

// Trims separators at both ends: "\\A\\B\\" is "A\\B".
std::u16string Trimmed(std::u16string_view key) {
  std::u16string k(key);
  while (!k.empty() && k.front() == u'\\') k.erase(0, 1);
  while (!k.empty() && k.back() == u'\\') k.pop_back();
  return k;
}

std::u16string KeyPath(std::u16string_view key) { return Fold(Trimmed(key)); }

bool IsUnder(const std::u16string& candidate, const std::u16string& key) {
  return candidate.size() > key.size() && candidate.compare(0, key.size(), key) == 0 &&
         candidate[key.size()] == u'\\';
}

class MemoryRegistry final : public RegistryStore {
 public:
  bool KeyExists(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    return keys_.count(KeyPath(key)) > 0;
  }
  bool CreateKey(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    AddKey(Trimmed(key));
    return true;
  }
  RegRead ReadValue(std::u16string_view key, std::u16string_view name) override {
    std::lock_guard lock(mutex_);
    auto k = keys_.find(KeyPath(key));
    if (k == keys_.end()) return {};
    auto v = k->second.values.find(Fold(name));
    if (v == k->second.values.end()) return {};
    return {kRegOk, v->second.value};
  }
  bool SetValue(std::u16string_view key, std::u16string_view name, const RegValue& value) override {
    std::lock_guard lock(mutex_);
    Key& k = AddKey(Trimmed(key));
    k.values[Fold(name)] = Named{std::u16string(name), value};
    return true;
  }
  long RemoveValue(std::u16string_view key, std::u16string_view name) override {
    std::lock_guard lock(mutex_);
    auto k = keys_.find(KeyPath(key));
    return k != keys_.end() && k->second.values.erase(Fold(name)) > 0 ? kRegOk : kRegNotFound;
  }
  bool DeleteTree(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    const std::u16string path = KeyPath(key);
    if (!keys_.count(path)) return false;
    for (auto it = keys_.begin(); it != keys_.end();)
      it = (it->first == path || IsUnder(it->first, path)) ? keys_.erase(it) : std::next(it);
    return true;
  }
  std::vector<std::u16string> ValueNames(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    std::vector<std::u16string> names;
    auto k = keys_.find(KeyPath(key));
    if (k != keys_.end())
      for (auto& [folded, named] : k->second.values) names.push_back(named.name);
    return names;
  }
  std::vector<std::u16string> SubkeyNames(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    const std::u16string path = KeyPath(key);
    std::vector<std::u16string> names;
    for (auto& [k, data] : keys_) {
      if (!IsUnder(k, path)) continue;
      const std::u16string rest = k.substr(path.size() + 1);
      if (rest.find(u'\\') == std::u16string::npos) names.push_back(data.name);
    }
    return names;
  }

 private:
  struct Named {
    std::u16string name;
    RegValue value;
  };
  struct Key {
    std::u16string name;  // last component as first written
    std::map<std::u16string, Named> values;
  };

  // Takes the trimmed key as written; parents exist whenever a child does.
  Key& AddKey(const std::u16string& written) {
    Key* last = nullptr;
    size_t end = 0;
    do {
      end = written.find(u'\\', end + 1);
      const std::u16string part = written.substr(0, end);
      auto [it, inserted] = keys_.try_emplace(Fold(part));
      if (inserted) {
        const size_t slash = part.rfind(u'\\');
        it->second.name = slash == std::u16string::npos ? part : part.substr(slash + 1);
      }
      last = &it->second;
    } while (end != std::u16string::npos);
    return *last;
  }

  std::mutex mutex_;
  std::map<std::u16string, Key> keys_;
};

}  // namespace

std::unique_ptr<RegistryStore> MakeMemoryRegistry() { return std::make_unique<MemoryRegistry>(); }
