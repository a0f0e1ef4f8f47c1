#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/routine.h"
#include "shell/popups/gift_catalog.h"
#include "shell/effects/money_effect.h"

namespace shell {

// Short-lived overlay views built from one pooled template: the fly-up toast,
// the game's one channel for short messages ("no ad right now", "connect to
// the internet", "press back again to exit"), and flights of item icons to a
// destination. Any number of views can be up at once; a view is reused once
// it has hidden itself. Positions are world points, placed at their screen
// point on the views' own canvas above every popup.
//
// The application root carries it for the whole run; Instance makes one on
// a persistent object when there is none yet.
class MoneyEffectController : public engine::Component {
 public:
  // ---- designer values ----
  std::string moneyEffectTemplate = "UI/Effects/MoneyEffect";
  // The canvas the views live on; made when not set.
  engine::ObjectRef parentPool;

  static constexpr int kCanvasSortingOrder = 500;
  // Seconds of real time between the icons of a flight.
  static constexpr double kFlightGap = 0.04;

  static MoneyEffectController& Instance();
  static MoneyEffectController* Live();

  // A message toast at the world point: the short one (isSpawnItemPlayer, what
  // every caller but the quit guard uses) or the long one.
  void SpawnEffectText_FlyUp(engine::Vec3 world, std::string text, engine::Color color = engine::Color::White(),
                             bool isSpawnItemPlayer = true, bool isFollowObject = false,
                             engine::Object* followed = nullptr);
  // An item toast: the kind's icon and "+N".
  void SpawnEffect_FlyUp(engine::Vec3 world, economy::GiftType type, int value,
                         engine::Color color = engine::Color::White(), bool isSpawnItemPlayer = true,
                         bool isFollowObject = false, engine::Object* followed = nullptr);
  // 7 to 9 icons fly from near `spawn` to `destination`; `arrival` runs as
  // each one lands.
  void SpawnEffect_GoDestination(engine::Vec3 spawn, economy::GiftType type, int value, std::function<void()> arrival,
                                 engine::Vec3 destination, bool isFollowObject = false,
                                 engine::Object* followed = nullptr);
  // `count` icons; `arrival` runs once, when the first one lands.
  void SpawnEffect_GoDestination2(engine::Vec3 spawn, economy::GiftType type, int value, std::function<void()> arrival,
                                  engine::Vec3 destination, int count, bool isFollowObject = false,
                                  engine::Object* followed = nullptr);

  // A free view of that kind (not yet shown), or a new one.
  MoneyEffect* GetPool(MoneyEffect::TypeMoveEffect type);
  // Every view made so far.
  std::vector<MoneyEffect*> poolEffect() const;

 protected:
  void OnCreated() override;
  void OnRemoved() override;

 private:
  // The point of the views' canvas over a world point's screen point.
  engine::Vec3 CanvasPointOf(engine::Vec3 world);
  MoneyEffect* ShowAt(MoneyEffect::TypeMoveEffect type, engine::Vec3 world);
  engine::Routine Flights(engine::Vec3 spawn, economy::GiftType type, std::function<void()> arrival,
                          engine::Vec3 destination, int count, bool arrivalOnFirstOnly, bool follow,
                          engine::ObjectRef followed);

  std::vector<engine::Ref<MoneyEffect>> pool_;
};

}  // namespace shell
