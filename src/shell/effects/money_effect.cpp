/*
 * Plays text toasts, item toasts and currency flights on one reusable view. Each of the three
 * entry points calls Prepare to clear what the last use left, chooses the visible parts, and then
 * builds a single sequence targeted at the view's object, which lets the next Prepare stop it.
 * Toasts move the child in local space, leaving the object free to follow something through
 * OnFrame, whereas a flight moves the object itself. Both kinds of sequence end by switching the
 * object off.
 */
#include "shell/effects/money_effect.h"

#include <algorithm>

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace shell {

using engine::Ease;
using engine::Sequence;
using engine::Tween;

std::string MoneyEffect::ValueText(int value) { return value >= 0 ? "+" + std::to_string(value) : std::to_string(value); }

void MoneyEffect::SetSpriteIcon(economy::GiftType type) {
  ui::Image* icon = iconItem.get();
  if (!icon) return;
  const GiftCatalog* catalog = GiftCatalog::Of(engine());
  const std::optional<std::string> sprite = catalog ? catalog->IconOf(type) : std::nullopt;
  // A missing catalog and a type without an icon both arrive here as no value and hide the icon.
  if (sprite) {
    icon->sprite = *sprite;
    icon->object().SetActive(true);
  } else {
    icon->sprite.clear();
    icon->object().SetActive(false);
  }
}

// Place the view before calling: the follow offset is measured from its current position, so a
// view at y 5 following an object at y 3 stays 2 above it. The child's scale isn't reset here;
// PlayToast and PlayFlight set their own starting scale.
void MoneyEffect::Prepare(bool follow, engine::Object* followed) {
  isFollowObject = follow;
  objectFollow = followed ? followed->ref() : engine::ObjectRef();
  if (follow && followed) offsetFollow = object().position() - followed->position();
  engine::TweenManager& tweens = engine().tweens();
  // Without this, a sequence left from the previous use would go on moving the view and switch it
  // off in the middle of the new show.
  tweens.KillTarget(&object());
  if (engine::Object* child = childObj.get()) {
    tweens.KillTarget(child);
    child->SetLocalPosition({0, 0, 0});
  }
  if (ui::CanvasGroup* group = canvasGroup.get()) {
    tweens.KillTarget(&group->object());
    group->alpha = 1;
  }
}

void MoneyEffect::Finish() { object().SetActive(false); }

void MoneyEffect::FitPlate(bool show, float left, float right, float height) {
  ui::Image* backing = plate.get();
  if (!backing) return;
  engine::Object& o = backing->object();
  o.SetActive(show);
  if (!show) return;
  ui::RectTransform& rect = ui::RectOf(o);
  // The padding is added on both sides: a span from -60 to 100 with height 30 gives a plate of 240
  // by 70, centred at x 20.
  rect.SetSizeDelta({right - left + 2 * kPlatePadding.x, height + 2 * kPlatePadding.y});
  rect.SetAnchoredPosition({(left + right) * 0.5f, 0});
}

namespace {

struct ToastTiming {
  float popFrom;     // scale the pop-in starts at (1: it just holds)
  float popSeconds;
  float rise;        // canvas units
  float riseSeconds;
  float fadeSeconds;
  bool fadeWithRise; // the fade runs alongside the rise, else after it
};

// With a canvas group the pop, rise and fade add up to 1.7 seconds for long text, 0.65 for short
// text, 3.3 for a long item and 1.2 for a short one. A fade that runs with the rise adds no time,
// since it is never longer than the rise.
constexpr ToastTiming kLongText{0, 0.2f, 180, 1.5f, 1.2f, true};
constexpr ToastTiming kShortText{1, 0.1f, 65, 0.45f, 0.1f, false};
constexpr ToastTiming kLongItem{0, 0.3f, 250, 3.0f, 3.0f, true};
constexpr ToastTiming kShortItem{1, 0.1f, 65, 1.0f, 0.1f, false};

}  // namespace

static void PlayToast(MoneyEffect& view, const ToastTiming& timing) {
  engine::Object* child = view.childObj.get();
  if (!child) return;
  // A popFrom of 1 makes the first tween go from 1 to 1, which serves as a short hold before the
  // rise.
  child->SetLocalScale(timing.popFrom);
  Sequence sequence = Sequence::Make().SetTarget(&view.object()).SetUnscaled();
  sequence.Append(Tween::Scale(child, 1.0f, timing.popSeconds).SetEase(Ease::kOutBack));
  sequence.Append(Tween::LocalMove(child, {0, timing.rise, 0}, timing.riseSeconds).SetEase(Ease::kLinear));
  if (ui::CanvasGroup* group = view.canvasGroup.get()) {
    Tween fade = ui::UiTween::Fade(group, 0, timing.fadeSeconds).SetEase(Ease::kLinear);
    if (timing.fadeWithRise) {
      sequence.Join(fade);
    } else {
      sequence.Append(fade);
    }
  }
  // The callback holds a handle, so a view destroyed before the end is simply skipped.
  sequence.OnComplete([ref = view.RefAs<MoneyEffect>()] {
    if (MoneyEffect* v = ref.get()) v->object().SetActive(false);
  });
}

void MoneyEffect::PlayTextToast(std::string text, engine::Color color, bool shortToast, bool follow,
                                engine::Object* followed) {
  Prepare(follow, followed);
  typeMoveEffect = TypeMoveEffect::FlyUp;
  if (ui::Text* message = textContent.get()) {
    message->text = std::move(text);
    message->color = color;
    message->object().SetActive(true);
    // One line as wide as the words, or the whole box once they wrap.
    const float room = ui::RectOf(message->object()).rect().width;
    // Measured after the text is set. In a box 400 wide, words 250 wide give a plate span of 250
    // at their own height; words 900 wide give 400 and the height of the wrapped layout.
    const engine::Vec2 words = message->PreferredSize();
    const float width = std::min(words.x, room);
    const float height = words.x > room ? message->Layout().extent.y : words.y;
    FitPlate(true, -width * 0.5f, width * 0.5f, height);
  } else {
    FitPlate(false);
  }
  if (ui::Text* value = addValueTxt.get()) {
    if (shortToast) value->color = color;
    value->object().SetActive(false);
  }
  if (ui::Image* icon = iconItem.get()) icon->object().SetActive(false);
  PlayToast(*this, shortToast ? kShortText : kLongText);
}

void MoneyEffect::PlayItemToast(economy::GiftType type, int value, engine::Color color, bool shortToast, bool follow,
                                engine::Object* followed) {
  Prepare(follow, followed);
  typeMoveEffect = TypeMoveEffect::FlyUp;
  if (ui::Text* message = textContent.get()) message->object().SetActive(false);
  // Must come before the plate is fitted, because the span starts at the icon only when this call
  // has left it switched on.
  SetSpriteIcon(type);
  if (ui::Image* icon = iconItem.get()) icon->color = color;
  if (ui::Text* amount = addValueTxt.get()) {
    amount->text = ValueText(value);
    amount->color = color;
    amount->object().SetActive(true);
    // From the icon's left edge to the end of the number.
    const ui::RectTransform& number = ui::RectOf(amount->object());
    ui::Image* icon = iconItem.get();
    const float start = icon && icon->object().activeSelf()
                            ? ui::RectOf(icon->object()).anchoredPosition().x - ui::RectOf(icon->object()).sizeDelta().x * 0.5f
                            : number.anchoredPosition().x - number.sizeDelta().x * 0.5f;
    // Takes the number as starting at the left edge of its box: a box centred at 20 and 120 wide
    // starts at -40, so a number 70 wide ends at 30.
    const float end = number.anchoredPosition().x - number.sizeDelta().x * 0.5f + amount->PreferredSize().x;
    FitPlate(true, start, end, number.sizeDelta().y * 0.8f);
  } else {
    FitPlate(false);
  }
  PlayToast(*this, shortToast ? kShortItem : kLongItem);
}

void MoneyEffect::PlayFlight(economy::GiftType type, engine::Vec3 destination, std::function<void()> arrival,
                             bool follow, engine::Object* followed) {
  Prepare(follow, followed);
  typeMoveEffect = TypeMoveEffect::MoveToCome;
  if (ui::Text* message = textContent.get()) message->object().SetActive(false);
  if (ui::Text* amount = addValueTxt.get()) amount->object().SetActive(false);
  FitPlate(false);
  SetSpriteIcon(type);
  engine::Object* child = childObj.get();
  if (!child) return;
  // The child grows from nothing for 0.3 seconds, then the object travels for 0.5, so arrival
  // comes 0.8 seconds after the start.
  child->SetLocalScale(0.0f);
  Sequence::Make()
      .SetTarget(&object())
      .SetUnscaled()
      .Append(Tween::Scale(child, 1.0f, 0.3f).SetEase(Ease::kOutBack))
      .AppendCallback([ref = RefAs<MoneyEffect>(), type] {
        if (MoneyEffect* v = ref.get()) v->SetSpriteIcon(type);
      })
      .Append(Tween::Move(&object(), destination, 0.5f).SetEase(Ease::kInBack))
      .OnComplete([ref = RefAs<MoneyEffect>(), arrival = std::move(arrival)] {
        // The view is hidden before arrival runs, so arrival already finds it switched off.
        // Arrival doesn't depend on the view's handle still being live.
        if (MoneyEffect* v = ref.get()) v->Finish();
        if (arrival) arrival();
      });
}

void MoneyEffect::OnFrame() {
  if (!isFollowObject) return;
  // Rewrites the object's position on every frame while the child's local rise carries on. Once
  // the followed object is gone, the view stays where it last was.
  if (engine::Object* followed = objectFollow.get()) object().SetPosition(followed->position() + offsetFollow);
}

}  // namespace shell
