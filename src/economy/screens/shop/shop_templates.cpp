/*
 * Builds the shop's objects in code and registers the builders with the engine's resources under
 * template names. Each builder makes an object tree, then adds the component that controls it and
 * fills that component's references. Small helpers make the pictures, labels, scroll views, tabs
 * and video buttons, and the pack cell and the special cell grow from one common base. The shop
 * box is put together from its parts upward: pages, sale slots and banner first, their controllers
 * after them, and ShopBox last, since it takes references to all of these. Many parts start hidden
 * and wait for a component to show them.
 */
#include "economy/screens/shop/shop_templates.h"

#include <string>
#include <vector>

#include "economy/screens/shop/sale_pack_banner.h"
#include "economy/screens/shop/shop_bird.h"
#include "economy/screens/shop/shop_box.h"
#include "economy/screens/shop/shop_item.h"
#include "economy/screens/shop/shop_pack_item.h"
#include "economy/screens/shop/shop_sale_item_controller.h"
#include "economy/screens/shop/shop_special_item.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace economy {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

// ---- the look (designer data) ----

constexpr Vec2 kPanelSize{1020, 1800};
// The tab positions count from the panel's top edge, with negative y going down. A tab 112 high
// and centred at -190 covers -134 to -246.
constexpr Vec2 kKindTabSize{180, 112};
constexpr float kKindTabY = -190;
// With tabs 180 wide, a step of 232 leaves a gap of 52.
constexpr float kKindTabStep = 232;
constexpr Vec2 kSubTabSize{430, 96};
// Centred here and 96 high, the sub-tabs cover -262 to -358: 16 below the kind tabs and 12 above
// kPageTop.
constexpr float kSubTabY = -310;
// The page below the tabs: the sale section on top of the shop list.
constexpr float kPageTop = -370;
// The cells are 380 high and stand 8 above the section's foot, which leaves 72 at the top for the
// header, the countdown and the reset button.
constexpr float kSaleHeight = 460;
// Three cells with gaps of 20 take 3 * 290 + 2 * 20 = 910 of the section's 960.
constexpr Vec2 kSaleCellSize{290, 380};
// Three columns with gaps of 22 take 914 of a page 960 wide, so there is little room for a wider
// cell.
constexpr Vec2 kShopCellSize{290, 340};
constexpr Vec2 kPackCellSize{900, 260};
constexpr Vec2 kBannerSize{940, 210};
constexpr Color kSoftInk = Color::Bytes(120, 92, 60);
// This name and the next go into backgroundSprites in this order, and the cells pick by index, so
// swapping them would swap the two looks.
constexpr const char* kSaleBackground = "card";
constexpr const char* kOwnedBackground = "card_owned";

// The size is a box, not the final picture size: the sprite keeps its proportions inside it. The
// picture takes no taps, so they reach what lies beneath, such as the button that carries it.
ui::Image* Picture(Object& parent, std::string name, std::string sprite, Vec2 anchor, Vec2 size, Vec2 position,
                   Color color = Color::White()) {
  Object* o = ui::CreateUiObject(parent, std::move(name), anchor, size, position);
  ui::Image* image = ui::AddImage(*o, std::move(sprite), color, ui::Image::Type::kSimple);
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

// The given size is the largest type size. Best fit shrinks a long translation, down to 16, to
// keep it inside the box. Taps pass through, so a caption does not block its button.
ui::Text* Label(Object& parent, std::string name, std::string text, int size, Color color, Vec2 anchor, Vec2 box,
                Vec2 position, bool bold = true) {
  Object* o = ui::CreateUiObject(parent, std::move(name), anchor, box, position);
  ui::Text* label = ui::AddText(*o, std::move(text), size, color, ui::TextAnchor::kMiddleCenter, bold);
  label->resizeTextForBestFit = true;
  label->resizeTextMinSize = 16;
  label->resizeTextMaxSize = size;
  label->raycastTarget = false;
  return label;
}

// A stretched area of `parent` with these offsets from its edges.
Object* Area(Object& parent, std::string name, Vec2 offsetMin, Vec2 offsetMax) {
  Object* o = ui::CreateStretched(parent, std::move(name));
  // Both offsets point from the lower left and upper right corners, so an upper one must be
  // negative to move inward: {30, 36} with {-30, -262} leaves 30 at each side, 36 at the foot and
  // 262 at the top.
  ui::RectOf(*o).SetOffsetMin(offsetMin);
  ui::RectOf(*o).SetOffsetMax(offsetMax);
  return o;
}

// A vertical scroll view filling `parent` (bottom offset `bottom`) over a
// content laid out as a grid of `cell`, or as a column when cell.x is 0.
ui::ScrollRect* ScrollOver(Object& parent, std::string name, Vec2 cell, float bottom) {
  // The 100 by 100 size is only a starting value; the anchors and offsets below make the view
  // follow its parent's size.
  ui::ScrollRect* scroll = ui::CreateScrollView(parent, std::move(name), {100, 100});
  ui::RectTransform& rect = ui::RectOf(scroll->object());
  // The anchors are set before the offsets, because the offsets are distances from the anchored
  // edges.
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetOffsetMin({0, bottom});
  rect.SetOffsetMax({0, 0});
  Object& content = scroll->content->object();
  if (cell.x > 0) {
    content.AddComponentWith<ui::GridLayoutGroup>([&](ui::GridLayoutGroup& grid) {
      grid.cellSize = cell;
      grid.spacing = {22, 22};
      grid.constraint = ui::GridLayoutGroup::Constraint::kFixedColumnCount;
      // A fixed count of three columns makes the list grow downward, the direction in which it
      // scrolls.
      grid.constraintCount = 3;
      grid.childAlignment = ui::TextAnchor::kUpperCenter;
      grid.padding.top = 12;
      grid.padding.bottom = 24;
    });
  } else {
    content.AddComponentWith<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& column) {
      column.spacing = 20;
      column.childAlignment = ui::TextAnchor::kUpperCenter;
      column.padding.top = 12;
      column.padding.bottom = 24;
    });
  }
  // The content takes the height its layout asks for, which gives the view something to scroll.
  // Seven shop cells make three rows: 12 + 3 * 340 + 2 * 22 + 24 = 1100.
  content.AddComponentWith<ui::ContentSizeFitter>(
      [](ui::ContentSizeFitter& fit) { fit.verticalFit = ui::ContentSizeFitter::FitMode::kPreferredSize; });
  scroll->movementType = ui::ScrollRect::MovementType::kClamped;
  return scroll;
}

