/*
 * Builds popup pieces in code: a canvas root, a dimmed background, a titled panel, text, buttons,
 * currency rows, reward cells and a spinner. A caller starts with CreatePopupRoot, adds the
 * background and panel to it, then fills the body and button row that CreatePanel returns in
 * PanelParts. Builders hand back the pieces a caller goes on to fill or bind, and decorative
 * images have raycastTarget off so that they do not take touches. The two sound helpers play UI
 * effects on the current engine.
 */
#include "shell/popups/popup_builders.h"

#include <cmath>

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/layout.h"
#include "shell/localization/localization.h"

namespace shell {

using engine::Color;
using engine::Object;
using engine::Vec2;

std::string LocalizedText(std::string_view key) { return Localize(key); }

void PlayEffectSound(std::string_view clip) {
  // Without a current engine, or with an empty clip name, the call does nothing.
  if (!engine::Engine::HasCurrent() || clip.empty()) return;
  engine::Audio& audio = engine::Engine::Current().audio();
  audio.Start(audio.Clip(clip), engine::AudioKind::kSfx, 1, 1, false, true, "ui");
}

void PlayClickSound() { PlayEffectSound("click"); }

Object* CreatePopupRoot(engine::Engine& engine, std::string name) {
  Object* root = ui::CreateCanvas(engine, std::move(name), ui::RenderMode::kScreenSpaceCamera, "Popup",
                                  20);
  // Left inactive so that the contents can be built before anything shows; the caller has to
  // activate it.
  root->SetActive(false);
  return root;
}

ui::Button* AddDimmedBackground(Object& root, float alpha) {
  Object* background = ui::CreateStretched(root, "Background");
  // Reaches past the canvas on screens wider or taller than the reference.
  ui::RectOf(*background).SetSizeDelta({800, 800});
  ui::AddImage(*background, "white", Color{0.04f, 0.05f, 0.10f, alpha}, ui::Image::Type::kSimple);
  auto* button = background->AddComponentWith<ui::Button>([](ui::Button& b) {
    // Scale 1 and a white tint cancel the press effect, which would look wrong on a full-screen
    // button.
    b.pressScale = 1;
    b.pressedTint = Color::White();
  });
  // Keeps the dimming behind the panel even if the panel was created first.
  background->SetAsFirstSibling();
  return button;
}

PanelParts CreatePanel(Object& root, std::string title, Vec2 size) {
  PanelParts parts;
  parts.panel = ui::CreateUiObject(root, "Panel", {0.5f, 0.5f}, size);
  ui::AddImage(*parts.panel, "panel", Color::White(), ui::Image::Type::kSliced);

  // The strip sits across the top edge, half above the card.
  Object* strip = ui::CreateUiObject(*parts.panel, "TitleBar", {0.5f, 1}, {size.x - 250, 128}, {0, -8});
  ui::AddImage(*strip, "panel_header", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  Object* label = ui::CreateStretched(*strip, "Title");
  ui::RectOf(*label).SetOffsetMin({36, 18});
  ui::RectOf(*label).SetOffsetMax({-36, -8});
  parts.title = ui::AddText(*label, std::move(title), popup_look::kTitleSize, Color::White(), ui::TextAnchor::kMiddleCenter,
                            true);
  // Long titles shrink to fit, down to size 28, and short ones stay at kTitleSize.
  parts.title->resizeTextForBestFit = true;
  parts.title->resizeTextMinSize = 28;
  parts.title->resizeTextMaxSize = popup_look::kTitleSize;
  label->AddComponentWith<ui::Shadow>([](ui::Shadow& s) {
    s.effectColor = Color{0.45f, 0.2f, 0, 0.55f};
    s.effectDistance = {0, -4};
  });

  parts.body = ui::CreateStretched(*parts.panel, "Body");
  // The insets leave room for the title strip above and the button row below: a 900 by 1000 panel
  // has a 772 by 684 body.
  ui::RectOf(*parts.body).SetOffsetMin({64, 220});
  ui::RectOf(*parts.body).SetOffsetMax({-64, -96});

  parts.buttons = ui::CreateUiObject(*parts.panel, "Buttons", {0.5f, 0}, {size.x - 80, popup_look::kButtonSize.y + 10},
                                     {0, 124});
  // The layout group places the buttons, so one button sits in the middle and two share the row
  // with a gap of 44.
  parts.buttons->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& row) {
    row.spacing = 44;
    row.childAlignment = ui::TextAnchor::kMiddleCenter;
  });
  return parts;
}

ui::Text* AddBodyText(Object& body, std::string name, std::string text, int fontSize) {
  Object* o = ui::CreateStretched(body, std::move(name));
  ui::Text* t = ui::AddText(*o, std::move(text), fontSize, ui::kInk, ui::TextAnchor::kMiddleCenter, false);
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 26;
  // The requested size is the upper limit; longer text shrinks towards 26.
  t->resizeTextMaxSize = fontSize;
  t->lineSpacing = 1.1f;
  return t;
}

ui::Button* AddRowButton(Object& buttons, std::string name, std::string sprite, std::string label, Vec2 size) {
  return ui::CreateButton(buttons, std::move(name), std::move(sprite), std::move(label), size);
}

ui::Button* AddCloseButton(Object& panel) {
  // Anchored to the top right corner and moved 22 inwards on both axes.
  return ui::CreateButton(panel, "CloseButton", "icon_close", "", popup_look::kCloseSize, {1, 1}, {-22, -22});
}

