#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/rewards/gift_type.h"
#include "economy/rewards/home_reward_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reactive/reactive.h"
#include "progression/achievements/achievement_database.h"
#include "shell/core/event_dispatcher.h"

namespace engine {
class Engine;
}

namespace progression {

// What the achievements read of home decoration, which is built after this
// subsystem: the app links it in. Left empty, the catalogue reads as empty.
struct AchievementLinks {
  explicit AchievementLinks(engine::Engine&) {}
  static AchievementLinks& Of(engine::Engine& engine);

  // The concept of every item of the decor catalogue, slot by slot.
  std::function<std::vector<economy::ConceptType>()> decorCatalogue;
};

// The achievements: a few lifetime counters of the player's progress (levels
// passed, skins owned, the best pet-bird star, complete decor packs, the
// best happy score), turned into claimable achievements by fixed, inclusive
// thresholds. The counters are stored under "achievement_tracker", the
// state of each achievement under "achievement_progress"; both are written
// at every change, together.
//
// A component of the application root, dormant: nothing in the game calls
// Init or posts its events, and no screen lists or claims achievements; the
// developer tools and tests start it. The event bus belongs to the scene,
// so a started tracker listens again after every scene load.
class AchievementController : public engine::Component {
 public:
  // Decor packs 1 to 8 are the concepts Basic to Cyberpunk.
  static constexpr int kDecorPacks = 8;

  struct AchievementTracker {
    int levelPass = 0;
    int birdSkin = 0;
    int branchSkin = 0;
    int themeSkin = 0;
    int birdMaxStar = 0;
    std::array<bool, kDecorPacks> fullDecorPack{};
    int maxHappyPoint = 0;

    // Counters from the profile as it is now (the bests start at 0).
    void Init();
  };

  struct AchievementRewardRuntime {
    economy::GiftType giftType = economy::GiftType::None;
    // From the reward table.
    std::string Icon;
    std::string RewardAnim;
    int amount = 0;

    AchievementRewardRuntime() = default;
    // A range is drawn here, once.
    explicit AchievementRewardRuntime(const shell::GiftRewardShow& line);
    void InitIconAndAnimFromDB();
    // Grants it, with no cloud push.
    void Claim() const;
  };

  struct AchievementDataRuntime {
    // A stored id outside the catalogue's range is kept as it was stored.
    int id = 0;
    bool isClaim = false;
    bool isCanClaim = false;
    std::string Icon;
    std::string textDescription;
    std::vector<AchievementRewardRuntime> rewardList;

    AchievementDataRuntime() = default;
    explicit AchievementDataRuntime(const AchievementData& data);
  };

  // ---- run time ----
  AchievementTracker _tracker;
  std::vector<AchievementDataRuntime> achievementData;

  // The root's tracker, or nullptr.
  static AchievementController* Instance();

  void Init();
  bool initialized() const { return initialized_; }
  void TrackerInit();
  void InitAchievementData();
  void RegisterAllListener();
  // Marks met every unclaimed achievement whose condition holds (met stays
  // met), then stores the states.
  void CheckFinishAchievement();

  static int CheckLevelPass();
  static int BirdSkinOwn();
  static int BranchSkinOwn();
  static int ThemeSkinOwn();
  // Per pack: no item of its concept in the catalogue is missing from the
  // owned decor.
  static std::array<bool, kDecorPacks> DecorPackOwn();

  void SaveDataTracker();
  void SaveAchievementProgress();

  // The state of an achievement, or nullptr.
  const AchievementDataRuntime* Find(AchievementId id) const;

  // The stored forms, and stored texts read back (nothing for text that is
  // not such a value).
  static std::string TrackerToJson(const AchievementTracker& tracker);
  static std::optional<AchievementTracker> ParseTracker(std::string_view text, std::string* error = nullptr);
  static std::string ProgressToJson(const std::vector<AchievementDataRuntime>& states);
  static std::optional<std::vector<AchievementDataRuntime>> ParseProgress(std::string_view text,
                                                                          std::string* error = nullptr);

 private:
  // One counter's update from an event, stored with the states it meets.
  void OnEvent(const std::function<void(const shell::EventPayload&)>& update, const shell::EventPayload& payload);
  bool Met(const AchievementDataRuntime& state) const;

  bool initialized_ = false;
  engine::SubscriptionBag listeners_;
  engine::Subscription sceneLoaded_;
};

}  // namespace progression
