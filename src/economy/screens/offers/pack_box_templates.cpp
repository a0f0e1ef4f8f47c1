/*
 * Builds the object tree of each sale-pack popup in code and registers one builder per spec, under
 * the path PackBox::Setup later instantiates. BuildPackBox lays out the shared frame, then adds
 * the PackBox component and hands it references to the widgets it will drive. The spec picks the
 * middle part: plain contents, one of the picture layouts or the reindeer parts. Prices and the
 * countdown start empty, since the box writes them itself.
 */
#include "economy/screens/offers/pack_box_templates.h"

#include <string>
#include <vector>

#include "economy/packs/iap_pack.h"
#include "economy/rewards/gift_database.h"
#include "economy/screens/offers/pack_box.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/popup_builders.h"

namespace economy {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using Spec = PackBoxSpec;

constexpr Vec2 kPanelSize{940, 1040};
constexpr Vec2 kCellSize{170, 220};
const Color kStrike = Color::Bytes(226, 64, 79);
const Color kGold = Color::Bytes(255, 214, 90);

// The picture ignores taps, so an icon laid over a button does not block it. The sprite keeps its
// proportions inside `size` instead of stretching to it.
ui::Image* AddPicture(Object& parent, std::string name, std::string sprite, Vec2 anchor, Vec2 size, Vec2 position) {
  Object* object = ui::CreateUiObject(parent, std::move(name), anchor, size, position);
  ui::Image* image = ui::AddImage(*object, std::move(sprite), Color::White(), ui::Image::Type::kSimple);
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

// Starts empty for the caller or the box to fill. It ignores taps too: the price label covers most
// of its buy button and would otherwise catch them.
ui::Text* AddLabel(Object& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position, int fontSize,
                   Color color = ui::kInk) {
  Object* object = ui::CreateUiObject(parent, std::move(name), anchor, size, position);
  ui::Text* text = ui::AddText(*object, "", fontSize, color, ui::TextAnchor::kMiddleCenter, true);
  text->raycastTarget = false;
  return text;
}

std::string GiftSprite(engine::Engine& e, GiftType kind) {
  const Gift* gift = GiftDatabase::Of(e).GetGift(kind);
  // A gift with no database row still gets a picture, the generic one.
  return gift ? gift->giftSprite : std::string("icon_gift");
}

// A row of cells centred across `parent`.
Object* CellRow(Object& parent, std::string name, float y, float width) {
  Object* row = ui::CreateUiObject(parent, std::move(name), {0.5f, 0.5f}, {width, kCellSize.y}, {0, y});
  row->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& layout) {
    layout.spacing = 14;
    layout.childAlignment = ui::TextAnchor::kMiddleCenter;
  });
  return row;
}

// The pack's contents as the designers lay them out: one cell per entry.
void AddContents(engine::Engine& e, Object& body, const IAPPack* pack) {
  // At full cell width four entries take 4 * 170 + 3 * 14 = 722 of the 880; a fifth would need 906
  // and run over.
  Object* row = CellRow(body, "Contents", 120, 880);
  if (!pack) return;
  for (const PackContent& item : pack->itemsResult) {
    shell::RewardCellParts cell = shell::CreateRewardCell(*row, GiftTypeName(item.type), kCellSize);
    cell.icon->sprite = GiftSprite(e, item.type);
    // A single item shows no number; an amount of 5 reads "x5".
    cell.value->SetText(item.amount > 1 ? "x" + std::to_string(item.amount) : "");
  }
}

// The day's weekend birds: three pictures the box fills.
void AddBirdPictures(Object& body, PackBox& box) {
  Object* row = CellRow(body, "Birds", 120, 700);
  for (int i = 0; i < 3; ++i) {
    shell::RewardCellParts cell = shell::CreateRewardCell(*row, "Bird" + std::to_string(i), kCellSize);
    cell.icon->sprite = "icon_bird_skin";
    box.skins.push_back(cell.icon->RefAs<ui::Image>());
  }
}

// Two themes, then two branches each over its own theme.
void AddBranchThemePictures(Object& body, PackBox& box) {
  Object* row = CellRow(body, "BranchesAndThemes", 120, 880);
  for (int i = 0; i < 2; ++i) {
    shell::RewardCellParts cell = shell::CreateRewardCell(*row, "Theme" + std::to_string(i), kCellSize);
    cell.icon->sprite = "icon_theme";
    box.branchThemes.themeIcons.push_back(cell.icon->RefAs<ui::Image>());
  }
  // Entry i of backgroundBranchIcons and entry i of branchIcons belong to the same cell, so the
  // two lists must grow together. The branch is a child of its background, so it is drawn over it
  // and moves with it.
  for (int i = 0; i < 2; ++i) {
    shell::RewardCellParts cell = shell::CreateRewardCell(*row, "Branch" + std::to_string(i), kCellSize);
    cell.icon->sprite = "icon_theme";
    box.branchThemes.backgroundBranchIcons.push_back(cell.icon->RefAs<ui::Image>());
    ui::Image* branch = AddPicture(cell.icon->object(), "BranchIcon", "icon_branch_skin", {0.5f, 0.5f}, {140, 60}, {0, 0});
    box.branchThemes.branchIcons.push_back(branch->RefAs<ui::Image>());
  }
}

