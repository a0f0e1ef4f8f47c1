#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "services/publisher_sdk/dwh/dwh_log.h"

namespace publisher_sdk {

// Sums of resource flows, sent as one resource message per kind of flow
// every 5 seconds and at every stop. Nothing in the game feeds it. One per
// SDK, made on first use; any thread.
class ResourceCounter : public InternalLogManager {
 public:
  static constexpr const char* kClassTag = "ResourceCounter";

  struct ResourceInfo {
    int MaxPassedLevel = 0;
    publisher_sdk::FlowType FlowType = publisher_sdk::FlowType::Source;
    std::string ItemType, ItemId, Currency;
    bool operator==(const ResourceInfo&) const = default;
  };
  struct ResourceInfoHash {
    size_t operator()(const ResourceInfo& info) const;
  };

  explicit ResourceCounter(VantrelSdk& sdk);

  void Summarize(int level, publisher_sdk::FlowType flowType, std::string itemType, std::string itemId,
                 std::string currency, int64_t amount);
  // Queues a resource message for every sum and forgets the sums.
  void FlushCountMap();

 private:
  std::mutex mutex_;
  std::unordered_map<ResourceInfo, int64_t, ResourceInfoHash> countMap_;
};

}  // namespace publisher_sdk
