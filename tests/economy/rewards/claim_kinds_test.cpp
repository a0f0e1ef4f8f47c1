// Every reward kind claimed once, each with exactly its effect on the
// profile, the events it posts and what it hands to the home; the cloud push
// of a synced claim; the resource log of the currencies.

#include <gtest/gtest.h>

#include <any>
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "economy/rewards/economy_links.h"
#include "economy/rewards/gift_database.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"
#include "services/ads_analytics/admob_ads.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/vantrel_sdk.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace economy {
namespace {

// What a claim can change, read from the profile and from what the game's
// links and listeners were handed.
struct Observed {
  // Expect changes these by the same names that Look fills in. A misspelt name there would add a
  // new entry and make the comparison fail rather than pass unnoticed.
  std::map<std::string, int> counters;
  // The stored text as it is, so a change in its order or form counts as a change too.
  std::string ownedBirds, currentBirds, ownedBranches, ownedThemes;
  int currentBranch = 0, currentTheme = 0;
  std::vector<std::string> home;
  std::vector<std::string> events;

  // Compares every member, so a claim that does something extra fails just like one that does too
  // little.
  bool operator==(const Observed&) const = default;
};

class ClaimKindsTest : public ::testing::Test {
 protected:
  // Static because the constructor calls it to build app, when the members declared after app do
  // not exist yet.
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  // The scene holds nothing but the ads object. The links and listeners are put in place after the
  // boot, so the lists they fill hold only what happens from then on.
  ClaimKindsTest() : app(Options()) {
    app.engine().scenes().Register("Scene", [](engine::Engine& e) {
      e.CreateObject("Ads")->AddComponent<ads_analytics::AdmobAds>();
    });
    app.Boot("Scene");
    EconomyLinks& links = EconomyLinks::Of(app.engine());
    links.pushCloudRecord = [this](SyncTable table) { pushes.push_back(table); };
    links.unlockPetBird = [this](int id) { home.push_back("bird " + std::to_string(id)); };
    links.addBirdPieces = [this](int id, int n) { home.push_back("pieces " + std::to_string(id) + "x" + std::to_string(n)); };
    links.addSpecialPieces = [this](int n) { home.push_back("special x" + std::to_string(n)); };
    links.ownDecor = [this](DecorType type, ConceptType conceptType) {
      home.push_back("decor " + std::to_string(static_cast<int>(type)) + "/" +
                     std::to_string(static_cast<int>(conceptType)));
    };
    // Only these events are recorded; a new event posted by a claim stays unseen here until its id
    // is added.
    for (shell::EventID id : {shell::EventID::MINI_GAME_CONNECT_BIRD_EGG, shell::EventID::MINI_GAME_TRIPLE_BIRD_EGG,
                              shell::EventID::CLAIM_TICKIT_PVP, shell::EventID::CHANGE_COIN, shell::EventID::CHANGE_GEM,
                              shell::EventID::BUY_COMPLETE_IAP_BIRD_HOMEDECOR,
                              shell::EventID::TICKIT_PLAY_WITH_BIRD_HOME_DECOR, shell::EventID::REMOVE_ADS}) {
      heard.Add(shell::EventDispatcher::Instance().RegisterListener(id, [this, id](const shell::EventPayload& payload) {
        // An entry is the event's number, followed by a colon and the value if the payload holds
        // an int: a coin event carrying 30 becomes "18:30". The pointer form of any_cast gives
        // null for other payloads instead of throwing.
        std::string entry = std::to_string(static_cast<int>(id));
        if (const int* value = std::any_cast<int>(&payload)) entry += ":" + std::to_string(*value);
        events.push_back(entry);
      }));
    }
  }

  GiftDatabase& db() { return GiftDatabase::Of(app.engine()); }
  shell::UseProfile profile() { return shell::UseProfile::Current(); }

  // Takes a full copy, including all home calls and events so far. Two snapshots therefore differ
  // by just what happened between them, and the lists need no clearing in a sweep.
  Observed Look() {
    const shell::UseProfile p = profile();
    Observed o;
    o.counters = {{"coin", p.Coin()},
                  {"gem", p.Gem()},
                  {"addBranch", p.CurrentNumAddBranch()},
                  {"return", p.CurrentNumReturn()},
                  {"bomb", p.CurrentNumRemoveBomb()},
                  {"cage", p.CurrentNumRemoveCage()},
                  {"egg", p.CurrentNumRemoveEgg()},
                  {"sleep", p.CurrentNumRemoveSleep()},
                  {"jail", p.CurrentNumRemoveJail()},
                  {"removeAds", p.IsRemoveAds() ? 1 : 0},
                  {"tickets", p.AdsAndIapTickit()},
                  {"careTickets", p.AdsAndIapTickitPlayWithBirdHomdeDecor()},
                  {"turns", app.engine().prefs().GetInt("connect_bird_turn_buy", 0)}};
    o.ownedBirds = p.OwnedBirdSkin();
    o.currentBirds = p.CurrentBirdSkin();
    o.ownedBranches = p.OwnedBranchSkin();
    o.ownedThemes = p.OwnedThemeSkin();
    o.currentBranch = p.CurrentBranchSkin();
    o.currentTheme = p.CurrentTheme();
    o.home = home;
    o.events = events;
    return o;
  }

