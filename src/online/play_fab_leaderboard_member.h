#pragma once

#include <optional>
#include <string>

#include "platform/cloud/cloud_client.h"

namespace online {

// One leaderboard row, as every leaderboard read returns it. Positions
// start at 0 (shown as position + 1); the statistic is decimal text. The
// avatar and the country come only with a read that asks for profiles
// (the country only when the profile has a location, empty when that names
// none).
struct PlayFabLeaderboardMember {
  int position = 0;
  std::string name;
  std::string statistic;
  std::string id;
  std::optional<std::string> linkAvatar;
  std::optional<std::string> countryCode;

  static PlayFabLeaderboardMember FromEntry(const cloud::PlayerLeaderboardEntry& entry) {
    PlayFabLeaderboardMember row;
    row.position = entry.position;
    row.name = entry.displayName;
    row.statistic = std::to_string(entry.statValue);
    row.id = entry.playFabId;
    if (entry.profile) {
      row.linkAvatar = entry.profile->avatarUrl;
      // The first location's country, empty when it names none.
      if (!entry.profile->locations.empty()) row.countryCode = entry.profile->locations.front().countryCode;
    }
    return row;
  }
};

}  // namespace online
