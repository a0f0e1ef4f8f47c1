// Any text as the SDK store's file Data.txt: the reader never crashes and
// either refuses it or gives a map that writes back to text that reads as the
// same map and writes the same again; every value it gives goes through the
// typed readers of the store, which read it or refuse it.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "services/publisher_sdk/store/data_save_load.h"
#include "services/publisher_sdk/store/store_codec.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

template <typename T>
void TryDecode(const std::string& json) {
  try {
    const T value = publisher_sdk::StoreCodec<T>::Decode(json);
    // What reads writes back to text that reads as the same value.
    Require(publisher_sdk::StoreCodec<T>::Decode(publisher_sdk::StoreCodec<T>::Encode(value)) == value);
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using publisher_sdk::DataSaveLoad;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  publisher_sdk::StoreMap map;
  try {
    map = DataSaveLoad::Parse(text);
  } catch (const std::runtime_error&) {
    return 0;
  }
  const std::string written = DataSaveLoad::Serialize(map);
  const publisher_sdk::StoreMap again = DataSaveLoad::Parse(written);
  Require(again == map);
  Require(DataSaveLoad::Serialize(again) == written);
  for (const auto& [key, value] : map) {
    if (!value) continue;
    TryDecode<int>(*value);
    TryDecode<int64_t>(*value);
    TryDecode<bool>(*value);
    TryDecode<std::string>(*value);
    TryDecode<publisher_sdk::VantrelDateTime>(*value);
  }
  return 0;
}
