// The achievements in the real game, started as the developer tools start
// them: one table of profiles and events against what becomes met.
#include "progression/achievements/achievement_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "home/decoration_database.h"
#include "platform/engine/scene/scene_manager.h"
#include "progression/support/feature_run.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_fader.h"
#include "support/log_capture.h"

namespace progression {
namespace {

using economy::ConceptType;
using economy::DecorType;
using shell::EventID;
using shell::Json;
using A = AchievementId;

// A list of `count` stored entries of the form `entry(i)`.
std::string ListOf(int count, const std::function<Json(int)>& entry) {
  // Starts as an explicit array, so that a count of zero gives an empty list and not a JSON null.
  Json list = Json::array();
  for (int i = 0; i < count; ++i) list.push_back(entry(i));
  return shell::DumpJson(list);
}
std::string BirdSkins(int count) {
  // Bird ids run from 1 to `count`, each with skin 0, so no bird and skin pair repeats.
  return ListOf(count, [](int i) { return Json{{"idBird", i + 1}, {"idSkin", 0}}; });
}
std::string Ids(int count) {
  // Plain ids from 0 to `count` - 1, the form used for branch and theme skins.
  return ListOf(count, [](int i) { return Json(i); });
}
std::string Decor(const std::vector<home::DecorIden>& keys) { return shell::DumpJson(Json(keys)); }

// Builds a decoration catalogue with one slot per pair and one item per concept in it. The number
// of slots that list a concept is thus the number of items its pack asks for.
home::DecorationDatabase Catalogue(const std::vector<std::pair<DecorType, std::vector<ConceptType>>>& slots) {
  home::DecorationDatabase table;
  for (const auto& [type, concepts] : slots) {
    home::DecorItemDatabase slot;
    slot.decorType = type;
    for (ConceptType c : concepts) slot.data.push_back({type, c, economy::GiftType::None});
    table.listDecorItem.push_back(slot);
  }
  return table;
}

// An event to post. The payload stays 0 for events whose row gives no value, such as a passed
// level, where the count comes from the profile.
struct Event {
  EventID id;
  int payload = 0;
};

// One row of the table: what the profile holds before the tracker starts, the events posted
// afterwards, and the achievements that must then be met. Rows name just the fields they care
// about; the rest keep these defaults.
struct Case {
  const char* what = "";
  int currentLevel = 1;
  // Zero means that Start leaves the profile's own value alone.
  int birdSkins = 0, branchSkins = 0, themeSkins = 0;
  // Stored before the start; empty: none.
  std::string tracker = {};
  // Installed for every row, so a row that names no catalogue runs on an empty one.
  home::DecorationDatabase decor = {};
  std::vector<home::DecorIden> ownedDecor = {};
  std::vector<Event> events = {};
  // Compared as a whole, so an achievement met by mistake fails the row just as a missing one
  // does.
  std::set<A> met = {};
};

// Holds the running game and gives the tests their three steps: Start prepares a profile and
// initialises the tracker, Post sends an event, and Met reads back the result.
class AchievementTest : public ::testing::Test {
 protected:
  // Starts a new game and stores the row's profile before calling Init, because Init reads the
  // stored tracker. Emplacing destroys the game of the row before, so references into that one
  // must not be used after this call.
  AchievementController& Start(const Case& c) {
    game.emplace("achievements");
    game->Start(c.currentLevel);
    shell::UseProfile profile = game->profile();
    profile.SetCurrentLevel(c.currentLevel);
    if (c.birdSkins) profile.SetOwnedBirdSkin(BirdSkins(c.birdSkins));
    if (c.branchSkins) profile.SetOwnedBranchSkin(Ids(c.branchSkins));
    if (c.themeSkins) profile.SetOwnedThemeSkin(Ids(c.themeSkins));
    if (!c.tracker.empty()) profile.SetAchievementTracker(c.tracker);
    // Written in either case, unlike the skins above, so that a row owning nothing does not depend
    // on what the start stored.
    profile.SetOwnedDecorItem(c.ownedDecor.empty() ? std::string() : Decor(c.ownedDecor));
    home::DecorationDatabase::Install(game->engine(), c.decor);
    AchievementController* tracker = AchievementController::Instance();
    // EXPECT and not ASSERT, since a fatal assertion can be used only in functions that return
    // void.
    EXPECT_NE(tracker, nullptr);
    EXPECT_FALSE(tracker->initialized()) << "nothing in the game starts the tracker";
    tracker->Init();
    return *tracker;
  }
  static void Post(const Event& event) { shell::EventDispatcher::Instance().PostEvent(event.id, event.payload); }
  // The ids of the states that can be claimed, as a set, so that the order of the tracker's list
  // does not matter.
  static std::set<A> Met(const AchievementController& tracker) {
    std::set<A> met;
    for (const auto& state : tracker.achievementData) {
      if (state.isCanClaim) met.insert(static_cast<A>(state.id));
    }
    return met;
  }

