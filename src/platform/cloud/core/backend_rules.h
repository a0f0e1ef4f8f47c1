#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

// What the backend enforces beyond its own limits, read from the title's
// settings ("backend/title.json" among the resources): the statistics a
// player may post and their bounds, the fields of each user-data record that
// other players may read, and the stores with their items (the title
// configuration is the custom data of one).
struct BackendRules {
  static constexpr std::string_view kResourceName = "backend/title";

  struct StatisticBounds {
    int32_t min = 0;
    int32_t max = 0;
  };
  struct Item {
    std::string itemId;
    // JSON text.
    std::string customData;
  };
  struct Store {
    std::string catalogVersion;
    std::string storeId;
    std::vector<Item> items;
  };

  // A statistic not named here cannot be posted.
  std::map<std::string, StatisticBounds, std::less<>> statistics;
  // Key of a user-data record to the members of its JSON object that any
  // logged-in player may read. A record not named here is its owner's only.
  std::map<std::string, std::vector<std::string>, std::less<>> publicFields;
  std::vector<Store> stores;

  // The rules a JSON text describes; nothing (and `error` says why) for text
  // that is not such a record.
  static std::optional<BackendRules> Parse(std::string_view text, std::string& error);
  // The file "backend/title.json" under a resources folder.
  static std::optional<BackendRules> LoadFromResources(const std::string& resourcesDir, std::string& error);

  const Store* FindStore(std::string_view catalogVersion, std::string_view storeId) const;
};

}  // namespace cloud
