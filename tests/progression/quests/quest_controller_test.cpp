// The daily quests in the real game, started as the developer tools start
// them, on a settable unbiased clock in a fixed zone, over a small table of
// our own so that draws and targets are known.
#include "progression/quests/quest_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/login_controller.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/scene/scene_manager.h"
#include "progression/support/feature_run.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"
#include "shell/startup/scene_fader.h"
#include "shell/support/prefs_fixtures.h"
#include "support/log_capture.h"

namespace progression {
namespace {

using device::DateTime;
using device::DateTimeKind;
using shell::EventID;
using shell::Json;
using Quest = QuestController::Quest;

DateTime Local(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  return DateTime::FromCivil(year, month, day, hour, minute, second, 0, DateTimeKind::kLocal);
}

// Like a table row of the game, with one coin reward. The days argument matters only for the
// lifetime Any; the other lifetimes bring their own number of days.
QuestData Row(QuestID id, QuestTimeExpire lifetime, std::vector<QuestCondition> conditions, int coins,
              float days = 0) {
  QuestData row;
  row.id = id;
  row.icon = "icon_star";
  row.textDescription = "s_quest_feeding";
  row.questTimeExpire = lifetime;
  row.days = days;
  row.questConditions = std::move(conditions);
  shell::GiftRewardShow reward;
  reward.type = economy::GiftType::Coin;
  reward.amountSingle = coins;
  row.questRewards.push_back(reward);
  return row;
}
QuestCondition Target(QuestConditionId id, int amount) { return {.id = id, .amount = amount}; }

// Seven rows, one per lifetime; Grooming counts two things.
QuestDatabase SevenRows() {
  using C = QuestConditionId;
  using T = QuestTimeExpire;
  QuestDatabase table;
  // Five quests are active at a time, so each full set leaves two of these ids free for a
  // replacement. The PassLevel row has a range instead of a fixed target, and the Any row lives
  // 2.5 days.
  table.listQuest = {
      Row(QuestID::Feeding, T::OneDay, {Target(C::Feeding, 3)}, 100),
      Row(QuestID::Grooming, T::ThreeDay, {Target(C::Shower, 3), Target(C::Grooming, 2)}, 50),
      Row(QuestID::PlayMusic, T::FiveDay, {Target(C::PlayMusic, 4)}, 10),
      Row(QuestID::PassLevel, T::OneWeek, {{.id = C::PassLevel, .isRange = true, .minAmount = 5, .maxAmount = 8}}, 10),
      Row(QuestID::Defuse, T::OneMonth, {Target(C::Defuse, 2)}, 10),
      Row(QuestID::OpenChest, T::OneYear, {Target(C::OpenChest, 1)}, 10),
      Row(QuestID::Unlock, T::Any, {Target(C::Unlock, 1)}, 10, 2.5f),
  };
  return table;
}

// A stored quest as the game writes it: conditions as {id, amount, start}.
struct StoredCondition {
  QuestConditionId id;
  // Counts down: what is still left to do, from startAmount to 0.
  int amount;
  int startAmount;
};
// The reward is always 100 coins, unlike the 50 of the Grooming row in the table, so a claim shows
// whether the stored or the table reward is paid.
Json Stored(QuestID id, std::vector<StoredCondition> conditions, const std::string& expire) {
  Json quest = Json::object();
  quest["questID"] = static_cast<int>(id);
  quest["textDescription"] = "s_quest_feeding";
  quest["timeExpire"] = expire;
  quest["questConditions"] = Json::array();
  for (const StoredCondition& c : conditions) {
    quest["questConditions"].push_back(
        Json{{"questConditionId", static_cast<int>(c.id)}, {"amount", c.amount}, {"startAmount", c.startAmount}});
  }
  quest["questRewards"] = Json::array({Json{{"giftType", static_cast<int>(economy::GiftType::Coin)}, {"amount", 100}}});
  return quest;
}

// Runs each case in a started game at 18:00 on 10 June 2024, Paris time. A test fills the table
// and the stored list through Begin and then calls Init itself, so it can still change the profile
// or the clock in between.
class QuestControllerTest : public ::testing::Test {
 protected:
  QuestControllerTest() : zone("Europe/Paris"), scoped(clock) { clock.SetLocalNow(Local(2024, 6, 10, 18, 0)); }

