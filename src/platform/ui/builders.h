#pragma once

#include <string>
#include <string_view>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace ui {

// Builders for the standard pieces, with the game's look. Screens, popups
// and cells are made from these, so they share one style.

inline constexpr Color kInk = Color::Bytes(74, 59, 42);        // text on light panels
inline constexpr Color kInkSoft = Color::Bytes(150, 128, 100);  // hints, placeholders

// A root canvas scaled for the 1080x1920 portrait reference.
engine::Object* CreateCanvas(engine::Engine& engine, std::string name,
                             RenderMode mode = RenderMode::kScreenSpaceOverlay, std::string sortingLayer = "Default",
                             int sortingOrder = 0);
// A UI object (with a RectTransform) under `parent`, point-anchored at
// `anchor` with this size and position.
engine::Object* CreateUiObject(engine::Object& parent, std::string name, Vec2 anchor = {0.5f, 0.5f},
                               Vec2 size = {100, 100}, Vec2 position = {0, 0});
// The same, stretched over the parent with `inset` canvas units on each side.
engine::Object* CreateStretched(engine::Object& parent, std::string name, float inset = 0);

Image* AddImage(engine::Object& object, std::string sprite, Color color = Color::White(),
                Image::Type type = Image::Type::kSliced);
Text* AddText(engine::Object& object, std::string text, int fontSize = 44, Color color = kInk,
              TextAnchor alignment = TextAnchor::kMiddleCenter, bool bold = false);

// A sprite button with a bold white label (empty label: none).
Button* CreateButton(engine::Object& parent, std::string name, std::string sprite, std::string label,
                     Vec2 size = {360, 140}, Vec2 anchor = {0.5f, 0.5f}, Vec2 position = {0, 0});
// A check box with a label on its right.
Toggle* CreateToggle(engine::Object& parent, std::string name, std::string label, bool on, Vec2 size = {420, 80},
                     Vec2 anchor = {0.5f, 0.5f}, Vec2 position = {0, 0});
// A horizontal slider: track, fill and handle.
Slider* CreateSlider(engine::Object& parent, std::string name, float minValue, float maxValue, float value,
                     Vec2 size = {600, 70}, Vec2 anchor = {0.5f, 0.5f}, Vec2 position = {0, 0});
// A text field with a placeholder.
InputField* CreateInputField(engine::Object& parent, std::string name, std::string placeholder,
                             Vec2 size = {600, 100}, Vec2 anchor = {0.5f, 0.5f}, Vec2 position = {0, 0});
// A vertical recycled list; its content is "Container".
ScrollList* CreateScrollList(engine::Object& parent, std::string name, Vec2 size, Vec2 anchor = {0.5f, 0.5f},
                             Vec2 position = {0, 0});
// A vertical scroll view over a plain "Content" object (give it a layout group and a fitter).
ScrollRect* CreateScrollView(engine::Object& parent, std::string name, Vec2 size, Vec2 anchor = {0.5f, 0.5f},
                             Vec2 position = {0, 0});

}  // namespace ui
