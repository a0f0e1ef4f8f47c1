#pragma once

// Small pieces the economy's screens share: showing and hiding optional
// designer parts, texts, buttons bound to a live component, the skins in
// play of the running gameplay scene. For the screens' own sources.

#include <any>
#include <string>
#include <utility>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/core/bind_click.h"
#include "shell/core/event_dispatcher.h"

namespace puzzle {
class SkinController;
}

namespace economy::screen_parts {

inline void SetShown(const engine::ObjectRef& ref, bool shown) {
  if (engine::Object* object = ref.get()) object->SetActive(shown);
}

template <typename T>
void SetShown(const engine::Ref<T>& ref, bool shown) {
  if (T* component = ref.get()) component->object().SetActive(shown);
}

inline void SetText(const engine::Ref<ui::Text>& ref, std::string text) {
  if (ui::Text* label = ref.get()) label->SetText(std::move(text));
}

// Every run-time listener of the button replaced by one that calls `method`
// of `owner` while it lives.
template <typename Owner>
void Bind(const engine::Ref<ui::Button>& button, Owner& owner, void (Owner::*method)()) {
  if (ui::Button* b = button.get()) b->onClick.RemoveAllListeners();
  shell::BindClick(button, owner, [method](Owner& live) { (live.*method)(); });
}

inline std::string PayloadText(const shell::EventPayload& payload) {
  if (const auto* text = std::any_cast<std::string>(&payload)) return *text;
  return {};
}

// Every child of `parent`, hidden at once (so it never draws again) and
// destroyed at the end of the frame.
inline void ClearChildren(engine::Object& parent) {
  for (engine::Object* child : parent.children()) {
    if (child->destroying()) continue;
    child->SetActive(false);
    child->Destroy();
  }
}

// The skin controller of the running gameplay scene, or nullptr.
puzzle::SkinController* SkinsInPlay();
// The skins in play take the profile's choices again (nothing outside a
// gameplay scene).
void ReloadSkinsInPlay();
// The campaign screen shows the booster stocks and obstacle removers the
// profile holds now (nothing outside a campaign scene).
void RefreshGameScreen();

}  // namespace economy::screen_parts
