#pragma once

// The real game started headless, played from the gameplay screen's features
// button: the hub, the settings and the popups beside them, with the local
// services' knobs. Header-only; the progression tests share it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/features/feature_box.h"
#include "puzzle/screen/game_scene.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/effects/money_effect.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"
#include "shell/popups/box_controller.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "support/ads_stand_in.h"
#include "support/temp_folder.h"

namespace progression::testing {

class FeatureRun {
 public:
  explicit FeatureRun(std::string tag = "features")
      : folder_(std::in_place, tag), run_(folder_->path()) {
    NoInterstitials();
  }
  // A run over a data folder and store that outlive it (a later start).
  FeatureRun(const std::filesystem::path& folder, std::unique_ptr<engine::Prefs> prefs)
      : run_(folder, std::move(prefs)) {
    NoInterstitials();
  }

  // Starts at this campaign level and waits until the level plays.
  void Start(int level, bool online = true) {
    shell::UseProfile profile(run_.engine().prefs());
    profile.SetCurrentLevel(level);
    profile.SetCurrentLevelPlay(level);
    run_.device->SetOnline(online);
    run_.Start();
    ASSERT_TRUE(run_.FramesUntil([this] { return Screen() && !shell::SceneFader::IsFading(); }, 10))
        << "the gameplay screen did not come up";
  }
  // A scene a door leads to, so a test sees the door open.
  void AddScene(std::string_view name) {
    run_.engine().scenes().Register(std::string(name), [](engine::Engine& e) { e.CreateObject("Main Camera"); });
  }

  puzzle::GameScene* Screen() { return run_.engine().FindObjectOfType<puzzle::GameScene>(); }

  // The features button, then until the hub has loaded, scaled in and
  // taken input.
  FeatureBox* OpenHub() {
    puzzle::GameScene* screen = Screen();
    if (!screen || !screen->featureBoxBtn) return nullptr;
    if (!Tap(screen->featureBoxBtn)) return nullptr;
    if (!run_.FramesUntil([] { return FeatureBox::instance() && FeatureBox::instance()->object().activeSelf(); }, 2)) {
      return nullptr;
    }
    Wait(FeatureBox::kEnableInputSeconds + 0.1);
    return FeatureBox::instance();
  }

  bool Tap(const engine::Ref<ui::Button>& button) { return button && run_.app().Tap(&button->object()); }
  void Wait(double seconds) { run_.Advance(seconds); }
  template <typename Pred>
  bool WaitFor(Pred done, double seconds) {
    return run_.FramesUntil(done, seconds);
  }

  shell::BaseBox* Top() { return shell::BoxController::Instance().Top(); }
  bool Shown(const shell::BaseBox* box) { return box && box->object().activeSelf(); }
  bool Shown(const engine::Ref<ui::Button>& button) { return button && button->object().activeInHierarchy(); }

  // The fly-up toasts up now with this text.
  int Toasts(const std::string& text) {
    int count = 0;
    for (shell::MoneyEffect* view : shell::MoneyEffectController::Instance().poolEffect()) {
      ui::Text* label = view->textContent.get();
      if (view->object().activeInHierarchy() && label && label->text == text) ++count;
    }
    return count;
  }
  int ToastsOf(std::string_view key) { return Toasts(shell::Localize(key)); }

  // Interstitials shown so far (the day's count).
  int Interstitials() { return profile().NumberOfAdsInDay(); }

  shell::UseProfile profile() { return shell::UseProfile(run_.engine().prefs()); }
  app::testing::GameRun& run() { return run_; }
  engine::Engine& engine() { return run_.engine(); }

 private:
  // No interstitial is ready unless a test says so: this engine's knob.
  static void NoInterstitials() { test_support::SetInterstitialFill(false); }

  std::optional<test_support::TempFolder> folder_;
  app::testing::GameRun run_;
};

}  // namespace progression::testing