  // The game up, the table installed, a stored list (if any) in place.
  void Begin(QuestDatabase table, const Json& stored = Json()) {
    ASSERT_NO_FATAL_FAILURE(game.Start(5));
    // The small table has to be installed before Init, since the first draws already take their
    // rows from it.
    QuestDatabase::Install(game.engine(), std::move(table));
    // A null Json leaves the profile's own list alone, which is how a test starts from a fresh
    // profile.
    if (!stored.is_null()) game.profile().SetDailyQuest(shell::DumpJson(stored));
    quests = QuestController::Instance();
    ASSERT_NE(quests, nullptr);
    EXPECT_FALSE(quests->initialized()) << "nothing in the game starts the tracker";
  }
  void Post(EventID id, int count) { shell::EventDispatcher::Instance().PostEvent(id, count); }

  // Gives the first active quest with this id, or null. Draws are random, so a test must check the
  // result unless it stored the quest itself.
  Quest Find(QuestID id) {
    for (const Quest& quest : quests->allActiveQuests) {
      if (quest->questID == id) return quest;
    }
    return nullptr;
  }
  // A multiset keeps duplicates, so two active quests with one id stay visible and the random
  // order of the draws does not matter.
  std::multiset<int> Ids() {
    std::multiset<int> ids;
    for (const Quest& quest : quests->allActiveQuests) ids.insert(static_cast<int>(quest->questID));
    return ids;
  }
  // Parses the profile's text afresh at each call, so the checks see what a restart would read and
  // not the tracker's own objects.
  Json StoredList() { return Json::parse(game.profile().DailyQuest()); }

