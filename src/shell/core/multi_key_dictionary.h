#pragma once

#include <cstddef>
#include <map>

namespace shell {

// A table from key1 to an inner table from key2 to value.
template <typename Key1, typename Key2, typename Value>
class MultiKeyDictionary {
 public:
  using Inner = std::map<Key2, Value>;

  // The inner table of key1, made empty and stored when missing.
  Inner& operator[](const Key1& key1) { return tables_[key1]; }
  bool ContainsKey(const Key1& key1, const Key2& key2) const {
    auto it = tables_.find(key1);
    return it != tables_.end() && it->second.contains(key2);
  }
  size_t size() const { return tables_.size(); }

 private:
  std::map<Key1, Inner> tables_;
};

}  // namespace shell
