#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "shell/popups/gift_catalog.h"

namespace ui {
class CanvasGroup;
class Image;
class Text;
}  // namespace ui

namespace shell {

// One pooled view of MoneyEffectController: a fly-up toast (a message, or an
// item icon with "+N") or one icon of a currency flight. Every movement and
// fade runs on unscaled time, so toasts work while the game is paused. The
// view hides itself when it is done, which frees it for the pool.
class MoneyEffect : public engine::Component {
 public:
  enum class TypeMoveEffect { MoveToCome = 0, FlyUp = 1 };

  TypeMoveEffect typeMoveEffect = TypeMoveEffect::FlyUp;

  // ---- designer values ----
  engine::Ref<ui::CanvasGroup> canvasGroup;
  engine::Ref<ui::Image> iconItem;
  engine::Ref<ui::Text> addValueTxt;
  engine::Ref<ui::Text> textContent;
  // The dark plate behind a toast's message or item, fitted to what it shows
  // so the toast reads over birds and sky alike.
  engine::Ref<ui::Image> plate;
  // The part that pops, rises and flies.
  engine::ObjectRef childObj;

  bool isFollowObject = false;
  engine::ObjectRef objectFollow;
  engine::Vec3 offsetFollow;

  // The reward table's icon for the kind, or no icon (hidden) without a row.
  void SetSpriteIcon(economy::GiftType type);

  // Toasts. The long ones pop in and rise slowly while fading; the short ones
  // rise a little, then fade quickly.
  void PlayTextToast(std::string text, engine::Color color, bool shortToast, bool follow, engine::Object* followed);
  void PlayItemToast(economy::GiftType type, int value, engine::Color color, bool shortToast, bool follow,
                     engine::Object* followed);
  // One icon of a flight: pops in, then flies to `destination` (a point of
  // the view's canvas) and hides, running `arrival` (when set).
  void PlayFlight(economy::GiftType type, engine::Vec3 destination, std::function<void()> arrival, bool follow,
                  engine::Object* followed);

  // "+N" for 0 and up, "-N" below.
  static std::string ValueText(int value);

  // Room around what a plate backs, canvas units.
  static constexpr engine::Vec2 kPlatePadding{40, 20};

 protected:
  void OnFrame() override;

 private:
  void Prepare(bool follow, engine::Object* followed);
  // Shows the plate over the span from `left` to `right` (child space), as
  // tall as `height`; with `show` false, hides it.
  void FitPlate(bool show, float left = 0, float right = 0, float height = 0);
  void Finish();
};

}  // namespace shell
