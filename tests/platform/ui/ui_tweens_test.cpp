/*
 * Runs the UI tweens on a box with an image, stepping a headless app frame by frame. One test
 * starts five tweens together and checks a half-way position and the end values; the other
 * destroys the animated component and expects its tween to stop.
 */
#include <gtest/gtest.h>

#include "platform/engine/timing/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace {

class UiTweenTest : public UiTest {
 protected:
  void SetUp() override {
    canvas_ = ui::CreateCanvas(engine(), "Canvas");
    box_ = ui::CreateUiObject(*canvas_, "Box", {0.5f, 0.5f}, {100, 100});
    image_ = ui::AddImage(*box_, "");
  }
  engine::Object* canvas_ = nullptr;
  engine::Object* box_ = nullptr;
  ui::Image* image_ = nullptr;
};

TEST_F(UiTweenTest, TweensReachTheirEndValues) {
  auto* group = canvas_->AddComponent<ui::CanvasGroup>();
  // Linear, so that half the time is also half the way: x = 100 of 200.
  ui::UiTween::AnchorMove(&ui::RectOf(*box_), {200, -50}, 0.5f).SetEase(engine::Ease::kLinear);
  ui::UiTween::Fade(group, 0, 0.5f);
  ui::UiTween::Fill(image_, 0.25f, 0.5f);
  ui::UiTween::ColorTo(image_, ui::Color{1, 0, 0, 1}, 0.5f);
  ui::UiTween::Size(&ui::RectOf(*box_), {300, 10}, 0.5f);
  app_.Step(16);  // the clock starts this frame; half way is the 16th step
  EXPECT_NEAR(ui::RectOf(*box_).anchoredPosition().x, 100, 8);
  // 36 steps by now, past the 31 that half a second needs with the starting frame.
  app_.Step(20);
  EXPECT_EQ(ui::RectOf(*box_).anchoredPosition(), (ui::Vec2{200, -50}));
  EXPECT_FLOAT_EQ(box_->localPosition().x, 200);  // the layout follows
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FLOAT_EQ(image_->fillAmount(), 0.25f);
  EXPECT_EQ(image_->color, (ui::Color{1, 0, 0, 1}));
  EXPECT_EQ(ui::RectOf(*box_).sizeDelta(), (ui::Vec2{300, 10}));
}

TEST_F(UiTweenTest, TweenStopsWithItsComponent) {
  auto tween = ui::UiTween::Fade(image_, 0, 1);
  app_.Step(5);
  image_->Destroy();
  app_.Step(2);
  // Seven steps are far less than the tween's one second, so it ended with the image, not by
  // finishing.
  EXPECT_FALSE(tween.IsActive());
}

}  // namespace
