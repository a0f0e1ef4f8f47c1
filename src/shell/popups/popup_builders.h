#pragma once

#include <string>
#include <string_view>

#include "platform/engine/core/math.h"
#include "platform/ui/builders.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace shell {

// The pieces every popup template is built from, so that all boxes share one
// look: a dimmed background, a cream panel with an orange title strip, a body,
// a centred row of buttons, a round close button, currency rows and reward
// cells. All sizes are canvas units of the 1080x1920 portrait reference.
namespace popup_look {
inline constexpr engine::Vec2 kPanelSize{900, 700};
inline constexpr engine::Vec2 kButtonSize{330, 136};
inline constexpr engine::Vec2 kCloseSize{110, 110};
inline constexpr float kDimAlpha = 0.62f;
inline constexpr int kTitleSize = 60;
inline constexpr int kBodySize = 46;
}  // namespace popup_look

// The text of a key in the player's language. Popups look their texts up
// through this one function.
std::string LocalizedText(std::string_view key);

// The sound of a button press, and a named effect sound (gated by the mixer's
// effect volume, which the sound setting drives).
void PlayClickSound();
void PlayEffectSound(std::string_view clip);

// The top object of a popup template: a camera-space canvas on the "Popup"
// sorting layer, inactive so that it shows only when its box is shown.
engine::Object* CreatePopupRoot(engine::Engine& engine, std::string name);

// A full-screen dim under everything else of the popup; it swallows taps
// that miss the panel. Its button becomes the box's backgroundButton.
ui::Button* AddDimmedBackground(engine::Object& root, float alpha = popup_look::kDimAlpha);

// The parts of a panel made by CreatePanel.
struct PanelParts {
  engine::Object* panel = nullptr;   // the box's mainPanel (scaled in on show)
  ui::Text* title = nullptr;         // in the title strip
  engine::Object* body = nullptr;    // the area between the strip and the buttons
  engine::Object* buttons = nullptr; // a centred row; hidden buttons take no room
};

// A panel centred on the root with a title strip across its top edge.
PanelParts CreatePanel(engine::Object& root, std::string title, engine::Vec2 size = popup_look::kPanelSize);

// A wrapped, centred paragraph filling `body`.
ui::Text* AddBodyText(engine::Object& body, std::string name, std::string text, int fontSize = popup_look::kBodySize);

// A button of the row (sprite "button_green", "button_red", "button_grey", ...).
ui::Button* AddRowButton(engine::Object& buttons, std::string name, std::string sprite, std::string label,
                         engine::Vec2 size = popup_look::kButtonSize);

// The round close button at the panel's top-right corner, named "CloseButton".
ui::Button* AddCloseButton(engine::Object& panel);

// The parts of a currency row.
struct CurrencyRowParts {
  engine::Object* row = nullptr;
  ui::Image* icon = nullptr;
  ui::Text* amount = nullptr;
};

// A dark pill with an item icon on its left and an amount.
CurrencyRowParts CreateCurrencyRow(engine::Object& parent, std::string name, std::string iconSprite,
                                   std::string amount, engine::Vec2 size = {300, 96}, engine::Vec2 anchor = {0.5f, 0.5f},
                                   engine::Vec2 position = {0, 0});

// The parts of a reward cell.
struct RewardCellParts {
  engine::Object* cell = nullptr;
  engine::Object* aura = nullptr;        // a soft star that turns behind the reward
  engine::Object* animParent = nullptr;  // holds an animated view instead of the icon
  ui::Image* icon = nullptr;
  ui::Text* value = nullptr;
  engine::Object* rotateObj = nullptr;   // the sparkle shown once the cell has popped in
};

// A card with a glow, an icon (or an animated view) and the amount under it.
RewardCellParts CreateRewardCell(engine::Object& parent, std::string name, engine::Vec2 size = {240, 280});

// A ring of dots that turns on unscaled time (waiting overlays).
engine::Object* CreateSpinner(engine::Object& parent, std::string name, float diameter, engine::Vec2 anchor = {0.5f, 0.5f},
                              engine::Vec2 position = {0, 0});

}  // namespace shell
