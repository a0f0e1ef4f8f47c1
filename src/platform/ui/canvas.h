#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/core/component.h"
#include "platform/ui/geometry.h"

namespace ui {

class RectTransform;

// Draw rank of a sorting layer: "Default" 0, "Popup" 1, "FX" 2, "FXUI" 3;
// any other name ranks after those, in the order the engine first sees it.
int SortingLayerRank(engine::Engine& engine, std::string_view name);

enum class RenderMode {
  // Drawn over everything, in screen pixels.
  kScreenSpaceOverlay,
  // Placed in front of the main camera at `planeDistance`, filling its view;
  // sorted with the world's sprites and skeletons.
  kScreenSpaceCamera,
  // Placed by its own transform in world units; sorted with the world.
  kWorldSpace,
};

// The root of a tree of UI objects. A canvas on an object whose parent has a
// canvas is nested: it is laid out as part of the parent's tree and, with
// `overrideSorting`, drawn and hit-tested with its own sorting layer and order.
class Canvas : public engine::Component {
 public:
  RenderMode renderMode = RenderMode::kScreenSpaceOverlay;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  // Distance in front of the camera (camera-space canvases); a sprite at z = 0
  // is 10 away, so canvases nearer than that draw over sprites of equal sorting.
  float planeDistance = 100;
  bool overrideSorting = false;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The canvas whose sorting this one draws with: itself when it is a root or
  // overrides sorting, else the nearest such canvas above.
  Canvas* sortingCanvas();
  int sortingLayerRank() const { return SortingLayerRank(engine(), sortingLayerName); }
  // Effective render mode (a nested canvas follows its root).
  RenderMode effectiveRenderMode();
  // Screen pixels per canvas unit at the root (from the CanvasScaler).
  float scaleFactor();
  // Between this canvas's world space and screen pixels (origin bottom-left).
  Vec2 WorldToScreen(Vec3 world);
  Vec3 ScreenToWorld(Vec2 screen);
  // Distance from the camera used to sort against world sprites.
  float depth();

  // Sizes and places a root canvas for the current screen and camera; the
  // layout pass calls it each frame.
  void UpdateRoot();

 protected:
  void OnCreated() override;
  void OnRemoved() override;
};

// Scales a root canvas so a layout made for `referenceResolution` fits the
// screen: by width (match 0), by height (match 1) or between (in log space).
class CanvasScaler : public engine::Component {
 public:
  enum class ScaleMode { kConstantPixelSize, kScaleWithScreenSize };
  ScaleMode uiScaleMode = ScaleMode::kScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  // kConstantPixelSize only.
  float scaleFactor = 1;

  float ScaleFor(int screenWidth, int screenHeight) const;
};

// Fades, locks or lets clicks through a subtree.
class CanvasGroup : public engine::Component {
 public:
  float alpha = 1;
  // False turns off every Selectable below (buttons, toggles, sliders, fields).
  bool interactable = true;
  // False: nothing below is hit by the pointer; taps reach what lies beneath.
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Lets the pointer hit a canvas's graphics; switch it off to make the whole
// canvas ignore taps. Every canvas gets one when created.
class GraphicRaycaster : public engine::Component {};

// Clips the drawing and the hit-testing of its children to its rectangle.
class RectMask2D : public engine::Component {};

// Fits the object's rectangle to the screen's safe area (notches, rounded
// corners). Put it on a child of a full-screen root canvas.
class SafeArea : public engine::Component {
 public:
  bool top = true, bottom = true, left = true, right = true;

 protected:
  void OnCreated() override;
};

// Between screen pixels and a UI object's own space (its rectangle's units,
// pivot at the origin), through the canvas it is on. For drag handlers and for
// putting world things on UI places; nullopt when the object is on no canvas.
std::optional<Vec2> ScreenToLocalPoint(const RectTransform& rect, Vec2 screen);
std::optional<Vec2> LocalToScreenPoint(const RectTransform& rect, Vec2 local);

// Group state of an object: alpha multiplied down, and the interactable and
// blocks-raycasts flags, from every CanvasGroup on it and above.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const engine::Object& object);

}  // namespace ui
