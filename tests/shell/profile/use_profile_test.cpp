#include "shell/profile/use_profile.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"
#include "shell/support/prefs_fixtures.h"

namespace shell {

// A bird-skin entry as the skin catalogue stores it.
struct TestBirdSkin {
  int idBird = 0;
  int idSkin = 0;
};
SHELL_JSON_RECORD(TestBirdSkin, idBird, idSkin)

// Fields out of alphabetical order, one with an initial value.
struct TestRecord {
  int zeta = 0;
  std::string alpha;
  int kept = 42;
};
SHELL_JSON_RECORD(TestRecord, zeta, alpha, kept)

namespace {

using device::DateTime;
using device::DateTimeKind;
using testing::LogCapture;
using testing::RecordingPrefs;
using testing::ZoneScope;
using V = WriteMode;

DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, 0, DateTimeKind::kUtc);
}
DateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, 0, DateTimeKind::kLocal);
}

class UseProfileTest : public ::testing::Test {
 protected:
  UseProfileTest() {
    VersionedPrefs::ForgetReportedKeysForTesting();
    UseProfile::Links() = {};
  }
  ~UseProfileTest() override { UseProfile::Links() = {}; }

  void SetUp() override { ASSERT_TRUE(zone.available()) << "no rules for Europe/Berlin: tzdata is not installed"; }

  static int VersionOf(const engine::Prefs& prefs) { return prefs.GetInt("version_data", -1); }
  int Version() const { return VersionOf(store); }

  ZoneScope zone{"Europe/Berlin"};
  // 12:00 local summer time on 1 July 2021.
  device::SettableClock clock{Utc(2021, 7, 1, 10)};
  RecordingPrefs store;
  UseProfile profile{store, &clock};
  LogCapture log;
};

// ---- the key table ----
// Key, default and write mode of every stored property, as the saved
// profiles of earlier builds have them.