  shell::testing::ZoneScope zone;
  device::SettableClock clock;
  // Declared after the clock it refers to, so it is also destroyed first and never outlives it.
  device::ScopedClock scoped;
  testing::FeatureRun game{"quests"};
  QuestController* quests = nullptr;
};

TEST(QuestExpiry, AQuestLivesToTheLocalMidnightAfterItsDays) {
  struct Case {
    const char* what;
    QuestTimeExpire lifetime;
    float days;
    DateTime drawn, expires;
  };
  using T = QuestTimeExpire;
  const Case cases[] = {
      {"one day drawn at 23:59 lives a minute", T::OneDay, 0, Local(2024, 6, 10, 23, 59), Local(2024, 6, 11, 0)},
      {"one day drawn just after midnight", T::OneDay, 0, Local(2024, 6, 11, 0, 0, 1), Local(2024, 6, 12, 0)},
      {"three days from a Monday end at Thursday's start", T::ThreeDay, 0, Local(2024, 6, 10, 9), Local(2024, 6, 13, 0)},
      {"five days", T::FiveDay, 0, Local(2024, 6, 10, 9), Local(2024, 6, 15, 0)},
      {"a week", T::OneWeek, 0, Local(2024, 6, 10, 9), Local(2024, 6, 17, 0)},
      {"a month is thirty days", T::OneMonth, 0, Local(2024, 2, 10, 9), Local(2024, 3, 11, 0)},
      {"a year is 365 days", T::OneYear, 0, Local(2024, 2, 10, 9), Local(2025, 2, 9, 0)},
      {"any: 2.5 days from midnight end at the midnight before", T::Any, 2.5f, Local(2024, 6, 10, 20),
       Local(2024, 6, 12, 0)},
      {"over the night the clocks go forward", T::OneDay, 0, Local(2024, 3, 30, 22), Local(2024, 3, 31, 0)},
      {"through the day the clocks go back", T::OneDay, 0, Local(2024, 10, 27, 1), Local(2024, 10, 28, 0)},
  };
  shell::testing::ZoneScope zone("Europe/Paris");
  for (const Case& c : cases) {
    QuestData row;
    row.questTimeExpire = c.lifetime;
    row.days = c.days;
    // The days are counted from the midnight that began the day of the draw, and the result is cut
    // back to a midnight. For 2.5 days drawn on 10 June that is 12 June 12:00, cut to 12 June
    // 00:00. Days are calendar days: 27 October 2024 has 25 hours in Paris, and adding 24 hours to
    // its start would end at 23:00 the same day.
    EXPECT_EQ(QuestController::ExpiryOf(row, c.drawn), c.expires) << c.what;
  }
}

TEST_F(QuestControllerTest, AFreshProfileDrawsFiveDistinctQuestsAndStoresThem) {
  ASSERT_NO_FATAL_FAILURE(Begin(SevenRows()));
  quests->Init();
  ASSERT_EQ(quests->allActiveQuests.size(), 5u);
  const std::multiset<int> ids = Ids();
  // Putting the ids in a set drops duplicates, so five left over from five quests means that no id
  // was drawn twice.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 5u) << "a draw never takes an active quest";

  const Json stored = StoredList();
  ASSERT_TRUE(stored.is_array());
  ASSERT_EQ(stored.size(), 5u);
  // Entry i of the stored list belongs to active quest i: the list is saved in the order in which
  // it is held.
  for (size_t i = 0; i < stored.size(); ++i) {
    const Json& entry = stored[i];
    const Quest& quest = quests->allActiveQuests[i];
    std::vector<std::string> members;
    for (const auto& [name, value] : entry.items()) members.push_back(name);
    // The members are compared as a sequence, so their order belongs to the stored format as much
    // as their names do.
    EXPECT_EQ(members, (std::vector<std::string>{"questID", "textDescription", "timeExpire", "questConditions",
                                                 "questRewards"}));
    EXPECT_EQ(entry["questID"], static_cast<int>(quest->questID));
    const QuestData* row = QuestDatabase::Of(game.engine()).Find(quest->questID);
    ASSERT_NE(row, nullptr);
    // The clock stands still at 18:00 through the draw, so the expected expiry can be worked out
    // from that moment.
    EXPECT_EQ(quest->timeExpire, QuestController::ExpiryOf(*row, Local(2024, 6, 10, 18, 0)));
    // Three members per condition: id, amount and start amount. The range bounds of the table row
    // are not stored, only the target drawn from them.
    EXPECT_EQ(entry["questConditions"][0].size(), 3u);
    EXPECT_EQ(entry["questRewards"][0]["amount"], row->questRewards[0].amountSingle);
    EXPECT_EQ(quest->Icon, "icon_star");
  }
  // With five drawn from seven rows, Feeding may not be among them, so its exact date is checked
  // only when it is. The same holds for PassLevel below.
  if (const Quest feeding = Find(QuestID::Feeding)) {
    EXPECT_EQ(stored[std::distance(quests->allActiveQuests.begin(),
                                   std::find(quests->allActiveQuests.begin(), quests->allActiveQuests.end(), feeding))]
                    ["timeExpire"],
              "2024-06-11T00:00:00");
  }
  if (const Quest levels = Find(QuestID::PassLevel)) {
    EXPECT_GE(levels->questConditions[0].startAmount, 5);
    EXPECT_LT(levels->questConditions[0].startAmount, 8) << "a range target is drawn in [min, max)";
  }
}

TEST_F(QuestControllerTest, ProgressCountsDownToZeroAndOnlyAFinishedQuestClaims) {
  using C = QuestConditionId;
  const std::string week = "2024-06-17T00:00:00";
  Json stored = Json::array({Stored(QuestID::Feeding, {{C::Feeding, 3, 3}}, week),
                             Stored(QuestID::Grooming, {{C::Shower, 3, 3}, {C::Grooming, 2, 2}}, week),
                             Stored(QuestID::PlayMusic, {{C::PlayMusic, 4, 4}}, week),
                             Stored(QuestID::PassLevel, {{C::PassLevel, 5, 5}}, week),
                             Stored(QuestID::Defuse, {{C::Defuse, 2, 2}}, week)});
  ASSERT_NO_FATAL_FAILURE(Begin(SevenRows(), stored));
  // The claim below must end in a push of the player's record, so the login has to be through
  // before the quests are started.
  ASSERT_TRUE(game.WaitFor([] { return online::LoginController::IsConnected(); }, 5));
  quests->Init();
  // Five running quests leave nothing to draw, so the ids must match the stored ones exactly.
  ASSERT_EQ(Ids(), (std::multiset<int>{0, 2, 3, 8, 9})) << "a running stored list resumes as it was";
  const Quest feeding = Find(QuestID::Feeding);
  const Quest grooming = Find(QuestID::Grooming);

  // The target of 3 goes to 1 with this event; the next one would take it to -1 and is held at 0.
  Post(EventID::FEEDING_BIRD, 2);
  EXPECT_EQ(feeding->questConditions[0].amount, 1);
  Post(EventID::FEEDING_BIRD, 2);
  EXPECT_EQ(feeding->questConditions[0].amount, 0) << "2 + 2 on a target of 3 stops at 0";
  // A count of -4 must not be subtracted, as that would reopen a finished condition with 4 left.
  Post(EventID::FEEDING_BIRD, -4);
  EXPECT_EQ(feeding->questConditions[0].amount, 0) << "a negative count changes nothing";
  EXPECT_EQ(StoredList()[0]["questConditions"][0]["amount"], 0) << "each step is stored";
  EXPECT_EQ(Find(QuestID::Feeding), feeding) << "a finished quest waits for its claim";

  // Finishes the bathing condition (3 - 3 = 0) but leaves grooming at 2 - 1 = 1, so the quest as a
  // whole is still open.
  Post(EventID::SHOWER_BIRD, 3);
  Post(EventID::GROMMING_BIRD, 1);
  const int coins = game.profile().Coin();
  grooming->ClaimQuest();
  EXPECT_EQ(game.profile().Coin(), coins) << "one condition still open";
  EXPECT_EQ(Find(QuestID::Grooming), grooming);

  // Capturing starts only now, so a sync logged earlier, for instance after the login, cannot pass
  // for the one the claim causes.
  test_support::LogCapture log;
  Post(EventID::GROMMING_BIRD, 1);
  grooming->ClaimQuest();
  // The stored entry promised 100 coins and the Grooming row in the table says 50: a quest already
  // drawn keeps the reward it was stored with.
  EXPECT_EQ(game.profile().Coin(), coins + 100) << "the stored quest's reward";
  EXPECT_EQ(quests->allActiveQuests.size(), 5u) << "a replacement is drawn";
  // Compared by handle, since the replacement may have the same id as the quest just claimed.
  EXPECT_EQ(std::count(quests->allActiveQuests.begin(), quests->allActiveQuests.end(), grooming), 0);
  EXPECT_FALSE(grooming->timerRunning());
  EXPECT_EQ(StoredList().size(), 5u);
  ASSERT_TRUE(game.WaitFor([&] { return log.Has("Sync PlayerData Success"); }, 5)) << "the main record is pushed";

  // A claim again on the claimed quest grants nothing more.
  grooming->ClaimQuest();
  // The test still holds the claimed quest after it left the list, as a popup row might. A second
  // claim through that handle must not pay again.
  EXPECT_EQ(game.profile().Coin(), coins + 100);
}

TEST_F(QuestControllerTest, ARestartReplacesExpiredQuestsAndTheRestKeepCounting) {
  using C = QuestConditionId;
  // The day before the fixture's 10 June, so these entries have expired by the time Init reads
  // them.
  const std::string gone = "2024-06-09T00:00:00";
  const std::string week = "2024-06-17T00:00:00";
  // The two expired ones side by side: replacing the first must not skip
  // the second.
  Json stored = Json::array({Stored(QuestID::Feeding, {{C::Feeding, 3, 3}}, gone),
                             Stored(QuestID::PlayMusic, {{C::PlayMusic, 4, 4}}, gone),
                             Stored(QuestID::Defuse, {{C::Defuse, 2, 2}}, week),
                             Stored(QuestID::OpenChest, {{C::OpenChest, 1, 1}}, "2024-06-10T18:00:00"),
                             Stored(QuestID::PassLevel, {{C::PassLevel, 4, 5}}, week)});
  ASSERT_NO_FATAL_FAILURE(Begin(SevenRows(), stored));
  quests->Init();
  ASSERT_EQ(quests->allActiveQuests.size(), 5u);
  for (const Quest& quest : quests->allActiveQuests) {
    // At or after the present moment, not strictly after: a quest is over only once its time has
    // passed, and OpenChest is due at exactly 18:00:00.
    EXPECT_GE(quest->timeExpire, Local(2024, 6, 10, 18)) << QuestIDName(quest->questID) << " has expired";
  }
  const Quest defuse = Find(QuestID::Defuse);
  const Quest levels = Find(QuestID::PassLevel);
  // Both quests were stored as running, so they must come back as they were; the lines below use
  // them without a further check.
  ASSERT_TRUE(defuse && levels);
  EXPECT_NE(Find(QuestID::OpenChest), nullptr) << "due exactly now: still alive";
  Post(EventID::PASS_LEVEL, 1);
  Post(EventID::DEFUSE_BOMB, 1);
  // Counting goes on from the stored 4 left, down to 3, and does not start again from the target
  // of 5.
  EXPECT_EQ(levels->questConditions[0].amount, 3);
  EXPECT_EQ(defuse->questConditions[0].amount, 1);
  EXPECT_EQ(StoredList().size(), 5u);
  for (const Json& entry : StoredList()) EXPECT_NE(entry["timeExpire"], gone);
}

TEST_F(QuestControllerTest, QuestsExpireAtMidnightAndADeletedOneLeavesNoTimer) {
  using C = QuestConditionId;
  // One minute before midnight, so the Feeding quest stored below is still alive at Init but due
  // very soon.
  clock.SetLocalNow(Local(2024, 6, 10, 23, 59));
  const std::string week = "2024-06-17T00:00:00";
  // Feeding was drawn earlier to last until tonight; it is skipped before.
  Json stored = Json::array({Stored(QuestID::Feeding, {{C::Feeding, 3, 3}}, "2024-06-11T00:00:00"),
                             Stored(QuestID::Grooming, {{C::Shower, 3, 3}, {C::Grooming, 2, 2}}, week),
                             Stored(QuestID::PlayMusic, {{C::PlayMusic, 4, 4}}, week),
                             Stored(QuestID::PassLevel, {{C::PassLevel, 5, 5}}, week)});
  QuestDatabase table = SevenRows();
  // Drops the Feeding row, the only one-day lifetime. The stored Feeding quest still resumes
  // without a row, and whatever is drawn lives past this midnight, so a change in the list later
  // could only come from the deleted quest.
  table.listQuest.erase(table.listQuest.begin());  // no row expires tonight
  ASSERT_NO_FATAL_FAILURE(Begin(std::move(table), stored));
  quests->Init();
  ASSERT_EQ(quests->allActiveQuests.size(), 5u);
  Quest skipped = Find(QuestID::Feeding);
  ASSERT_NE(skipped, nullptr);
  // The true asks for a replacement, which is why the list below still has five quests.
  quests->DeleteQuest(*skipped, true);
  EXPECT_FALSE(skipped->timerRunning());
  const std::vector<Quest> before = quests->allActiveQuests;
  ASSERT_EQ(before.size(), 5u);

  // Moves to 00:00:01 on 11 June, just past the time at which the deleted quest would have
  // expired.
  clock.Advance(std::chrono::seconds(61));
  // Expiry is checked at intervals of game time, and the clock alone does not trigger it, so the
  // game has to run for at least one interval.
  game.Wait(QuestController::kExpiryCheckSeconds + 0.1);
  // The lists are compared handle by handle and in order. If the deleted quest's timer were still
  // running, it would bring in another quest here.
  EXPECT_EQ(quests->allActiveQuests, before) << "no second replacement at the skipped quest's old time";

  // Unlike a skip, this draws no replacements. The handles in before still reach the removed
  // quests, so their timers can be checked.
  quests->DeleteAllQuest();
  EXPECT_TRUE(quests->allActiveQuests.empty());
  EXPECT_TRUE(std::none_of(before.begin(), before.end(), [](const Quest& q) { return q->timerRunning(); }));
}

TEST_F(QuestControllerTest, AOneDayQuestDrawnAtTwentyThreeFiftyNineLivesAMinute) {
  using C = QuestConditionId;
  clock.SetLocalNow(Local(2024, 6, 10, 23, 59));
  // Six one-day rows are one more than are active at a time. Everything drawn now ends at the
  // coming midnight, so all five have to be replaced in the same check.
  QuestDatabase table;
  for (QuestID id : {QuestID::Feeding, QuestID::Shower, QuestID::Grooming, QuestID::PlayMusic, QuestID::Update,
                     QuestID::UpStar}) {
    table.listQuest.push_back(Row(id, QuestTimeExpire::OneDay, {Target(C::Feeding, 1)}, 10));
  }
  ASSERT_NO_FATAL_FAILURE(Begin(std::move(table)));
  quests->Init();
  const std::vector<Quest> drawn = quests->allActiveQuests;
  ASSERT_EQ(drawn.size(), 5u);

  // At 23:59:59 the check runs with one second to go, and nothing may change yet.
  clock.Advance(std::chrono::seconds(59));
  game.Wait(QuestController::kExpiryCheckSeconds + 0.1);
  EXPECT_EQ(quests->allActiveQuests, drawn) << "23:59:59 is still the day";

  // Two more seconds make it 00:00:01 on 11 June.
  clock.Advance(std::chrono::seconds(2));
  game.Wait(QuestController::kExpiryCheckSeconds + 0.1);
  ASSERT_EQ(quests->allActiveQuests.size(), 5u);
  for (const Quest& quest : quests->allActiveQuests) {
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), quest), 0) << "every quest of the day is replaced";
    // The replacements are drawn on 11 June and live one day, so they end at the start of 12 June.
    // An expiry counted from the old quest's day would already have passed.
    EXPECT_EQ(quest->timeExpire, Local(2024, 6, 12, 0));
  }
  for (const Quest& quest : drawn) EXPECT_FALSE(quest->timerRunning());
}