// The set's bird on top; its branch (over the set's theme) and theme below.
void AddSetPictures(Object& body, PackBox& box) {
  // Centred 230 above the row below, with cells 220 tall, so the bird clears that row by 10.
  Object* bird = ui::CreateUiObject(body, "BirdParent", {0.5f, 0.5f}, kCellSize, {0, 230});
  shell::RewardCellParts birdCell = shell::CreateRewardCell(*bird, "Bird", kCellSize);
  birdCell.icon->sprite = "icon_bird_skin";
  Object* bottom = CellRow(body, "BotParent", 0, 600);
  Object* branch = ui::CreateUiObject(*bottom, "BranchParent", {0.5f, 0.5f}, kCellSize);
  shell::RewardCellParts branchCell = shell::CreateRewardCell(*branch, "Branch", kCellSize);
  branchCell.icon->sprite = "icon_theme";
  ui::Image* branchIcon =
      AddPicture(branchCell.icon->object(), "BranchIcon", "icon_branch_skin", {0.5f, 0.5f}, {140, 60}, {0, 0});
  Object* theme = ui::CreateUiObject(*bottom, "ThemeParent", {0.5f, 0.5f}, kCellSize);
  shell::RewardCellParts themeCell = shell::CreateRewardCell(*theme, "Theme", kCellSize);
  themeCell.icon->sprite = "icon_theme";
  // The box gets the parents as well as the icons, so a whole cell can be reached and not just its
  // picture.
  box.setSkin.birdParent = bird->ref();
  box.setSkin.birdIcon = birdCell.icon->RefAs<ui::Image>();
  box.setSkin.branchParent = branch->ref();
  box.setSkin.branchBgIcon = branchCell.icon->RefAs<ui::Image>();
  box.setSkin.branchIcon = branchIcon->RefAs<ui::Image>();
  box.setSkin.themeParent = theme->ref();
  box.setSkin.themeIcon = themeCell.icon->RefAs<ui::Image>();
  box.setSkin.botParent = bottom->ref();
}

// The three reindeer parts, each bought its own way, with a check once owned.
void AddReindeerParts(engine::Engine& e, Object& body, PackBox& box) {
  // The member pointers tie each row to the PackBox fields it fills, so one loop can build all the
  // parts.
  struct Part {
    const char* name;
    GiftType kind;
    TypePackIAP pack;
    engine::Ref<ui::Button> PackBox::*button;
    engine::ObjectRef PackBox::*check;
  };
  // The order here is the order of the columns in the row.
  const Part parts[] = {
      {"Bird", GiftType::BirdSkinChristmasReindeer, TypePackIAP::BirdSkinChristmasReindeerPack, &PackBox::buyBirdBtn,
       &PackBox::birdCheckIcon},
      {"Theme", GiftType::ThemeChristmasReindeer, TypePackIAP::ThemeChristmasReindeerPack, &PackBox::buyThemeBtn,
       &PackBox::themeCheckIcon},
      {"Branch", GiftType::BranchChristmasReindeer, TypePackIAP::BranchChristmasReindeerPack, &PackBox::buyBranchBtn,
       &PackBox::branchCheckIcon},
  };
  Object* row = CellRow(body, "Parts", 60, 760);
  IAPDatabase& packs = IAPDatabase::Of(e);
  for (const Part& part : parts) {
    Object* column = ui::CreateUiObject(*row, part.name, {0.5f, 0.5f}, {220, 360});
    shell::RewardCellParts cell = shell::CreateRewardCell(*column, "Cell", kCellSize);
    cell.icon->sprite = GiftSprite(e, part.kind);
    // Measured between centres, the cell reaches from 170 down to -50 and the 96-tall button at
    // -110 from -62 to -158, which leaves a gap of 12.
    ui::RectOf(*cell.cell).SetAnchoredPosition({0, 60});
    // Parts are looked up among the packs sold outside the store. Without a row the button shows
    // the coin icon and no price.
    const IAPPack* pack = packs.GetPackNotInapp(part.pack);
    const bool gems = pack && pack->typeBuy == TypeBuy::Gem;
    const bool video = pack && pack->typeBuy == TypeBuy::Video;
    ui::Button* buy = ui::CreateButton(*column, "Buy", "button_green", "", {210, 96}, {0.5f, 0.5f}, {0, -110});
    AddPicture(buy->object(), "Icon", video ? "icon_video" : gems ? "icon_gem" : "icon_coin", {0.5f, 0.5f},
               {56, 56}, {-56, 0});
    ui::Text* price = AddLabel(buy->object(), "Price", {0.5f, 0.5f}, {120, 80}, {30, 0}, 38, Color::White());
    // A part paid for with a video has no number to show, only the icon.
    price->SetText(pack && !video ? std::to_string(pack->price) : "");
    Object* check = &AddPicture(*column, "Check", "icon_check", {0.5f, 0.5f}, {90, 90}, {0, -110})->object();
    // Hidden until ShowReindeerParts finds the part owned; it then takes the place of the buy
    // button at the same position.
    check->SetActive(false);
    box.*(part.button) = buy->RefAs<ui::Button>();
    box.*(part.check) = check->ref();
  }
}