// A button with a video sign on its left and a text on its right.
struct VideoButton {
  // Plain pointers for use during building only; components that keep the parts take refs from
  // them.
  ui::Button* button = nullptr;
  ui::Text* text = nullptr;
};

// The inner parts scale with the button. At 250 by 92 the icon's box is about 57 wide and centred
// 44 from the left edge, so it ends near 73; the text box is 158 wide and begins near 74, so the
// two do not overlap.
VideoButton CreateVideoButton(Object& parent, std::string name, std::string sprite, std::string text, Vec2 size,
                              Vec2 anchor, Vec2 position) {
  VideoButton made;
  made.button = ui::CreateButton(parent, std::move(name), std::move(sprite), "", size, anchor, position);
  Picture(made.button->object(), "VideoIcon", "icon_video", {0, 0.5f}, {size.y * 0.62f, size.y * 0.46f},
          {size.y * 0.48f, 4});
  // The cast drops the fraction: a height of 92 gives a type size of 36, and 76 gives 30. One
  // button height is taken off the text's width to make room for the icon.
  made.text = Label(made.button->object(), "Text", std::move(text), static_cast<int>(size.y * 0.4f), Color::White(),
                    {0.5f, 0.5f}, {size.x - size.y, size.y - 20}, {size.y * 0.3f, 4});
  return made;
}

// A cell's top object: under `parent`, or on its own until it is parented.
Object* CellRoot(engine::Engine& e, Object* parent, std::string name, Vec2 size) {
  // A cell can be built straight into a layout or on its own; in both cases it ends up with a rect
  // of the given size, which the children's anchors refer to.
  if (parent) return ui::CreateUiObject(*parent, std::move(name), {0.5f, 0.5f}, size);
  Object* o = e.CreateObject(std::move(name));
  o->AddComponentWith<ui::RectTransform>([&](ui::RectTransform& rt) { rt.SetSizeDelta(size); });
  return o;
}

// ---- the shop cell ----

