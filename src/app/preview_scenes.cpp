#include "app/preview_scenes.h"

#include <functional>
#include <string>
#include <utility>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_manager.h"
#include "progression/features/feature_box.h"
#include "progression/settings/setting_box.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/play/level.h"

namespace app {

namespace {

// Outlives the preview scene: once the level plays, it runs each step in
// turn, one a frame, while the step's condition holds; then it goes.
class PreviewOpener : public engine::Component {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> run;
  };
  std::vector<Step> steps;

 protected:
  void OnStarted() override { engine().scenes().LoadScene("GamePlay"); }
  void OnFrame() override {
    if (next_ >= steps.size()) {
      object().Destroy();
      return;
    }
    const puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    if (!root || root->state != puzzle::StateGame::Playing) return;
    Step& step = steps[next_];
    if (step.ready && !step.ready()) return;
    step.run();
    ++next_;
  }

 private:
  size_t next_ = 0;
};

void BuildPreview(engine::Engine& e, std::vector<PreviewOpener::Step> steps) {
  e.CreateObject("Main Camera");
  engine::Object* opener = e.CreateObject("PreviewOpener");
  opener->DontDestroyOnLoad();
  opener->AddComponentWith<PreviewOpener>([&](PreviewOpener& p) { p.steps = std::move(steps); });
}

bool HubUp() {
  const progression::FeatureBox* hub = progression::FeatureBox::instance();
  return hub && hub->object().activeSelf();
}

}  // namespace

void RegisterPreviewScenes(engine::Engine& engine) {
  engine.scenes().Register("FeatureBoxPreview", [](engine::Engine& e) {
    BuildPreview(e, {{nullptr, [] { progression::FeatureBox::Setup(); }}});
  });
  // The level in play is won as a player wins it, with a few combos' IQ.
  engine.scenes().Register("WinBoxPreview", [](engine::Engine& e) {
    BuildPreview(e, {{nullptr, [] {
                        puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
                        if (puzzle::IQScoreControllerBase* iq = root->iqScoreController.get()) {
                          for (int combo : {2, 3, 5, 2}) iq->ShowText(combo);
                        }
                        if (puzzle::Level* level = root->level.get()) level->Win();
                      }}});
  });
  engine.scenes().Register("SettingBoxPreview", [](engine::Engine& e) {
    BuildPreview(e, {{nullptr, [] { progression::FeatureBox::Setup(); }},
                     {HubUp, [] {
                        if (progression::SettingBox* settings = progression::SettingBox::Setup()) settings->Show();
                      }}});
  });
}

}  // namespace app
