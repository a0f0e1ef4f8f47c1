#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/popups/gift_reward_show.h"

namespace engine {
class Engine;
}

namespace progression {

enum class AchievementId : int {
  Pass100LevelCampaign = 0,
  Pass500LevelCampaign = 1,
  Pass1000LevelCampaign = 2,
  BirdBranchTheme5 = 3,
  BirdBranchTheme10 = 4,
  UpdateBirdStar1 = 5,
  UpdateBirdStar2 = 6,
  UpdateBirdStar3 = 7,
  UpdateBirdStar4 = 8,
  UpdateBirdStar5 = 9,
  OwnDecorPack1 = 10,
  OwnDecorPack2 = 11,
  OwnDecorPack3 = 12,
  OwnDecorPack4 = 13,
  OwnDecorPack5 = 14,
  OwnDecorPack6 = 15,
  OwnDecorPack7 = 16,
  OwnDecorPack8 = 17,
  MaxHappyScore100 = 18,
  MaxHappyScore500 = 19,
  MaxHappyScore1000 = 20,
};
inline constexpr int kAchievementIdCount = 21;

std::string_view AchievementIdName(AchievementId id);
std::optional<AchievementId> AchievementIdFromName(std::string_view name);

// One achievement of the catalogue.
struct AchievementData {
  AchievementId id = AchievementId::Pass100LevelCampaign;
  std::string icon;
  std::string textDescription;
  std::vector<shell::GiftRewardShow> achievementRewards;
};

// The achievement catalogue, the table "tables/AchievementDatabase":
// {"allData": [{"id", "icon", "textDescription", "achievementRewards":
// [{"type", "amount" | "isRange", "minAmount", "maxAmount"}]}]}, ids and
// kinds by name. A row naming no id or reward kind, repeating an id or with
// an amount below 1 (an empty range) is left out with one log line naming
// the table and the row.
class AchievementDatabase {
 public:
  static constexpr std::string_view kResourceName = "tables/AchievementDatabase";

  std::vector<AchievementData> allData;

  static const AchievementDatabase& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, AchievementDatabase table);
  static std::optional<AchievementDatabase> Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace progression
