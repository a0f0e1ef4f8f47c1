// Every way out of the popups that end a level, with and without an
// interstitial ready, in the real game: the click, the ad with its
// placement, its close action exactly once, then "GamePlay".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/scene/scene_manager.h"
#include "progression/support/level_end_run.h"
#include "services/ads_analytics/admob_ads.h"
#include "support/ads_stand_in.h"
#include "support/log_capture.h"

namespace progression {
namespace {

using testing::LevelEndRun;
using testing::Net;

enum class Popup { kWin, kLose, kRate };

struct LeaveCase {
  const char* name;
  Popup popup;
  const char* placement;
  // Leaves the popup (a tap or the back key).
  std::function<void(LevelEndRun&)> leave;
};

void Back(LevelEndRun& game) { game.run().app().PressBack(); }

class LevelEndLeaveTest : public ::testing::TestWithParam<LeaveCase> {
 protected:
  test_support::LogCapture log;
};

TEST_P(LevelEndLeaveTest, TheInterstitialComesFirstAndItsCloseLoadsTheNextSceneOnce) {
  const LeaveCase& c = GetParam();
  for (const bool adReady : {false, true}) {
    SCOPED_TRACE(adReady ? "with an ad" : "without an ad");
    log.Clear();
    LevelEndRun game;
    test_support::SetInterstitialFill(adReady);
    // Level 11 rates; 12 wins or loses (the interstitial's level gate is 3).
    // Ads need the network.
    const int level = c.popup == Popup::kRate ? 11 : 12;
    game.Begin(level, Net::kOnlineNotLoggedIn, c.popup == Popup::kLose);
    shell::BaseBox* box = c.popup == Popup::kLose ? static_cast<shell::BaseBox*>(game.Lose()) : game.Win();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(game.Top(), box);
    int loads = 0;
    engine::Subscription counting =
        game.engine().scenes().sceneLoaded.Subscribe([&](const std::string& scene) { loads += scene == "GamePlay"; });
    const int ads = game.Interstitials();

    c.leave(game);
    // A second press while the ad plays does not ask for another.
    c.leave(game);
    game.run().Frame();
    EXPECT_EQ(game.run().ads->CallCount(std::string("ShowInterstitial(") + c.placement + ")"), adReady ? 1 : 0);
    if (adReady) {
      game.Wait(test_support::kAdSeconds / 2);
      EXPECT_EQ(loads, 0) << "the level changed under the ad";
    }
    ASSERT_TRUE(game.WaitFor([&] { return loads > 0 && game.WaitPlaying(); }, 5));
    game.Wait(1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(game.Interstitials() - ads, adReady ? 1 : 0);
    EXPECT_EQ(game.PlayingLevel(), c.popup == Popup::kLose ? level : level + 1);
    EXPECT_EQ(game.Top(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LevelEndLeaveTest,
    ::testing::Values(
        LeaveCase{"WinNext", Popup::kWin, "Video_NextLevel",
                  [](LevelEndRun& g) { g.run().app().Tap(&WinBox::instance()->nextLevelBtn->object()); }},
        LeaveCase{"WinBack", Popup::kWin, "Video_NextLevel", Back},
        LeaveCase{"LoseReplay", Popup::kLose, "Video_ReplayWhenLose",
                  [](LevelEndRun& g) { g.run().app().Tap(&LoseBox::instance()->replayBtn->object()); }},
        // The back key replays too: closing would leave a board with no bird.
        LeaveCase{"LoseBack", Popup::kLose, "Video_ReplayWhenLose", Back},
        LeaveCase{"RateClose", Popup::kRate, "Video_NextLevel",
                  [](LevelEndRun& g) {
                    if (DialogueRate* rate = DialogueRate::instance()) g.Tap(rate->btnClose);
                  }},
        LeaveCase{"RateBack", Popup::kRate, "Video_NextLevel", Back},
        LeaveCase{"RateFourStars", Popup::kRate, "Video_NextLevel",
                  [](LevelEndRun& g) {
                    DialogueRate* rate = DialogueRate::instance();
                    if (!rate || !rate->object().activeSelf()) return;
                    g.Tap(rate->lstBtnStar[3]);
                    g.Tap(rate->btnConfirm);
                  }}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace progression