CurrencyRowParts CreateCurrencyRow(Object& parent, std::string name, std::string iconSprite, std::string amount,
                                   Vec2 size, Vec2 anchor, Vec2 position) {
  CurrencyRowParts parts;
  parts.row = ui::CreateUiObject(parent, std::move(name), anchor, size, position);
  ui::AddImage(*parts.row, "progress_bg", Color{0.2f, 0.16f, 0.12f, 1}, ui::Image::Type::kSliced)->raycastTarget = false;
  // The proportions follow the row height. At 80 the icon is 92 a side, so it stands out past the
  // row, the amount starts 80 in from the left, and its font size is 41.6 cut to 41.
  const float iconSide = size.y * 1.15f;
  Object* icon = ui::CreateUiObject(*parts.row, "Icon", {0, 0.5f}, {iconSide, iconSide}, {size.y * 0.4f, 0});
  parts.icon = ui::AddImage(*icon, std::move(iconSprite), Color::White(), ui::Image::Type::kSimple);
  parts.icon->preserveAspect = true;
  parts.icon->raycastTarget = false;
  Object* label = ui::CreateStretched(*parts.row, "Amount");
  ui::RectOf(*label).SetOffsetMin({size.y, 0});
  ui::RectOf(*label).SetOffsetMax({-20, 0});
  parts.amount = ui::AddText(*label, std::move(amount), static_cast<int>(size.y * 0.52f), Color::White(),
                             ui::TextAnchor::kMiddleCenter, true);
  return parts;
}

RewardCellParts CreateRewardCell(Object& parent, std::string name, Vec2 size) {
  RewardCellParts parts;
  parts.cell = ui::CreateUiObject(parent, std::move(name), {0.5f, 0.5f}, size);
  ui::AddImage(*parts.cell, "card", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;

  const Vec2 centre{0.5f, 0.6f};
  // Both sides come from the width, so the aura stays square in a tall cell: 180 by 180 for a
  // width of 200.
  parts.aura = ui::CreateUiObject(*parts.cell, "Aura", centre, {size.x * 0.9f, size.x * 0.9f});
  ui::AddImage(*parts.aura, "icon_star", Color{1, 0.86f, 0.35f, 0.45f}, ui::Image::Type::kSimple)->raycastTarget = false;

  // A small mount at the icon's centre, made before the icon so that it comes earlier among the
  // siblings.
  parts.animParent = ui::CreateUiObject(*parts.cell, "AnimParent", centre, {10, 10});

  Object* icon = ui::CreateUiObject(*parts.cell, "Icon", centre, {96, 96});
  parts.icon = ui::AddImage(*icon, "", Color::White(), ui::Image::Type::kSimple);
  parts.icon->preserveAspect = true;
  parts.icon->raycastTarget = false;

  Object* value = ui::CreateUiObject(*parts.cell, "Value", {0.5f, 0}, {size.x - 24, 64}, {0, 46});
  parts.value = ui::AddText(*value, "", 50, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
  parts.value->resizeTextForBestFit = true;
  parts.value->resizeTextMinSize = 24;
  parts.value->resizeTextMaxSize = 50;

  parts.rotateObj = ui::CreateUiObject(*parts.cell, "Sparkle", {0.84f, 0.88f}, {58, 58});
  ui::AddImage(*parts.rotateObj, "icon_star", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  return parts;
}

Object* CreateSpinner(Object& parent, std::string name, float diameter, Vec2 anchor, Vec2 position) {
  Object* spinner = ui::CreateUiObject(parent, std::move(name), anchor, {diameter, diameter}, position);
  constexpr int kDots = 8;
  // A ring of 0.4 and dots of 0.2 keep the circle within its bounds: at diameter 100 the dots
  // centre 40 out and reach 50.
  const float radius = diameter * 0.4f;
  const float dot = diameter * 0.2f;
  for (int i = 0; i < kDots; ++i) {
    // Starts at the top and goes clockwise: dot 0 is at 90 degrees, dot 2 at 0, on the right.
    const float angle = engine::kPi * 0.5f - 2 * engine::kPi * static_cast<float>(i) / kDots;
    Object* o = ui::CreateUiObject(*spinner, "Dot " + std::to_string(i + 1), {0.5f, 0.5f}, {dot, dot},
                                   {radius * std::cos(angle), radius * std::sin(angle)});
    // Fades around the ring from 1.0 at the first dot to 0.3 at the eighth.
    const float alpha = 1.0f - 0.1f * static_cast<float>(i);
    ui::AddImage(*o, "cooldown_fill", Color{1, 1, 1, alpha}, ui::Image::Type::kSimple)->raycastTarget = false;
  }
  spinner->AddComponentWith<engine::TweenAnimation>([](engine::TweenAnimation& a) {
    // Keeps the spinner turning while game time is paused.
    a.ignoreTimeScale = true;
    a.factory = [](Object& self) {
      // kFastBeyond360 keeps the full turn from being reduced to no rotation at all. Linear easing
      // joins the endless loops without a visible stop, one turn every 1.2 seconds.
      return engine::Tween::LocalRotate(&self, -360, 1.2f, engine::RotateMode::kFastBeyond360)
          .SetRelative()
          .SetEase(engine::Ease::kLinear)
          .SetLoops(-1);
    };
  });
  return spinner;
}

}  // namespace shell