TEST_F(QuestControllerTest, ATableWithTooFewQuestsDrawsWhatItHas) {
  using C = QuestConditionId;
  QuestDatabase table;
  // Four rows but three ids: the two Feeding rows count as one quest for the draw, since an active
  // id is not taken again.
  table.listQuest = {Row(QuestID::Feeding, QuestTimeExpire::OneDay, {Target(C::Feeding, 1)}, 10),
                     Row(QuestID::Feeding, QuestTimeExpire::OneWeek, {Target(C::Feeding, 5)}, 50),
                     Row(QuestID::Defuse, QuestTimeExpire::OneDay, {Target(C::Defuse, 1)}, 10),
                     Row(QuestID::Awake, QuestTimeExpire::OneDay, {Target(C::Awake, 1)}, 10)};
  ASSERT_NO_FATAL_FAILURE(Begin(std::move(table)));
  // Installed before Init, because the messages to be counted come from its draws.
  test_support::LogCapture log;
  quests->Init();
  EXPECT_EQ(Ids(), (std::multiset<int>{0, 7, 8})) << "three ids, three quests, and the start-up goes on";
  // Five quests are wanted and three ids exist, so 5 - 3 = 2 draws find nothing, and each of them
  // says so in the log.
  EXPECT_EQ(log.Count("every quest of the table is active"), 2);
  // With true the draw may repeat an active id, so a fourth quest is added although all three ids
  // are already in use.
  quests->TakeQuestRandom(true);
  EXPECT_EQ(quests->allActiveQuests.size(), 4u) << "a duplicate draw takes any row";
}

