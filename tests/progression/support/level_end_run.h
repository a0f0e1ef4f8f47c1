#pragma once

// The real game started headless on one-move levels, for the popups that end
// a level: the player wins (or loses) with taps and reaches the win, rate
// and lose popups as in play. Header-only; the level-end tests share it.

#include <gtest/gtest.h>

#include <string>

#include "online/login_controller.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/scene/resources.h"
#include "progression/level_end/dialogue_rate.h"
#include "progression/level_end/lose_box.h"
#include "progression/level_end/win_box.h"
#include "progression/support/feature_run.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/level.h"
#include "puzzle/play/level_loader.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/support/extral_harness.h"
#include "puzzle/support/gameplay_harness.h"
#include "shell/remote_config/remote_config_controller.h"

namespace progression::testing {

// Where the player stands with the backend when the level starts.
enum class Net { kOffline, kOnlineNotLoggedIn, kLoggedIn };

class LevelEndRun : public FeatureRun {
 public:
  LevelEndRun() : FeatureRun("level-end") {}

  // Branch 1's bird completes branch 0: one move wins.
  static puzzle::LevelConfig OneMove() { return puzzle::testing::MakeLevel({{{0, 0, 0}}, {{0}}}); }

  void OneMoveLevel(int number) {
    engine().resources().SetText(puzzle::LevelResourceName(true, number), puzzle::WriteLevelConfig(OneMove()));
  }

  // 0:[0,1] 1:[1,0] 2:[]: the bomb on the 1 on top of branch 0 explodes
  // at the first move.
  static puzzle::LevelConfig Bombed() {
    return puzzle::testing::WithExtrals({{{0, 1}}, {{1, 0}}, {{}}},
                                        {puzzle::testing::OnBird(puzzle::ExtralPlayType::Boom, 0, 0, {1})});
  }

  // Starts on `level` (and the next two levels play in one move too); a
  // losing start plays the bombed level first.
  void Begin(int level, Net net, bool losing = false) {
    for (int n = level; n <= level + 2; ++n) OneMoveLevel(n);
    if (losing) {
      engine().resources().SetText(puzzle::LevelResourceName(true, level), puzzle::WriteLevelConfig(Bombed()));
    }
    if (net == Net::kOnlineNotLoggedIn) run().cloud->knobs().SetOffline(true);
    Start(level, net != Net::kOffline);
    if (net != Net::kOffline) {
      ASSERT_TRUE(WaitFor([] { return shell::RemoteConfigController::isFetchDone(); }, 5)) << "no remote values";
    }
    if (net == Net::kLoggedIn) {
      ASSERT_TRUE(WaitFor([] { return online::LoginController::IsConnected(); }, 5)) << "no login";
    }
    ASSERT_TRUE(WaitPlaying());
  }

  bool WaitPlaying() {
    return WaitFor(
        [] {
          puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
          return root && root->state == puzzle::StateGame::Playing;
        },
        10);
  }
  int PlayingLevel() {
    puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    return root && root->level ? shell::UseProfile(engine().prefs()).CurrentLevelPlay() : 0;
  }

  // The one move, then until the popup that ends the level is up and has
  // scaled in.
  shell::BaseBox* Win() {
    puzzle::Level& level = *puzzle::GamePlayController::Instance()->level.get();
    run().app().Tap(&level.standsInLevel.at(1)->object());
    run().app().Tap(&level.standsInLevel.at(0)->object());
    if (!WaitFor([this] { return Top() != nullptr; }, 5)) return nullptr;
    Wait(0.6);
    return Top();
  }

  // On the bombed level: the move that sets the bomb off, then until the
  // lose popup is up and has scaled in.
  LoseBox* Lose() {
    puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    if (!WaitFor([root] { return root->extralPlayController->IsExtralsReady(); }, 5)) return nullptr;
    puzzle::Level& level = *root->level.get();
    run().app().Tap(&level.standsInLevel.at(0)->object());
    run().app().Tap(&level.standsInLevel.at(2)->object());
    if (!WaitFor([] { return LoseBox::instance() && LoseBox::instance()->object().activeSelf(); }, 5)) return nullptr;
    Wait(0.6);
    return LoseBox::instance();
  }
};

}  // namespace progression::testing
