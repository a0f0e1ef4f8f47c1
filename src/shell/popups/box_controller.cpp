/*
 * Keeps the stacked boxes in order and routes the back key to them. OnCreated puts the controller
 * in its engine's slot and subscribes to the scene events; OnRemoved undoes both. Boxes enter
 * through AddNewBackObj and leave through Remove, and both end in Resort, so draw order follows
 * the stack. OnFrame hands a back release to ProcessBackBtn, which closes the top box, else tries
 * the saved boxes, else tells the scene. An entry can die while stacked, so readers check it
 * before use.
 */
#include "shell/popups/box_controller.h"

#include <algorithm>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/canvas.h"
#include "shell/popups/base_box.h"
#include "shell/startup/base_scene.h"
#include "shell/popups/waiting_box.h"

namespace shell {
namespace {

using Slot = engine::InstanceSlot<BoxController>;

}  // namespace

BoxController& BoxController::Instance() {
  if (BoxController* live = Live()) return *live;
  engine::Engine& world = engine::Engine::Current();
  engine::Object* object = world.CreateObject("BoxController");
  object->DontDestroyOnLoad();
  auto* controller = object->AddComponent<BoxController>();
  // Inside a build OnCreated is held back; this is the stack from now on.
  Slot::Of(world) = controller->RefAs<BoxController>();
  return *controller;
}

BoxController* BoxController::Live() {
  BoxController* controller = Slot::Current();
  // A controller that is being torn down counts as none, so Instance builds a new one instead of
  // returning it.
  return controller && !controller->removed() && !controller->object().destroying() ? controller : nullptr;
}

void BoxController::OnCreated() {
  Slot::Of(engine()) = RefAs<BoxController>();
  object().SetName("BoxController");
  // Both handlers capture a bare this, which is why OnRemoved has to dispose the subscriptions.
  sceneLoaded_ = engine().scenes().sceneLoaded.Subscribe([this](const std::string&) { OnSceneLoaded(); });
  // A new scene starts when the old one is gone, before its own objects are
  // built: a popup one of them asks for while the scene builds is the new
  // scene's.
  sceneUnloaded_ = engine().scenes().sceneUnloaded.Subscribe([this](const std::string&) { ++sceneLoads_; });
}

void BoxController::OnRemoved() {
  sceneLoaded_.Dispose();
  sceneUnloaded_.Dispose();
  Slot::Release(engine(), this);
}

void BoxController::OnFrame() {
  const engine::Input& input = engine().input();
  if (input.backReleased()) ProcessBackBtn();
  if (input.GetKeyDown(engine::Key::kSpace)) DebugStack();
}

void BoxController::OnSceneLoaded() {
  if (!currentScene) {
    if (auto* scene = engine().FindObjectOfType<BaseScene>()) currentScene = scene->RefAs<BaseScene>();
  }
  // Cleared before the saved boxes reopen; the other way round, the boxes they stack would be
  // lost.
  boxStack_.clear();
  OpenBoxSave();
}

void BoxController::AddNewBackObj(BaseBox& box) {
  // Showing a stacked box again moves it to the top: [A, B] with A added becomes [B, A].
  std::erase_if(boxStack_, [&](const engine::Ref<BaseBox>& entry) { return entry == &box; });
  boxStack_.push_back(box.RefAs<BaseBox>());
  Resort();
}

void BoxController::Remove(BaseBox& box) {
  // The entry of this very box, not whatever is on top: closing a box under
  // another must leave the upper one stacked.
  auto it = std::find_if(boxStack_.rbegin(), boxStack_.rend(),
                         [&](const engine::Ref<BaseBox>& entry) { return entry.get() == &box; });
  if (it == boxStack_.rend()) return;
  // A reverse iterator's base() points one element past it, hence the step first: in [A, B, C] a
  // match on B has its base at C, and next(it).base() is B.
  boxStack_.erase(std::next(it).base());
  Resort();
}

void BoxController::Prune() {
  std::erase_if(boxStack_, [](const engine::Ref<BaseBox>& entry) { return !entry.alive(); });
}

// Returns a fresh list of the live boxes, so a caller's loop is not upset when the stack itself
// changes.
std::vector<BaseBox*> BoxController::BoxStack() const {
  std::vector<BaseBox*> out;
  for (const auto& entry : boxStack_) {
    if (BaseBox* box = entry.get()) out.push_back(box);
  }
  return out;
}

BaseBox* BoxController::Top() const {
  for (auto it = boxStack_.rbegin(); it != boxStack_.rend(); ++it) {
    if (BaseBox* box = it->get()) return box;
  }
  return nullptr;
}

bool BoxController::IsShowingPopup() const {
  for (BaseBox* box : BoxStack()) {
    if (box->isPopup) return true;
  }
  return false;
}

void BoxController::Resort() {
  int counter = 0;
  // Runs bottom to top, so the last non-popup moved ends up in front of the earlier ones. A popup
  // without a canvas is left alone and uses up no order.
  for (BaseBox* box : BoxStack()) {
    ui::Canvas* canvas = box->popupCanvas.get();
    if (box->isPopup && canvas) {
      canvas->sortingOrder = counter + BASE_INDEX_LAYER;
      canvas->planeDistance = 5;
      counter += 40;
    } else if (!box->isPopup && box->contentPanel) {
      box->object().SetAsLastSibling();
    }
  }
}

void BoxController::ProcessBackBtn() {
  if (isLoadingShow || isLockEscape) return;
  Prune();
  if (BaseBox* top = Top()) {
    // One release closes one box; the next box down waits for another release.
    top->Close();
    return;
  }
  if (!OpenBoxSave()) OnPressEscapeStackEmpty();
}

void BoxController::OnPressEscapeStackEmpty() {
  if (!currentScene) {
    if (auto* scene = engine().FindObjectOfType<BaseScene>()) currentScene = scene->RefAs<BaseScene>();
  }
  if (BaseScene* scene = currentScene.get()) scene->OnEscapeWhenStackBoxEmpty();
}

void BoxController::AddBoxSave(std::string popupId, std::function<void()> action) {
  // The first registration of an id wins. To change its action, call RemoveBoxSave first.
  for (const auto& [id, _] : lstActionSaveBox_) {
    if (id == popupId) return;
  }
  lstActionSaveBox_.emplace_back(std::move(popupId), std::move(action));
}

void BoxController::RemoveBoxSave(std::string_view popupId) {
  std::erase_if(lstActionSaveBox_, [&](const auto& entry) { return entry.first == popupId; });
}

bool BoxController::OpenBoxSave() {
  // A reopened box may save or unsave boxes; walk a copy.
  const auto saved = lstActionSaveBox_;
  bool ran = false;
  for (const auto& [id, action] : saved) {
    if (!action) continue;
    action();
    ran = true;
  }
  return ran;
}

void BoxController::LoadBoxAsync(std::string path, std::function<void(engine::Object*)> done) {
  if (WaitingBox* waiting = WaitingBox::Setup(engine())) waiting->ShowWaiting(true, "", false, false);
  // A load begun at count 3 is dropped if an unload has raised the count to 4 by the time it
  // completes.
  const int scene = sceneLoads_;
  engine().resources().LoadTemplateAsync(
      path, [self = RefAs<BoxController>(), path, scene, done = std::move(done)](bool found) {
        // Comes before the early returns, so the overlay is also hidden when the load failed or
        // its scene has gone.
        if (WaitingBox* waiting = WaitingBox::instance()) waiting->HideWaiting(false);
        BoxController* controller = self.get();
        if (!controller || controller->sceneLoads_ != scene) return;
        if (!found) {
          engine::Log::Error(engine::Log::Line("No popup template at \"", path, "\""));
          return;
        }
        if (engine::Object* top = controller->engine().resources().Instantiate(path)) done(top);
      });
}

void BoxController::DebugStack() const {
  for (BaseBox* box : BoxStack()) {
    engine::Log::Info(" =============== " + box->object().name() + " ===============");
  }
}

}  // namespace shell