TEST_F(QuestControllerTest, AnUnreadableStoredListIsReportedOnceAndDrawnAfresh) {
  // In order: text that breaks off, an object where a list is expected, a condition id the game
  // does not know, more left to do (9) than the target (1), and a date that cannot be read.
  const char* const cases[] = {
      "[{\"questID\":0,",
      "{\"questID\":0}",
      "[{\"questID\":0,\"textDescription\":\"x\",\"timeExpire\":\"2024-06-17T00:00:00\",\"questConditions\":"
      "[{\"questConditionId\":42,\"amount\":1,\"startAmount\":1}],\"questRewards\":[]}]",
      "[{\"questID\":0,\"textDescription\":\"x\",\"timeExpire\":\"2024-06-17T00:00:00\",\"questConditions\":"
      "[{\"questConditionId\":0,\"amount\":9,\"startAmount\":1}],\"questRewards\":[]}]",
      "[{\"questID\":0,\"textDescription\":\"x\",\"timeExpire\":\"next week\",\"questConditions\":"
      "[{\"questConditionId\":0,\"amount\":1,\"startAmount\":1}],\"questRewards\":[]}]",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(QuestController::Parse(text, &error));
    // A refusal must come with a reason, as this text is all that tells one bad list from another.
    EXPECT_FALSE(error.empty());
  }
  ASSERT_NO_FATAL_FAILURE(Begin(SevenRows()));
  // The third case is well-formed JSON, so it is refused for its content and not for its syntax.
  game.profile().SetDailyQuest(cases[2]);
  const int coins = game.profile().Coin();
  test_support::LogCapture log;
  quests->Init();
  // The message names the profile entry and appears once; the list written afterwards must not be
  // reported again.
  EXPECT_EQ(log.Count("\"daily_quest\""), 1);
  EXPECT_EQ(quests->allActiveQuests.size(), 5u);
  // The bad text has been overwritten by a list that reads back, so the next start will not meet
  // the same error.
  EXPECT_TRUE(QuestController::Parse(game.profile().DailyQuest()).has_value());
  EXPECT_EQ(StoredList().size(), 5u);
  EXPECT_EQ(game.profile().Coin(), coins) << "nothing else is touched";
}

