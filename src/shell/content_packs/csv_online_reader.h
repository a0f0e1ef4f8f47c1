#pragma once

#include <utility>

namespace shell {

class CSVOnlineReader {
 public:
  CSVOnlineReader() = delete;

  // Sets the key's value when present, else adds it.
  template <typename Map, typename Key, typename Value>
  static void SetOrAdd(Map& dictionary, const Key& key, Value&& value) {
    dictionary.insert_or_assign(key, std::forward<Value>(value));
  }
};

}  // namespace shell
