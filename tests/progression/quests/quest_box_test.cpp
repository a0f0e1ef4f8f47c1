// The quest popup in the real game, opened as the developer tools open it
// and played by taps: progress and its colours, skip and reset after a
// rewarded video, claims, the countdown and the two tabs.
#include "progression/quests/quest_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/device/unbiased_clock.h"
#include "platform/ui/colors.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"
#include "shell/support/prefs_fixtures.h"
#include "support/ads_stand_in.h"
#include "support/log_capture.h"

namespace progression {
namespace {

using device::DateTime;
using device::DateTimeKind;
using shell::Json;
using Quest = QuestController::Quest;
using C = QuestConditionId;

DateTime Local(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  return DateTime::FromCivil(year, month, day, hour, minute, second, 0, DateTimeKind::kLocal);
}

// Builds a table row with one condition and a reward of 40 coins. The stored quests below pay 70
// coins and 3 gems instead, so a claim shows which of the two it used.
QuestData Row(QuestID id, C condition, int target) {
  QuestData row;
  row.id = id;
  row.icon = "icon_star";
  row.textDescription = "s_quest_feeding";
  row.questTimeExpire = QuestTimeExpire::OneWeek;
  row.questConditions = {{.id = condition, .amount = target}};
  shell::GiftRewardShow coins;
  coins.type = economy::GiftType::Coin;
  coins.amountSingle = 40;
  row.questRewards = {coins};
  return row;
}

// One condition as the profile keeps it: amount is what is still left and startAmount is the full
// target. Progress is the difference, so {1, 3} means 2 of 3 done.
struct StoredCondition {
  C id;
  int amount;
  int startAmount;
};
// Writes a quest in the stored form, with ids and gift types as plain integers. The expiry lies
// almost a week after the fixture's clock time, so none of these quests runs out during a test.
Json Stored(QuestID id, std::vector<StoredCondition> conditions, std::string description) {
  Json quest = Json::object();
  quest["questID"] = static_cast<int>(id);
  quest["textDescription"] = std::move(description);
  quest["timeExpire"] = "2024-06-17T00:00:00";
  quest["questConditions"] = Json::array();
  for (const StoredCondition& c : conditions) {
    quest["questConditions"].push_back(
        Json{{"questConditionId", static_cast<int>(c.id)}, {"amount", c.amount}, {"startAmount", c.startAmount}});
  }
  quest["questRewards"] = Json::array({Json{{"giftType", static_cast<int>(economy::GiftType::Coin)}, {"amount", 70}},
                                       Json{{"giftType", static_cast<int>(economy::GiftType::Gem)}, {"amount", 3}}});
  return quest;
}

class QuestBoxTest : public ::testing::Test {
 protected:
  // The zone is fixed first because the clock is then set in local time. With it the countdown
  // does not depend on the machine that runs the test.
  QuestBoxTest() : zone("Europe/Paris"), scoped(clock) { clock.SetLocalNow(Local(2024, 6, 10, 18, 56, 51)); }

  // Groom 3 and bathe 2 with 1 and 0 left; a finished one; three more.
  void Open() {
    // An ASSERT inside a helper only leaves that helper. The wrapper passes the failure on, so
    // Open stops here instead of going on without a running game.
    ASSERT_NO_FATAL_FAILURE(game.Start(5));
    QuestDatabase table;
    // Seven rows for five active quests: Awake and Unlock are not in the stored list, which leaves
    // the draws something to replace a claimed or skipped quest with.
    table.listQuest = {Row(QuestID::Feeding, C::Feeding, 3),     Row(QuestID::Grooming, C::Grooming, 2),
                       Row(QuestID::PlayMusic, C::PlayMusic, 4), Row(QuestID::Defuse, C::Defuse, 2),
                       Row(QuestID::OpenChest, C::OpenChest, 1), Row(QuestID::Awake, C::Awake, 6),
                       Row(QuestID::Unlock, C::Unlock, 1)};
    QuestDatabase::Install(game.engine(), std::move(table));
    const Json stored = Json::array({Stored(QuestID::Grooming, {{C::Grooming, 1, 3}, {C::Shower, 0, 2}}, "s_quest_care"),
                                     Stored(QuestID::Feeding, {{C::Feeding, 0, 5}}, "s_quest_feeding"),
                                     Stored(QuestID::PlayMusic, {{C::PlayMusic, 4, 4}}, "s_quest_play_music"),
                                     Stored(QuestID::Defuse, {{C::Defuse, 2, 2}}, "s_quest_defuse"),
                                     Stored(QuestID::OpenChest, {{C::OpenChest, 1, 1}}, "s_quest_open_chest")});
    // The table and the stored list must both be in place before Init, which reads them to build
    // the active quests.
    game.profile().SetDailyQuest(shell::DumpJson(stored));
    quests = QuestController::Instance();
    ASSERT_NE(quests, nullptr);
    quests->Init();
    ASSERT_NO_FATAL_FAILURE(Show());
  }
  // Kept apart from Open so that a test can close the popup and show it again without setting up
  // the quests anew.
  void Show() {
    box = QuestBox::Setup();
    ASSERT_NE(box, nullptr);
    box->Show();
    game.Wait(0.6);  // scaled in
  }

