/*
 * Starts the gameplay scene and runs its once-a-day reset, rating rule and developer keys. Waking
 * publishes the scene's mode to the root, then initialises the parts in an order that differs
 * between the campaign and the other modes. Skins, the mini game, the day reset and the banner
 * follow in both. Parts are held by handles and checked before use, so a scene may leave some out.
 */
#include "puzzle/play/game_play_controller.h"

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_offer_view.h"
#include "economy/offers/sale_pack_database.h"

#include "platform/anim/skeleton_animation.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/ui/selectable.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/game_links.h"
#include "puzzle/screen/game_scene.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/screen/home_scene.h"
#include "puzzle/play/level.h"
#include "puzzle/play/return_controller.h"
#include "puzzle/play/skin_controller.h"
#include "puzzle/tutorial/tutorial_manager.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/startup/force_update_controller.h"
#include "shell/startup/game_controller.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"

namespace puzzle {

namespace {

// Day starts further apart than this are different days.
constexpr int64_t kLastSecondOfDay = 86399;

#ifndef NDEBUG
// The board's developer keys lock, free and send birds to sleep; they are
// compiled into development builds only.
constexpr bool kDeveloperKeys = true;
#else
constexpr bool kDeveloperKeys = false;
#endif

// The root's service comes first; failing that, the engine's objects are searched, and the result
// can still be null.
ads_analytics::AdmobAds* RootAds(engine::Engine& e) {
  if (shell::GameController* app = shell::GameController::Instance()) {
    if (auto* ads = app->services.Find<ads_analytics::AdmobAds>()) return ads;
  }
  return e.FindObjectOfType<ads_analytics::AdmobAds>();
}

}  // namespace

void GamePlayController::OnAwake() {
  // Written before Init so that code reading the mode from the root already sees this scene's mode
  // while the parts start up.
  if (shell::GameController* app = shell::GameController::Instance()) app->modeGame = modeGame;
  SetCurrentScene(shell::SceneType::GamePlay);
  Init();
}

void GamePlayController::InitLevel() {
  Level* lvl = level.get();
  if (!lvl) return;
  // Set ahead of the level's Init, so a state that Init moves on to is not overwritten with
  // Loading.
  state = StateGame::Loading;
  lvl->Init();
}

void GamePlayController::Init() {
  if (CurrentModeGame() == ModeGame::Campaign) {
    if (ExtralPlayController* extrals = extralPlayController.get()) extrals->Init();
    if (PlayerContain* player = playerContain.get()) player->Init();
    SetCurrentScene(shell::SceneType::GamePlay);
    InitLevel();
    if (GameScene* screen = gameScene.get()) screen->Init();
    if (ReturnController* undo = returnController.get()) undo->Init();
    if (IQScoreControllerBase* iq = iqScoreController.get()) iq->Init();
    if (ScoreControllerBase* score = scoreController.get()) score->Init();
    CheckShowFeatureBox();
  } else {
    // Outside the campaign, undo, score, match and obstacles are all ready before the level
    // starts; in the campaign, undo and score come after it.
    if (ReturnController* undo = returnController.get()) undo->Init();
    if (ScoreControllerBase* score = scoreController.get()) score->Init();
    if (MatchControllerBase* match = pvp1Controller.get()) match->Init();
    if (ExtralPlayController* extrals = extralPlayController.get()) extrals->Init();
    InitLevel();
  }
  if (SkinController* skins = skinController.get()) skins->Init();
  if (MiniGameControllerBase* mini = miniGameController.get()) mini->Init();
  // Runs after the mini game's Init, which it may reset, and before the offers reload below, so
  // they load with the day's pack flags already cleared.
  ResetDay();
  if (CurrentModeGame() == ModeGame::Campaign) {
    if (economy::PackController* packs = economy::PackController::Instance()) packs->ReLoad(SceneForOffers());
    CheckTutorial();
  }
  // Hidden first, so a banner a screen of the last scene left up is asked
  // for afresh.
  if (ads_analytics::AdmobAds* ads = RootAds(engine())) {
    ads->DestroyBanner();
    ads->ShowBanner();
  }
  if (shell::GameController* app = shell::GameController::Instance()) {
    if (shell::ForceUpdateController* update = app->forceUpdateController.get()) update->InitHome();
  }
}

// The callbacks may outlive this scene's objects, so they capture copies of the handles and look
// them up at each call. A level that is gone counts as birds flying.
economy::OfferScene GamePlayController::SceneForOffers() const {
  economy::OfferScene scene;
  scene.packItem = packItem;
  scene.birdsFlying = [board = level] {
    const Level* lvl = board.get();
    return !lvl || lvl->isBirdFlying;
  };
  scene.hideRemoveAdsButton = [screen = gameScene] {
    const GameScene* s = screen.get();
    if (ui::Button* button = s ? s->removeADSBtn.get() : nullptr) button->object().SetActive(false);
  };
  return scene;
}

void GamePlayController::CheckShowFeatureBox() {
  shell::GameController* app = shell::GameController::Instance();
  if (!app || !app->openFeatureBox) return;
  // Cleared before opening, so each request is used up once, even when no open function is wired.
  app->openFeatureBox = false;
  if (const auto& open = ScreenEntries().openFeatureBox) open();
}

void GamePlayController::CheckTutorial() {
  shell::GameController* app = shell::GameController::Instance();
  TutorialManager* tutorials = app ? app->services.Find<TutorialManager>() : nullptr;
  if (!tutorials) return;
  // A hidden button (the features hub is not in this build) gets no hand,
  // and so the showing is not counted.
  tutorials->featureBoxBtn = [screen = gameScene]() -> engine::Object* {
    const GameScene* s = screen.get();
    ui::Button* button = s ? s->featureBoxBtn.get() : nullptr;
    return button && button->object().activeInHierarchy() ? &button->object() : nullptr;
  };
  tutorials->ShowHandInButtonFeature();
}

// Judges the last level won, one below the level now to be played. With the defaults 5 and 31 it
// is true after levels 5, 11, 21 and 31: level 1 is below the start, and 41 is past the maximum.
// The start level itself is not held to the maximum. The start is a float, so a fractional value
// never equals a level and only the tens rule remains.
bool GamePlayController::IsShowRate() const {
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (!profile.CanShowRate()) return false;
  const int won = profile.CurrentLevelPlay() - 1;
  const float start = RemoteFloat("level_start_show_rate", 5);
  const int max = RemoteInt("max_level_show_rate", 31);
  const float level = static_cast<float>(won);
  if (level < start) return false;
  if (level == start) return true;
  return won <= max && won % 10 == 1;
}

void GamePlayController::ResetDay() {
  shell::UseProfile profile = shell::UseProfile::Current();
  const device::DateTime now = device::UnbiasedClock::Current().Now();
  // Both times are cut to the start of their day first, so the hour does not matter: 23:50 to
  // 00:10 the next day is 86400 seconds apart and resets, while two times on one day give 0.
  const int64_t apart = shell::TimeManager::CaculateTime(shell::TimeManager::ParseTimeStartDay(profile.LastTimeOnline()),
                                                         shell::TimeManager::ParseTimeStartDay(now));
  if (apart <= kLastSecondOfDay) return;
  // The stamp moves only when a reset happens, so later calls on the same day return above.
  profile.SetLastTimeOnline(now);
  if (MiniGameControllerBase* mini = miniGameController.get()) mini->ResetDay();
  economy::SalePackDatabase::Of(engine()).ResetAllPack();
  profile.SetHasPackInWeekToday(false);
  profile.SetHasPackWeekendToday(false);
  profile.SetCurrentPackInWeek("");
  profile.SetCurrentPackWeekend("");
}

void GamePlayController::OnFrame() {
  if (!kDeveloperKeys) return;
  const engine::Input& input = engine().input();
  if (SkinController* skins = skinController.get()) {
    constexpr engine::Key kDigits[] = {engine::Key::k1, engine::Key::k2, engine::Key::k3, engine::Key::k4,
                                       engine::Key::k5, engine::Key::k6, engine::Key::k7, engine::Key::k8};
    for (int n = 1; n <= 8; ++n) {
      // Digit n sits at index n - 1, so keys 1 to 8 pass skin numbers 1 to 8.
      if (input.GetKeyDown(kDigits[n - 1])) skins->ChangeSkinRunTime(n);
    }
  }
  const bool lock = input.GetKeyDown(engine::Key::kQ);
  const bool free = input.GetKeyDown(engine::Key::kC);
  const bool sleep = input.GetKeyDown(engine::Key::kE);
  const bool wake = input.GetKeyDown(engine::Key::kR);
  // Leaves early so that the search through all birds runs only in a frame with a key press.
  if (!lock && !free && !sleep && !wake) return;
  for (BirdBase* bird : engine().FindObjectsOfType<BirdBase>()) {
    // Locks are counted, so two presses of Q need two of C before the bird can move again.
    if (lock) bird->SetIsLockMove(true);
    if (free) bird->SetIsLockMove(false);
    if (sleep) {
      // The doze plays once and its completion starts the sleep loop. The callback holds a handle,
      // since the bird may be gone by then.
      bird->PlayAnim(BirdBase::PRE_SLEEP, false, [ref = bird->RefAs<BirdBase>()] {
        if (BirdBase* b = ref.get()) b->PlayAnim(BirdBase::SLEEP, true);
      });
    }
    // Comes after sleep, so with both keys in one frame the wake-up clears the doze just started
    // and wins.
    if (wake) {
      bird->PlayAnim(BirdBase::WAKE_UP, false, [ref = bird->RefAs<BirdBase>()] {
        if (BirdBase* b = ref.get()) b->PlayAnim(BirdBase::IDLE, true);
      });
    }
  }
}

}  // namespace puzzle
