#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/input/input.h"
#include "platform/ui/builders.h"
#include "platform/ui/ui_system.h"

// A headless engine on a 1080x1920 screen with the shipped resources.
class UiTest : public ::testing::Test {
 protected:
  UiTest() : app_(Options()) {}

  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions o;
    o.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return o;
  }

  engine::Engine& engine() { return app_.engine(); }
  ui::UiSystem& ui() { return ui::UiSystem::Of(engine()); }

  // A full-screen image on its own overlay canvas.
  engine::Object* FullScreenImage(engine::Object& canvas, std::string name) {
    engine::Object* o = ui::CreateStretched(canvas, std::move(name));
    ui::AddImage(*o, "");
    return o;
  }

  // Pointer down, moves in `steps` frames, up.
  void Drag(ui::Vec2 from, ui::Vec2 to, int steps) {
    engine::Input& input = engine().input();
    input.QueuePointerDown(from);
    app_.Step();
    for (int i = 1; i <= steps; ++i) {
      input.QueuePointerMove(engine::Lerp(from, to, static_cast<float>(i) / steps));
      app_.Step();
    }
    input.QueuePointerUp(to);
    app_.Step();
  }

  engine::HeadlessApp app_;
};