  std::vector<QuestItem*> Rows() { return box->rows(); }
  QuestItem* RowOf(QuestID id) {
    for (QuestItem* row : Rows()) {
      if (row->quest() && row->quest()->questID == id) return row;
    }
    return nullptr;
  }
  std::vector<Quest> Active() { return quests->allActiveQuests; }
  // Counts the visible cells only, since a row may own more reward cells than its quest has
  // rewards.
  static int RewardCells(QuestItem& row) {
    return static_cast<int>(std::count_if(row.allReward.begin(), row.allReward.end(),
                                          [](const auto& cell) { return cell->object().activeSelf(); }));
  }

  // These members are built in this order: the clock must exist before the scope that refers to
  // it, and the zone and clock are in place before the game is made.
  shell::testing::ZoneScope zone;
  device::SettableClock clock;
  device::ScopedClock scoped;
  testing::FeatureRun game{"quest_box"};
  QuestController* quests = nullptr;
  QuestBox* box = nullptr;
};

TEST_F(QuestBoxTest, RowsShowProgressInTheirColoursWithSkipOrClaim) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(game.Top(), box);
  ASSERT_EQ(Rows().size(), 5u);
  // Quests are compared as handles, so this asks for the very same quest object and not just one
  // with the same id.
  for (size_t i = 0; i < Rows().size(); ++i) EXPECT_EQ(Rows()[i]->quest(), Active()[i]) << "rows in list order";

  QuestItem& open = *Rows()[0];
  // Two conditions are added up: grooming has 3 - 1 = 2 done and bathing 2 - 0 = 2, which makes 4
  // of 3 + 2 = 5.
  EXPECT_EQ(open.progressText->text, "4/5");
  EXPECT_EQ(open.progressText->color, *ui::ParseColor("#FF002A"));
  EXPECT_TRUE(game.Shown(open.skipButton));
  EXPECT_FALSE(game.Shown(open.claimButton));
  EXPECT_EQ(open.description->text, "Bathe and groom your pet birds 5 times");
  EXPECT_EQ(RewardCells(open), 2);
  // The second cell is the gem reward: the cells follow the order in which the rewards are stored,
  // 70 coins and then 3 gems.
  EXPECT_EQ(open.allReward[1]->text->text, "3");

  QuestItem& done = *Rows()[1];
  EXPECT_EQ(done.progressText->text, "5/5");
  EXPECT_EQ(done.progressText->color, *ui::ParseColor("#A63502"));
  EXPECT_FALSE(game.Shown(done.skipButton));
  EXPECT_TRUE(game.Shown(done.claimButton));

  // From 18:56:51 to midnight are 5 hours, 3 minutes and 9 seconds.
  EXPECT_EQ(box->timeLeftText->text, "Reset in: 05:03:09");
  // The settable clock does not run with the game's own time. Advance moves the time of day by 2
  // s, and the wait then gives the popup a tick in which to read it.
  clock.Advance(std::chrono::seconds(2));
  game.Wait(1.05);
  EXPECT_EQ(box->timeLeftText->text, "Reset in: 05:03:07") << "the countdown ticks every second";

  // Progress while the popup is open rebuilds the rows.
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::GROMMING_BIRD, 1);
  // Rows are fetched again after the event because a rebuild may have replaced the row objects;
  // the earlier references must not be used from here on. The last grooming step takes 4/5 to 5/5.
  ASSERT_EQ(Rows().size(), 5u);
  EXPECT_EQ(Rows()[0]->progressText->text, "5/5");
  EXPECT_TRUE(game.Shown(Rows()[0]->claimButton));
}

TEST_F(QuestBoxTest, AClaimGrantsAndReplacesTheRowButAnOpenQuestHasNoClaim) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const int coins = game.profile().Coin();
  const int gems = game.profile().Gem();
  // The handle is kept past the claim, so the old quest can still be compared with the new rows.
  const Quest finished = Rows()[1]->quest();
  // The handler is called directly, without a tap, so the refusal has to come from the claim
  // itself and not just from the button being hidden.
  Rows()[0]->ClaimButtonHandle();  // the open quest: hidden button, nothing happens
  EXPECT_EQ(game.profile().Coin(), coins);

  ASSERT_TRUE(game.Tap(Rows()[1]->claimButton));
  game.Wait(0.1);
  // The stored reward of 70 coins is paid, not the 40 of the table row with the same id.
  EXPECT_EQ(game.profile().Coin(), coins + 70);
  EXPECT_EQ(game.profile().Gem(), gems + 3);
  ASSERT_EQ(Rows().size(), 5u);
  for (QuestItem* row : Rows()) EXPECT_NE(row->quest(), finished);
  EXPECT_EQ(Active().size(), 5u);
}