template <typename T, typename Arg = T>
struct KeyCase {
  const char* property;
  std::string_view key;
  T fallback;
  WriteMode mode;
  T (UseProfile::*get)() const;
  void (UseProfile::*set)(Arg);
};
#define PROFILE_KEY(property, key, fallback, mode) \
  { #property, key, fallback, mode, &UseProfile::property, &UseProfile::Set##property }

using IntCase = KeyCase<int>;
const IntCase kIntKeys[] = {
    PROFILE_KEY(CurrentLevel, "CURRENT_LEVEL", 1, V::kVersioned),
    PROFILE_KEY(CurrentLevelPlay, "CURRENT_LEVEL_PLAY", 1, V::kVersioned),
    PROFILE_KEY(RememberLevelCurrentLevelMax, "REMEMBER_LEVEL_CURRENT_LEVEL_MAX", -1, V::kVersioned),
    PROFILE_KEY(RememberLevelCurrentPlayLevelMax, "REMEMBER_LEVEL_CURRENT_PLAY_LEVEL_MAX", 2001, V::kVersioned),
    PROFILE_KEY(ClaimRewardLevel, "CLAIM_REWARD_LEVEL", 1, V::kVersioned),
    PROFILE_KEY(IQScore, "IQ_SCORE", 0, V::kVersioned),
    PROFILE_KEY(CurrentNumReturn, "CURRENT_NUM_RETURN", 2, V::kVersioned),
    PROFILE_KEY(CurrentNumAddBranch, "CURRENT_NUM_ADD_STAND", 1, V::kVersioned),
    PROFILE_KEY(CurrentNumAddStand, "CURRENT_NUM_ADD_STAND", 1, V::kVersioned),
    PROFILE_KEY(CurrentNumRemoveBomb, "CURRENT_NUM_REMOVE_BOMB", 0, V::kVersioned),
    PROFILE_KEY(CurrentNumRemoveCage, "CURRENT_NUM_REMOVE_CAGE", 0, V::kVersioned),
    PROFILE_KEY(CurrentNumRemoveEgg, "CURRENT_NUM_REMOVE_EGG", 0, V::kVersioned),
    PROFILE_KEY(CurrentNumRemoveSleep, "CURRENT_NUM_REMOVE_SLEEP", 0, V::kVersioned),
    PROFILE_KEY(CurrentNumRemoveJail, "CURRENT_NUM_REMOVE_JAIL", 0, V::kVersioned),
    PROFILE_KEY(CurrentBranchSkin, "CURRENT_BRANCH_SKIN", 0, V::kVersioned),
    PROFILE_KEY(CurrentTheme, "CURRENT_THEME", 0, V::kVersioned),
    PROFILE_KEY(CurrentRandomBranch, "CURRENT_RANDOM_BRANCH_SKIN", -1, V::kVersioned),
    PROFILE_KEY(CurrentRandomTheme, "CURRENT_RANDOM_THEME", -1, V::kVersioned),
    PROFILE_KEY(NumShowedAccumulationRewardRandom, "NUM_SHOWED_ACCUMULATION_REWARD_RANDOM", 0, V::kVersioned),
    PROFILE_KEY(NumberOfAdsInDay, "NUMBER_OF_ADS_IN_DAY", 0, V::kVersioned),
    PROFILE_KEY(NumberOfDisplayedInterstitialD0_D1, "number_of_displayed_interstitial_d0", 0, V::kRaw),
    PROFILE_KEY(NumberOfDisplayedInterstitialD1, "number_of_displayed_interstitial_d1", 0, V::kRaw),
    PROFILE_KEY(PreviousRevenueD0_D1, "previous_revenue_d0", 0, V::kRaw),
    PROFILE_KEY(PreviousRevenueD1, "previous_revenue_d1", 0, V::kRaw),
    PROFILE_KEY(RetentionD, "retent_type", 0, V::kVersioned),
    PROFILE_KEY(DaysPlayed, "days_played", 1, V::kVersioned),
    PROFILE_KEY(Coin, "Coin", 3000, V::kRaw),
    PROFILE_KEY(Gem, "Gem", 15, V::kRaw),
    PROFILE_KEY(AvatarIDLocal, "Avatar_ID", 0, V::kVersioned),
    PROFILE_KEY(ScorePvP, "ScorePvP", 0, V::kVersioned),
    PROFILE_KEY(LastSeasonScorePvP, "LastSeasonScorePvP", 0, V::kVersioned),
    PROFILE_KEY(AdsAndIapTickit, "AdsAndIapTickit", 0, V::kVersioned),
    PROFILE_KEY(FreeTickitPVP1, "FreeTickit", 5, V::kVersioned),
    PROFILE_KEY(BirdHappyScore, "bird_happy_score", 0, V::kVersioned),
    PROFILE_KEY(AdsAndIapTickitPlayWithBirdHomdeDecor, "ads_iap_homdecor_play_with_bird", 0, V::kVersioned),
    PROFILE_KEY(TickitPlayWithBirdHomeDecorFree, "tickit_play_with_bird_free", 3, V::kVersioned),
    PROFILE_KEY(CountWatchVidepTickitPlayWithBirdHomeDeCor, "count_watch_video_claim_tickit_home_decor_play_with_bird",
                3, V::kVersioned),
    PROFILE_KEY(BonusRewardLevelToday, "bonus_reward_level_today", 0, V::kRaw),
    PROFILE_KEY(BonusRewardNoMoneyToday, "bonus_reward_no_money_today", 0, V::kRaw),
};

using BoolCase = KeyCase<bool>;
const BoolCase kBoolKeys[] = {
    PROFILE_KEY(IsFirstTimeLastLevel, "is_first_time_last_level", true, V::kRaw),
    PROFILE_KEY(MaxRewardClaimed, "MAX_REWARD_CLAIMED", false, V::kVersioned),
    PROFILE_KEY(OnSound, "ONOFF_SOUND", true, V::kVersioned),
    PROFILE_KEY(OnMusic, "ONOFF_MUSIC", true, V::kVersioned),
    PROFILE_KEY(OnVibration, "ONOFF_VIBRATION", true, V::kVersioned),
    PROFILE_KEY(IsRemoveAds, "REMOVE_ADS", false, V::kVersioned),
    PROFILE_KEY(CanShowRate, "CAN_SHOW_RATE", true, V::kVersioned),
    PROFILE_KEY(IsFirstTimeInstall, "FIRST_TIME_INSTALL", true, V::kVersioned),
    PROFILE_KEY(IsTutedReturn, "IS_TUTED_RETURN", false, V::kVersioned),
    PROFILE_KEY(IsTutedBuyStand, "IS_TUTED_BUY_STAND", false, V::kVersioned),
    PROFILE_KEY(StarterPackIsCompleted, "STARTER_PACK_IS_COMPLETED", false, V::kVersioned),
    PROFILE_KEY(HasPackInWeekToday, "HAS_PACK_IN_WEEK_TODAY", false, V::kRaw),
    PROFILE_KEY(HasPackWeekendToday, "HAS_PACK_WEEKEND_TODAY", false, V::kRaw),
    PROFILE_KEY(LoggedRevenueCents, "logged_revenue_cents", false, V::kRaw),
    PROFILE_KEY(IsTrackedPremission, "is_tracked_premission", false, V::kRaw),
    PROFILE_KEY(IsAcceptTracker, "is_accept_tracked_premission", false, V::kRaw),
    PROFILE_KEY(IsLoggedIn, "is_logged_in", false, V::kVersioned),
    PROFILE_KEY(SyncFirstTime, "sync_first_time", false, V::kVersioned),
    PROFILE_KEY(DecorationInited, "decoration_inited", false, V::kRaw),
    PROFILE_KEY(FirstTimeOpenHomeDecor, "first_time_open_home_decor", false, V::kVersioned),
};

using TextCase = KeyCase<std::string, std::string_view>;
const TextCase kTextKeys[] = {
    PROFILE_KEY(CurrentBirdSkin, "CURRENT_BIRD_SKIN", "", V::kVersioned),
    PROFILE_KEY(OwnedBirdSkin, "OWNED_BIRD_SKIN", "", V::kVersioned),
    PROFILE_KEY(OwnedBranchSkin, "OWNED_BRANCH_SKIN", "", V::kVersioned),
    PROFILE_KEY(OwnedThemeSkin, "OWNED_THEME", "", V::kVersioned),
    PROFILE_KEY(RandomBirdSkinInShop, "RANDOM_BIRD_SKIN_IN_SHOP", "", V::kVersioned),
    PROFILE_KEY(RandomBranchInShop, "RANDOM_BRANCH_IN_SHOP", "", V::kVersioned),
    PROFILE_KEY(RandomThemeInShop, "RANDOM_THEME_IN_SHOP", "", V::kVersioned),
    PROFILE_KEY(RandomBirdSkinSaleWeekend1, "RANDOM_BIRD_SKIN_SALE_WEEKEND_1", "", V::kVersioned),
    PROFILE_KEY(RandomBranchSaleWeekend2, "RANDOM_BRANCH_SALE_WEEKEND_2", "", V::kRaw),
    PROFILE_KEY(RandomThemeSaleWeekend2, "RANDOM_THEME_SALE_WEEKEND_2", "", V::kRaw),
    PROFILE_KEY(CurrentRandomBird, "CURRENT_RANDOM_BIRD_SKIN", "", V::kVersioned),
    PROFILE_KEY(CurrentRandomSetSkin, "CURRENT_RANDOM_SET_SKIN", "", V::kRaw),
    PROFILE_KEY(CurrentPackInWeek, "CURRENT_PACK_IN_WEEK", "", V::kRaw),
    PROFILE_KEY(CurrentPackWeekend, "CURRENT_PACK_WEEKEND", "", V::kRaw),
    PROFILE_KEY(NamePlayer, "FB_NAME_v2", "", V::kVersioned),
    PROFILE_KEY(AvatarLink, "avatar_link", "", V::kVersioned),
    PROFILE_KEY(FlagLink, "flag_link", "", V::kVersioned),
    PROFILE_KEY(PlayFabId, "PlayFabId", "", V::kVersioned),
    PROFILE_KEY(LinkedId, "linked_id", "", V::kVersioned),
    PROFILE_KEY(JsonDataPlay, "json_data_play", "", V::kVersioned),
    PROFILE_KEY(OwnedDecorItem, "OWNED_DECOR_ITEM", "", V::kRaw),
    PROFILE_KEY(UsedDecorItem, "USED_DECOR_ITEM", "", V::kRaw),
    PROFILE_KEY(DecorUserData, "Decor_User_Data", "", V::kVersioned),
    PROFILE_KEY(BirdOfPlayer, "bird_of_player", "", V::kVersioned),
    PROFILE_KEY(PieceData, "piece_data", "", V::kVersioned),
    PROFILE_KEY(NotificationData, "notification_data", "", V::kVersioned),
    PROFILE_KEY(DailyQuest, "daily_quest", "", V::kVersioned),
    PROFILE_KEY(AchievementTracker, "achievement_tracker", "", V::kVersioned),
    PROFILE_KEY(AchievementProgress, "achievement_progress", "", V::kVersioned),
};

using FloatCase = KeyCase<float>;
const FloatCase kFloatKeys[] = {
    PROFILE_KEY(RevenueD0_D1, "revenue_d0", 0.0f, V::kRaw),
    PROFILE_KEY(RevenueD1, "revenue_d1", 0.0f, V::kRaw),
};

// The write adds 1 to the save version when versioned, nothing when raw.
int Step(WriteMode mode) { return mode == V::kVersioned ? 1 : 0; }

TEST_F(UseProfileTest, IntKeysHaveTheirDefaultKeyAndWriteMode) {
  for (const IntCase& c : kIntKeys) {
    SCOPED_TRACE(c.property);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    EXPECT_EQ((p.*c.get)(), c.fallback);
    EXPECT_TRUE(fresh.written().empty()) << "a plain getter stores nothing";

    (p.*c.set)(7);
    EXPECT_EQ(fresh.GetInt(c.key, -999), 7);
    EXPECT_EQ((p.*c.get)(), 7);
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.mode));
    EXPECT_TRUE(fresh.unsaved().empty()) << "every setter flushes";

    (p.*c.set)(7);
    EXPECT_EQ(VersionOf(fresh), -1 + 2 * Step(c.mode));
  }
}

