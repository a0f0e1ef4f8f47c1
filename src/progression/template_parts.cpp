/*
 * Builds labels and buttons whose text comes from a localization key, and attaches a UILocalize
 * component holding that key. The builders stack: CreateIconButton makes its caption through
 * CreateLabel, which adds its text through AddLocalizedText, while CreateKeyButton attaches the
 * key to the label ui::CreateButton made.
 */
#include "progression/template_parts.h"

#include "platform/engine/core/object.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"

namespace progression {

using engine::Color;
using engine::Object;
using engine::Vec2;

ui::Text* AddLocalizedText(Object& object, std::string key, int fontSize, Color color, ui::TextAnchor alignment,
                           bool bold) {
  // The lookup reads key before the lambda below moves it away, so these steps cannot be swapped.
  ui::Text* text = ui::AddText(object, shell::Localize(key), fontSize, color, alignment, bold);
  text->raycastTarget = false;
  object.AddComponentWith<shell::UILocalize>([&](shell::UILocalize& l) { l.key = std::move(key); });
  return text;
}

ui::Text* CreateLabel(Object& parent, std::string name, std::string key, int fontSize, Color color, Vec2 anchor,
                      Vec2 size, Vec2 position, ui::TextAnchor alignment, bool bold) {
  Object* o = ui::CreateUiObject(parent, std::move(name), anchor, size, position);
  ui::Text* text = AddLocalizedText(*o, std::move(key), fontSize, color, alignment, bold);
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 20;
  // The size passed in is the upper limit: 34 lets the text range from 20 to 34.
  text->resizeTextMaxSize = fontSize;
  return text;
}

ui::Button* CreateKeyButton(Object& parent, std::string name, std::string sprite, std::string key, Vec2 size,
                            Vec2 anchor, Vec2 position) {
  ui::Button* button =
      ui::CreateButton(parent, std::move(name), std::move(sprite), shell::Localize(key), size, anchor, position);
  // Without a child named "Label" the button is still returned, but no component holds its key.
  if (Object* label = button->object().Find("Label")) {
    label->AddComponentWith<shell::UILocalize>([&](shell::UILocalize& l) { l.key = std::move(key); });
  }
  return button;
}

ui::Button* CreateIconButton(Object& parent, std::string name, std::string icon, std::string key, Vec2 anchor,
                             Vec2 position, float side) {
  // The button's own text stays empty because the caption is a separate child. A side of 130 gives
  // a caption 130 + 110 = 240 wide.
  ui::Button* button = ui::CreateButton(parent, name, std::move(icon), "", {side, side}, anchor, position);
  // Up to two lines under the icon, so long names in other languages fit.
  ui::Text* caption = CreateLabel(button->object(), "Caption", std::move(key), 34, ui::kInk, {0.5f, 0},
                                  {side + 110, 84}, {0, -46}, ui::TextAnchor::kUpperCenter, true);
  caption->lineSpacing = 0.95f;
  return button;
}

void LocalizeTitle(ui::Text& title, std::string key) {
  title.object().AddComponentWith<shell::UILocalize>([&](shell::UILocalize& l) { l.key = std::move(key); });
}

}  // namespace progression
