// The quest test panel in the running game, reached from the developer
// tools: it starts the trackers, adds quests, posts progress, claims and
// opens the quest popup. Development builds only, as the panel is.
#ifndef NDEBUG

#include "devtools/panels/quest_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devtools/support/panel_run.h"
#include "platform/engine/core/object.h"
#include "progression/achievements/achievement_controller.h"
#include "progression/quests/quest_box.h"
#include "progression/quests/quest_controller.h"
#include "shell/popups/box_controller.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace devtools {
namespace {

using progression::QuestController;

// Walks the quest panel through one quest's life by its buttons, and checks each step on the live
// QuestController and not just on the panel's text. The order matters: the trackers must be
// started before a quest is added, its progress posted before it can be claimed, and the popup
// opened last, when it lists what the claim left active. Fields are typed before each press
// because the buttons act on their current text.
class QuestTestPanelTest : public testing::PanelTest {
 protected:
  QuestTestPanelTest() : PanelTest("quest-panel") {}
  std::string Status() { return TextAt("QuestTestUI/Status"); }
  void Type(const std::string& field, std::string text) { TypeAt("QuestTestUI/" + field, std::move(text)); }
};

TEST_F(QuestTestPanelTest, ThePanelStartsAddsPostsClaimsAndOpensThePopup) {
  run.device->SetOnline(false);
  run.Start();
  Reach("GamePlay");
  ASSERT_TRUE(Tap("GameUI/TestPanel/ToolsBtn"));
  Reach("DevTools");
  ASSERT_TRUE(Tap("DevToolsUI/QuestsBtn"));
  Reach(kQuestTestScene);

  QuestController* quests = QuestController::Instance();
  ASSERT_NE(quests, nullptr);
  // Reaching the panel must not start the trackers by itself; otherwise the start button below
  // would prove nothing.
  EXPECT_FALSE(quests->initialized());
  ASSERT_TRUE(Tap("QuestTestUI/StartBtn"));
  EXPECT_TRUE(quests->initialized());
  EXPECT_TRUE(progression::AchievementController::Instance()->initialized());
  ASSERT_EQ(quests->allActiveQuests.size(), 5u);

  // A row past the table: nothing added.
  {
    test_support::LogCapture log;
    Type("RowField", "999");
    ASSERT_TRUE(Tap("QuestTestUI/TakeBtn"));
    EXPECT_TRUE(log.Has("no quest row 999", engine::Log::Level::kError));
    EXPECT_EQ(quests->allActiveQuests.size(), 5u);
  }
  Type("RowField", "0");
  ASSERT_TRUE(Tap("QuestTestUI/TakeBtn"));
  ASSERT_EQ(quests->allActiveQuests.size(), 6u) << "the panel adds a quest as it is, beside the five";
  // Held apart from the list, because claiming takes the quest off it and the quest is still
  // looked up afterwards.
  const QuestController::Quest added = quests->allActiveQuests.back();

  // Progress for the added quest's first condition, all of it.
  const auto& condition = added->questConditions[0];
  Type("EventField", std::to_string(static_cast<int>(condition.GetEventID())));
  // Posts the full target in one go. The condition's amount counts down, so it stands at 0 once
  // the target is met.
  Type("CountField", std::to_string(added->Target()));
  ASSERT_TRUE(Tap("QuestTestUI/PostBtn"));
  EXPECT_EQ(added->questConditions[0].amount, 0);
  {
    test_support::LogCapture log;
    Type("EventField", "18");  // the coins' change: not the panel's to post
    // Read before the press and compared after it: a refused event must leave the balance as it
    // was, besides logging the refusal.
    const int coins = shell::UseProfile(run.engine().prefs()).Coin();
    ASSERT_TRUE(Tap("QuestTestUI/PostBtn"));
    EXPECT_TRUE(log.Has("18 is no progress event"));
    EXPECT_EQ(shell::UseProfile(run.engine().prefs()).Coin(), coins);
  }

  ASSERT_TRUE(added->CheckFinishQuest()) << "the first row counts one thing";
  ASSERT_TRUE(Tap("QuestTestUI/ClaimBtn"));
  EXPECT_FALSE(quests->IsActive(*added));
  EXPECT_NE(Status().find("claimed"), std::string::npos);

  {
    test_support::LogCapture log;
    ASSERT_TRUE(Tap("QuestTestUI/LogBtn"));
    EXPECT_TRUE(log.Has("QuestTest: [{\"questID\":"));
    ASSERT_TRUE(Tap("QuestTestUI/TimeBtn"));
    EXPECT_TRUE(log.Has("QuestTest: now "));
  }

  ASSERT_TRUE(Tap("QuestTestUI/PopupBtn"));
  // Gives the popup time to open before its instance and its place on top of the box stack are
  // checked.
  run.Advance(0.6);
  progression::QuestBox* box = progression::QuestBox::instance();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(shell::BoxController::Instance().Top(), box);
  // Compared with the list as it is now and not with a fixed number, since adding and claiming
  // have both changed it.
  EXPECT_EQ(box->rows().size(), quests->allActiveQuests.size());
}

}  // namespace
}  // namespace devtools

#endif