TEST_F(QuestBoxTest, SkipAndResetTakeARewardedVideoElseAToast) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const Quest skipped = Rows()[2]->quest();

  test_support::SetAdsForRewards(false);
  ASSERT_TRUE(game.Tap(Rows()[2]->skipButton));
  game.Wait(0.1);
  EXPECT_EQ(game.ToastsOf("s_noads_moment"), 1);
  // Waits as long as a whole video would take, so that a late reward callback would be noticed as
  // well.
  game.Wait(test_support::kAdSeconds + 0.2);
  EXPECT_EQ(Rows()[2]->quest(), skipped) << "no video, no change";

  test_support::SetAdsForRewards(true);
  // The video is asked for under the quest popup's own placement names.
  const auto shown = [&](const std::string& placement) {
    const std::vector<std::string>& calls = test_support::LocalAds(game.engine()).calls();
    return std::count(calls.begin(), calls.end(), "ShowRewardedVideo(" + placement + ")");
  };
  ASSERT_TRUE(game.Tap(Rows()[2]->skipButton));
  game.Wait(test_support::kAdSeconds + 0.2);
  // The skip button was tapped twice by now, but the count is 1: the first tap, with no ad ready,
  // left no show call behind.
  EXPECT_EQ(shown("Video_SkipQuest"), 1);
  std::vector<Quest> active = Active();
  EXPECT_EQ(std::count(active.begin(), active.end(), skipped), 0);
  EXPECT_EQ(active.size(), 5u);
  EXPECT_EQ(Rows().size(), 5u);

  // A copy from before the reset. With seven table rows a fresh set of five can repeat ids, so
  // replacement is judged by the quest objects and not by their ids.
  const std::vector<Quest> before = Active();
  ASSERT_TRUE(game.Tap(box->resetNowButton));
  game.Wait(test_support::kAdSeconds + 0.2);
  EXPECT_EQ(shown("Video_SkipAllQuest"), 1);
  active = Active();
  EXPECT_EQ(active.size(), 5u);
  for (const Quest& quest : before) EXPECT_EQ(std::count(active.begin(), active.end(), quest), 0) << "all replaced";
  EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(QuestBoxTest, TheAchievementTabEmptiesTheListAndKeepsItsStateWhenReopened) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_FALSE(box->dailyButton->interactable);
  ASSERT_TRUE(game.Tap(box->achievementButton));
  game.Wait(0.1);
  EXPECT_FALSE(box->IsOnDaily());
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(box->timeLeftTransform->activeSelf());
  EXPECT_FLOAT_EQ(box->questShowParent->size().y, QuestBox::kAchievementHeight);
  EXPECT_EQ(box->achievementText->color, QuestBox::kTabActive);
  EXPECT_EQ(box->dailyText->color, QuestBox::kTabInactive);
  EXPECT_TRUE(box->dailyDeactivate->activeSelf());
  EXPECT_FALSE(box->achievementDeactivate->activeSelf());
  EXPECT_TRUE(box->dailyButton->interactable);
  EXPECT_FALSE(box->achievementButton->interactable);
  // Defuse is among the active quests, so this event does change a quest. The list must still stay
  // empty while the achievement tab is open.
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::DEFUSE_BOMB, 1);
  EXPECT_TRUE(Rows().empty()) << "an update adds nothing on this tab";

  ASSERT_TRUE(game.Tap(box->closeButton));
  // Gives the closing animation time to end before the popup is checked as hidden and shown again.
  game.Wait(0.6);
  EXPECT_FALSE(game.Shown(box));
  ASSERT_NO_FATAL_FAILURE(Show());
  EXPECT_FALSE(box->IsOnDaily()) << "the tab survives closing";
  EXPECT_TRUE(Rows().empty());

  ASSERT_TRUE(game.Tap(box->dailyButton));
  game.Wait(0.1);
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_TRUE(box->timeLeftTransform->activeSelf());
  EXPECT_FLOAT_EQ(box->questShowParent->size().y, QuestBox::kDailyHeight);
  EXPECT_EQ(box->dailyText->color, QuestBox::kTabActive);
  // Still the starting value although the game has waited several times: nothing advanced the
  // settable clock in this test.
  EXPECT_EQ(box->timeLeftText->text, "Reset in: 05:03:09");
}

TEST(QuestBoxCountdown, ResetTextCountsToTheNextLocalMidnight) {
  shell::testing::ZoneScope zone("Europe/Paris");
  // The three cases cover an ordinary evening, the last second of a day, and a moment just after
  // midnight, where 86400 - 1 seconds are left.
  EXPECT_EQ(QuestBox::ResetText(Local(2024, 6, 10, 18, 56, 51)), "Reset in: 05:03:09");
  EXPECT_EQ(QuestBox::ResetText(Local(2024, 6, 10, 23, 59, 59)), "Reset in: 00:00:01");
  EXPECT_EQ(QuestBox::ResetText(Local(2024, 6, 10, 0, 0, 1)), "Reset in: 23:59:59");
}

}  // namespace
}  // namespace progression
