/*
 * Adds up amounts per level, flow type, item and currency, and turns the sums into resource
 * messages. Summarize fills countMap_ under mutex_. FlushCountMap, run by the stop step and by a
 * five-second schedule that the constructor sets up, empties the map and logs what it took.
 */
#include "services/publisher_sdk/counters/resource_counter.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/threads/vantrel_thread_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

size_t ResourceCounter::ResourceInfoHash::operator()(const ResourceInfo& info) const {
  const auto text = [](const std::string& s) { return static_cast<uint32_t>(std::hash<std::string>{}(s)); };
  // Multiplication binds tighter than ^, and unsigned arithmetic wraps, so large values cannot
  // cause a signed overflow.
  uint32_t hash = static_cast<uint32_t>(info.MaxPassedLevel) * 397u ^ static_cast<uint32_t>(info.FlowType);
  hash = hash * 397u ^ text(info.ItemType);
  hash = hash * 397u ^ text(info.ItemId);
  hash = hash * 397u ^ text(info.Currency);
  return hash;
}

ResourceCounter::ResourceCounter(VantrelSdk& sdk) : InternalLogManager(sdk) {
  sdk_.host().OnGameStop(kClassTag, 0, [this] { FlushCountMap(); });
  sdk_.threads().Schedule("ResourceCounter.FlushCountMap", [this] { FlushCountMap(); }, std::chrono::seconds(5));
}

void ResourceCounter::Summarize(int level, publisher_sdk::FlowType flowType, std::string itemType,
                                std::string itemId, std::string currency, int64_t amount) {
  ResourceInfo key{level, flowType, std::move(itemType), std::move(itemId), std::move(currency)};
  std::lock_guard lock(mutex_);
  int64_t& sum = countMap_[std::move(key)];
  // A sum past the 64-bit range stays at its bound.
  if (amount > 0 && sum > INT64_MAX - amount) {
    sum = INT64_MAX;
  } else if (amount < 0 && sum < INT64_MIN - amount) {
    sum = INT64_MIN;
  } else {
    sum += amount;
  }
}

void ResourceCounter::FlushCountMap() {
  std::vector<std::pair<ResourceInfo, int64_t>> sums;
  {
    std::lock_guard lock(mutex_);
    // Copied and cleared under one lock, so two flushes never send the same sum, and the logging
    // below runs with mutex_ free.
    sums.assign(countMap_.begin(), countMap_.end());
    countMap_.clear();
  }
  for (auto& [info, amount] : sums) {
    ResourceLog(info.MaxPassedLevel, info.FlowType, info.ItemType, info.ItemId, info.Currency, amount);
  }
}

}  // namespace publisher_sdk