TEST_F(UseProfileTest, BoolKeysAreIntsWhereOnlyOneIsTrue) {
  for (const BoolCase& c : kBoolKeys) {
    SCOPED_TRACE(c.property);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    EXPECT_EQ((p.*c.get)(), c.fallback);
    EXPECT_TRUE(fresh.written().empty());

    (p.*c.set)(!c.fallback);
    EXPECT_EQ(fresh.GetInt(c.key, -999), c.fallback ? 0 : 1);
    EXPECT_EQ((p.*c.get)(), !c.fallback);
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.mode));
    EXPECT_TRUE(fresh.unsaved().empty());

    fresh.SetInt(c.key, 2);
    EXPECT_FALSE((p.*c.get)()) << "a stored 2 is false";
  }
}

TEST_F(UseProfileTest, TextKeysHoldTheirTextAsIs) {
  for (const TextCase& c : kTextKeys) {
    SCOPED_TRACE(c.property);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    EXPECT_EQ((p.*c.get)(), c.fallback);
    EXPECT_TRUE(fresh.written().empty());

    (p.*c.set)("[{\"idBird\":1,\"idSkin\":0}]");
    EXPECT_EQ(fresh.GetString(c.key, "missing"), "[{\"idBird\":1,\"idSkin\":0}]");
    EXPECT_EQ((p.*c.get)(), "[{\"idBird\":1,\"idSkin\":0}]");
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.mode));
    EXPECT_TRUE(fresh.unsaved().empty());
  }
}

