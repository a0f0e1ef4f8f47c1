/*
 * Covers the screen with a persistent overlay, loads a scene at full cover and then uncovers it.
 * Fade builds the canvas and hands its settings to one SceneFader, whose OnFrame moves alpha_ up,
 * triggers the load and moves it down again. The instance slot allows one fade at a time; a
 * request that arrives meanwhile is either covered by the coming load or kept in next_ until the
 * old overlay goes.
 */
#include "shell/startup/scene_fader.h"

#include <algorithm>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"

namespace shell {
namespace {

// Above every popup, toast and overlay of the game.
constexpr int kSortingOrder = 30000;

using Slot = engine::InstanceSlot<SceneFader>;

}  // namespace

bool SceneFader::IsFading() {
  SceneFader* fader = Slot::Current();
  return fader && !fader->removed() && !fader->object().destroying();
}

float SceneFader::Opacity() { return IsFading() ? Slot::Current()->alpha_ : 0.0f; }

bool SceneFader::Fade(std::string_view scene, engine::Color color, float speed) {
  engine::Engine& world = engine::Engine::Current();
  if (!world.scenes().Has(scene)) {
    engine::Log::Error(engine::Log::Line("No scene \"", scene, "\" to fade into"));
    return false;
  }
  if (IsFading()) {
    engine::Log::Info("Already Fading");
    SceneFader* running = Slot::Current();
    // The latest request wins: while fading to A, a request for B is kept, and a further request
    // for A before the load drops B again.
    if (!running->fadingOut_ && running->scene == scene) {
      running->next_.reset();
    } else {
      running->next_ = Request{std::string(scene), color, speed};
    }
    return false;
  }
  engine::Object* root =
      ui::CreateCanvas(world, "SceneFader", ui::RenderMode::kScreenSpaceOverlay, "FXUI", kSortingOrder);
  root->DontDestroyOnLoad();
  engine::Object* cover = ui::CreateStretched(*root, "Overlay");
  ui::Image* image = ui::AddImage(*cover, "", color, ui::Image::Type::kSimple);
  image->SetAlpha(0);
  root->AddComponentWith<SceneFader>([&](SceneFader& fader) {
    fader.scene = std::string(scene);
    fader.color = color;
    fader.speed = speed;
    fader.overlay_ = image;
  });
  return true;
}

void SceneFader::OnCreated() { Slot::Of(engine()) = RefAs<SceneFader>(); }

void SceneFader::OnFrame() {
  const float step = speed * time().deltaTime();
  if (!fadingOut_) {
    // At speed 2 and frames of 0.25 seconds, alpha_ goes to 0.5, then 1, and the load is requested
    // on the second frame.
    alpha_ = std::min(1.0f, alpha_ + step);
    if (alpha_ >= 1.0f) {
      fadingOut_ = true;
      engine().scenes().LoadScene(scene);
    }
  } else {
    alpha_ = std::max(0.0f, alpha_ - step);
    if (alpha_ <= 0.0f) {
      // Destroy must come before Fade: IsFading() tests destroying(), and without it the new
      // request would be queued on this finished fader instead of getting its own overlay.
      object().Destroy();
      Apply();
      if (std::optional<Request> next = std::exchange(next_, std::nullopt)) Fade(next->scene, next->color, next->speed);
      return;
    }
  }
  Apply();
}

void SceneFader::Apply() {
  if (overlay_ && !overlay_->removed()) overlay_->SetAlpha(alpha_ * color.a);
}

void SceneFader::OnRemoved() {
  Slot::Release(engine(), this);
}

}  // namespace shell