Object* BuildPackBox(engine::Engine& e, Object* parent, const Spec& spec) {
  Object* root = shell::CreatePopupRoot(e, std::string(spec.name));
  ui::Button* background = shell::AddDimmedBackground(*root);
  // May be null: the popup is still built, with an empty title and an empty contents row.
  const IAPPack* pack = IAPDatabase::Of(e).GetPack(spec.pack);
  shell::PanelParts panel = shell::CreatePanel(*root, pack ? pack->tittle : std::string(), kPanelSize);
  ui::Button* close = shell::AddCloseButton(*panel.panel);
  Object& body = *panel.body;

  ui::Text* time = AddLabel(body, "TimeText", {0.5f, 1}, {760, 64}, {0, -40}, 44, kStrike);
  // PackBox::Init binds its handlers to the buttons stored here and reads the spec to choose them,
  // so both have to be filled in before Setup calls it.
  root->AddComponentWith<PackBox>([&](PackBox& b) {
    b.spec = spec;
    b.isPopup = true;
    b.mainPanel = panel.panel->ref();
    b.backgroundButton = background->RefAs<ui::Button>();
    b.closeBtn = close->RefAs<ui::Button>();
    b.timeTxt = time->RefAs<ui::Text>();
    switch (spec.pictures) {
      case Spec::Pictures::WeekendBirds:
        AddBirdPictures(body, b);
        break;
      case Spec::Pictures::WeekendBranchesThemes:
        AddBranchThemePictures(body, b);
        break;
      case Spec::Pictures::SetSkin:
        AddSetPictures(body, b);
        break;
      case Spec::Pictures::None:
        // The parts are tried only when the spec asks for no pictures; a spec with both would show
        // the pictures and get no part buttons.
        if (spec.reindeerParts) {
          AddReindeerParts(e, body, b);
        } else {
          AddContents(e, body, pack);
        }
        break;
    }
    // Leaves only this callback; the root is still parented and returned. buyBtn and the price
    // labels stay empty, which fits PackBox, as it skips them for the same flag.
    if (spec.reindeerParts) return;
    // The undiscounted price struck through above the sale price, or the
    // purchases left of a pack bought several times.
    if (spec.count == Spec::CountLine::None) {
      ui::Text* full = AddLabel(body, "DefaultPriceText", {0.5f, 0}, {300, 56}, {0, 60}, 40, ui::kInkSoft);
      // A child of the label, so it moves with it, but its width is fixed at 160 whatever the
      // length of the price.
      Object* strike = ui::CreateUiObject(full->object(), "Strike", {0.5f, 0.5f}, {160, 5});
      ui::AddImage(*strike, "white", kStrike, ui::Image::Type::kSimple)->raycastTarget = false;
      b.defaultPriceTxt = full->RefAs<ui::Text>();
    } else {
      // Takes the place of the undiscounted price. SetPrice and SetNumOfBuy decide by the same
      // spec.count, so the choice must stay the same in all three.
      ui::Text* count = AddLabel(body, "NumOfBuyText", {0.5f, 0}, {820, 110}, {0, 70}, 52, kGold);
      b.numOfBuyTxt = count->RefAs<ui::Text>();
    }
    ui::Button* buy =
        shell::AddRowButton(*panel.buttons, "BuyButton", "button_green", "", {420, 150});
    ui::Text* price = AddLabel(buy->object(), "PriceText", {0.5f, 0.5f}, {380, 120}, {0, 0}, 56, Color::White());
    b.buyBtn = buy->RefAs<ui::Button>();
    b.priceTxt = price->RefAs<ui::Text>();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterPackBoxTemplates(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  for (const PackBoxSpec& spec : PackBoxSpecs()) {
    // The builder keeps its own copy of the spec, as it runs long after this loop, whenever a box
    // is first opened.
    resources.RegisterTemplate(spec.TemplatePath(),
                               [spec](engine::Engine& e, Object* parent) { return BuildPackBox(e, parent, spec); });
  }
}

}  // namespace economy
