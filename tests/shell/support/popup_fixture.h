#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "shell/popups/base_box.h"
#include "shell/startup/base_scene.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/shell_templates.h"
#include "support/log_capture.h"

namespace shell::testing {

// The main screen of the test scene; counts the back presses it hears.
class TestScreen : public BaseScene {
 public:
  int escapes = 0;
  void OnEscapeWhenStackBoxEmpty() override { ++escapes; }
};

// A plain popup of the shared look with a close button.
class SampleBox : public BaseBox {
 public:
  int starts = 0;

 protected:
  void OnStart() override { ++starts; }
};

// Test templates: two sample popups and a non-popup panel for the shared canvas.
inline constexpr std::string_view kSampleA = "UI/Popups/Test/SampleA";
inline constexpr std::string_view kSampleB = "UI/Popups/Test/SampleB";
inline constexpr std::string_view kSamplePanel = "UI/Test/SamplePanel";

inline engine::Object* BuildSample(engine::Engine& e, engine::Object* parent, std::string name) {
  engine::Object* root = CreatePopupRoot(e, std::move(name));
  ui::Button* background = AddDimmedBackground(*root);
  PanelParts parts = CreatePanel(*root, "Sample");
  ui::Button* close = AddCloseButton(*parts.panel);
  auto* box = root->AddComponentWith<SampleBox>([&](SampleBox& b) {
    b.isPopup = true;
    b.mainPanel = parts.panel->ref();
    b.backgroundButton = background->RefAs<ui::Button>();
  });
  box->Keep(close->onClick.AddPersistentListener([ref = box->RefAs<SampleBox>()] {
    if (SampleBox* b = ref.get()) b->Close();
  }));
  if (parent) root->SetParent(parent);
  return root;
}

// A full-screen panel inside the scene's shared canvas (no canvas of its own).
inline engine::Object* BuildSamplePanel(engine::Engine& e, engine::Object* parent) {
  engine::Object* holder = parent ? parent : e.Find("Canvas");
  engine::Object* root = ui::CreateStretched(*holder, "SamplePanel");
  root->SetActive(false);
  ui::AddImage(*root, "panel");
  engine::Object* content = ui::CreateStretched(*root, "Content");
  root->AddComponentWith<SampleBox>([&](SampleBox& b) {
    b.isPopup = false;
    b.contentPanel = content->ref();
  });
  return root;
}

// A headless game with the shell's templates, the sample templates and a
// scene "Scene" whose main screen is a camera-space canvas with a TestScreen.
class PopupTest : public ::testing::Test {
 public:
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  PopupTest() : app(Options()) {
    RegisterShellTemplates(engine());
    engine::Resources& resources = engine().resources();
    resources.RegisterTemplate(std::string(kSampleA),
                               [](engine::Engine& e, engine::Object* p) { return BuildSample(e, p, "SampleA"); });
    resources.RegisterTemplate(std::string(kSampleB),
                               [](engine::Engine& e, engine::Object* p) { return BuildSample(e, p, "SampleB"); });
    resources.RegisterTemplate(std::string(kSamplePanel), BuildSamplePanel);
    for (const char* name : {"Scene", "Other"}) {
      engine().scenes().Register(name, [](engine::Engine& e) {
        e.CreateObject("Main Camera");
        engine::Object* canvas = ui::CreateCanvas(e, "Canvas", ui::RenderMode::kScreenSpaceCamera);
        engine::Object* screen = ui::CreateStretched(*canvas, "Screen");
        screen->AddComponent<TestScreen>();
      });
    }
    app.Boot("Scene");
  }

  engine::Engine& engine() { return app.engine(); }
  BoxController& stack() { return BoxController::Instance(); }

  // A sample box made from its template and shown.
  SampleBox* Open(std::string_view path) {
    engine::Object* top = engine().resources().Instantiate(path);
    if (!top) return nullptr;
    auto* box = top->GetComponent<SampleBox>();
    box->Show();
    return box;
  }

  static int OrderOf(const BaseBox& box) { return box.popupCanvas ? box.popupCanvas->sortingOrder : -1; }
  static bool Shown(const BaseBox* box) { return box && box->object().activeInHierarchy(); }

  // Back pressed: the press frame only.
  void PressBackDown() {
    engine().input().QueueKeyDown(engine::Key::kBack);
    app.Step();
  }
  void ReleaseBack() {
    engine().input().QueueKeyUp(engine::Key::kBack);
    app.Step();
  }

  bool Logged(std::string_view line) const {
    for (const std::string& l : log.lines()) {
      if (l == line) return true;
    }
    return false;
  }

  TestScreen* screen() { return app.FindComponent<TestScreen>("Canvas/Screen"); }

  engine::HeadlessApp app;
  // Declared after the app: it captures while the app exists, not the app's
  // own making and teardown.
  test_support::LogCapture log;
};

}  // namespace shell::testing