  test_support::LogCapture log;
  engine::HeadlessApp app;
  std::vector<SyncTable> pushes;
  std::vector<std::string> home;
  std::vector<std::string> events;
  // Declared last and so destroyed first, before the lists its listeners write to.
  engine::SubscriptionBag heard;
};

// The effect the reward table gives each kind, written out from its value
// ranges, so the claim's own dispatch is checked against it.
Observed Expect(Observed before, GiftType kind, int amount) {
  const int v = static_cast<int>(kind);
  Observed after = std::move(before);
  auto add = [&](const char* counter) { after.counters[counter] += amount; };
  if (kind == GiftType::Coin) {
    add("coin");
    // The event carries the balance from before the grant. The counter has already been raised, so
    // the amount is taken off again: 100 coins plus 5 give "18:100".
    after.events.push_back("18:" + std::to_string(after.counters["coin"] - amount));
  } else if (kind == GiftType::Gem) {
    add("gem");
    after.events.push_back("21:" + std::to_string(after.counters["gem"] - amount));
  } else if (v == 47) {
    add("addBranch");
  } else if (v == 48) {
    add("return");
  } else if (v >= 49 && v <= 53) {
    // The range test keeps the index within the five names: 49 gives 0, the bomb, and 53 gives 4,
    // the jail.
    add(std::vector<const char*>{"bomb", "cage", "egg", "sleep", "jail"}[static_cast<size_t>(v - 49)]);
  } else if (v == 78) {
    // Set rather than added to, as it is a flag, and no event is expected: the REMOVE_ADS event is
    // not the claim's to post.
    after.counters["removeAds"] = 1;
  } else if (v == 79 || v == 92) {
    // Both egg kinds feed the same turn counter and differ only in the event they post.
    add("turns");
    after.events.push_back(v == 79 ? "9" : "10");
  } else if (v == 143) {
    add("tickets");
    after.events.push_back("15");
  } else if (v >= 145 && v <= 150) {
    // 145 to 150 become birds 6 to 11. The amount is not handed on, since a bird is unlocked
    // rather than counted. The last two, birds 10 and 11, post an event as well.
    after.home.push_back("bird " + std::to_string(v - 139));
    if (v >= 149) after.events.push_back("22:" + std::to_string(v - 139));
  } else if (v >= 212 && v <= 217) {
    // 212 to 217 become birds 0 to 5, which completes the run of ids begun by the range above.
    after.home.push_back("bird " + std::to_string(v - 212));
  } else if (v >= 251 && v <= 262) {
    // Piece ids start at 1, not 0: 251 gives "pieces 1x5" for an amount of 5, and 262 gives id 12.
    after.home.push_back("pieces " + std::to_string(v - 250) + "x" + std::to_string(amount));
  } else if (v == 263) {
    after.home.push_back("special x" + std::to_string(amount));
  } else if (v == 264) {
    add("careTickets");
    after.events.push_back("23");
  }
  // A kind that matched no branch comes back unchanged, which is itself an expectation: claiming
  // it must do nothing.
  return after;
}

// Each lookup gives an optional, and the test is whether it holds a value, so a skin with id 0
// would still count.
bool IsSkinKind(GiftType kind) {
  return GiftDatabase::BirdSkinOf(kind) || GiftDatabase::BranchIdOf(kind) || GiftDatabase::ThemeIdOf(kind);
}

TEST_F(ClaimKindsTest, EveryKindHasExactlyItsEffect) {
  constexpr int kAmount = 5;
  int checked = 0;
  // Starts below 0 and runs on to 400 so that numbers without a kind are claimed too and must have
  // no effect.
  for (int v = -1; v <= 400; ++v) {
    const auto kind = static_cast<GiftType>(v);
    if (IsSkinKind(kind)) continue;  // the skin kinds' own test below
    SCOPED_TRACE(GiftTypeName(kind));
    // Taken anew for each kind, because the effects of earlier claims stay in the profile.
    const Observed before = Look();
    std::optional<std::pair<DecorType, ConceptType>> decor = GiftDatabase::DecorOf(kind);
    Observed expected = Expect(before, kind, kAmount);
    // The pair comes from DecorOf itself, so this sweep only proves that the claim passes it on
    // unchanged. Whether the pair is the right one is checked by name in the next test.
    if (decor) {
      expected.home.push_back("decor " + std::to_string(static_cast<int>(decor->first)) + "/" +
                              std::to_string(static_cast<int>(decor->second)));
    }
    db().Claim(kind, kAmount);
    EXPECT_EQ(Look(), expected);
    ++checked;
  }
  // Guards against a lookup that suddenly takes most kinds for skins, which would skip them and
  // let the sweep pass with little tested.
  EXPECT_GT(checked, 200) << "the sweep reached the kinds";
  EXPECT_TRUE(pushes.empty()) << "nothing is pushed without isSaveData";
}

TEST_F(ClaimKindsTest, DecorKindsMapByNameNotByPosition) {
  struct Case {
    GiftType kind;
    DecorType type;
    ConceptType conceptType;
  };
  const Case cases[] = {{GiftType::WallBasic, DecorType::Wall, ConceptType::Basic},
                        {GiftType::DoorSummer, DecorType::Door, ConceptType::Summer},
                        {GiftType::WindowForest, DecorType::Window, ConceptType::Forest},
                        {GiftType::SmallRugSweet, DecorType::SmallRug, ConceptType::Sweet},
                        {GiftType::FlowersCyberpunk, DecorType::Flowers, ConceptType::Cyberpunk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(GiftTypeName(c.kind));
    ASSERT_TRUE(GiftDatabase::DecorOf(c.kind));
    EXPECT_EQ(GiftDatabase::DecorOf(c.kind)->first, c.type);
    EXPECT_EQ(GiftDatabase::DecorOf(c.kind)->second, c.conceptType);
  }
  // Pins the number itself: the kinds are told apart by value, so inserting one before it would
  // shift the later ones.
  EXPECT_EQ(static_cast<int>(GiftType::DoorSummer), 294);
  EXPECT_FALSE(GiftDatabase::DecorOf(GiftType::HappyScore));
}

TEST_F(ClaimKindsTest, EveryCatalogueSkinKindOwnsItsSkin) {
  for (int v = 0; v <= 361; ++v) {
    const auto kind = static_cast<GiftType>(v);
    if (!IsSkinKind(kind)) continue;
    SCOPED_TRACE(GiftTypeName(kind));
    db().Claim(kind, 2);
    if (std::optional<BirdSkin> skin = GiftDatabase::BirdSkinOf(kind)) {
      EXPECT_TRUE(BirdSkinDatabase::Of(app.engine()).OwnedBirdSkin(*skin));
    } else if (std::optional<int> branch = GiftDatabase::BranchIdOf(kind)) {
      EXPECT_TRUE(BranchSkinDatabase::Of(app.engine()).OwnedBranchSkin(*branch));
    } else {
      // Dereferenced without a test, which holds because IsSkinKind let the kind through and the
      // two branches above found neither a bird nor a branch.
      EXPECT_TRUE(ThemeSkinDatabase::Of(app.engine()).OwnedThemeSkin(*GiftDatabase::ThemeIdOf(kind)));
    }
  }
  EXPECT_TRUE(events.empty()) << "skin claims post no game event";
}

TEST_F(ClaimKindsTest, ASyncedClaimPushesTheRecordItsRowNames) {
  struct Case {
    GiftType kind;
    std::optional<SyncTable> pushed;
  };
  // An empty second field means that no push is expected. The last case is a number outside the
  // kinds, which must be treated like a kind whose row names no record.
  const Case cases[] = {
      {GiftType::Coin, SyncTable::HomeDecorPlayerData},     {GiftType::BirdSkinMario, SyncTable::PlayerData},
      {GiftType::RandomSkin, SyncTable::PlayerData},        {GiftType::Tickit, SyncTable::PlayerData},
      {GiftType::BirdSpix, SyncTable::HomeDecorPlayerData}, {GiftType::DoorSummer, SyncTable::HomeDecorPlayerData},
      {GiftType::FeatherCoin, std::nullopt},                {GiftType::None, std::nullopt},
      {static_cast<GiftType>(999), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GiftTypeName(c.kind));
    // Both are cleared for each case, or a "Not Sync" line from an earlier kind would satisfy a
    // later one.
    pushes.clear();
    log.Clear();
    db().Claim(c.kind, 3, Reason::reward_accumulate, true);
    if (c.pushed) {
      EXPECT_EQ(pushes, std::vector<SyncTable>{*c.pushed});
    } else {
      EXPECT_TRUE(pushes.empty());
      EXPECT_TRUE(log.Has("Not Sync"));
    }
  }
}

TEST_F(ClaimKindsTest, CurrenciesClampAtZeroSaturateAndLogTheirFlow) {
  profile().SetCoin(30);
  // Drops whatever setting the balance posted, so that only the claim's own event is left to
  // compare.
  events.clear();
  // 30 - 50 would be -20; the balance stops at 0 while the event still carries the 30 from before.
  db().Claim(GiftType::Coin, -50);
  EXPECT_EQ(profile().Coin(), 0);
  EXPECT_EQ(events, std::vector<std::string>{"18:30"});

  profile().SetGem(INT_MAX - 10);
  // The sum would pass INT_MAX by 90, so the balance has to stop at the limit.
  db().Claim(GiftType::Gem, 100);
  EXPECT_EQ(profile().Gem(), INT_MAX) << "a grant never wraps a balance negative";
  db().Claim(GiftType::Coin, INT_MIN);
  EXPECT_EQ(profile().Coin(), 0);

  // Resource messages wait for the warehouse on their own queue.
  const auto queued = [&] {
    std::vector<engine::Json> messages;
    for (const auto& wrapper : publisher_sdk::VantrelSdk::Of(app.engine()).dwhLog().NoWaitingQueue()) {
      messages.push_back(engine::Json::parse(wrapper.Data));
    }
    return messages;
  };
  // Three claims, three messages: setting the balances directly above added none to the queue.
  ASSERT_EQ(queued().size(), 3u);
  EXPECT_EQ(queued()[0]["flowType"], "Sink");
  EXPECT_EQ(queued()[0]["amount"], 50) << "a sink logs the amount asked for";
  EXPECT_EQ(queued()[0]["currency"], "coin");
  EXPECT_EQ(queued()[0]["itemType"], "gift");
  EXPECT_EQ(queued()[0]["itemId"], "gift_pack");
  EXPECT_EQ(queued()[1]["flowType"], "Source");
  EXPECT_EQ(queued()[1]["currency"], "gem");
  // Widened before the sign is turned, because 2147483648 does not fit an int and negating INT_MIN
  // as one would overflow.
  EXPECT_EQ(queued()[2]["amount"], -static_cast<int64_t>(INT_MIN));
  // A claim of 0 hands the logger a sink of 0, which the logger refuses.
  db().Claim(GiftType::Gem, 0);
  EXPECT_EQ(queued().size(), 3u);
  EXPECT_TRUE(log.Has("Vantrel Log detect error : Amount must not be negative", test_support::LogCapture::Level::kError));
}

TEST_F(ClaimKindsTest, EggClaimsNeedNoGameplaySceneAndRemoveAdsHidesTheBanner) {
  auto* ads = app.engine().FindObjectOfType<ads_analytics::AdmobAds>();
  ASSERT_NE(ads, nullptr);
  ads->ShowBanner();
  // Makes sure the banner is up first; otherwise finding it hidden at the end would prove nothing.
  ASSERT_TRUE(ads->bannerShown());
  db().Claim(GiftType::TripleBirdMiniGame_Egg, 2);
  db().Claim(GiftType::ConnectBirdMiniGame_Egg, 1);
  // 2 turns from one egg kind and 1 from the other add up in the one shared counter.
  EXPECT_EQ(app.engine().prefs().GetInt("connect_bird_turn_buy", 0), 3);
  EXPECT_EQ(events, (std::vector<std::string>{"10", "9"}));
  db().Claim(GiftType::RemoveAds, 1);
  EXPECT_FALSE(ads->bannerShown());
  EXPECT_TRUE(profile().IsRemoveAds());
}

TEST_F(ClaimKindsTest, WithoutTheHomeItsRewardsChangeNothingAndSaySo) {
  // Empties all the links at once, including the cloud push, so the synced claims below must also
  // cope with having nowhere to push.
  EconomyLinks::Of(app.engine()) = EconomyLinks{};
  const Observed before = Look();
  for (GiftType kind : {GiftType::BirdCepheus, GiftType::SpixPiece, GiftType::SpecialPiece, GiftType::DoorSummer}) {
    db().Claim(kind, 1, Reason::none, true);
  }
  Observed after = Look();
  EXPECT_EQ(after.events, std::vector<std::string>{"22:10"}) << "the shop's event still tells of the bird";
  // The one expected event has been checked, so the lists are made equal and the next comparison
  // covers everything else in the snapshot.
  after.events = before.events;
  EXPECT_EQ(after, before);
  EXPECT_TRUE(log.Has("no pet birds in this build"));
  EXPECT_TRUE(log.Has("no pet-bird pieces in this build"));
  EXPECT_TRUE(log.Has("no decor in this build"));
}

}  // namespace
}  // namespace economy