TEST_F(QuestControllerTest, ProgressIsHeardAgainAfterASceneLoad) {
  using C = QuestConditionId;
  // One stored quest only. Init fills the list up to five behind it, so Feeding stays at index 0
  // in the stored list, which the last check relies on.
  Json stored = Json::array({Stored(QuestID::Feeding, {{C::Feeding, 3, 3}}, "2024-06-17T00:00:00")});
  ASSERT_NO_FATAL_FAILURE(Begin(SevenRows(), stored));
  quests->Init();
  const Quest feeding = Find(QuestID::Feeding);
  ASSERT_NE(feeding, nullptr);
  // A scene load could drop the tracker's event listeners, while the handle to the quest is kept
  // by the test across the load.
  shell::GameController::Instance()->LoadScene(shell::SceneName::GAME_PLAY);
  // Waits until the new screen is up and the fade is over, so the event below is posted in the new
  // scene.
  ASSERT_TRUE(game.WaitFor([&] { return game.Screen() && !shell::SceneFader::IsFading(); }, 10));
  Post(EventID::FEEDING_BIRD, 1);
  // Exactly 3 - 1 = 2: a lost listener would leave 3, and a tracker listening twice would count
  // the event twice and give 1.
  EXPECT_EQ(feeding->questConditions[0].amount, 2);
  EXPECT_EQ(StoredList()[0]["questConditions"][0]["amount"], 2);
}

}  // namespace
}  // namespace progression