  // Optional, so that a test can replace the game with a new one while it runs, as the table does
  // for each row.
  std::optional<testing::FeatureRun> game;
};

TEST_F(AchievementTest, EventsAndProfilesMeetTheirThresholds) {
  using D = DecorType;
  using K = ConceptType;
  // Basic and Cyberpunk have two items each, one per slot, and Forest has one.
  const home::DecorationDatabase twoSlots =
      Catalogue({{D::Wall, {K::Basic, K::Forest, K::Cyberpunk}}, {D::Sofa, {K::Basic, K::Cyberpunk}}});
  // Levels passed are the current level less one, and the count has to exceed the threshold: 102
  // gives 101 and meets the first, 101 gives 100 and does not. Happy points and stars keep their
  // highest value, so 500 followed by 200 still counts as 500, and reaching the threshold is
  // enough there. The skin achievement needs five of each of the three kinds. The first row posts
  // no event, so its high level and many skins meet nothing.
  const Case cases[] = {
      {.what = "a first start meets nothing", .currentLevel = 500, .birdSkins = 12, .branchSkins = 12,
       .themeSkins = 12, .decor = twoSlots},
      {.what = "level 102 has passed 101 levels", .currentLevel = 102, .events = {{EventID::PASS_LEVEL}},
       .met = {A::Pass100LevelCampaign}},
      {.what = "level 101 has passed 100, not 101", .currentLevel = 101, .events = {{EventID::PASS_LEVEL}}},
      {.what = "levels 501 and 1001 passed", .currentLevel = 1002, .events = {{EventID::PASS_LEVEL}},
       .met = {A::Pass100LevelCampaign, A::Pass500LevelCampaign, A::Pass1000LevelCampaign}},
      {.what = "skins 5, 5 and 4", .birdSkins = 5, .branchSkins = 5, .themeSkins = 4,
       .events = {{EventID::OWN_BIRD_SKIN}, {EventID::OWN_BRANCH_SKIN}, {EventID::OWN_THEME_SKIN}}},
      {.what = "skins 5, 5 and 5", .birdSkins = 5, .branchSkins = 5, .themeSkins = 5,
       .events = {{EventID::OWN_BIRD_SKIN}, {EventID::OWN_BRANCH_SKIN}, {EventID::OWN_THEME_SKIN}},
       .met = {A::BirdBranchTheme5}},
      {.what = "star 3 after a stored 4 keeps 4",
       .tracker = R"({"levelPass":0,"birdSkin":0,"branchSkin":0,"themeSkin":0,"birdMaxStar":4,)"
                  R"("fullDecorPack":[false,false,false,false,false,false,false,false],"maxHappyPoint":0})",
       .events = {{EventID::UPSTAR_BIRD, 3}},
       .met = {A::UpdateBirdStar1, A::UpdateBirdStar2, A::UpdateBirdStar3, A::UpdateBirdStar4}},
      {.what = "star 5", .events = {{EventID::UPSTAR_BIRD, 5}},
       .met = {A::UpdateBirdStar1, A::UpdateBirdStar2, A::UpdateBirdStar3, A::UpdateBirdStar4, A::UpdateBirdStar5}},
      {.what = "happy 500 then 200", .events = {{EventID::UPDATE_HAPPY_POINT, 500}, {EventID::UPDATE_HAPPY_POINT, 200}},
       .met = {A::MaxHappyScore100, A::MaxHappyScore500}},
      {.what = "happy 99", .events = {{EventID::UPDATE_HAPPY_POINT, 99}}},
      {.what = "an empty decor catalogue and nothing owned: every pack is whole",
       .events = {{EventID::OWN_DECOR}},
       .met = {A::OwnDecorPack1, A::OwnDecorPack2, A::OwnDecorPack3, A::OwnDecorPack4, A::OwnDecorPack5,
               A::OwnDecorPack6, A::OwnDecorPack7, A::OwnDecorPack8}},
      {.what = "pack 1 is Basic and pack 8 Cyberpunk; unknown concepts are left out",
       .decor = twoSlots,
       .ownedDecor = {{D::Wall, K::Cyberpunk}, {D::Sofa, K::Cyberpunk}, {D::Wall, K::Basic},
                      {D::Wall, static_cast<K>(12)}},
       .events = {{EventID::OWN_DECOR}},
       // Sofa's Basic and Wall's Forest are missing; the concepts with no
       // item in the catalogue count as whole.
       .met = {A::OwnDecorPack3, A::OwnDecorPack4, A::OwnDecorPack5, A::OwnDecorPack6, A::OwnDecorPack7,
               A::OwnDecorPack8}},
      {.what = "None items of the catalogue belong to no pack",
       .decor = Catalogue({{D::Wall, {K::None}}}),
       .events = {{EventID::OWN_DECOR}},
       .met = {A::OwnDecorPack1, A::OwnDecorPack2, A::OwnDecorPack3, A::OwnDecorPack4, A::OwnDecorPack5,
               A::OwnDecorPack6, A::OwnDecorPack7, A::OwnDecorPack8}},
      {.what = "an item owned twice leaves its pack short", .decor = Catalogue({{D::Wall, {K::Basic, K::Forest}}}),
       .ownedDecor = {{D::Wall, K::Basic}, {D::Wall, K::Basic}}, .events = {{EventID::OWN_DECOR}},
       .met = {A::OwnDecorPack3, A::OwnDecorPack4, A::OwnDecorPack5, A::OwnDecorPack6, A::OwnDecorPack7,
               A::OwnDecorPack8}},
  };
  for (const Case& c : cases) {
    // Names the row in the output of each failure inside the loop.
    SCOPED_TRACE(c.what);
    AchievementController& tracker = Start(c);
    for (const Event& event : c.events) Post(event);
    EXPECT_EQ(Met(tracker), c.met);
    // Progress has one stored state per catalogue entry, whichever events were posted.
    EXPECT_EQ(AchievementController::ParseProgress(game->profile().AchievementProgress())->size(),
              AchievementDatabase::Of(game->engine()).allData.size());
    // What is stored reads back as what is held.
    const auto stored = AchievementController::ParseTracker(game->profile().AchievementTracker());
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(stored.has_value());
    // Both sides go through the same JSON conversion, so the comparison covers each value that is
    // stored.
    EXPECT_EQ(AchievementController::TrackerToJson(*stored), AchievementController::TrackerToJson(tracker._tracker));
  }
}

TEST_F(AchievementTest, AFirstStartStoresZerosAndOneStatePerCatalogueEntry) {
  // The level is well above 100, yet the stored count below is 0: starting the tracker does not
  // count what the profile already has.
  AchievementController& tracker = Start({.currentLevel = 300});
  EXPECT_EQ(game->profile().AchievementTracker(),
            R"({"levelPass":0,"birdSkin":0,"branchSkin":0,"themeSkin":0,"birdMaxStar":0,)"
            R"("fullDecorPack":[false,false,false,false,false,false,false,false],"maxHappyPoint":0})");
  const Json states = Json::parse(game->profile().AchievementProgress());
  ASSERT_EQ(states.size(), static_cast<size_t>(kAchievementIdCount)) << "the shipped catalogue has every id";
  for (size_t i = 0; i < states.size(); ++i) {
    // The position in the list equals the id; the next test relies on this when it edits states by
    // index.
    EXPECT_EQ(states[i]["id"], static_cast<int>(i));
    EXPECT_EQ(states[i]["isClaim"], false);
    EXPECT_EQ(states[i]["isCanClaim"], false);
    // Each state carries its own copy of the rewards, so an entry stored without any would show up
    // here.
    EXPECT_FALSE(states[i]["rewardList"].empty());
  }
  EXPECT_EQ(tracker.achievementData.size(), static_cast<size_t>(kAchievementIdCount));
}

TEST_F(AchievementTest, MetStaysMetStoredStatesAreKeptAndEventsAreHeardAfterASceneLoad) {
  // 149 levels passed, enough for the first threshold and no other.
  Case c{.currentLevel = 150};
  AchievementController& first = Start(c);
  Post({EventID::PASS_LEVEL});
  ASSERT_TRUE(first.Find(A::Pass100LevelCampaign)->isCanClaim);
  // Falls back to 19 passed levels, far below the 100 just met, to tell the count from the
  // achievement: the count drops, the claimable state does not.
  game->profile().SetCurrentLevel(20);
  Post({EventID::PASS_LEVEL});
  EXPECT_EQ(first._tracker.levelPass, 19) << "the level count follows the profile";
  EXPECT_TRUE(first.Find(A::Pass100LevelCampaign)->isCanClaim) << "met stays met";

  // A stored state keeps its rewards, even when the catalogue's changed.
  Json states = Json::parse(game->profile().AchievementProgress());
  // Index 0 is Pass100LevelCampaign and index 1 Pass500LevelCampaign. The first gets a single
  // reward of 7, the second is marked as claimed.
  states[0]["rewardList"] = Json::array({Json{{"giftType", static_cast<int>(economy::GiftType::Gem)}, {"amount", 7}}});
  states[1]["isClaim"] = true;
  // Kept in a local string because the next line destroys the first game. The second one gets this
  // text before Init, as if it had been saved earlier.
  const std::string stored = shell::DumpJson(states);
  game.emplace("achievements-again");
  game->Start(600);
  game->profile().SetAchievementProgress(stored);
  AchievementController& again = *AchievementController::Instance();
  again.Init();
  // Stored states are matched to the catalogue by id; adding the catalogue's entries on top would
  // make the list longer.
  ASSERT_EQ(again.achievementData.size(), static_cast<size_t>(kAchievementIdCount)) << "no second state for an id";
  EXPECT_EQ(again.Find(A::Pass100LevelCampaign)->rewardList.size(), 1u);
  EXPECT_EQ(again.Find(A::Pass100LevelCampaign)->rewardList[0].amount, 7);
  Post({EventID::PASS_LEVEL});
  EXPECT_TRUE(again.Find(A::Pass100LevelCampaign)->isCanClaim);
  // 599 levels are passed here, which would meet 500 if the state were not already claimed.
  EXPECT_FALSE(again.Find(A::Pass500LevelCampaign)->isCanClaim) << "a claimed state is not checked again";

  shell::GameController::Instance()->LoadScene(shell::SceneName::GAME_PLAY);
  // Waits until the gameplay screen exists and the fade is over, so that the event below is posted
  // after the scene change is complete.
  ASSERT_TRUE(game->WaitFor([&] { return game->Screen() && !shell::SceneFader::IsFading(); }, 10));
  Post({EventID::UPDATE_HAPPY_POINT, 120});
  // Read through the same reference as before the load: the tracker lives on across scenes and
  // still listens.
  EXPECT_EQ(again._tracker.maxHappyPoint, 120);
  EXPECT_TRUE(again.Find(A::MaxHappyScore100)->isCanClaim);
}

TEST_F(AchievementTest, UnreadableStoredValuesAreReportedAndStartOver) {
  game.emplace("achievements");
  game->Start(50);
  // Two kinds of damage: here valid JSON with text where a number belongs, and on the next line
  // JSON that breaks off in the middle.
  game->profile().SetAchievementTracker("{\"levelPass\":\"many\"}");
  game->profile().SetAchievementProgress("[{\"id\":");
  const int coins = game->profile().Coin();
  // Begins after the game has started, so the counts below cover what Init logs.
  test_support::LogCapture log;
  AchievementController& tracker = *AchievementController::Instance();
  tracker.Init();
  // One report for each stored value, found by its quoted key.
  EXPECT_EQ(log.Count("\"achievement_tracker\""), 1);
  EXPECT_EQ(log.Count("\"achievement_progress\""), 1);
  EXPECT_EQ(tracker._tracker.levelPass, 0);
  // The states are built anew from the catalogue, one per id, as on a first start.
  EXPECT_EQ(tracker.achievementData.size(), static_cast<size_t>(kAchievementIdCount));
  // Init also replaces the damaged text in the profile, so the next start can read it.
  EXPECT_TRUE(AchievementController::ParseTracker(game->profile().AchievementTracker()).has_value());
  // Starting over changes no coins: a rebuilt state is not a payout.
  EXPECT_EQ(game->profile().Coin(), coins);
}

}  // namespace
}  // namespace progression
