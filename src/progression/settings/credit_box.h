#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class RectTransform;
}  // namespace ui

namespace progression {

// Scrolls the credits: the content climbs `moveUpSpeed` units a second of
// game time and, once it passes the upper line, jumps down by
// `creditHeight` (up by it below the lower line), so the text runs round.
// The lines are measured on the content's position plus its parent's.
class RunningCredit : public engine::Component {
 public:
  // ---- designer values ----
  float topPos = 0;
  float bottomPos = 0;
  float creditHeight = 0;
  float moveUpSpeed = 45;

  // ---- run time ----
  // The local position as last written.
  engine::Vec3 transPosition;

 protected:
  void OnStarted() override;
  void OnFrame() override;
};

// The credits popup, opened from the settings' about button. One per scene,
// reused.
class CreditBox : public shell::BaseBox {
 public:
  static constexpr float kRunContentSeconds = 60;

  // ---- designer values ----
  engine::Ref<ui::RectTransform> tcCredit;
  // The content's final anchored y for RunContent.
  float endPostCredit = 0;
  engine::Ref<ui::Button> closeBtn;

  static CreditBox* instance();
  // Made from "UI/Popups/CreditBox" once per scene (its close button bound
  // then), activated and returned; the caller shows it.
  static CreditBox* Setup();

  void OnClickClose();
  void InitState() {}
  // The tween form of the scrolling: the content's anchored y goes to
  // endPostCredit in kRunContentSeconds, over and over. The template scrolls
  // with RunningCredit instead.
  void RunContent();
};

}  // namespace progression