TEST_F(UseProfileTest, FloatKeysAreRawRevenueSums) {
  for (const FloatCase& c : kFloatKeys) {
    SCOPED_TRACE(c.property);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    EXPECT_EQ((p.*c.get)(), c.fallback);
    (p.*c.set)(2.5f);
    EXPECT_EQ(fresh.GetFloat(c.key, -1.0f), 2.5f);
    EXPECT_EQ((p.*c.get)(), 2.5f);
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.mode));
    EXPECT_TRUE(fresh.unsaved().empty());
  }
}

struct TickCase {
  const char* property;
  std::string_view key;
  int daysBack;
  DateTime (UseProfile::*get)() const;
  void (UseProfile::*set)(const DateTime&);
};
#define TICK_KEY(property, key, days) \
  { #property, key, days, &UseProfile::property, &UseProfile::Set##property }

TEST_F(UseProfileTest, TickDateKeysFillTheirDefaultOnFirstRead) {
  const TickCase cases[] = {
      TICK_KEY(FirstTimeOpenGame, "FIRST_TIME_OPEN_GAME", 1),
      TICK_KEY(LastTimeOpenGame, "LAST_TIME_OPEN_GAME", 1),
      TICK_KEY(LastTimeResetSalePackShop, "LAST_TIME_RESET_SALE_PACK_SHOP", 1),
      TICK_KEY(LastTimeOnline, "LAST_TIME_ONLINE", 10),
      TICK_KEY(LastTimeOnlineHomedecor, "last_time_online_home_decor", 1),
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.property);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    const DateTime first = (p.*c.get)();
    EXPECT_EQ(first, c.daysBack == 10 ? Local(2021, 6, 21, 12) : Local(2021, 6, 30, 12));
    EXPECT_EQ(first.kind(), DateTimeKind::kLocal);
    EXPECT_EQ(fresh.GetString(c.key, ""), EncodeTickDate(first));
    EXPECT_EQ(VersionOf(fresh), 0) << "the filled default is a versioned write";
    EXPECT_TRUE(fresh.unsaved().empty());

    clock.Advance(std::chrono::duration_cast<device::Ticks>(std::chrono::hours(5)));
    EXPECT_EQ((p.*c.get)(), first);
    EXPECT_EQ(VersionOf(fresh), 0);

    (p.*c.set)(Local(2020, 12, 24, 18, 30));
    EXPECT_EQ(fresh.GetString(c.key, ""), std::to_string(-8585927758854775808LL));
    EXPECT_EQ((p.*c.get)(), Local(2020, 12, 24, 18, 30));
    EXPECT_EQ(VersionOf(fresh), 1);
    EXPECT_TRUE(fresh.unsaved().empty());
    clock.SetUtcNow(Utc(2021, 7, 1, 10));
  }
}

