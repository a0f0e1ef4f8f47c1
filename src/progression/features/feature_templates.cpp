/*
 * Builds the features hub popup in code and registers the builder under the FEATURE_BOX path. The
 * build goes from the outside in: popup root, backdrop and panel, then the island art, the feature
 * tiles and a row of icon buttons. The FeatureBox component comes last, because its setup takes
 * refs to the parts made before it. The builder only lays out and wires the objects; what a click
 * does is left to the components that receive the refs.
 */
#include "progression/features/feature_templates.h"

#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "progression/features/feature_box.h"
#include "progression/features/feature_links.h"
#include "progression/features/on_off_outline_button.h"
#include "progression/progression_support.h"
#include "progression/template_parts.h"
#include "shell/behaviours/anim_button_feature_box.h"
#include "shell/localization/localization.h"
#include "shell/popups/notification_ui.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace progression {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

constexpr Vec2 kPanelSize{960, 1360};
// BuildFeatureBox puts tiles at x -292, 0 and 292, so neighbours are 292 - 262 = 30 apart and the
// row spans 2 * 292 + 262 = 846 of its 900 units. A wider tile needs new positions there.
constexpr Vec2 kTileSize{262, 312};

// Plain pointers that live only as long as the build; BuildFeatureBox turns them into refs before
// it returns.
struct Tile {
  ui::Button* button = nullptr;
  Object* handAnchor = nullptr;
};

// A feature's card on the island: its picture over its name, and the place
// a tutorial hand points from.
Tile CreateTile(Object& parent, std::string name, std::string icon, std::string key, Vec2 position) {
  Tile tile;
  tile.button = ui::CreateButton(parent, std::move(name), "card", "", kTileSize, {0.5f, 0.5f}, position);
  Object& card = tile.button->object();
  // The highlight round the card while the pointer is over it.
  Object* rim = ui::CreateUiObject(card, "Outline", {0.5f, 0.5f}, {kTileSize.x + 20, kTileSize.y + 20});
  // Alpha 0 makes the outline start out unseen although its object is active.
  ui::Image* outline = ui::AddImage(*rim, "card_outline", Color{1, 1, 1, 0}, ui::Image::Type::kSliced);
  // Decoration stays out of pointer hits, so that the card's button gets them.
  outline->raycastTarget = false;
  Object* picture = ui::CreateUiObject(card, "Icon", {0.5f, 1}, {170, 170}, {0, -108});
  ui::Image* image = ui::AddImage(*picture, std::move(icon), Color::White(), ui::Image::Type::kSimple);
  image->preserveAspect = true;
  image->raycastTarget = false;
  CreateLabel(card, "Caption", std::move(key), 40, ui::kInk, {0.5f, 0}, {kTileSize.x - 24, 70}, {0, 62},
              ui::TextAnchor::kMiddleCenter, true);
  // Has no image: only its position counts, right of and below the card's centre.
  tile.handAnchor = ui::CreateUiObject(card, "PostTut", {0.5f, 0.5f}, {10, 10}, {40, -40});
  // Must come before OnOffOutLineButton, which takes a ref to this component and reaches the
  // outline through it.
  auto* anim = card.AddComponentWith<shell::AnimButtonFeatureBox>([&](shell::AnimButtonFeatureBox& a) {
    a.ogMove = picture->ref();
    a.outLineBtn = outline->RefAs<ui::Image>();
  });
  card.AddComponentWith<OnOffOutLineButton>([&](OnOffOutLineButton& o) {
    o.animButton = anim->RefAs<shell::AnimButtonFeatureBox>();
    o.clickOffOutline = true;
  });
  return tile;
}

