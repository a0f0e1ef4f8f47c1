/*
 * Checks what happens when a player enters the duel lobby: the season and the day's free tickets
 * are settled first, and a failed or late server answer keeps the player out. It also checks that
 * a match cut off by closing the app is charged as a loss. The fixture fixes the clock, serves a
 * season and starts the game; tests then put values in the profile and prefs, call Enter or Init,
 * and read the same values back. Many tests do so twice, because each of these changes must happen
 * once and not on every entry.
 */
#include "pvp/ranking/pvp_config_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/storage/prefs.h"
#include "progression/support/feature_run.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/support/title_season.h"
#include "shell/localization/localization.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/confirm_box.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"
#include "shell/startup/scene_name.h"
#include "support/log_capture.h"

namespace pvp {
namespace {

using device::DateTime;
using device::DateTimeKind;
using progression::testing::FeatureRun;

// The seconds and the trailing Z may be left out, and the time is still read as UTC. Day or month
// first, a date that doesn't exist such as 30 February, an explicit offset and empty text all give
// no date.
TEST(SeasonDateTest, SeasonDatesReadAsIsoUtcOnly) {
  struct Case {
    const char* text;
    std::optional<DateTime> date;
  };
  const Case cases[] = {
      {"2027-01-31T23:59:59Z", DateTime::FromCivil(2027, 1, 31, 23, 59, 59, 0, DateTimeKind::kUtc)},
      {"2027-01-31T23:59", DateTime::FromCivil(2027, 1, 31, 23, 59, 0, 0, DateTimeKind::kUtc)},
      {"01/31/2027 23:59:59", std::nullopt},
      {"31.01.2027 23:59", std::nullopt},
      {"2027-02-30T00:00:00Z", std::nullopt},
      {"2027-01-31T23:59:59+07:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<DateTime> date = ParseSeasonDate(c.text);
    // Fatal, so that below this line either both dates exist or neither does.
    ASSERT_EQ(date.has_value(), c.date.has_value());
    if (date) {
      EXPECT_EQ(date->ticks(), c.date->ticks());
    }
  }
  // A config whose end date can't be read falls back to the earliest possible date instead of
  // failing.
  PVP1Config bad;
  bad.timeEnd = "12/31/2027";
  EXPECT_EQ(bad.EndDate().ticks(), DateTime::MinValue().ticks());
}

// Derived fixtures fill `season` in their constructors, before SetUp passes it to the backend.
class DuelEntryTest : public ::testing::Test {
 protected:
  // The backend serves the shipped season changed by `season` (set by a
  // fixture below); the device has seen the shipped one.
  void SetUp() override {
    game.AddScene(shell::SceneName::HOME_SCENE_PVP);
    // An ASSERT inside a helper returns from that helper alone; the wrapper makes SetUp stop too.
    // Both season steps must come before Start, because the login is what loads the season.
    ASSERT_NO_FATAL_FAILURE(seasons::SeasonAlreadySeen(game.run()));
    ASSERT_NO_FATAL_FAILURE(seasons::ServeSeason(game.run(), season));
    ASSERT_NO_FATAL_FAILURE(game.Start(12));
  }

  PvPConfigController& config() { return *PvPConfigController::Instance(); }
  shell::UseProfile profile() { return game.profile(); }

  // Taps the entry and waits until it settles; true when the lobby opened.
  bool Enter(double seconds = 3) {
    // Reset on each tap, so a second entry in the same test waits for its own callback and isn't
    // satisfied by the first.
    entered = 0;
    config().HandleOnClickPvP([this] { ++entered; }, [] { ADD_FAILURE() << "the error action is never called"; });
    if (!game.WaitFor([&] { return entered > 0; }, seconds)) return false;
    // The callback comes before the scene is up, so the lobby gets a separate wait.
    return game.WaitFor([&] { return game.run().scene() == shell::SceneName::HOME_SCENE_PVP; }, 3);
  }

  // "s_cant_connect" messages up now.
  int CantConnect() {
    // Reads the popup on top; another kind of popup, or one without text, counts as no message.
    auto* box = dynamic_cast<shell::ConfirmBox*>(game.Top());
    if (!box || !box->messegerText) return 0;
    return box->messegerText->text == shell::Localize("s_cant_connect") ? 1 : 0;
  }

  // Members are built in this order, so the clock is already replaced when the game is created and
  // stays so until the game is gone.
  device::SettableClock clock{DateTime::FromCivil(2025, 3, 14, 10, 0, 0, 0, DateTimeKind::kUtc)};
  device::ScopedClock useClock{clock};
  test_support::LogCapture log;
  FeatureRun game{"duel-entry"};
  // An empty object changes nothing, so the base fixture serves the season as shipped.
  engine::Json season = engine::Json::object();
  int entered = 0;
};

// The editor raised the season to 4 and closed it.
class RaisedSeasonEntryTest : public DuelEntryTest {
 protected:
  RaisedSeasonEntryTest() { season = {{"version", 4}, {"clampRewardPvP", true}}; }
};

TEST_F(DuelEntryTest, ANewServerDaySetsTheFreeTicketsAndTheSameDayLeavesThem) {
  // Starting above the daily amount shows that a new day sets the count to 5 and doesn't add to it
  // or keep the larger number.
  profile().SetFreeTickitPVP1(9);  // more than a day gives, as from the cloud
  ASSERT_TRUE(Enter());
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(profile().FreeTickitPVP1(), 5);
  EXPECT_EQ(profile().LastTimePlayFab().day(), 14);
  // 14 hours to the next server midnight.
  EXPECT_NEAR(config().timeCoolDownFreeTicket, 14 * 3600, 5);

  profile().SetFreeTickitPVP1(2);  // spent in between
  ASSERT_TRUE(Enter());
  EXPECT_EQ(profile().FreeTickitPVP1(), 2);

  // The next day, and a stored day after the server's, both count as new.
  for (int day : {15, 20}) {
    // The second round leaves the clock on the 15th and stores the 22nd as the last day seen. The
    // 20 only selects this case. A stored day that lies ahead must not block the tickets.
    if (day == 20) {
      profile().SetLastTimePlayFab(DateTime::FromCivil(2025, 3, 22, 0, 0, 0, 0, DateTimeKind::kUtc));
    } else {
      // Half past midnight is just 14.5 hours after the first entry, so what counts is the change
      // of date and not 24 hours gone by.
      clock.SetUtcNow(DateTime::FromCivil(2025, 3, day, 0, 30, 0, 0, DateTimeKind::kUtc));
    }
    profile().SetFreeTickitPVP1(0);
    ASSERT_TRUE(Enter());
    EXPECT_EQ(profile().FreeTickitPVP1(), 5) << day;
  }
}

TEST_F(DuelEntryTest, AnAnswerAfterTheTimeOutChangesNothingAndTheMessageShowsOnce) {
  profile().SetFreeTickitPVP1(1);
  // The answer takes 12 seconds and Enter gives up after 11, by which time the message must be up.
  // The three seconds waited afterwards carry the test past the late answer.
  game.run().cloud->knobs().SetLatency(12);
  EXPECT_FALSE(Enter(11));
  EXPECT_EQ(CantConnect(), 1);
  game.Wait(3);  // the server time arrives now
  // The late answer must be ignored in full: no scene change, no callback and no ticket refill.
  EXPECT_EQ(game.run().scene(), "GamePlay");
  EXPECT_EQ(entered, 0);
  EXPECT_EQ(profile().FreeTickitPVP1(), 1);
  EXPECT_EQ(CantConnect(), 1);
}

TEST_F(DuelEntryTest, AFailedServerTimeIsOneMessage) {
  game.run().cloud->knobs().FailNextCall({2, "down"});
  EXPECT_FALSE(Enter(11));
  EXPECT_EQ(CantConnect(), 1);
  EXPECT_EQ(entered, 0);
}

TEST_F(RaisedSeasonEntryTest, ARaisedSeasonVersionResetsTheScoreAndTheRankRecordOnce) {
  engine::Prefs& prefs = game.engine().prefs();
  // One below the served version 4, which is what makes the season count as new. The other values
  // are leftovers of the old season that the entry must clear.
  prefs.SetInt(PvPConfigController::kVersionKey, 3);
  prefs.SetInt(RankController::kMaxRankKey, 305);
  prefs.SetInt(PvPConfigController::kClaimedSeasonRewardKey, 1);
  profile().SetScorePvP(850);
  // Confirms the starting point; with another version loaded, the checks below would prove nothing
  // about a raised season.
  ASSERT_EQ(config().playfabConfig().version, 4) << "the login loaded the backend's season";
  ASSERT_TRUE(Enter());
  EXPECT_EQ(profile().ScorePvP(), 0);
  EXPECT_EQ(prefs.GetInt(RankController::kMaxRankKey), 0);
  EXPECT_EQ(prefs.GetInt(PvPConfigController::kClaimedSeasonRewardKey), 0);
  EXPECT_EQ(prefs.GetInt(PvPConfigController::kVersionKey), 4);
  EXPECT_EQ(prefs.GetInt(PvPConfigController::kSeasonEndedPopupKey), 1);
  EXPECT_TRUE(log.Has("ResetData"));

  // The same season again keeps what was played since.
  profile().SetScorePvP(120);
  // The stored version now equals the served one, so this entry must leave the new score and rank
  // record alone.
  prefs.SetInt(RankController::kMaxRankKey, 101);
  ASSERT_TRUE(Enter());
  EXPECT_EQ(profile().ScorePvP(), 120);
  EXPECT_EQ(prefs.GetInt(RankController::kMaxRankKey), 101);
  EXPECT_EQ(prefs.GetInt(PvPConfigController::kSeasonEndedPopupKey), 1) << "still closed";
}

// The shipped season, open and already seen: an entry keeps the ladder and
// owes no season-ended popup.
TEST_F(DuelEntryTest, TheShippedSeasonSeenBeforeKeepsTheLadderAndOwesNoPopup) {
  engine::Prefs& prefs = game.engine().prefs();
  // Starts at 1 so that the 0 expected below must have been written by the entry and can't be a
  // default.
  prefs.SetInt(PvPConfigController::kSeasonEndedPopupKey, 1);
  profile().SetScorePvP(120);
  ASSERT_TRUE(Enter());
  EXPECT_EQ(profile().ScorePvP(), 120);
  EXPECT_EQ(prefs.GetInt(PvPConfigController::kSeasonEndedPopupKey), 0);
  EXPECT_FALSE(log.Has("ResetData"));
}

// A stored room key marks a match that began and never finished. Init charges it by adding the
// rung's loseScore, which is zero or negative: on a rung starting at 100 that loses 3, a score of
// 101 becomes 98.
TEST_F(DuelEntryTest, AMatchLeftByClosingTheAppIsLostOnceSilently) {
  const RankController* ranks = RankController::Instance();
  ASSERT_NE(ranks, nullptr);
  const RankData& rung = ranks->table.lsRanks[3];
  shell::VersionedPrefs(game.engine().prefs()).SetString(PvPConfigController::kCurrentRoomKey, "12/27/2026 10:00:001");
  profile().SetScorePvP(rung.minScore + 1);
  shell::BaseBox* top = game.Top();
  config().Init();
  EXPECT_EQ(profile().ScorePvP(), rung.minScore + 1 + rung.loseScore);
  EXPECT_TRUE(shell::VersionedPrefs(game.engine().prefs()).GetString(PvPConfigController::kCurrentRoomKey).empty());
  EXPECT_EQ(game.Top(), top);  // no popup
  // The first call cleared the key, so a second one finds no match to charge and the score stays
  // where it is.
  config().Init();
  EXPECT_EQ(profile().ScorePvP(), rung.minScore + 1 + rung.loseScore);

  // At the bottom of the ladder a loss takes nothing.
  shell::VersionedPrefs(game.engine().prefs()).SetString(PvPConfigController::kCurrentRoomKey, "r");
  // The stored text needs no particular form to count as an open match. The first rung's loseScore
  // is 0, so the score can't fall below zero.
  profile().SetScorePvP(0);
  config().Init();
  EXPECT_EQ(profile().ScorePvP(), 0);
}

}  // namespace
}  // namespace pvp