struct InvariantCase {
  const char* property;
  std::string_view key;
  bool defaultIsMinimum;
  bool lenient;
  WriteMode mode;
  DateTime (UseProfile::*get)() const;
  void (UseProfile::*set)(const DateTime&);
};
#define INVARIANT_KEY(property, key, minimum, lenient, mode) \
  { #property, key, minimum, lenient, mode, &UseProfile::property, &UseProfile::Set##property }

TEST_F(UseProfileTest, InvariantDateKeysReadStrictlyOrLeniently) {
  const InvariantCase cases[] = {
      INVARIANT_KEY(LastTimePlayFab, "Last_Time_PlayFab", true, false, V::kVersioned),
      INVARIANT_KEY(LastTimeResetBirdCare, "last_time_reset_birdcare", true, false, V::kVersioned),
      INVARIANT_KEY(LastTimePopupNotification, "last_time_popup_notification", false, true, V::kVersioned),
      INVARIANT_KEY(LastTimeBonusRewardLevel, "last_time_bonus_reward_level", false, true, V::kVersioned),
      INVARIANT_KEY(LastTimeBonusRewardNoMoney, "last_time_bonus_reward_no_money", false, true, V::kVersioned),
  };
  // The device clock is a day ahead of the unbiased one: these defaults
  // follow the device.
  clock.SetDeviceSkew(std::chrono::duration_cast<device::Ticks>(std::chrono::hours(24)));
  const DateTime deviceMinus100 = DateTime::FromCivil(2021, 3, 24, 12, 0, 0);
  for (const InvariantCase& c : cases) {
    SCOPED_TRACE(c.property);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    const DateTime fallback = c.defaultIsMinimum ? DateTime::MinValue() : deviceMinus100;
    EXPECT_EQ((p.*c.get)(), fallback);
    EXPECT_TRUE(fresh.written().empty());

    (p.*c.set)(DateTime::FromCivil(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(fresh.GetString(c.key, ""), "02/29/2024 13:05:09");
    EXPECT_EQ((p.*c.get)(), DateTime::FromCivil(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.mode));
    EXPECT_TRUE(fresh.unsaved().empty());

    fresh.SetString(c.key, "29.02.2024 13:05");
    EXPECT_EQ((p.*c.get)(), c.lenient ? DateTime::MinValue() : fallback);
  }
}

TEST_F(UseProfileTest, LastTimeSyncNameIsRawLenientAndReturnedInUtc) {
  EXPECT_EQ(profile.LastTimeSyncName(), DateTime::MinValue());
  profile.SetLastTimeSyncName(DateTime::FromCivil(2021, 7, 1, 12, 0, 0));
  EXPECT_EQ(store.GetString("lasttimesyncname"), "07/01/2021 12:00:00");
  EXPECT_EQ(Version(), -1);
  const DateTime read = profile.LastTimeSyncName();
  EXPECT_EQ(read, Utc(2021, 7, 1, 10));
  EXPECT_EQ(read.kind(), DateTimeKind::kUtc);
  store.SetString("lasttimesyncname", "never");
  EXPECT_EQ(profile.LastTimeSyncName(), DateTime::MinValue());
}

// ---- defaults of a fresh profile ----

TEST_F(UseProfileTest, AFreshProfile) {
  EXPECT_EQ(profile.Coin(), 3000);
  EXPECT_EQ(profile.Gem(), 15);
  EXPECT_EQ(profile.CurrentLevel(), 1);
  EXPECT_TRUE(profile.OnSound());
  EXPECT_TRUE(profile.OnMusic());
  EXPECT_TRUE(profile.OnVibration());
  EXPECT_EQ(profile.FreeTickitPVP1(), 5);
  EXPECT_EQ(profile.Tickit(), 5);
  EXPECT_EQ(profile.TickitPlayWithBirdHomdeDecor(), 3);
  EXPECT_EQ(profile.VersionData(), -1);
  EXPECT_FALSE(profile.IsLoggedInByFBorGG());
  EXPECT_EQ(UseProfile::NumberOfAdsInPlay, 0);
  EXPECT_TRUE(UseProfile::IsChoicePrivacy);
  EXPECT_TRUE(UseProfile::GDPRContentValue);
}

TEST_F(UseProfileTest, ReadingLastTimeOnlineOnAFreshProfileStoresItAndBumps) {
  EXPECT_EQ(profile.LastTimeOnline(), Local(2021, 6, 21, 12));
  EXPECT_TRUE(store.HasKey("LAST_TIME_ONLINE"));
  EXPECT_EQ(profile.VersionData(), 0);
}

TEST_F(UseProfileTest, SumsOfTickets) {
  profile.SetAdsAndIapTickit(4);
  profile.SetFreeTickitPVP1(2);
  EXPECT_EQ(profile.Tickit(), 6);
  profile.SetAdsAndIapTickitPlayWithBirdHomdeDecor(2);
  profile.SetTickitPlayWithBirdHomeDecorFree(1);
  EXPECT_EQ(profile.TickitPlayWithBirdHomdeDecor(), 3);
  profile.SetIsLoggedIn(true);
  EXPECT_TRUE(profile.IsLoggedInByFBorGG());
}

TEST_F(UseProfileTest, TheSaveVersionItselfNeverBumps) {
  profile.SetVersionData(12);
  EXPECT_EQ(profile.VersionData(), 12);
  EXPECT_TRUE(store.unsaved().empty());
  profile.SetCurrentLevel(3);
  EXPECT_EQ(profile.VersionData(), 13);
}

// ---- setters with effects beyond the store ----

class ProfileEventsTest : public UseProfileTest {
 protected:
  ProfileEventsTest() {
    engine::EngineConfig config;
    config.clock = &frameClock;
    world = std::make_unique<engine::Engine>(std::move(config));
    world->scenes().Register("A", [](engine::Engine&) {});
    world->scenes().LoadScene("A");
    frameClock.Tick();
    world->Frame();
    for (EventID id : {EventID::CHANGE_COIN, EventID::CHANGE_GEM, EventID::CHANGE_SCORE_HAPPY}) {
      EventDispatcher::Instance().RegisterListener(
          id, EventCallback(this, "record", [this, id](const EventPayload& payload) {
            const int* amount = std::any_cast<int>(&payload);
            events.emplace_back(id, amount ? *amount : -12345);
            versionsSeen.push_back(Version());
          }));
    }
  }
  ~ProfileEventsTest() override { world.reset(); }

  engine::ManualClock frameClock;
  std::unique_ptr<engine::Engine> world;
  std::vector<std::pair<EventID, int>> events;
  std::vector<int> versionsSeen;
};

TEST_F(ProfileEventsTest, CurrencySettersClampPostThePreviousAmountAndStayRaw) {
  profile.SetCoin(-50);
  EXPECT_EQ(store.GetInt("Coin", -1), 0);
  profile.SetCoin(120);
  profile.SetGem(3);
  profile.SetGem(-1);
  EXPECT_EQ(profile.Coin(), 120);
  EXPECT_EQ(profile.Gem(), 0);
  const std::vector<std::pair<EventID, int>> expected = {
      {EventID::CHANGE_COIN, 3000}, {EventID::CHANGE_COIN, 0}, {EventID::CHANGE_GEM, 15}, {EventID::CHANGE_GEM, 3}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(profile.VersionData(), -1);
  EXPECT_TRUE(store.unsaved().empty());
}

TEST_F(ProfileEventsTest, TheHappyScorePostsTheNewScoreAfterTheWrite) {
  profile.SetBirdHappyScore(40);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], std::make_pair(EventID::CHANGE_SCORE_HAPPY, 40));
  EXPECT_EQ(versionsSeen[0], 0);
}

TEST_F(ProfileEventsTest, CloudApplyStillPostsButKeepsTheVersion) {
  profile.SetCurrentLevel(2);
  {
    VersionedPrefs::ApplyingCloudData apply;
    profile.SetVersionData(9);
    profile.SetCoin(500);
    profile.SetBirdHappyScore(7);
    profile.SetCurrentLevel(30);
  }
  EXPECT_EQ(profile.VersionData(), 9);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(UseProfileTest, WithoutAnEngineSettersOnlyStore) {
  ASSERT_FALSE(engine::Engine::HasCurrent());
  profile.SetCoin(10);
  profile.SetBirdHappyScore(3);
  profile.SetOnSound(false);
  profile.SetOnVibration(false);
  EXPECT_FALSE(profile.OnSound());
  EXPECT_FALSE(profile.OnVibration());
  EXPECT_EQ(profile.Coin(), 10);
  EXPECT_EQ(profile.BirdHappyScore(), 3);
}

TEST_F(ProfileEventsTest, SwitchesSetTheMixerAndTheHapticsAtOnce) {
  engine::Audio& audio = world->audio();
  device::Device& device = device::Device::Current();
  profile.SetOnSound(false);
  EXPECT_EQ(audio.sfxVolume(), 0.0f);
  profile.SetOnMusic(false);
  EXPECT_EQ(audio.musicVolume(), 0.0f);
  profile.SetOnVibration(false);
  EXPECT_FALSE(device.hapticsEnabled());
  EXPECT_EQ(audio.masterVolume(), 1.0f);

  profile.SetOnSound(true);
  EXPECT_EQ(audio.sfxVolume(), 1.0f);
  profile.SetOnMusic(true);
  EXPECT_EQ(audio.musicVolume(), 0.7f);
  profile.SetOnVibration(true);
  EXPECT_TRUE(device.hapticsEnabled());
  EXPECT_EQ(profile.VersionData(), 5);
  EXPECT_TRUE(store.unsaved().empty());
}

TEST_F(UseProfileTest, TheDisplayNameGoesToTheBackendLoggedInOrNot) {
  std::vector<std::string> sent;
  UseProfile::Links().displayName = [&](std::string_view name) { sent.emplace_back(name); };
  ASSERT_FALSE(profile.IsLoggedIn());
  profile.SetNamePlayer("Robin");
  EXPECT_EQ(sent, std::vector<std::string>{"Robin"});
  EXPECT_EQ(store.GetString("FB_NAME_v2"), "Robin");
  EXPECT_EQ(profile.VersionData(), 0);
  EXPECT_TRUE(store.unsaved().empty());
}

TEST_F(UseProfileTest, FreeDuelTicketsBelowTheRemoteLimitStartTheCountdown) {
  std::vector<bool> countDown;
  UseProfile::Links().freeTicketCountDown = [&](bool on) { countDown.push_back(on); };
  profile.SetFreeTickitPVP1(3);
  profile.SetFreeTickitPVP1(5);
  profile.SetFreeTickitPVP1(7);
  std::vector<std::string> asked;
  UseProfile::Links().remoteInt = [&](std::string_view key, int fallback) {
    asked.emplace_back(key);
    return key == "free_tickit_pvp" ? 8 : fallback;
  };
  profile.SetFreeTickitPVP1(7);
  EXPECT_EQ(countDown, (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(asked, std::vector<std::string>{"free_tickit_pvp"});
}

TEST_F(UseProfileTest, MissingStocksFollowTheRemoteDefaultsUntilWritten) {
  std::vector<std::string> asked;
  UseProfile::Links().remoteInt = [&](std::string_view key, int fallback) {
    asked.emplace_back(key);
    if (key == "default_num_return") return 9;
    if (key == "default_num_add_branch") return 6;
    if (key == "default_num_remove_egg") return 4;
    return fallback;
  };
  EXPECT_EQ(profile.CurrentNumReturn(), 9);
  EXPECT_EQ(profile.CurrentNumAddBranch(), 6);
  EXPECT_EQ(profile.CurrentNumAddStand(), 6) << "one stock, one default";
  EXPECT_EQ(profile.CurrentNumRemoveEgg(), 4);
  EXPECT_EQ(profile.CurrentNumRemoveBomb(), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"default_num_return", "default_num_add_branch", "default_num_add_branch",
                                             "default_num_remove_egg", "default_num_remove_bomb"}));
  EXPECT_TRUE(store.written().empty());

  profile.SetCurrentNumAddBranch(4);
  EXPECT_EQ(profile.CurrentNumAddStand(), 4);
  profile.SetCurrentNumAddStand(0);
  EXPECT_EQ(profile.CurrentNumAddBranch(), 0);
  EXPECT_EQ(store.GetInt("CURRENT_NUM_ADD_STAND", -1), 0);
}

TEST_F(UseProfileTest, NegativeRetentionAndRevenueAreStoredAsZero) {
  profile.SetRetentionD(-3);
  EXPECT_EQ(store.GetInt("retent_type", -1), 0);
  EXPECT_EQ(profile.PayingType(), 0);
  profile.SetRetentionD(4);
  EXPECT_EQ(profile.PayingType(), 4);

  profile.SetPreviousRevenueD0_D1(-5);
  profile.SetPreviousRevenueD1(-1);
  EXPECT_EQ(store.GetInt("previous_revenue_d0", -1), 0);
  EXPECT_EQ(store.GetInt("previous_revenue_d1", -1), 0);
  for (float revenue : {-1.5f, 0.0f}) {
    profile.SetRevenueD0_D1(revenue);
    profile.SetRevenueD1(revenue);
    EXPECT_EQ(store.GetFloat("revenue_d0", -1.0f), 0.0f);
    EXPECT_EQ(store.GetFloat("revenue_d1", -1.0f), 0.0f);
  }
  profile.SetRevenueD0_D1(0.25f);
  EXPECT_EQ(profile.RevenueD0_D1(), 0.25f);
}

TEST_F(UseProfileTest, SkinIdsWithoutACatalogueRowArePutBackToZero) {
  // Rows 0, 1, 2 and 36: ids share one numbering with gaps.
  auto rows = [](int id) { return id == 0 || id == 1 || id == 2 || id == 36; };
  UseProfile::Links().hasBranchSkin = rows;
  UseProfile::Links().hasTheme = rows;
  struct Case {
    int stored;
    int read;
  };
  for (const Case c : {Case{36, 36}, Case{2, 2}, Case{3, 0}, Case{37, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.stored);
    store.SetInt("CURRENT_BRANCH_SKIN", c.stored);
    store.SetInt("CURRENT_THEME", c.stored);
    const int before = Version();
    EXPECT_EQ(profile.CurrentBranchSkin(), c.read);
    EXPECT_EQ(profile.CurrentTheme(), c.read);
    EXPECT_EQ(store.GetInt("CURRENT_BRANCH_SKIN", -99), c.read);
    EXPECT_EQ(store.GetInt("CURRENT_THEME", -99), c.read);
    EXPECT_EQ(Version(), before + (c.read == c.stored ? 0 : 2));
  }
  // Before the catalogues are there, nothing is put back.
  UseProfile::Links() = {};
  store.SetInt("CURRENT_THEME", 99);
  EXPECT_EQ(profile.CurrentTheme(), 99);
}

TEST_F(UseProfileTest, TheLinkedIdIsLoggedMasked) {
  profile.SetLinkedId("g-0123456789");
  EXPECT_EQ(store.GetString("linked_id"), "g-0123456789");
  EXPECT_EQ(log.CountMentioning("Linked Id: ********6789"), 1u);
  EXPECT_EQ(log.CountMentioning("0123"), 0u);
}

TEST_F(UseProfileTest, TheLoginCodeStaysInMemory) {
  profile.SetAuthCodeGG("one-time-code");
  EXPECT_EQ(profile.AuthCodeGG(), "one-time-code");
  EXPECT_FALSE(store.HasKey("auth_code_gg"));
  EXPECT_EQ(profile.VersionData(), -1);

  // A code stored by an earlier build is spent already: erased, not used.
  store.SetString("auth_code_gg", "old-code");
  EXPECT_EQ(profile.AuthCodeGG(), "one-time-code");
  EXPECT_FALSE(store.HasKey("auth_code_gg"));
  EXPECT_TRUE(store.unsaved().empty());
  store.SetString("auth_code_gg", "old-code");
  profile.SetAuthCodeGG("next-code");
  EXPECT_FALSE(store.HasKey("auth_code_gg"));
  EXPECT_EQ(profile.AuthCodeGG(), "next-code");
}

// ---- bad stored values ----

TEST_F(UseProfileTest, AValueOfAnotherTypeReadsAsTheDefaultAndLosesNothingElse) {
  store.SetString("Coin", "lots");
  store.SetFloat("CURRENT_LEVEL", 3.0f);
  store.SetInt("OWNED_THEME", 4);
  store.SetInt("Gem", 20);
  EXPECT_EQ(profile.Coin(), 3000);
  EXPECT_EQ(profile.CurrentLevel(), 1);
  EXPECT_EQ(profile.OwnedThemeSkin(), "");
  EXPECT_EQ(profile.Gem(), 20);
  EXPECT_EQ(log.CountMentioning("\"Coin\""), 1u);
  EXPECT_EQ(log.CountMentioning("\"CURRENT_LEVEL\""), 1u);
  EXPECT_EQ(log.CountMentioning("\"OWNED_THEME\""), 1u);
  EXPECT_EQ(log.lines().size(), 3u);
  // Writing the key again puts it right.
  profile.SetCoin(5);
  EXPECT_EQ(profile.Coin(), 5);
}

// ---- JSON lists in the profile ----

TEST(StoredJsonTest, RecordsAreWrittenInFieldOrderWithoutBlanks) {
  EXPECT_EQ(WriteJsonList(std::vector<TestBirdSkin>{{1, 0}}), "[{\"idBird\":1,\"idSkin\":0}]");
  EXPECT_EQ(WriteJsonList(std::vector<TestRecord>{{3, "x", 1}}), "[{\"zeta\":3,\"alpha\":\"x\",\"kept\":1}]");
  EXPECT_EQ(WriteJsonList(std::vector<int>{0, 4, 36}), "[0,4,36]");
  EXPECT_EQ(WriteJsonList(std::vector<int>{}), "[]");
}

TEST(StoredJsonTest, ReadingMatchesFieldsByName) {
  LogCapture log;
  const auto skins = ReadJsonList<TestBirdSkin>("OWNED_BIRD_SKIN", "[{\"idSkin\":2,\"idBird\":5},{\"idBird\":7}]");
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_EQ(skins[0].idBird, 5);
  EXPECT_EQ(skins[0].idSkin, 2);
  EXPECT_EQ(skins[1].idBird, 7);
  EXPECT_EQ(skins[1].idSkin, 0);
  const auto records = ReadJsonList<TestRecord>("k", "[{\"zeta\":1,\"unknown\":true}]");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kept, 42) << "a missing field keeps its initial value";
  EXPECT_EQ(ReadJsonList<int>("OWNED_THEME", "[0,4,36]"), (std::vector<int>{0, 4, 36}));
  EXPECT_TRUE(ReadJsonList<int>("OWNED_THEME", "").empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST(StoredJsonTest, UnreadableListsReadEmptyWithOneLineNamingTheKey) {
  VersionedPrefs::ForgetReportedKeysForTesting();
  LogCapture log;
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"OWNED_BIRD_SKIN", "[{\"idBird\":1"},
      {"OWNED_BRANCH_SKIN", "{\"idBird\":1}"},
      {"CURRENT_BIRD_SKIN", "[{\"idBird\":\"one\"}]"},
      {"RANDOM_BIRD_SKIN_IN_SHOP", "[1,2]"},
      {"daily_quest", "not json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(ReadJsonList<TestBirdSkin>(c.key, c.text).empty());
    EXPECT_EQ(log.CountMentioning(std::string("\"") + c.key + "\""), 1u);
  }
  EXPECT_EQ(log.lines().size(), std::size(cases));
}

TEST(StoredJsonTest, NumbersBeyondAWholeNumberFieldAreRefused) {
  VersionedPrefs::ForgetReportedKeysForTesting();
  LogCapture log;
  for (const char* text : {"[{\"idBird\":1e308}]", "[{\"idBird\":-3e9}]", "[{\"idBird\":2147483648}]",
                           "[{\"idBird\":18446744073709551615}]"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ReadJsonList<TestBirdSkin>("OWNED_BIRD_SKIN", text).empty());
  }
  EXPECT_TRUE(ReadJsonList<int>("OWNED_THEME", "[1,1e300]").empty());
  // The int bounds themselves still read, and a fraction is cut toward zero.
  const auto edges = ReadJsonList<TestBirdSkin>("k", "[{\"idBird\":2147483647,\"idSkin\":-2147483648},{\"idBird\":2.9}]");
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].idBird, 2147483647);
  EXPECT_EQ(edges[0].idSkin, -2147483647 - 1);
  EXPECT_EQ(edges[1].idBird, 2);
  EXPECT_EQ(ReadJsonList<int>("OWNED_THEME", "[-2147483648,2147483647]"),
            (std::vector<int>{-2147483647 - 1, 2147483647}));
}

TEST_F(UseProfileTest, AStoredZeroPickIsKeptAsAPick) {
  // Only a missing key means "no pick": a profile that stored the default
  // branch or theme keeps it.
  RecordingPrefs stored;
  stored.SetInt("CURRENT_RANDOM_BRANCH_SKIN", 0);
  stored.SetInt("CURRENT_RANDOM_THEME", 0);
  UseProfile p(stored, &clock);
  EXPECT_EQ(p.CurrentRandomBranch(), 0);
  EXPECT_EQ(p.CurrentRandomTheme(), 0);
}

}  // namespace
}  // namespace shell
