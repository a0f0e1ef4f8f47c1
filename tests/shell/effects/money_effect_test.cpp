// Fly-up toasts and currency flights: pooling, texts, timings on unscaled time.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/scene/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/popups/gift_catalog.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/support/popup_fixture.h"

namespace shell::testing {
namespace {

// Both kinds are cast from plain numbers, so what they mean here depends on CoinCatalog alone: it
// has an icon for 1 and none for 300.
constexpr auto kCoin = static_cast<economy::GiftType>(1);
constexpr auto kNoRow = static_cast<economy::GiftType>(300);

class CoinCatalog : public GiftCatalog {
 public:
  std::optional<std::string> IconOf(economy::GiftType type) const override {
    if (type == kCoin) return std::string("icon_coin");
    return std::nullopt;
  }
  std::string AnimOf(economy::GiftType) const override { return ""; }
  bool IsCharacterKind(economy::GiftType) const override { return false; }
};

class MoneyEffectTest : public PopupTest {
 protected:
  // The catalog goes in before a test spawns anything, so item toasts look up their icons in
  // CoinCatalog.
  MoneyEffectTest() { GiftCatalog::Install(engine(), std::make_shared<CoinCatalog>()); }
  MoneyEffectController& effects() { return MoneyEffectController::Instance(); }
  // Counts the views on show. Finished views stay in poolEffect() but are inactive, so its size
  // tells how many were made and Up() how many are in use.
  size_t Up() {
    size_t n = 0;
    for (MoneyEffect* view : effects().poolEffect()) n += view->object().activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(MoneyEffectTest, FinishedToastsAreReusedAndNoThirdViewIsMade) {
  effects().SpawnEffectText_FlyUp({0, 0, 0}, "s_noads_moment");
  effects().SpawnEffectText_FlyUp({1, 1, 0}, "s_need_more_gem");
  EXPECT_EQ(effects().poolEffect().size(), 2u);
  EXPECT_EQ(Up(), 2u);
  // Advance takes seconds, where Step takes frames. Both toasts must have hidden within this
  // second, or the next two spawns would find no free view and the pool would grow past 2.
  app.Advance(1);
  EXPECT_EQ(Up(), 0u);
  effects().SpawnEffectText_FlyUp({0, 0, 0}, "again");
  effects().SpawnEffectText_FlyUp({0, 0, 0}, "and again");
  EXPECT_EQ(effects().poolEffect().size(), 2u);
  EXPECT_EQ(Up(), 2u);
}

TEST_F(MoneyEffectTest, ToastsRiseAndFadeOnUnscaledTime) {
  struct Case {
    const char* name;
    bool item;
    bool shortToast;
    float rise;
    double lasts;  // seconds until it hides
  };
  const Case cases[] = {
      {"short text", false, true, 65, 0.65},
      {"long text", false, false, 180, 1.7},
      {"short item", true, true, 65, 1.2},
      {"long item", true, false, 250, 3.3},
  };
  // Scaled time now stands still, so a toast that ran on it would never rise, fade or hide.
  engine().time().SetTimeScale(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.item) {
      effects().SpawnEffect_FlyUp({0, 0, 0}, kCoin, 5, engine::Color::White(), c.shortToast);
    } else {
      effects().SpawnEffectText_FlyUp({0, 0, 0}, "hello", engine::Color::White(), c.shortToast);
    }
    MoneyEffect* view = effects().GetPool(MoneyEffect::TypeMoveEffect::FlyUp);
    // GetPool hands out a free view; the toast's own view is the one shown.
    for (MoneyEffect* v : effects().poolEffect()) {
      if (v->object().activeSelf()) view = v;
    }
    ASSERT_TRUE(view->object().activeSelf());
    float highest = 0;
    float lowestAlpha = 1;
    int frames = 0;
    // The cap of 600 frames is 10 s, far beyond the longest toast at 3.3 s; it ends the loop when
    // a toast never hides.
    while (view->object().activeSelf() && frames < 600) {
      app.Step();
      ++frames;
      // The rise is read from childObj, in local space, so the place where the view itself was
      // spawned does not enter into it. Peak and lowest alpha are collected frame by frame, since
      // the loop ends with the view already hidden.
      highest = std::max(highest, view->childObj->localPosition().y);
      lowestAlpha = std::min(lowestAlpha, view->canvasGroup->alpha);
    }
    // The tolerance is two frames: the short text's 0.65 s is 39 frames, so 37 to 41 are about
    // what passes.
    EXPECT_NEAR(frames / 60.0, c.lasts, 2.0 / 60);
    EXPECT_FLOAT_EQ(highest, c.rise);
    EXPECT_LT(lowestAlpha, 0.1f);
  }
}

TEST_F(MoneyEffectTest, ItemToastsShowTheSignedValueAndTheIconWhenTheKindHasARow) {
  struct Case {
    economy::GiftType type;
    int value;
    const char* text;
    bool icon;
  };
  // Zero counts as a gain and reads "+0", while -7 brings its own sign and gets no plus. A kind
  // without an icon still shows its number, with the icon object switched off.
  for (const Case& c : {Case{kCoin, 25, "+25", true}, Case{kCoin, 0, "+0", true}, Case{kCoin, -7, "-7", true},
                        Case{kNoRow, 3, "+3", false}}) {
    SCOPED_TRACE(c.text);
    effects().SpawnEffect_FlyUp({0, 0, 0}, c.type, c.value);
    MoneyEffect* view = nullptr;
    for (MoneyEffect* v : effects().poolEffect()) {
      if (v->object().activeSelf()) view = v;
    }
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->addValueTxt->text, c.text);
    EXPECT_TRUE(view->addValueTxt->object().activeSelf());
    EXPECT_EQ(view->iconItem->object().activeSelf(), c.icon);
    EXPECT_FALSE(view->textContent->object().activeSelf());
    // The toast has to be gone before the next case, because the search above takes whichever
    // active view comes last and could otherwise find an old one.
    app.Advance(1.5);
  }
}

TEST_F(MoneyEffectTest, TextToastsShowTheMessageInItsColourAtTheTouchPoint) {
  const engine::Vec3 touch{1.5f, -2, 0};
  effects().SpawnEffectText_FlyUp(touch, "This name is already taken!", engine::Color{1, 0, 0, 1});
  // This is the first spawn of the test, so its view is expected at index 0 of the pool.
  MoneyEffect* view = effects().poolEffect().at(0);
  EXPECT_EQ(view->textContent->text, "This name is already taken!");
  EXPECT_EQ(view->textContent->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_FALSE(view->iconItem->object().activeSelf());
  EXPECT_FALSE(view->addValueTxt->object().activeSelf());
  // The touch is a world point and the toast is drawn by the UI, so the two are compared as screen
  // points, to within one unit on each axis.
  const engine::Vec2 expected = engine().camera().WorldToScreen(touch);
  const auto shown = engine().input().ScreenPointOf(&view->object());
  ASSERT_TRUE(shown.has_value());
  EXPECT_NEAR(shown->x, expected.x, 1);
  EXPECT_NEAR(shown->y, expected.y, 1);
}

// A toast's plate in the view's own space: left, right, half height.
struct PlateSpan {
  float left, right, halfHeight;
};
// Treats the anchored position as the plate's centre, which holds for a pivot in the middle. A
// plate at x 10 with width 40 spans -10 to 30.
PlateSpan SpanOf(MoneyEffect& view) {
  ui::RectTransform& rect = ui::RectOf(view.plate->object());
  const float x = rect.anchoredPosition().x, w = rect.sizeDelta().x;
  return {x - w * 0.5f, x + w * 0.5f, rect.sizeDelta().y * 0.5f};
}

TEST_F(MoneyEffectTest, EveryToastSitsOnAPlateAroundWhatItShowsAndFlightsHaveNone) {
  // Readable over birds and sky alike: the dark plate spans the message (one
  // line, or the whole box once it wraps) or the icon and its number.
  struct Case {
    const char* name;
    std::string text;  // empty: an item toast
  };
  const Case cases[] = {{"short message", "Hi!"},
                        {"wrapping message", "No ads available right now. Please try again later! Really, later."},
                        {"item", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text.empty()) {
      effects().SpawnEffect_FlyUp({0, 0, 0}, kCoin, 25);
    } else {
      effects().SpawnEffectText_FlyUp({0, 0, 0}, c.text);
    }
    MoneyEffect* view = nullptr;
    for (MoneyEffect* v : effects().poolEffect()) {
      if (v->object().activeSelf()) view = v;
    }
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->plate->object().activeSelf());
    const PlateSpan plate = SpanOf(*view);
    if (c.text.empty()) {
      ui::RectTransform& icon = ui::RectOf(view->iconItem->object());
      ui::RectTransform& number = ui::RectOf(view->addValueTxt->object());
      EXPECT_LT(plate.left, icon.anchoredPosition().x - icon.sizeDelta().x * 0.5f);
      // The number's box can be wider than its digits, so the visible end is the box's left edge
      // plus the text's preferred width. A box 100 wide centred at 60 starts at 10, and digits 35
      // wide then end at 45, not at 110.
      const float numberEnd =
          number.anchoredPosition().x - number.sizeDelta().x * 0.5f + view->addValueTxt->PreferredSize().x;
      EXPECT_GT(plate.right, numberEnd);
      EXPECT_GE(plate.halfHeight * 2, number.sizeDelta().y * 0.8f);
    } else {
      ui::Text& message = *view->textContent;
      const float room = ui::RectOf(message.object()).rect().width;
      // A message that fits on one line is as wide as its words; a longer one wraps and takes the
      // full width of its box. The smaller of the two is what the plate has to span, plus padding
      // on both sides.
      const float words = std::min(message.PreferredSize().x, room);
      EXPECT_NEAR(plate.right - plate.left, words + 2 * MoneyEffect::kPlatePadding.x, 1);
      // Left and right cancel out only when the plate is centred on x 0: -50 and 50 give 0, but
      // -40 and 60 give 20.
      EXPECT_NEAR(plate.left + plate.right, 0, 1) << "centred under the message";
      EXPECT_GE(plate.halfHeight * 2, message.Layout().extent.y);
    }
    // Outlasts even the long item toast of 3.3 s, so the next case, and the flight after the loop,
    // start with no toast on show.
    app.Advance(3.5);
  }
  effects().SpawnEffect_GoDestination({0, 0, 0}, kCoin, 10, [] {}, {2, 4, 0});
  app.Step(2);
  for (MoneyEffect* v : effects().poolEffect()) {
    if (v->object().activeSelf()) {
      EXPECT_FALSE(v->plate->object().activeSelf()) << "a flying icon has no plate";
    }
  }
}

TEST_F(MoneyEffectTest, AFollowingToastKeepsItsOffsetFromTheObject) {
  engine::Object* bird = engine().CreateObject("Bird");
  bird->SetPosition({0, 0, 0});
  effects().SpawnEffectText_FlyUp({1, 1, 0}, "hi", engine::Color::White(), true, true, bird);
  MoneyEffect* view = effects().poolEffect().at(0);
  // The offset is checked on the view's own object, as the rise moves childObj inside it. The bird
  // goes from the origin to (2, 3), and the toast must move by that same amount.
  const engine::Vec3 before = view->object().position();
  bird->SetPosition({2, 3, 0});
  app.Step();
  const engine::Vec3 after = view->object().position();
  EXPECT_NEAR(after.x - before.x, 2, 1e-4);
  EXPECT_NEAR(after.y - before.y, 3, 1e-4);
}

TEST_F(MoneyEffectTest, FlightsRunTheArrivalPerIconOrOnceForTheCountedForm) {
  engine().time().SetTimeScale(0);
  int arrivals = 0;
  effects().SpawnEffect_GoDestination({0, 0, 0}, kCoin, 10, [&] { ++arrivals; }, {2, 4, 0});
  app.Advance(2);
  // The icon count is not the value of 10: between 7 and 9 icons are accepted, and the callback
  // runs once for each of them.
  EXPECT_GE(arrivals, 7);
  EXPECT_LE(arrivals, 9);
  const size_t made = effects().poolEffect().size();
  // Nine icons leave within 8 x 0.04 = 0.32 s, before the first has landed, so no view is free for
  // reuse during the burst and the pool ends up with one view per icon.
  EXPECT_EQ(made, static_cast<size_t>(arrivals)) << "icons leave 0.04 s apart and are all up at once";
  EXPECT_EQ(Up(), 0u);

  arrivals = 0;
  // The counted form asks for 5 icons. At least 7 landed views are waiting in the pool, so it must
  // not grow, and the callback runs once for the whole group.
  effects().SpawnEffect_GoDestination2({0, 0, 0}, kCoin, 10, [&] { ++arrivals; }, {2, 4, 0}, 5);
  app.Advance(2);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(effects().poolEffect().size(), made) << "landed icons are reused";
}

}  // namespace
}  // namespace shell::testing
