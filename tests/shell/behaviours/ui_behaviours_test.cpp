// The small behaviour components designers put on buttons and markers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/audio/audio.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "shell/behaviours/disable_me.h"
#include "shell/behaviours/drag_handler.h"
#include "shell/effects/effect_controller.h"
#include "shell/startup/fade_anim.h"
#include "shell/behaviours/move_path_object.h"
#include "shell/behaviours/move_top_down.h"
#include "shell/popups/notification_ui.h"
#include "shell/behaviours/rotate_object.h"
#include "shell/behaviours/safe_area_top.h"
#include "shell/behaviours/scale_animation_behaviour.h"
#include "shell/behaviours/scale_animation_behaviour2.h"
#include "shell/behaviours/scale_animation_object.h"
#include "shell/behaviours/scale_animation_object1.h"
#include "shell/behaviours/scale_in_out_tut.h"
#include "shell/behaviours/scale_out_animation_object.h"
#include "shell/core/simple_pool2.h"
#include "shell/behaviours/small_scale_animation_object.h"
#include "shell/behaviours/toggle_ui_handle.h"
#include "shell/support/popup_fixture.h"

namespace shell::testing {
namespace {

using engine::Vec3;

// Adds pointer and button helpers to the popup fixture. Each helper steps a frame after its
// change, so the components have reacted by the time it returns.
class UiBehavioursTest : public PopupTest {
 protected:
  engine::Object* canvas() { return engine().Find("Canvas"); }
  // A button in the middle of the screen, with `add` putting a component on it.
  ui::Button* MakeButton(const std::function<void(engine::Object&)>& add, Vec3 rest = {1, 1, 1}) {
    ui::Button* button = ui::CreateButton(*canvas(), "Button", "button_green", "GO");
    // The scale is set before the component is added, so the component can take it as the resting
    // scale from the start.
    button->object().SetLocalScale(rest);
    add(button->object());
    app.Step();
    return button;
  }
  void Down(engine::Object& o) {
    // The point is worked out from where the object is now, so the object must have a screen point
    // at the moment of the call.
    engine().input().QueuePointerDown(*engine().input().ScreenPointOf(&o));
    app.Step();
  }
  void Up(engine::Object& o) {
    engine().input().QueuePointerUp(*engine().input().ScreenPointOf(&o));
    app.Step();
  }
};

TEST_F(UiBehavioursTest, PressFeedbackReachesItsPressScaleAndAlwaysSettlesAtRest) {
  struct Case {
    const char* name;
    std::function<void(engine::Object&)> add;
    // A factor on the resting scale, not a scale of its own.
    Vec3 press;
  };
  const Case cases[] = {
      {"SmallScaleAnimationObject", [](engine::Object& o) { o.AddComponent<SmallScaleAnimationObject>(); }, {0.9f, 0.9f, 0.9f}},
      {"ScaleAnimationObject", [](engine::Object& o) { o.AddComponent<ScaleAnimationObject>(); }, {0.85f, 0.85f, 0.85f}},
      {"ScaleAnimationBehaviour", [](engine::Object& o) { o.AddComponent<ScaleAnimationBehaviour>(); }, {0.85f, 0.85f, 0.85f}},
      {"ScaleAnimationObject1", [](engine::Object& o) { o.AddComponent<ScaleAnimationObject1>(); }, {1.05f, 0.95f, 1}},
      {"ScaleAnimationBehaviour2", [](engine::Object& o) { o.AddComponent<ScaleAnimationBehaviour2>(); }, {1.05f, 0.95f, 1}},
      {"ScaleOutAnimationObject", [](engine::Object& o) { o.AddComponent<ScaleOutAnimationObject>(); }, {1.1f, 1.1f, 1.1f}},
  };
  // A rest other than 1 shows that the press multiplies it: a factor of 0.85 gives 1.7, 1.7 and
  // 0.85, and a component that set 0.85 outright would fail.
  const Vec3 rest{2, 2, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int clicks = 0;
    ui::Button* button = MakeButton(c.add, rest);
    engine::Subscription click = button->onClick.AddListener([&] { ++clicks; });
    engine::Object& o = button->object();
    engine().time().SetTimeScale(0);  // the feedback runs on unscaled time

    Down(o);
    // Together with the frame inside Down this gives the press 17 frames to reach its scale.
    app.Step(16);
    EXPECT_NEAR(o.localScale().x, rest.x * c.press.x, 1e-4);
    EXPECT_NEAR(o.localScale().y, rest.y * c.press.y, 1e-4);
    EXPECT_NEAR(o.localScale().z, rest.z * c.press.z, 1e-4);
    Up(o);
    EXPECT_EQ(clicks, 1) << "the button still hears the tap";
    // A quick second press and release mid-spring.
    app.Step(3);
    Down(o);
    // Two frames are meant to be too few for the press to finish, so the release starts from a
    // scale in between.
    app.Step(2);
    Up(o);
    app.Step(30);
    // Compared exactly, not nearly: an interrupted press must leave no remainder that would add up
    // over many taps.
    EXPECT_EQ(o.localScale(), rest);

    // The time scale belongs to the engine, which the next case shares.
    engine().time().SetTimeScale(1);
    o.Destroy();
    app.Step();
  }
}

TEST_F(UiBehavioursTest, TheVirtualReleaseStepCallsItsHook) {
  // Replaces the hook without calling the base, so ups counts the calls made by the release and
  // nothing else.
  struct Counting : ScaleAnimationBehaviour {
    int ups = 0;
    void HandlePointerUp() override { ++ups; }
  };
  Counting* counting = nullptr;
  // The pointer is set while MakeButton runs and stays good as long as the button lives.
  ui::Button* button = MakeButton([&](engine::Object& o) { counting = o.AddComponent<Counting>(); });
  app.Tap(&button->object());
  EXPECT_EQ(counting->ups, 1);
}

TEST_F(UiBehavioursTest, MoveTopDownBobsAroundWhereverItIsShown) {
  engine::Object* marker = ui::CreateUiObject(*canvas(), "Marker", {0.5f, 0.5f}, {50, 50}, {0, 100});
  marker->AddComponent<MoveTopDown>();
  app.Step();
  ui::RectTransform& rect = ui::RectOf(*marker);
  // The extremes start far outside the range of the movement, so the first frame replaces both.
  float high = -1e9f, low = 1e9f;
  for (int i = 0; i < 60; ++i) {
    app.Step();
    high = std::max(high, rect.anchoredPosition().y);
    low = std::min(low, rect.anchoredPosition().y);
  }
  // The movement goes up by 10 from where the marker was placed and back again, not to both sides
  // of that place. The tolerance covers frames that fall just beside a turning point.
  EXPECT_NEAR(high, 110, 0.5f);
  EXPECT_NEAR(low, 100, 0.5f);

  app.Step(10);  // part way up
  // Hidden part way up, so the place it stops at differs from the original 100.
  marker->SetActive(false);
  const float stoppedAt = rect.anchoredPosition().y;
  app.Step(10);
  EXPECT_FLOAT_EQ(rect.anchoredPosition().y, stoppedAt) << "no tween while hidden";
  marker->SetActive(true);
  high = -1e9f;
  low = 1e9f;
  for (int i = 0; i < 60; ++i) {
    app.Step();
    high = std::max(high, rect.anchoredPosition().y);
    low = std::min(low, rect.anchoredPosition().y);
  }
  // Showing the marker again takes its present place as the new low point: stopped at 106, it
  // would move between 106 and 116.
  EXPECT_NEAR(high, stoppedAt + 10, 0.5f);
  EXPECT_NEAR(low, stoppedAt, 0.5f);
}

TEST_F(UiBehavioursTest, RotateObjectTurnsOnlyWhileShownAndThePlayRuns) {
  engine::Object* wheel = engine().CreateObject("Wheel");
  auto* rotate = wheel->AddComponentWith<RotateObject>([](RotateObject& r) { r.speed = 3; });
  app.Step();
  // Read after the first frame, so a turn made in that frame does not count.
  const float start = wheel->localRotation();
  app.Step(10);
  // A speed of 3 is added per frame, so ten frames turn it by 30.
  EXPECT_FLOAT_EQ(wheel->localRotation(), start + 30);
  // Unlike the press feedback, the rotation follows the time scale and stands still at 0.
  engine().time().SetTimeScale(0);
  app.Step(10);
  EXPECT_FLOAT_EQ(wheel->localRotation(), start + 30);
  engine().time().SetTimeScale(1);
  wheel->SetActive(false);
  // Hiding the object sets the flag, and showing it again clears it.
  EXPECT_TRUE(rotate->wasRoate);
  app.Step(10);
  EXPECT_FLOAT_EQ(wheel->localRotation(), start + 30);
  wheel->SetActive(true);
  EXPECT_FALSE(rotate->wasRoate);
}

TEST_F(UiBehavioursTest, CollectingFiveHeartsPlaysTheSoundOnceAndPulsesTheIcon) {
  // The controller and the pool both refer to the heart by this name, which must be known before
  // Init and the effect use it.
  engine().resources().RegisterTemplate("Effects/Heart", [](engine::Engine& e, engine::Object*) {
    return e.CreateObject("Heart");
  });
  engine::Object* icon = engine().CreateObject("HappyIcon");
  icon->SetPosition({2, 4, 0});
  auto* hearts = engine().CreateObject("Effects")->AddComponentWith<EffectController>([&](EffectController& c) {
    c.heartTemplate = "Effects/Heart";
    c.scoreHappyPos = icon->ref();
    c.collectSound = "collectReward";
  });
  hearts->Init();
  // Cleared after Init, so only the sounds of the collection itself are counted.
  engine().audio().recorder()->Clear();
  hearts->PlayCollectHeartEffect({0, 0, 0}, 5);
  // Starts at the icon's resting scale; the largest value over all frames is kept because the
  // pulse is over by the end.
  float peak = 1;
  for (int i = 0; i < 150; ++i) {
    app.Step();
    peak = std::max(peak, icon->localScale().x);
  }
  // Five hearts arrive, but the sound belongs to the collection as a whole and is heard once.
  EXPECT_EQ(engine().audio().recorder()->EventsOf(engine::AudioEvent::kOneShot, "collectReward").size(), 1u);
  EXPECT_NEAR(peak, 1.2f, 0.01f);
  EXPECT_FLOAT_EQ(icon->localScale().x, 1);
  EXPECT_EQ(SimplePool2::GetStackCount("Effects/Heart"), 5) << "every heart went back to the pool";
}

TEST_F(UiBehavioursTest, DisableMeHidesOrReturnsToItsPoolAfterItsTime) {
  engine().resources().RegisterTemplate("Effects/Spark", [](engine::Engine& e, engine::Object*) {
    engine::Object* o = e.CreateObject("Spark");
    // With isPool set the object goes back to the pool when its time is up; the plain one below is
    // only hidden.
    o->AddComponentWith<DisableMe>([](DisableMe& d) {
      d.isPool = true;
      d.time = 0.5f;
    });
    return o;
  });
  engine::Object* spark = SimplePool2::Spawn("Effects/Spark");
  engine::Object* plain = engine().CreateObject("Plain");
  plain->AddComponentWith<DisableMe>([](DisableMe& d) { d.time = 0.5f; });
  // The 25th frame comes before the half second is up and the 35th after it, so the two checks
  // enclose the moment.
  app.Step(25);
  EXPECT_TRUE(spark->activeSelf());
  EXPECT_TRUE(plain->activeSelf());
  app.Step(10);
  EXPECT_FALSE(spark->activeSelf());
  EXPECT_EQ(SimplePool2::GetStackCount("Effects/Spark"), 1);
  EXPECT_FALSE(plain->activeSelf());
}

TEST_F(UiBehavioursTest, DraggedItemsLandOnTheTargetOrGoHome) {
  engine::Object* home = ui::CreateUiObject(*canvas(), "Home", {0.5f, 0.2f}, {600, 200});
  // The item sits between two siblings, so index 1 can be told from being put first or last on its
  // return.
  ui::CreateUiObject(*home, "Before", {0.5f, 0.5f}, {50, 50});
  engine::Object* item = ui::CreateUiObject(*home, "Item", {0.5f, 0.5f}, {120, 120});
  ui::CreateUiObject(*home, "After", {0.5f, 0.5f}, {50, 50});
  ui::AddImage(*item, "icon_star");
  engine::Object* target = ui::CreateUiObject(*canvas(), "Target", {0.5f, 0.8f}, {500, 300});
  ui::AddImage(*target, "card");
  engine::Object* drop = ui::CreateUiObject(*target, "Drop", {0.5f, 0.5f}, {10, 10});
  auto* drag = item->AddComponentWith<DragHandler>([&](DragHandler& d) {
    d.parentRect = canvas()->ref();
    d.homeWrapper = home->ref();
    d.targetRect = ui::RectOf(*target).RefAs<ui::RectTransform>();
    d.targetWrapper = drop->ref();
  });
  app.Step();
  EXPECT_EQ(drag->siblingIndex, 1);

  struct Case {
    const char* name;
    ui::Vec2 to;
    engine::Object* parent;
  };
  const ui::Vec2 overTarget = *engine().input().ScreenPointOf(target);
  // The order matters: the first drop sends the item home, where the second drag needs it to
  // start.
  for (const Case& c : {Case{"elsewhere", {900, 1000}, home}, Case{"on the target", overTarget, drop}}) {
    SCOPED_TRACE(c.name);
    const ui::Vec2 from = *engine().input().ScreenPointOf(item);
    engine().input().QueuePointerDown(from);
    app.Step();
    // While held the item hangs under the canvas, outside both wrappers.
    EXPECT_EQ(item->parent(), canvas());
    engine().input().QueuePointerMove(c.to);
    app.Step();
    const ui::Vec2 shown = *engine().input().ScreenPointOf(item);
    // The item is shown 40 away from the pointer on both axes: a pointer at 900, 1000 puts it at
    // 940, 1040.
    EXPECT_NEAR(shown.x, c.to.x + 40, 1);
    EXPECT_NEAR(shown.y, c.to.y + 40, 1);
    engine().input().QueuePointerUp(c.to);
    app.Step();
    EXPECT_EQ(item->parent(), c.parent);
    // The index is checked only at home, where the item has siblings to return between.
    if (c.parent == home) {
      EXPECT_EQ(item->siblingIndex(), 1);
    }
  }
}

TEST_F(UiBehavioursTest, TheToggleFlipsItsLookAndCallsTheMatchingAction) {
  engine::Object* frame = ui::CreateUiObject(*canvas(), "Toggle", {0.5f, 0.5f}, {200, 90});
  ui::Image* frameImage = ui::AddImage(*frame, "toggle_off");
  auto* button = frame->AddComponent<ui::Button>();
  // The two markers lie 45 inside the edges of the 200 wide frame, at 155 and 45 from its left,
  // and the knob takes their positions.
  engine::Object* onPos = ui::CreateUiObject(*frame, "On", {1, 0.5f}, {10, 10}, {-45, 0});
  engine::Object* offPos = ui::CreateUiObject(*frame, "Off", {0, 0.5f}, {10, 10}, {45, 0});
  engine::Object* knob = ui::CreateUiObject(*frame, "Knob", {0.5f, 0.5f}, {80, 80});
  ui::Image* knobImage = ui::AddImage(*knob, "toggle_knob");
  // The knob lies over the frame, so it must let the pointer through to the button underneath.
  knobImage->raycastTarget = false;
  auto* toggle = frame->AddComponentWith<ToggleUIHandle>([&](ToggleUIHandle& t) {
    t.farmeBG = frameImage->RefAs<ui::Image>();
    t.onFarmeSpr = "toggle_on";
    t.offFarmeSpr = "toggle_off";
    t.choiceImg = knobImage->RefAs<ui::Image>();
    t.onChoiceSpr = "toggle_knob";
    t.offChoiceSpr = "toggle_knob";
    t.onPosTrans = onPos->ref();
    t.offPosTrans = offPos->ref();
    t.clickBtn = button->RefAs<ui::Button>();
  });
  app.Step();
  int on = 0, off = 0;
  toggle->Init([&] { ++on; }, [&] { ++off; }, false);
  app.Step();
  EXPECT_NEAR(knob->position().x, offPos->position().x, 1e-3);
  EXPECT_EQ(frameImage->sprite, "toggle_off");

  app.Tap(frame);
  // The knob slides to its new place and needs these frames to arrive.
  app.Step(20);
  EXPECT_TRUE(toggle->isOn);
  // The off count is still 0, so Init with false set the look without calling an action.
  EXPECT_EQ((std::pair{on, off}), (std::pair{1, 0}));
  EXPECT_EQ(frameImage->sprite, "toggle_on");
  EXPECT_NEAR(knob->position().x, onPos->position().x, 1e-3);
  app.Tap(frame);
  // Checked straight after the tap: the action does not wait for the knob to arrive.
  EXPECT_EQ((std::pair{on, off}), (std::pair{1, 1}));
}

TEST_F(UiBehavioursTest, SafeAreaTopLowersTheTopEdgeByTheUnsafeShare) {
  // The safe height of 1824 out of 1920 leaves 96 unsafe at the top.
  ui::UiSystem::Of(engine()).SetSafeArea(ui::Rect{0, 0, 1080, 1824});  // 96 px notch
  engine::Object* bar = ui::CreateUiObject(*canvas(), "TopBar", {0.5f, 1}, {1080, 300});
  bar->AddComponent<SafeAreaTop>();
  app.Step();
  // The share is taken of the bar's own height: 300 * 96 / 1920 lowers the edge by 15, not by the
  // full 96.
  EXPECT_NEAR(ui::RectOf(*bar).offsetMax().y, -300.0f * 96 / 1920, 1e-3);
}

TEST_F(UiBehavioursTest, LoopsStopWhenHiddenAndBadgesShowOnRequest) {
  engine::Object* glow = ui::CreateUiObject(*canvas(), "Glow", {0.5f, 0.5f}, {100, 100});
  ui::Image* image = ui::AddImage(*glow, "white");
  glow->AddComponent<FadeAnim>();
  app.Step(15);
  EXPECT_LT(image->color.r, 0.9f);
  glow->SetActive(false);
  // Hiding must end the tween itself, not just its visible effect, or it would go on running for a
  // hidden object.
  EXPECT_FALSE(engine().tweens().HasTweens(glow));

  engine::Object* hand = engine().CreateObject("Hand");
  auto* pulse = hand->AddComponentWith<ScaleInOutTut>([](ScaleInOutTut& s) {
    s.zoomIn = {0.8f, 0.8f, 1};
    s.zoomOut = {1.2f, 1.2f, 1};
  });
  pulse->ScaleInOut();
  // Both start outside the range of 0.8 to 1.2, so the first frame replaces them.
  float smallest = 10, largest = 0;
  for (int frame = 0; frame < 72; ++frame) {
    app.Step();
    smallest = std::min(smallest, hand->localScale().x);
    largest = std::max(largest, hand->localScale().x);
  }
  EXPECT_NEAR(smallest, 0.8f, 1e-3);
  EXPECT_NEAR(largest, 1.2f, 0.01f);  // the loop restarts at the frame it would reach 1.2
  pulse->StopScaleInOut();
  app.Step(5);
  // Stopping leaves the object at its zoomIn scale, not at the scale of 1 it had before the loop.
  EXPECT_EQ(hand->localScale(), (Vec3{0.8f, 0.8f, 1}));

  engine::Object* badge = engine().CreateObject("Badge");
  auto* notice = engine().CreateObject("Button")->AddComponentWith<NotificationUI>([&](NotificationUI& n) {
    n.warning = badge->ref();
  });
  notice->OffWarning();
  EXPECT_FALSE(badge->activeSelf());
  notice->OnWarning();
  EXPECT_TRUE(badge->activeSelf());
}

TEST_F(UiBehavioursTest, MovePathObjectFollowsItsWayPointsFromItsFirstFrame) {
  engine::Object* a = engine().CreateObject("A");
  a->SetPosition({1, 0, 0});
  engine::Object* b = engine().CreateObject("B");
  b->SetPosition({1, 2, 0});
  engine::Object* mover = engine().CreateObject("Mover");
  auto* path = mover->AddComponentWith<MovePathObject>([&](MovePathObject& m) {
    // The component is given references to objects and reads their positions itself, so A and B
    // must be in place before the first frame.
    m.pointTransforms = {a->ref(), b->ref()};
    m.duration = 1;
  });
  app.Step();
  EXPECT_EQ(path->wayPoints, (std::vector<Vec3>{{1, 0, 0}, {1, 2, 0}}));
  // Slightly longer than the duration of 1, so the mover has arrived at B, the last point, when it
  // is checked.
  app.Advance(1.1);
  EXPECT_NEAR(mover->position().x, 1, 1e-3);
  EXPECT_NEAR(mover->position().y, 2, 1e-3);
}

}  // namespace
}  // namespace shell::testing
