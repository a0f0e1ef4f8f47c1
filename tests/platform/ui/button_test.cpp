/*
 * Taps, holds and drags a button through the app's input and counts its clicks, then tests the
 * event type behind onClick on its own. The fixture builds one button on a canvas and keeps the
 * click subscription as a member, because a listener ends when its subscription does. The event
 * tests cover changes to the listeners during a call and which of event and subscription may go
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/event.h"
#include "platform/ui/selectable.h"
#include "ui_fixture.h"

namespace {

using ui::Vec2;

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    canvas_ = ui::CreateCanvas(engine(), "Canvas");
    button_ = ui::CreateButton(*canvas_, "Play", "button_green", "PLAY", {360, 140});
    click_ = button_->onClick.AddListener([this] { ++clicks_; });
    app_.Step();
  }
  engine::Subscription click_;
  engine::Object* canvas_ = nullptr;
  ui::Button* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(ButtonTest, TapThroughInputClicksOnce) {
  ASSERT_TRUE(app_.Tap("Canvas/Play"));
  EXPECT_EQ(clicks_, 1);
  app_.TapAt({20, 20});  // elsewhere
  EXPECT_EQ(clicks_, 1);
  // The label over the face is part of the button.
  ASSERT_TRUE(app_.Tap("Canvas/Play/Label"));
  EXPECT_EQ(clicks_, 2);
}

TEST_F(ButtonTest, LockedButtonsDoNotClick) {
  button_->interactable = false;
  app_.Tap(&button_->object());
  EXPECT_EQ(clicks_, 0);
  button_->interactable = true;
  // The group sits on the canvas, above the button, and still locks it: the button's own flag is
  // true by now.
  auto* group = canvas_->AddComponent<ui::CanvasGroup>();
  group->interactable = false;
  app_.Tap(&button_->object());
  EXPECT_EQ(clicks_, 0);
  group->interactable = true;
  button_->SetEnabled(false);  // the component off: taps find no handler
  app_.Tap(&button_->object());
  EXPECT_EQ(clicks_, 0);
  button_->SetEnabled(true);
  app_.Tap(&button_->object());
  EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonTest, DraggingOffIsNotAClick) {
  // The press starts on the button and ends 440 further along y, well past its height of 140, so
  // the release falls outside.
  Drag({540, 960}, {540, 1400}, 4);
  EXPECT_EQ(clicks_, 0);
}

TEST_F(ButtonTest, HeldButtonShrinksAndComesBack) {
  engine().input().QueuePointerDown({540, 960});
  // Ten frames give the press animation time to reach pressScale.
  app_.Step(10);
  EXPECT_NEAR(button_->object().localScale().x, button_->pressScale, 1e-4f);
  EXPECT_TRUE(button_->isPressed());
  engine().input().QueuePointerUp({540, 960});
  app_.Step(10);
  EXPECT_FLOAT_EQ(button_->object().localScale().x, 1);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonTest, RemoveAllListenersKeepsTheBuilderBoundOnes) {
  int bound = 0;
  engine::Subscription persistent = button_->onClick.AddPersistentListener([&] { ++bound; });
  button_->onClick.RemoveAllListeners();
  EXPECT_FALSE(click_.active()) << "dropped by the event";
  EXPECT_TRUE(persistent.active());
  // Adds 10 instead of 1, so the total tells who ran: 10 means the new listener alone, 11 would
  // mean the removed one ran as well.
  engine::Subscription rebound = button_->onClick.AddListener([this] { clicks_ += 10; });
  app_.Tap(&button_->object());
  EXPECT_EQ(bound, 1);
  EXPECT_EQ(clicks_, 10);
}

TEST(UiEvent, ListenersChangedDuringACallTakeEffectNextCall) {
  ui::Event<int> event;
  std::vector<std::string> log;
  // Both are declared before first, because its listener disposes one and fills the other.
  engine::Subscription second;
  engine::Subscription late;
  engine::Subscription first = event.AddListener([&](int v) {
    log.push_back("first " + std::to_string(v));
    second.Dispose();  // not called after this
    if (!late.active()) late = event.AddListener([&](int w) { log.push_back("late " + std::to_string(w)); });
  });
  second = event.AddListener([&](int v) { log.push_back("second " + std::to_string(v)); });
  event.Invoke(1);
  event.Invoke(2);
  // Invoke(1) runs first, which drops second and adds late, and neither of those runs in that
  // call. Invoke(2) runs first and then late, leaving two listeners.
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
  EXPECT_EQ(event.listenerCount(), 2u);
}

// A listener lives as long as its subscription: its holder going takes it
// out, and a subscription that outlives its widget ends quietly.
TEST(UiEvent, AListenerEndsWithItsSubscription) {
  int calls = 0;
  engine::Subscription outlived;
  {
    ui::Event<> event;
    {
      engine::Subscription held = event.AddListener([&] { ++calls; });
      event.Invoke();
    }
    // The subscription ended with the inner block, so this call reaches nobody and calls stays 1.
    event.Invoke();
    EXPECT_EQ(event.listenerCount(), 0u);
    outlived = event.AddListener([&] { ++calls; });
  }
  EXPECT_FALSE(outlived.active()) << "the event is gone";
  // Disposing after the event has gone must do nothing.
  outlived.Dispose();
  EXPECT_EQ(calls, 1);
}

}  // namespace
