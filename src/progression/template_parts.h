#pragma once

#include <string>
#include <string_view>

#include "platform/engine/core/math.h"
#include "platform/ui/builders.h"

namespace engine {
class Object;
}

// Pieces the progression popups' templates are built from, on top of the
// shared popup look (shell/popups/popup_builders.h). Every text given by key
// follows language changes.
namespace progression {

// The text of `key`, kept in the player's language.
ui::Text* AddLocalizedText(engine::Object& object, std::string key, int fontSize, engine::Color color,
                           ui::TextAnchor alignment = ui::TextAnchor::kMiddleCenter, bool bold = false);
// A label object of its own, shrinking its text to fit.
ui::Text* CreateLabel(engine::Object& parent, std::string name, std::string key, int fontSize, engine::Color color,
                      engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 position,
                      ui::TextAnchor alignment = ui::TextAnchor::kMiddleCenter, bool bold = false);
// A sprite button whose label is the text of `key`.
ui::Button* CreateKeyButton(engine::Object& parent, std::string name, std::string sprite, std::string key,
                            engine::Vec2 size, engine::Vec2 anchor = {0.5f, 0.5f}, engine::Vec2 position = {0, 0});
// A round icon button with its caption under it.
ui::Button* CreateIconButton(engine::Object& parent, std::string name, std::string icon, std::string key,
                             engine::Vec2 anchor, engine::Vec2 position, float side = 130);
// Makes the panel's title follow the language.
void LocalizeTitle(ui::Text& title, std::string key);

}  // namespace progression