// Returns the root of a fresh popup. A null parent is allowed.
Object* BuildFeatureBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "FeatureBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_features"), kPanelSize);
  LocalizeTitle(*parts.title, "s_features");
  // The hub brings its own buttons, so the panel's button row is hidden.
  parts.buttons->SetActive(false);
  // Starts with blocksRaycasts off; FeatureBox gets the group as raycaster and can switch it
  // through that ref.
  auto* group = parts.panel->AddComponentWith<ui::CanvasGroup>([](ui::CanvasGroup& g) { g.blocksRaycasts = false; });
  ui::Button* close = shell::AddCloseButton(*parts.panel);

  Object* label = nullptr;
  // The label comes from a hook in FeatureLinks that may not be set. Without it no slot is made,
  // label stays null and labelInfo is left empty further down.
  if (const auto& build = FeatureLinks::Of(e).buildLabelInfo) {
    Object* slot = ui::CreateUiObject(*parts.panel, "LabelSlot", {0.5f, 1}, {820, 150}, {0, -190});
    label = build(*slot);
  }

  // The island the feature cards stand on, hidden for store reviews.
  Object* island = ui::CreateUiObject(*parts.panel, "GroupIsland", {0.5f, 0.5f}, {900, 640}, {0, 10});
  Object* ground = ui::CreateUiObject(*island, "Island", {0.5f, 0.5f}, {900, 520}, {0, -150});
  ui::AddImage(*ground, "island", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* cloudLeft = ui::CreateUiObject(*island, "CloudLeft", {0, 1}, {220, 104}, {120, -10});
  ui::AddImage(*cloudLeft, "cloud", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* cloudRight = ui::CreateUiObject(*island, "CloudRight", {1, 1}, {180, 84}, {-110, 20});
  ui::AddImage(*cloudRight, "cloud", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;

  // A sibling of GroupIsland, not a child, so hiding the island leaves the cards in place.
  Object* cards = ui::CreateUiObject(*parts.panel, "Features", {0.5f, 0.5f}, {900, 400}, {0, 20});
  const Tile duel = CreateTile(*cards, "PvPButton", "icon_duel", "s_duel", {-292, 0});
  const Tile home = CreateTile(*cards, "HomeDecorButton", "icon_home_decor", "s_home_decor", {0, 0});
  const Tile iq = CreateTile(*cards, "IqRankingButton", "icon_trophy", "s_iq_ranking", {292, 0});
  Object* dot = ui::CreateUiObject(home.button->object(), "Warning", {1, 1}, {56, 56}, {-14, -14});
  ui::AddImage(*dot, "badge_red", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  // The red dot starts hidden; the NotificationUI added next holds the ref to it.
  dot->SetActive(false);
  auto* noti = home.button->object().AddComponentWith<shell::NotificationUI>(
      [&](shell::NotificationUI& n) { n.warning = dot->ref(); });

  ui::Button* setting = CreateIconButton(*parts.panel, "SettingButton", "icon_settings", "s_settings", {0.5f, 0},
                                         {-280, 200});
  ui::Button* login = CreateIconButton(*parts.panel, "LoginButton", "icon_login", "s_login", {0.5f, 0}, {0, 200});
  ui::Button* clan = CreateIconButton(*parts.panel, "ClanButton", "icon_community", "s_community", {0.5f, 0},
                                      {280, 200});

  // Has to be on the root before FeatureBox is added: the setup below looks it up with
  // GetComponent and uses the result without a null check.
  root->AddComponent<AppLinkOpener>();
  root->AddComponentWith<FeatureBox>([&](FeatureBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.btnPvP = duel.button->RefAs<ui::Button>();
    box.btnHomeDecor = home.button->RefAs<ui::Button>();
    box.btnIqRanking = iq.button->RefAs<ui::Button>();
    box.btnClose = close->RefAs<ui::Button>();
    box.btnSetting = setting->RefAs<ui::Button>();
    box.btnLogin = login->RefAs<ui::Button>();
    box.btnClan = clan->RefAs<ui::Button>();
    if (label) box.labelInfo = label->ref();
    box.postTutPvP = duel.handAnchor->ref();
    box.postTutHomeDecor = home.handAnchor->ref();
    box.notiHomeDecor = noti->RefAs<shell::NotificationUI>();
    box.raycaster = group->RefAs<ui::CanvasGroup>();
    box.groupIslandObj = island->ref();
    box.linkOpener = root->GetComponent<AppLinkOpener>()->RefAs<AppLinkOpener>();
  });
  // The root was created without the parent, so it is attached here, once everything under it is
  // wired.
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

// Hands over the function, not a finished popup, so each popup made from the template is built
// anew.
void RegisterFeatureTemplates(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::FEATURE_BOX), BuildFeatureBox);
}

}  // namespace progression