Object* BuildShopItem(engine::Engine& e, Object* parent) {
  Object* cell = CellRoot(e, parent, "ShopItem", kShopCellSize);
  ui::AddImage(*cell, "card", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  // Children are made from back to front: previews and pictures, the dimming layer, the padlock
  // and level, then the controls. That order keeps the lock readable on a dimmed cell.
  Object* previews = ui::CreateUiObject(*cell, "ParentAnim", {0.5f, 1}, {220, 200}, {0, -120});
  // The three pictures overlap near the same spot, so one at most is meant to be on. A branch gets
  // a wide flat box, the other two a square.
  ui::Image* bird = Picture(*cell, "BirdIcon", "", {0.5f, 1}, {200, 200}, {0, -120});
  ui::Image* branch = Picture(*cell, "BranchIcon", "", {0.5f, 1}, {250, 90}, {0, -130});
  ui::Image* theme = Picture(*cell, "ThemeIcon", "", {0.5f, 1}, {200, 200}, {0, -120});
  // The lock's look: dimmed, a padlock and the level that opens it.
  Object* dark = ui::CreateStretched(*cell, "DarkBG", 0);
  ui::AddImage(*dark, "dark_overlay", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  ui::Image* lock = Picture(*cell, "LockIcon", "icon_lock", {1, 1}, {60, 72}, {-44, -48});
  ui::Text* unlock = Label(*cell, "UnlockTxt", "", 34, Color::White(), {0.5f, 0}, {260, 90}, {0, 62});
  // One control at a time along the bottom.
  const VideoButton video = CreateVideoButton(*cell, "VideoBtn", "button_orange", shell::LocalizedText("s_free"),
                                              {250, 92}, {0.5f, 0}, {0, 62});
  // The five controls share one place: centred 62 above the foot and 92 high, they cover 16 to
  // 108. Two switched on together would lie on top of each other.
  const VideoButton special = CreateVideoButton(*cell, "SpecialVideoBtn", "button_purple", "", {250, 92}, {0.5f, 0},
                                                {0, 62});
  ui::Button* buy = ui::CreateButton(*cell, "BuyBtn", "button_green", shell::LocalizedText("s_buy"), {250, 92},
                                     {0.5f, 0}, {0, 62});
  ui::Button* select = ui::CreateButton(*cell, "SelectBtn", "button_green", shell::LocalizedText("s_select"),
                                        {250, 92}, {0.5f, 0}, {0, 62});
  Object* used = ui::CreateUiObject(*cell, "UsedObject", {0.5f, 0}, {250, 92}, {0, 62});
  ui::AddImage(*used, "hud_pill", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  Picture(*used, "Check", "icon_check", {0, 0.5f}, {66, 66}, {46, 0});
  Label(*used, "Text", shell::LocalizedText("s_in_use"), 36, Color::White(), {0.5f, 0.5f}, {170, 70}, {30, 0});
  cell->AddComponentWith<ShopItem>([&](ShopItem& item) {
    item.videoBtn = video.button->RefAs<ui::Button>();
    item.specialVideoBtn = special.button->RefAs<ui::Button>();
    item.specialVideoText = special.text->RefAs<ui::Text>();
    item.buyBtn = buy->RefAs<ui::Button>();
    item.selectBtn = select->RefAs<ui::Button>();
    item.unlockTxt = unlock->RefAs<ui::Text>();
    item.usedObject = used->ref();
    item.lockIcon = lock->object().ref();
    item.darkBG = dark->ref();
    item.parentAnim = previews->ref();
    item.branchIcon = branch->RefAs<ui::Image>();
    item.themeIcon = theme->RefAs<ui::Image>();
    item.birdIcon = bird->RefAs<ui::Image>();
  });
  // A new cell shows only its card; the parts listed here stay off until they are switched on. A
  // new part that depends on the cell's state belongs in this list too. ParentAnim stays on, being
  // an empty holder at this point.
  for (Object* part : {dark, &lock->object(), &unlock->object(), &video.button->object(), &special.button->object(),
                       &buy->object(), &select->object(), used, &bird->object(), &branch->object(), &theme->object()}) {
    part->SetActive(false);
  }
  return cell;
}

// ---- the pack cell and the daily sale's special cell ----

struct SkinCellParts {
  // Carries the common parts from CreateSkinCell to the two cell builders, which turn the pointers
  // into refs on their own component.
  Object* cell = nullptr;
  ui::Image* background = nullptr;
  Object* aura = nullptr;
  Object* birdAnimParent = nullptr;
  Object* branchAnimParent = nullptr;
  ui::Image* icon = nullptr;
  ui::Image* branchIcon = nullptr;
  Object* tick = nullptr;
};

// The base of both the pack cell and the special cell. It adds no button and no component, so each
// caller has to add its own.
SkinCellParts CreateSkinCell(engine::Engine& e, Object* parent, std::string name, Vec2 size) {
  SkinCellParts parts;
  parts.cell = CellRoot(e, parent, std::move(name), size);
  parts.background = ui::AddImage(*parts.cell, kSaleBackground, Color::White(), ui::Image::Type::kSliced);
  parts.background->raycastTarget = false;
  // Puts the preview's centre 150 below the cell's top whatever the height: a sale cell 380 high
  // gives 40 above the middle, a pack cell 260 high gives 20 below it.
  const Vec2 show{0, size.y * 0.5f - 150};
  // The glow is made before the previews so that it lies behind them. Unlike them and the tick, it
  // is left on.
  parts.aura = &Picture(*parts.cell, "Aura", "aura_glow", {0.5f, 0.5f}, {250, 250}, show)->object();
  parts.birdAnimParent = ui::CreateUiObject(*parts.cell, "BirdAnimParent", {0.5f, 0.5f}, {200, 200}, show);
  parts.branchAnimParent = ui::CreateUiObject(*parts.cell, "BranchAnimParent", {0.5f, 0.5f}, {260, 120}, show);
  parts.icon = Picture(*parts.cell, "Icon", "", {0.5f, 0.5f}, {200, 200}, show);
  parts.branchIcon = Picture(*parts.cell, "BranchIcon", "", {0.5f, 0.5f}, {250, 90}, show);
  parts.tick = &Picture(*parts.cell, "Tick", "icon_check", {1, 1}, {70, 70}, {-44, -44})->object();
  for (Object* part : {parts.birdAnimParent, parts.branchAnimParent, &parts.icon->object(), &parts.branchIcon->object(),
                       parts.tick}) {
    part->SetActive(false);
  }
  return parts;
}

// Makes two forms of the same component. With packPage it is the wide cell of the Pack tab, with
// the buy button at the right; without it, the narrow daily sale cell, with the button at the
// foot. The children are the same in both, so ShopPackItem gets the same refs either way.
ShopPackItem* CreatePackCell(engine::Engine& e, Object* parent, std::string name, Vec2 size, bool packPage) {
  SkinCellParts parts = CreateSkinCell(e, parent, std::move(name), size);
  // The pack page's cell is one wide button that opens the pack's box.
  Object* showBoxArea = ui::CreateStretched(*parts.cell, "ShowBoxBtn");
  // Moved to the back so that the buy button lies above it and gets its own taps; the rest of the
  // cell belongs to this area.
  showBoxArea->SetSiblingIndex(0);
  // The clear image draws nothing but gives the button a surface that can be hit.
  ui::AddImage(*showBoxArea, "", Color::Clear(), ui::Image::Type::kSimple);
  ui::Button* showBox = showBoxArea->AddComponent<ui::Button>();
  // At 1 the area keeps its size while pressed.
  showBox->pressScale = 1;
  // The buy button's centre, counted from the right edge of the wide cell or from the foot of the
  // sale cell, where the button covers 12 to 104.
  const Vec2 buyAt = packPage ? Vec2{-150, 0} : Vec2{0, 58};
  const Vec2 buyAnchor = packPage ? Vec2{1, 0.5f} : Vec2{0.5f, 0};
  ui::Button* buy = ui::CreateButton(*parts.cell, "BuyBtn", "price_button", "", {250, 92}, buyAnchor, buyAt);
  ui::Text* price = Label(buy->object(), "Price", "", 38, Color::Bytes(49, 94, 32), {0.5f, 0.5f}, {230, 70}, {0, 4});
  // On the pack page the full price is centred 70 above the button's centre. Being 46 high it
  // begins at 47, just over the button's top at 46.
  ui::Text* original = Label(*parts.cell, "DefaultPrice", "", 30, kSoftInk, buyAnchor, {200, 46},
                             buyAt + Vec2{0, packPage ? 70.0f : 66.0f}, false);
  // The line is a child of the price text, so it hides and moves together with it.
  Object* strike = ui::CreateUiObject(original->object(), "Strike", {0.5f, 0.5f}, {120, 4});
  ui::AddImage(*strike, "white", Color::Bytes(226, 64, 79), ui::Image::Type::kSimple)->raycastTarget = false;
  // Has the same anchor and position as the full price, so the two must not show together; this
  // one starts hidden.
  ui::Text* count = Label(*parts.cell, "NumOfBuy", "", 30, kSoftInk, buyAnchor, {240, 46},
                          buyAt + Vec2{0, packPage ? 70.0f : 66.0f}, false);
  // Lies on the button in the price's place, so it starts hidden to leave the price readable.
  Object* claim = ui::CreateUiObject(buy->object(), "Claim", {0.5f, 0.5f}, {230, 70}, {0, 4});
  Label(*claim, "Text", shell::LocalizedText("s_claimnow"), 36, Color::Bytes(49, 94, 32), {0.5f, 0.5f}, {230, 70}, {0, 0});
  claim->SetActive(false);
  count->object().SetActive(false);
  // The sale cell has this area too, but switched off, so there only the buy button answers a tap.
  showBoxArea->SetActive(packPage);
  return parts.cell->AddComponentWith<ShopPackItem>([&](ShopPackItem& item) {
    item.backgroundSprites = {kSaleBackground, kOwnedBackground};
    item.buttonSprites = {"price_button"};
    item.claimObj = claim->ref();
    item.aura = parts.aura->ref();
    item.birdAnimParent = parts.birdAnimParent->ref();
    item.branchAnimParent = parts.branchAnimParent->ref();
    item.icon = parts.icon->RefAs<ui::Image>();
    item.branchIcon = parts.branchIcon->RefAs<ui::Image>();
    item.buyBtn = buy->RefAs<ui::Button>();
    item.showBoxBtn = showBox->RefAs<ui::Button>();
    item.background = parts.background->RefAs<ui::Image>();
    // The result of GetComponent is used without a test, so CreateButton must keep the Image on
    // the button's own object. The tabs and the special cell rely on the same thing.
    item.buttonBackground = buy->object().GetComponent<ui::Image>()->RefAs<ui::Image>();
    item.priceText = price->RefAs<ui::Text>();
    item.defaultPriceText = original->RefAs<ui::Text>();
    item.numOfBuyTxt = count->RefAs<ui::Text>();
    item.tick = parts.tick->ref();
  });
}

Object* BuildShopPackItem(engine::Engine& e, Object* parent) {
  // The common base centres the picture, so the glow and the icon are moved after the cell is
  // made. Going 300 left from the middle of a cell 900 wide puts their centre 150 from the left
  // edge.
  ShopPackItem* item = CreatePackCell(e, parent, "ShopPackItem", kPackCellSize, true);
  // A pack's picture sits on the left of its wide cell.
  for (engine::Object* part : {item->aura.get(), &item->icon->object()}) ui::RectOf(*part).SetAnchoredPosition({-300, 0});
  return &item->object();
}

ShopSpecialItem* CreateSpecialCell(engine::Engine& e, Object& parent, std::string name) {
  SkinCellParts parts = CreateSkinCell(e, &parent, std::move(name), kSaleCellSize);
  const VideoButton watch = CreateVideoButton(*parts.cell, "BuyBtn", "button_purple", "", {250, 92}, {0.5f, 0}, {0, 58});
  Object* watchCaption = &watch.text->object();
  // Its box nearly matches the counter's own (158 by 72 at about x 27.6), so it fits beside the
  // video icon in the counter's place. It starts hidden, as the two would overlap.
  Object* claimCaption = ui::CreateUiObject(watch.button->object(), "Claim", {0.5f, 0.5f}, {160, 70}, {27, 4});
  Label(*claimCaption, "Text", shell::LocalizedText("s_claimnow"), 34, Color::White(), {0.5f, 0.5f}, {160, 70}, {0, 0});
  claimCaption->SetActive(false);
  return parts.cell->AddComponentWith<ShopSpecialItem>([&](ShopSpecialItem& item) {
    item.buyBtn = watch.button->RefAs<ui::Button>();
    item.watchText = watch.text->RefAs<ui::Text>();
    item.watchTextObj = watchCaption->ref();
    item.claimTextObj = claimCaption->ref();
    item.backgroundSprites = {kSaleBackground, kOwnedBackground};
    // One entry is enough: SetUI reads only [0], because an owned skin hides the button.
    item.buttonSprites = {"button_purple"};
    item.aura = parts.aura->ref();
    item.birdAnimParent = parts.birdAnimParent->ref();
    item.branchAnimParent = parts.branchAnimParent->ref();
    item.icon = parts.icon->RefAs<ui::Image>();
    item.branchIcon = parts.branchIcon->RefAs<ui::Image>();
    item.background = parts.background->RefAs<ui::Image>();
    item.buttonBackground = watch.button->object().GetComponent<ui::Image>()->RefAs<ui::Image>();
    item.tick = parts.tick->ref();
  });
}

// ---- the shop ----

struct KindTab {
  // The look is the button's own background, which carries the on or off sprite. The kind's icon
  // is a separate child and is not kept.
  ui::Button* button = nullptr;
  ui::Image* look = nullptr;
};

KindTab CreateKindTab(Object& panel, std::string name, std::string icon, int index) {
  KindTab tab;
  // Spreads four tabs evenly around the panel's middle: index 0 to 3 gives x of -348, -116, 116
  // and 348. The 1.5 is half of the last index, so another number of tabs needs another value.
  const float x = kKindTabStep * (static_cast<float>(index) - 1.5f);
  tab.button = ui::CreateButton(panel, std::move(name), "tab_off", "", kKindTabSize, {0.5f, 1}, {x, kKindTabY});
  tab.look = tab.button->object().GetComponent<ui::Image>();
  Picture(tab.button->object(), "Icon", std::move(icon), {0.5f, 0.5f}, {92, 92}, {0, 4});
  return tab;
}

// Unlike a kind tab it has a caption, kept here because ShopBox takes a ref to the text as well as
// to the look.
struct SubTab {
  ui::Button* button = nullptr;
  ui::Image* look = nullptr;
  ui::Text* text = nullptr;
};

SubTab CreateSubTab(Object& panel, std::string name, std::string text, float x) {
  SubTab tab;
  // This y is only a first position. BuildShopBox moves the tabs afterwards, since their parent is
  // the skins page, whose top is lower than the panel's.
  tab.button = ui::CreateButton(panel, std::move(name), "tab_off", "", kSubTabSize, {0.5f, 1}, {x, kSubTabY});
  tab.look = tab.button->object().GetComponent<ui::Image>();
  tab.text = Label(tab.button->object(), "Text", std::move(text), 40, ui::kInk, {0.5f, 0.5f},
                   {kSubTabSize.x - 30, kSubTabSize.y - 20}, {0, 4});
  return tab;
}

Object* ComingText(Object& parent, std::string name, std::string key, Vec2 anchor, Vec2 position) {
  Object* text = &Label(parent, std::move(name), shell::LocalizedText(key), 40, kSoftInk, anchor, {860, 90}, position)
                      ->object();
  // Hidden at the start, so a page opens without a notice; ShopBox gets a ref to each one made
  // here.
  text->SetActive(false);
  return text;
}

Object* BuildShopBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "ShopBox");
  ui::Button* dim = shell::AddDimmedBackground(*root);
  shell::PanelParts panel = shell::CreatePanel(*root, shell::LocalizedText("s_shop"), kPanelSize);
  ui::Button* close = shell::AddCloseButton(*panel.panel);
  Object& card = *panel.panel;

  const KindTab bird = CreateKindTab(card, "BirdTab", "icon_bird_skin", 0);
  const KindTab branch = CreateKindTab(card, "BranchTab", "icon_branch_skin", 1);
  const KindTab theme = CreateKindTab(card, "ThemeTab", "icon_theme", 2);
  const KindTab pack = CreateKindTab(card, "PackTab", "icon_gift", 3);

  // The skin tabs' page: sub-tabs, the daily sale over the shop list, the
  // owned list.
  Object* skinsPage = Area(card, "ShopOwnedContainer", {30, 36}, {-30, kSubTabY + kSubTabSize.y * 0.5f});
  const SubTab shopTab = CreateSubTab(*skinsPage, "ShopTab", shell::LocalizedText("s_skins_for_ads"), -225);
  const SubTab ownedTab = CreateSubTab(*skinsPage, "OwnedTab", shell::LocalizedText("s_mybirds"), 225);
  // The sub-tabs sit at the top of the page.
  for (ui::Button* button : {shopTab.button, ownedTab.button}) {
    // The page's top is at -310 + 48 = -262 in the panel, so a centre 48 below it brings the tabs
    // back to -310. The x from CreateSubTab is kept: -225 and 225 leave 20 between the tabs.
    ui::RectTransform& rect = ui::RectOf(button->object());
    rect.SetAnchoredPosition({rect.anchoredPosition().x, -kSubTabSize.y * 0.5f});
  }
  // Converts kPageTop from the panel's measure to the page's: -370 + 310 - 48 = -108.
  const float listTop = kPageTop - kSubTabY - kSubTabSize.y * 0.5f;

  // The centre lies half the section's height below listTop, at -108 - 230 = -338, so the section
  // covers -108 to -568 of the page.
  Object* sale = ui::CreateUiObject(*skinsPage, "SaleSection", {0.5f, 1}, {960, kSaleHeight}, {0, listTop - kSaleHeight * 0.5f});
  ui::AddImage(*sale, "panel_dark", Color(1, 1, 1, 0.12f), ui::Image::Type::kSliced)->raycastTarget = false;
  Label(*sale, "Header", shell::LocalizedText("s_daily_deals"), 40, ui::kInk, {0, 1}, {400, 60}, {220, -36});
  // Across the section's width of 960, the header ends at 420, the countdown covers 445 to 715 and
  // the reset button 728 to 948, so a wider one soon touches its neighbour.
  ui::Text* countdown = Label(*sale, "ResetTimeTxt", "", 30, kSoftInk, {1, 1}, {270, 56}, {-380, -36}, false);
  const VideoButton reset = CreateVideoButton(*sale, "ResetBtn", "button_orange", shell::LocalizedText("s_new_picks"),
                                              {220, 76}, {1, 1}, {-122, -38});
  Object* slots = ui::CreateUiObject(*sale, "Slots", {0.5f, 0}, {960, kSaleCellSize.y}, {0, kSaleCellSize.y * 0.5f + 8});
  // The layout places the cells in the row, which is why they are created without a position.
  slots->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& row) {
    row.spacing = 20;
    row.childAlignment = ui::TextAnchor::kMiddleCenter;
  });
  std::vector<engine::Ref<ShopPackItem>> storeCells;
  std::vector<engine::Ref<ShopSpecialItem>> specialCells;
  // Both cells of a slot are made in the same pass, so index i means the same slot in both lists
  // and their lengths stay equal, as the sale controller requires. Both start off; at most one of
  // the two is to be switched on.
  for (int i = 0; i < 3; ++i) {
    ShopPackItem* store = CreatePackCell(e, slots, "SalePack" + std::to_string(i), kSaleCellSize, false);
    ShopSpecialItem* special = CreateSpecialCell(e, *slots, "SpecialItem" + std::to_string(i));
    store->object().SetActive(false);
    special->object().SetActive(false);
    storeCells.push_back(store->RefAs<ShopPackItem>());
    specialCells.push_back(special->RefAs<ShopSpecialItem>());
  }
  // This controller and the banner's sit on the root, not on the parts they are given, so hiding
  // the sale section or the banner view does not switch them off.
  auto* saleController = root->AddComponentWith<ShopSaleItemController>([&](ShopSaleItemController& c) {
    c.salePacksParent = sale->ref();
    c.salePacks = storeCells;
    c.specialItems = specialCells;
    c.resetBtn = reset.button->RefAs<ui::Button>();
    c.resetTimeTxt = countdown->RefAs<ui::Text>();
  });

  // Begins 16 below the sale section: -108 - 460 - 16 = -584 from the page's top.
  Object* unlockLevel = Area(*skinsPage, "UnlockLevelContent", {0, 0}, {0, listTop - kSaleHeight - 16});
  // The list has a container of its own inside this area, so it can be hidden while the notice
  // next to it stays visible.
  Object* shopList = Area(*unlockLevel, "ShopContainer", {0, 0}, {0, 0});
  ui::ScrollRect* shopScroll = ScrollOver(*shopList, "ShopScroll", kShopCellSize, 0);
  Object* coming = ComingText(*unlockLevel, "ComingTxt", "s_more_skins_soon", {0.5f, 1}, {0, -60});
  // Begins at listTop, the same height as the sale section, so the two would overlap if both were
  // shown.
  Object* ownedList = Area(*skinsPage, "OwnedContainer", {0, 0}, {0, listTop});
  // The foot offset is the one for no banner, in step with the banner view, which starts off.
  ui::ScrollRect* ownedScroll = ScrollOver(*ownedList, "OwnedScroll", kShopCellSize, ShopBox::kOwnedTabNoBanner);
  // Hangs on the page itself and not in a list's container, so it can show while both lists are
  // hidden.
  Object* fullComing = ComingText(*skinsPage, "FullComingTxt", "s_all_owned", {0.5f, 0.5f}, {0, 0});

  // The Pack tab's page.
  Object* packPage = Area(card, "PackContainer", {30, 36}, {-30, kSubTabY + kSubTabSize.y * 0.5f});
  // A cell width of 0 selects the column layout: pack cells are 900 wide, so they go one below the
  // other.
  ui::ScrollRect* packScroll = ScrollOver(*packPage, "PackScroll", {0, 0}, ShopBox::kPackTabNoBanner);
  Object* iapComing = ComingText(*packPage, "IapComingTxt", "s_no_offers", {0.5f, 0.5f}, {0, 0});

  // The sale banner along the foot of the panel, over the lists: the pack's
  // own banner picture on the left, its sale, prices and countdown on the
  // right; the whole banner opens the pack's box.
  Object* bannerHolder = ui::CreateUiObject(card, "SaleBannerHolder", {0.5f, 0}, kBannerSize, {0, 150});
  Object* bannerView = ui::CreateStretched(*bannerHolder, "SalePackBanner");
  ui::AddImage(*bannerView, "cell_bg", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  // Made ahead of the other parts so that the buy button lies above it and keeps its own taps,
  // while the rest of the banner falls to this area.
  Object* showArea = ui::CreateStretched(*bannerView, "ShowBtn");
  ui::AddImage(*showArea, "", Color::Clear(), ui::Image::Type::kSimple);
  ui::Button* show = showArea->AddComponent<ui::Button>();
  show->pressScale = 1;
  // The picture covers 20 to 560 of the banner's 940. The column at the right is centred at 770,
  // and its widest text, 260, begins at 640, so the two sides stay apart.
  Object* bannerContent = ui::CreateUiObject(*bannerView, "SaleBannerParent", {0, 0.5f}, {540, 180}, {290, 0});
  // Measured from the banner's foot, the right column stacks up as buy button 12 to 92, full price
  // 105 to 149 and percentage 151 to 201.
  ui::Text* percent = Label(*bannerView, "SalePercent", "", 34, Color::Bytes(226, 64, 79), {1, 1}, {200, 50},
                            {-170, -34});
  ui::Text* fullPrice = Label(*bannerView, "DefaultPrice", "", 30, kSoftInk, {1, 0.5f}, {200, 44}, {-170, 22}, false);
  Object* bannerStrike = ui::CreateUiObject(fullPrice->object(), "Strike", {0.5f, 0.5f}, {110, 4});
  ui::AddImage(*bannerStrike, "white", Color::Bytes(226, 64, 79), ui::Image::Type::kSimple)->raycastTarget = false;
  // Shares the full price's position, so it starts hidden; showing both would print one over the
  // other.
  ui::Text* numOfBuy = Label(*bannerView, "NumOfBuy", "", 28, kSoftInk, {1, 0.5f}, {260, 44}, {-170, 22}, false);
  numOfBuy->object().SetActive(false);
  ui::Button* bannerBuy = ui::CreateButton(*bannerView, "BuyBtn", "price_button", "", {230, 80}, {1, 0}, {-170, 52});
  ui::Text* bannerPrice =
      Label(bannerBuy->object(), "Price", "", 36, Color::Bytes(49, 94, 32), {0.5f, 0.5f}, {210, 64}, {0, 4});
  // Takes the price's place on the buy button, so the price text has to give way when this shows.
  Object* claimNow = ui::CreateUiObject(bannerBuy->object(), "ClaimNow", {0.5f, 0.5f}, {210, 64}, {0, 4});
  Label(*claimNow, "Text", shell::LocalizedText("s_claimnow"), 32, Color::Bytes(49, 94, 32), {0.5f, 0.5f}, {210, 64},
        {0, 0});
  claimNow->SetActive(false);
  ui::Text* bannerTime = Label(*bannerView, "TimeText", "", 28, ui::kInk, {0, 0}, {420, 40}, {290, 24}, false);
  auto* banner = bannerView->AddComponentWith<SalePackBanner>([&](SalePackBanner& b) {
    b.buyBtn = bannerBuy->RefAs<ui::Button>();
    b.showBtn = show->RefAs<ui::Button>();
    b.claimNowButton = claimNow->ref();
    b.timeTxt = bannerTime->RefAs<ui::Text>();
    b.priceTxt = bannerPrice->RefAs<ui::Text>();
    b.defaultPriceTxt = fullPrice->RefAs<ui::Text>();
    b.salePercentTxt = percent->RefAs<ui::Text>();
    b.numOfBuyTxt = numOfBuy->RefAs<ui::Text>();
  });
  // Only this view is switched off; its holder stays on and keeps the place at the foot of the
  // panel.
  bannerView->SetActive(false);
  auto* bannerController = root->AddComponentWith<ShopBannerController>([&](ShopBannerController& c) {
    c.salePackBanner = banner->RefAs<SalePackBanner>();
    c.saleBannerParent = bannerContent->ref();
  });

  // Added last, because it needs refs to the pages, the lists and both controllers, which must
  // exist by now.
  root->AddComponentWith<ShopBox>([&](ShopBox& box) {
    box.isPopup = true;
    box.mainPanel = panel.panel->ref();
    box.backgroundButton = dim->RefAs<ui::Button>();
    box.shopSaleItemController = saleController->RefAs<ShopSaleItemController>();
    box.shopBannerController = bannerController->RefAs<ShopBannerController>();
    // For these two scroll views the box gets the rect as well as the content: the rect is what
    // carries the foot offset set in ScrollOver.
    box.ownedScroll = ui::RectOf(ownedScroll->object()).RefAs<ui::RectTransform>();
    box.packScroll = ui::RectOf(packScroll->object()).RefAs<ui::RectTransform>();
    box.packContent = packScroll->content->object().ref();
    box.shopContent = shopScroll->content->object().ref();
    box.ownedContent = ownedScroll->content->object().ref();
    box.unlockLevelContent = unlockLevel->ref();
    box.shopOwnedContainer = skinsPage->ref();
    box.packContainer = packPage->ref();
    box.ownedContainer = ownedList->ref();
    box.shopContainer = shopList->ref();
    // The box gets the cells by template name, so these must be the same names that
    // RegisterShopTemplates registers.
    box.shopItemTemplate = std::string(kShopItemTemplate);
    box.packItemTemplate = std::string(kShopPackItemTemplate);
    box.comingTxt = coming->ref();
    box.fullComingTxt = fullComing->ref();
    box.iapComingTxt = iapComing->ref();
    box.shopTab = shopTab.button->RefAs<ui::Button>();
    box.shopTxt = shopTab.text->RefAs<ui::Text>();
    box.shopTabIcon = shopTab.look->RefAs<ui::Image>();
    box.ownedTab = ownedTab.button->RefAs<ui::Button>();
    box.ownedTabIcon = ownedTab.look->RefAs<ui::Image>();
    box.ownedTxt = ownedTab.text->RefAs<ui::Text>();
    // In each of these pairs the on sprite comes first and the off sprite second. The icon field
    // beside a tab receives the tab's background image, not the small picture on top of it.
    box.birdSprites = {"tab_on", "tab_off"};
    box.birdTab = bird.button->RefAs<ui::Button>();
    box.birdIcon = bird.look->RefAs<ui::Image>();
    box.branchSprites = {"tab_on", "tab_off"};
    box.branchTab = branch.button->RefAs<ui::Button>();
    box.branchIcon = branch.look->RefAs<ui::Image>();
    box.themeSprites = {"tab_on", "tab_off"};
    box.themeTab = theme.button->RefAs<ui::Button>();
    box.themeIcon = theme.look->RefAs<ui::Image>();
    box.packSprites = {"tab_on", "tab_off"};
    box.packTab = pack.button->RefAs<ui::Button>();
    box.packIcon = pack.look->RefAs<ui::Image>();
    box.closeBtn = close->RefAs<ui::Button>();
    box.activateIcon = "tab_sub_on";
    box.deactivateIcon = "tab_off";
  });
  // The parent is optional, and joining it comes last, once the tree and its components are
  // complete.
  if (parent) root->SetParent(parent);
  return root;
}

