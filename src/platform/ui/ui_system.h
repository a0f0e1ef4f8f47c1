#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/ui/geometry.h"
#include "platform/ui/sprites.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace ui {

class Canvas;
class InputField;
class TextMeasurer;

// The UI's per-engine state. Made with the first canvas (or the first call of
// Of); it adds the layout pass as a late hook, the UI hit tester and the rect
// locator to the engine's input.
class UiSystem {
 public:
  explicit UiSystem(engine::Engine& engine);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  static UiSystem& Of(engine::Engine& engine);

  engine::Engine& engine() const { return engine_; }

  // Sizes root canvases, fits content, runs layout groups and recycled lists,
  // and writes every rectangle's local position. Runs each frame before
  // drawing; hit tests and locators run it first too.
  void Layout();

  // The topmost raycast target under a screen point, or nullptr: canvases by
  // sorting (overlay ones first), then each tree from the last drawn child back.
  engine::Object* HitTest(Vec2 screen);
  // The centre of a UI object's rectangle on screen; nullopt for non-UI objects.
  std::optional<Vec2> ScreenPointOf(engine::Object* object);

  // Canvases that draw on their own (roots and overriding nested ones), active,
  // in draw order: world and camera-space ones by sorting, then overlay ones.
  std::vector<Canvas*> DrawOrder();

  const TextMeasurer& measurer() const { return *measurer_; }
  void SetTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);

  // Loaded from the "sprites" resource on first use.
  SpriteCatalogue& sprites();
  void ReloadSprites();

  // The screen's safe area in pixels (the whole screen unless set).
  Rect safeArea() const;
  void SetSafeArea(std::optional<Rect> area) { safeArea_ = area; }

  // Text typed on the keyboard, for the focused input field (dropped when no
  // field has the focus).
  void QueueTextInput(std::string_view utf8) {
    if (focused()) pendingText_ += utf8;
  }
  std::string TakeTextInput();
  InputField* focused() const { return focused_.get(); }
  void SetFocus(InputField* field);

  // A scroll wheel turn over a screen point (positive: towards the top).
  void QueueScroll(Vec2 screen, Vec2 delta);

  // Canvases register themselves when created and leave when removed.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  // Live canvases (active or not), in the order they were created.
  std::vector<Canvas*> canvases() const;

 private:
  void LayoutCanvas(Canvas& canvas);
  void ApplyScrolls();

  engine::Engine& engine_;
  std::shared_ptr<const TextMeasurer> measurer_;
  std::unique_ptr<SpriteCatalogue> sprites_;
  std::optional<Rect> safeArea_;
  std::string pendingText_;
  engine::Ref<InputField> focused_;
  struct Scroll {
    Vec2 screen;
    Vec2 delta;
  };
  std::vector<Scroll> scrolls_;
  std::vector<engine::Ref<Canvas>> canvases_;
  bool inLayout_ = false;
};

}  // namespace ui
