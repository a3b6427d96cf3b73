// Counts every member call made on the host's automation objects, by member name.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace dochost {

class CallRecorder {
 public:
  void Record(const std::string& member) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[member];
  }
  // Calls of `member` since the last Reset.
  int64_t Count(const std::string& member) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = counts_.find(member);
    return it == counts_.end() ? 0 : it->second;
  }
  int64_t Total() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t n = 0;
    for (const auto& [name, count] : counts_) n += count;
    return n;
  }
  std::map<std::string, int64_t> Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    counts_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, int64_t> counts_;
};

}  // namespace dochost