// ---- bird previews ----

// A bird of one colour on a canvas, idling; the cell that makes it dresses
// it in the look it shows.
constexpr float kPreviewScale = 1.7f;
constexpr float kPreviewFeet = 12;

Object* BuildBirdPreview(engine::Engine& e, Object* parent, int idBird) {
  Object* root = CellRoot(e, parent, "BirdPreview_" + std::to_string(idBird), {200, 200});
  Object* body = ui::CreateUiObject(*root, "Body", {0.5f, 0.5f}, {170, 170});
  // Only the body is enlarged, to 170 * 1.7 = 289 in the root's units; the root keeps 200 by 200,
  // so the space a cell gives the preview does not change.
  body->SetLocalScale(kPreviewScale);
  auto* skeleton = body->AddComponentWith<anim::SkeletonGraphic>([&](anim::SkeletonGraphic& s) {
    // The id alone decides the skeleton here, and the look is put on later, so one template per
    // bird id is enough.
    s.skeletonDataName = BirdSkin(idBird, 0).SkeletonName();
    s.startingAnimation = "idle";
    s.startingLoop = true;
  });
  root->AddComponentWith<ShopBird>([&](ShopBird& bird) {
    bird.body = skeleton->RefAs<anim::SkeletonAnimation>();
    bird.halfOfHeight = kPreviewFeet;
  });
  return root;
}

}  // namespace

// Use this for registering and for asking alike, so that the two names cannot drift apart; an id
// of 3 gives UI/SkinPreviews/Bird_3.
std::string BirdPreviewTemplate(int idBird) { return "UI/SkinPreviews/Bird_" + std::to_string(idBird); }

// Has to run before the shop box, a cell or a preview is requested by name, since this is where
// those names are tied to their builders.
void RegisterShopTemplates(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  resources.RegisterTemplate(std::string(shell::PathTemplates::SHOP_GAME_BOX), BuildShopBox);
  resources.RegisterTemplate(std::string(kShopItemTemplate), BuildShopItem);
  resources.RegisterTemplate(std::string(kShopPackItemTemplate), BuildShopPackItem);
  // Ids run from 1 up to and including kPreviewBirds; an id outside that range gets no template
  // here.
  for (int bird = 1; bird <= kPreviewBirds; ++bird) {
    // The id is captured by value, because the builder can run after the loop and its variable are
    // gone.
    resources.RegisterTemplate(BirdPreviewTemplate(bird), [bird](engine::Engine& e, Object* parent) {
      return BuildBirdPreview(e, parent, bird);
    });
  }
}

}  // namespace economy
