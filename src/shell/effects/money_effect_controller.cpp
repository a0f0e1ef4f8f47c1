/*
 * Puts short-lived effect views on an overlay canvas, one per icon or message. A request turns its
 * world point into a canvas point, takes a hidden view of the wanted kind or instantiates one,
 * activates it and tells it what to play. Toasts do this at once, while flights run as a routine
 * that takes one view per icon with a pause between them. A view counts as free again once its
 * object is inactive, so hiding itself is all it does to return to the pool. The controller is
 * found through a slot held per engine.
 */
#include "shell/effects/money_effect_controller.h"

#include "platform/engine/scene/camera.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"

namespace shell {
namespace {

using Slot = engine::InstanceSlot<MoneyEffectController>;

}  // namespace

MoneyEffectController& MoneyEffectController::Instance() {
  if (MoneyEffectController* live = Live()) return *live;
  engine::Engine& world = engine::Engine::Current();
  engine::Object* object = world.CreateObject("MoneyEffectController");
  object->DontDestroyOnLoad();
  auto* controller = object->AddComponent<MoneyEffectController>();
  Slot::Of(world) = controller->RefAs<MoneyEffectController>();
  return *controller;
}

// A controller that is removed, or whose object is being destroyed, counts as absent, so Instance
// makes a new one instead of handing out one on its way out.
MoneyEffectController* MoneyEffectController::Live() {
  MoneyEffectController* controller = Slot::Current();
  return controller && !controller->removed() && !controller->object().destroying() ? controller : nullptr;
}

void MoneyEffectController::OnCreated() {
  Slot::Of(engine()) = RefAs<MoneyEffectController>();
  // A canvas set beforehand is kept. One made here becomes a child of this object, so it persists
  // and goes along with the controller.
  if (!parentPool) {
    engine::Object* canvas = ui::CreateCanvas(engine(), "MoneyEffectCanvas", ui::RenderMode::kScreenSpaceCamera,
                                              "Popup", kCanvasSortingOrder);
    canvas->SetParent(&object());
    // Toasts never take a tap meant for what lies under them.
    canvas->AddComponentWith<ui::CanvasGroup>([](ui::CanvasGroup& g) { g.blocksRaycasts = false; });
    parentPool = canvas->ref();
  }
}

void MoneyEffectController::OnRemoved() {
  Slot::Release(engine(), this);
}

// The view comes back still inactive, so it remains free until someone activates it: two calls in
// a row without that can return the same view.
MoneyEffect* MoneyEffectController::GetPool(MoneyEffect::TypeMoveEffect type) {
  for (const auto& entry : pool_) {
    MoneyEffect* view = entry.get();
    if (view && view->typeMoveEffect == type && !view->object().activeSelf()) return view;
  }
  engine::Object* made = engine().resources().Instantiate(moneyEffectTemplate, parentPool.get());
  auto* view = made ? made->GetComponent<MoneyEffect>() : nullptr;
  if (!view) {
    // An instance without the component is useless as a view; destroying it keeps a wrong template
    // from leaving a stray object on the canvas at each request.
    if (made) made->Destroy();
    return nullptr;
  }
  // Inactive means free, and the type tag set next decides which later requests may reuse this
  // view.
  made->SetActive(false);
  view->typeMoveEffect = type;
  pool_.push_back(view->RefAs<MoneyEffect>());
  return view;
}

std::vector<MoneyEffect*> MoneyEffectController::poolEffect() const {
  std::vector<MoneyEffect*> out;
  for (const auto& entry : pool_) {
    if (MoneyEffect* view = entry.get()) out.push_back(view);
  }
  return out;
}

// Goes through the screen: the scene camera projects the world point, then the canvas maps that
// screen point to its own space. If the parent is gone or has no Canvas, the bare screen point is
// returned.
engine::Vec3 MoneyEffectController::CanvasPointOf(engine::Vec3 world) {
  const engine::Vec2 screen = engine().camera().WorldToScreen(world);
  engine::Object* root = parentPool.get();
  ui::Canvas* canvas = root ? root->GetComponent<ui::Canvas>() : nullptr;
  return canvas ? canvas->ScreenToWorld(screen) : engine::Vec3(screen);
}

MoneyEffect* MoneyEffectController::ShowAt(MoneyEffect::TypeMoveEffect type, engine::Vec3 world) {
  MoneyEffect* view = GetPool(type);
  if (!view) return nullptr;
  view->object().SetActive(true);
  // Later siblings draw on top, so a reused view has to move to the end or it would show beneath
  // newer ones.
  view->object().SetAsLastSibling();
  view->object().SetPosition(CanvasPointOf(world));
  return view;
}

void MoneyEffectController::SpawnEffectText_FlyUp(engine::Vec3 world, std::string text, engine::Color color,
                                                  bool isSpawnItemPlayer, bool isFollowObject,
                                                  engine::Object* followed) {
  // With no view to be had, the message is dropped without an error.
  if (MoneyEffect* view = ShowAt(MoneyEffect::TypeMoveEffect::FlyUp, world)) {
    view->PlayTextToast(std::move(text), color, isSpawnItemPlayer, isFollowObject, followed);
  }
}

void MoneyEffectController::SpawnEffect_FlyUp(engine::Vec3 world, economy::GiftType type, int value,
                                              engine::Color color, bool isSpawnItemPlayer, bool isFollowObject,
                                              engine::Object* followed) {
  if (MoneyEffect* view = ShowAt(MoneyEffect::TypeMoveEffect::FlyUp, world)) {
    view->PlayItemToast(type, value, color, isSpawnItemPlayer, isFollowObject, followed);
  }
}

void MoneyEffectController::SpawnEffect_GoDestination(engine::Vec3 spawn, economy::GiftType type, int /*value*/,
                                                      std::function<void()> arrival, engine::Vec3 destination,
                                                      bool isFollowObject, engine::Object* followed) {
  // The integer Range leaves out its upper bound: 7, 8 or 9 icons. The value passed in has no
  // influence on the number.
  const int count = engine::Random::Range(7, 10);
  // The routine outlives this call, so the followed object is passed as a handle and not as a raw
  // pointer that could dangle between two icons.
  StartRoutine(Flights(spawn, type, std::move(arrival), destination, count, false, isFollowObject,
                       followed ? followed->ref() : engine::ObjectRef()));
}

void MoneyEffectController::SpawnEffect_GoDestination2(engine::Vec3 spawn, economy::GiftType type, int /*value*/,
                                                       std::function<void()> arrival, engine::Vec3 destination,
                                                       int count, bool isFollowObject, engine::Object* followed) {
  // The count is used as given: with zero or less no icon flies and the arrival callback never
  // runs.
  StartRoutine(Flights(spawn, type, std::move(arrival), destination, count, true, isFollowObject,
                       followed ? followed->ref() : engine::ObjectRef()));
}

engine::Routine MoneyEffectController::Flights(engine::Vec3 spawn, economy::GiftType type,
                                               std::function<void()> arrival, engine::Vec3 destination, int count,
                                               bool arrivalOnFirstOnly, bool follow, engine::ObjectRef followed) {
  // Converted once, so all icons of a flight share one target even if the camera moves meanwhile.
  // The start point is converted anew for each icon in ShowAt.
  const engine::Vec3 target = CanvasPointOf(destination);
  for (int i = 0; i < count; ++i) {
    // The first icon leaves at once and the others follow 0.04 s apart, so the last of nine starts
    // about 0.32 s after the first.
    if (i > 0) co_await engine::WaitRealtime{kFlightGap};
    // Scatters the start by up to 0.3 world units, towards positive x and y only, so the icons do
    // not lie exactly on each other.
    const engine::Vec3 from{spawn.x + engine::Random::Range(0.0f, 0.3f), spawn.y + engine::Random::Range(0.0f, 0.3f),
                            spawn.z};
    MoneyEffect* view = ShowAt(MoneyEffect::TypeMoveEffect::MoveToCome, from);
    // One failed request ends the whole flight. If it is the first, no arrival callback runs at
    // all.
    if (!view) co_return;
    // With arrivalOnFirstOnly false every icon carries the callback; with it true only icon 0
    // does, and the rest get an empty one.
    const bool gets = !arrivalOnFirstOnly || i == 0;
    view->PlayFlight(type, target, gets ? arrival : nullptr, follow, followed.get());
  }
}

}  // namespace shell
