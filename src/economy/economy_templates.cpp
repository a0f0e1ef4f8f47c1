/*
 * Builds the object trees of the pack reward popup, the currency shop and the gameplay pack button
 * in code, and registers their builders under template paths. Each builder first creates the
 * visible parts, then adds the component that drives them and fills its references in the
 * AddComponentWith callback, since those parts must exist before they can be referenced. The shop
 * also reads the currency pack table and makes one cell per row, collecting the cells for its
 * controller. Small helpers share the look of pictures, labels, headers and cells.
 */
#include "economy/economy_templates.h"

#include <string>

#include "economy/offers/pack_item.h"
#include "economy/packs/iap_pack.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/shop/currency_pack_database.h"
#include "economy/shop/currency_shop_box.h"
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
#include "shell/popups/shell_templates.h"

namespace economy {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

// A picture that takes no taps.
ui::Image* AddPicture(Object& parent, std::string name, std::string sprite, Vec2 anchor, Vec2 size, Vec2 position) {
  Object* object = ui::CreateUiObject(parent, std::move(name), anchor, size, position);
  ui::Image* image = ui::AddImage(*object, std::move(sprite), Color::White(), ui::Image::Type::kSimple);
  image->preserveAspect = true;
  // Pictures are laid over buttons here, such as the hands and the currency icons, so a picture
  // that caught taps would block the button below it.
  image->raycastTarget = false;
  return image;
}

// The text starts empty; the caller or the component that receives the label fills it in. Like the
// pictures, labels let taps through because several sit on buttons.
ui::Text* AddLabel(Object& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position, int fontSize,
                   Color color = ui::kInk, ui::TextAnchor alignment = ui::TextAnchor::kMiddleLeft) {
  Object* object = ui::CreateUiObject(parent, std::move(name), anchor, size, position);
  ui::Text* text = ui::AddText(*object, "", fontSize, color, alignment, true);
  text->raycastTarget = false;
  return text;
}

// Extends the shell's reward popup with a way to the home, a back button and two pointing hands.
// The extra parts start hidden and are handed to RewardIAPBox by reference, so the component can
// show them later.
Object* BuildRewardIAPBox(engine::Engine& e, Object* parent) {
  shell::RewardPopupParts parts = shell::CreateRewardPopup(e, "RewardIAPBox");
  parts.panel.title->SetText(shell::LocalizedText("s_congratulations"));
  ui::Button* home = shell::AddRowButton(*parts.panel.buttons, "HomeDecorButton", "button_orange",
                                         shell::LocalizedText("s_go_to_home"), {400, 140});
  // The claim button stays in the row, see-through while the home button
  // takes the eye; the back button closes.
  ui::Button* back = ui::CreateButton(*parts.panel.panel, "BackButton", "icon_back", "", shell::popup_look::kCloseSize,
                                      {0, 1}, {22, -22});
  // Each hand is a child of the button it points at, so it moves and hides with that button. The
  // home hand therefore needs both itself and the home button active before it can be seen.
  Object* handHome = &AddPicture(home->object(), "HandTut", "hand_point", {0.8f, 0.2f}, {100, 120}, {0, -40})->object();
  Object* handClaim =
      &AddPicture(parts.claim->object(), "HandTutClaim", "hand_point", {0.8f, 0.2f}, {100, 120}, {0, -40})->object();
  handHome->SetActive(false);
  handClaim->SetActive(false);
  home->object().SetActive(false);
  back->object().SetActive(false);
  parts.root->AddComponentWith<RewardIAPBox>([&](RewardIAPBox& box) {
    // The shell fills the fields common to reward popups; the lines after it add those particular
    // to this box.
    shell::SetRewardPopupParts(box, parts);
    box.bgButton = parts.background->RefAs<ui::Button>();
    box.btnHomeDecor = home->RefAs<ui::Button>();
    box.btnBack = back->RefAs<ui::Button>();
    box.handTut = handHome->ref();
    box.handTutClaim = handClaim->ref();
  });
  // The tree is attached once it is complete. With a null parent it stays where CreateRewardPopup
  // put it.
  if (parent) parts.root->SetParent(parent);
  return parts.root;
}

// ---- the currency shop ----

constexpr Vec2 kCellSize{860, 116};

// The pieces of a cell that the three kinds of shop row go on to adjust or wire into their
// components. The pointers are only used while building; the components keep engine references
// instead.
struct CellParts {
  Object* cell = nullptr;
  ui::Text* quantity = nullptr;
  ui::Button* buy = nullptr;
  ui::Text* price = nullptr;
  Object* aura = nullptr;
};

// Builds what the gem, video and coin rows have in common, with no component of their own yet. The
// quantity and price labels stay empty here, and the button gets an empty caption because its
// price is a separate label that a row can move.
CellParts CreateCell(Object& list, std::string name, std::string icon, std::string buttonSprite) {
  CellParts parts;
  parts.cell = ui::CreateUiObject(list, std::move(name), {0.5f, 1}, kCellSize);
  ui::AddImage(*parts.cell, "cell_bg", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  // The aura shares the icon's centre and is larger, 120 against 92, so it shows around the icon.
  // It is created first to come before the icon among the cell's children, and stays hidden until
  // switched on.
  parts.aura = &AddPicture(*parts.cell, "Aura", "icon_star", {0, 0.5f}, {120, 120}, {70, 0})->object();
  parts.aura->SetActive(false);
  AddPicture(*parts.cell, "Icon", std::move(icon), {0, 0.5f}, {92, 92}, {70, 0});
  parts.quantity = AddLabel(*parts.cell, "Quantity", {0, 0.5f}, {260, 70}, {270, 6}, 52);
  parts.buy = ui::CreateButton(*parts.cell, "BuyButton", std::move(buttonSprite), "", {250, 96}, {1, 0.5f}, {-140, 0});
  parts.price = AddLabel(parts.buy->object(), "Price", {0.5f, 0.5f}, {230, 80}, {0, 0}, 40, Color::White(),
                         ui::TextAnchor::kMiddleCenter);
  return parts;
}

// The header is as wide as a cell, so its left-aligned text starts at the cells' left edge. It
// goes into the same column as the cells and takes its place by creation order.
void AddHeader(Object& list, std::string name, std::string key) {
  Object* header = ui::CreateUiObject(list, std::move(name), {0.5f, 1}, {kCellSize.x, 56});
  ui::Text* text = ui::AddText(*header, shell::LocalizedText(key), 44, ui::kInk, ui::TextAnchor::kMiddleLeft, true);
  text->raycastTarget = false;
}

// Builds a row bought with money. Besides the common parts it has an offer ribbon and the original
// amount struck through, both passed to the item as objects so that each can be shown or hidden as
// a whole.
void AddGemStoreCell(Object& list, const CurrencyPackData& row, std::vector<engine::Ref<ShopCurrencyItem>>& cells) {
  CellParts parts = CreateCell(list, "Gem " + TypePackIAPName(row.originaTypePack), "icon_gem", "button_green");
  // The whole cell becomes a second button next to the buy button. A press scale of 1 keeps the
  // large cell from changing size when pressed.
  ui::Button* background = parts.cell->AddComponent<ui::Button>();
  background->pressScale = 1;
  Object* badge = ui::CreateUiObject(*parts.cell, "OneTimeOffer", {0, 1}, {230, 46}, {130, -4});
  ui::AddImage(*badge, "ribbon", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  AddLabel(*badge, "Text", {0.5f, 0.5f}, {220, 40}, {0, 2}, 24, Color::White(), ui::TextAnchor::kMiddleCenter)
      ->SetText(shell::LocalizedText("s_one_time_offer"));
  Object* original = ui::CreateUiObject(*parts.cell, "OriginalReward", {0, 0.5f}, {160, 44}, {500, 22});
  ui::Text* originalText =
      AddLabel(*original, "Text", {0.5f, 0.5f}, {160, 44}, {0, 0}, 34, ui::kInkSoft, ui::TextAnchor::kMiddleCenter);
  // Struck through: the first purchase gives more.
  Object* strike = ui::CreateUiObject(*original, "Strike", {0.5f, 0.5f}, {120, 5});
  ui::AddImage(*strike, "white", Color::Bytes(226, 64, 79), ui::Image::Type::kSimple)->raycastTarget = false;
  auto* cell = parts.cell->AddComponentWith<ShopIAPGemItem>([&](ShopIAPGemItem& item) {
    // The item receives both pack types of the row, the original and the offer one, while the
    // cell's name is made from the original alone.
    item.orignalyTypePack = row.originaTypePack;
    item.offerTypePack = row.offerTypePack;
    item.aura = parts.aura->ref();
    item.priceText = parts.price->RefAs<ui::Text>();
    item.quantityRewardText = parts.quantity->RefAs<ui::Text>();
    item.buyBtn = parts.buy->RefAs<ui::Button>();
    item.oneTimeOfferObj = badge->ref();
    item.originalRewardObj = original->ref();
    item.originalRewardText = originalText->RefAs<ui::Text>();
    item.buyBg = background->RefAs<ui::Button>();
  });
  // The list holds references to the common base class, so the controller can treat the three
  // kinds of item alike.
  cells.push_back(cell->RefAs<ShopCurrencyItem>());
}

// Builds a row earned by watching an ad. It keeps the common price label and adds a separate watch
// label and a line for what remains.
void AddVideoGemCell(Object& list, const CurrencyPackData& row, std::vector<engine::Ref<ShopCurrencyItem>>& cells) {
  CellParts parts = CreateCell(list, "Video " + TypePackIAPName(row.originaTypePack), "icon_gem", "button_orange");
  // Raised from 6 to 18 to make room for the remain line, which is centred at -32 in the same
  // cell.
  parts.quantity->object().GetComponent<ui::RectTransform>()->SetAnchoredPosition({270, 18});
  AddPicture(parts.buy->object(), "VideoIcon", "icon_video", {0.5f, 0.5f}, {70, 70}, {-60, 0});
  ui::Text* watch = AddLabel(parts.buy->object(), "Watch", {0.5f, 0.5f}, {120, 70}, {40, 0}, 40, Color::White(),
                             ui::TextAnchor::kMiddleCenter);
  ui::Text* remain = AddLabel(*parts.cell, "Remain", {0, 0.5f}, {300, 40}, {280, -32}, 28, ui::kInkSoft);
  auto* cell = parts.cell->AddComponentWith<ShopVideoGemItem>([&](ShopVideoGemItem& item) {
    item.orignalyTypePack = row.originaTypePack;
    item.offerTypePack = row.offerTypePack;
    item.aura = parts.aura->ref();
    item.priceText = parts.price->RefAs<ui::Text>();
    item.quantityRewardText = parts.quantity->RefAs<ui::Text>();
    item.buyBtn = parts.buy->RefAs<ui::Button>();
    item.remainText = remain->RefAs<ui::Text>();
    item.watchText = watch->RefAs<ui::Text>();
    // This relies on CreateButton placing the Image on the button's own object; the result is used
    // without a null check. The item gets the grey sprite's name along with it, to give the button
    // a disabled look.
    item.buttonUI = parts.buy->object().GetComponent<ui::Image>()->RefAs<ui::Image>();
    item.disableSprite = "button_grey";
  });
  cells.push_back(cell->RefAs<ShopCurrencyItem>());
}

// Builds a row whose coins are paid for in gems, shown by a gem picture on the buy button in front
// of the price.
void AddCoinCell(Object& list, const CurrencyPackData& row, std::vector<engine::Ref<ShopCurrencyItem>>& cells) {
  CellParts parts = CreateCell(list, "Coin " + TypePackIAPName(row.originaTypePack), "icon_coin", "button_blue");
  AddPicture(parts.buy->object(), "GemIcon", "icon_gem", {0.5f, 0.5f}, {60, 60}, {-70, 0});
  // The gem sits 70 left of the button's centre, so the price moves 30 to the right of it to make
  // room.
  parts.price->object().GetComponent<ui::RectTransform>()->SetAnchoredPosition({30, 0});
  auto* cell = parts.cell->AddComponentWith<ShopCoinItem>([&](ShopCoinItem& item) {
    item.orignalyTypePack = row.originaTypePack;
    item.offerTypePack = row.offerTypePack;
    item.aura = parts.aura->ref();
    item.priceText = parts.price->RefAs<ui::Text>();
    item.quantityRewardText = parts.quantity->RefAs<ui::Text>();
    item.buyBtn = parts.buy->RefAs<ui::Button>();
  });
  cells.push_back(cell->RefAs<ShopCurrencyItem>());
}

// Builds the shop popup from the outside in: the dimmed background, the panel, the scroll view,
// then the rows and last the components. The rows come from the currency pack table as it stands
// at this call, so a later change to the table does not reach a popup already built.
Object* BuildCurrencyShopBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "CurrencyShopBox");
  ui::Button* background = shell::AddDimmedBackground(*root);
  shell::PanelParts panel = shell::CreatePanel(*root, shell::LocalizedText("s_shop"), {960, 1560});
  ui::Button* close = shell::AddCloseButton(*panel.panel);
  // The side insets of 40 take the panel's 960 down to 880, the width of the scroll view, and the
  // 860 wide cells fit within that.
  ui::RectOf(*panel.body).SetOffsetMin({40, 50});
  ui::RectOf(*panel.body).SetOffsetMax({-40, -110});
  // The coin rows lie a little more than kCoinRowsY below the top of the
  // view, so both scroll positions of the designers are within the list.
  ui::ScrollRect* scroll = ui::CreateScrollView(*panel.body, "List", {880, 1300}, {0.5f, 0.5f});
  // Clamped: the scroll tweens of the popup are never fought by a spring.
  scroll->movementType = ui::ScrollRect::MovementType::kClamped;
  Object* content = &scroll->content->object();
  content->AddComponentWith<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& column) {
    column.spacing = 8;
    column.childAlignment = ui::TextAnchor::kUpperCenter;
  });
  // The content grows with its rows, which gives the scroll view its range. For example, two
  // headers of 56, three cells of 116 and four gaps of 8 come to 112 + 348 + 32 = 492.
  content->AddComponentWith<ui::ContentSizeFitter>(
      [](ui::ContentSizeFitter& fit) { fit.verticalFit = ui::ContentSizeFitter::FitMode::kPreferredSize; });

  // The rows follow the designers' table: gems for money, gems for ads, then
  // coins for gems at the bottom, where a scroll to the coins lands.
  std::vector<engine::Ref<ShopCurrencyItem>> cells;
  // Three passes over the table group the rows while keeping the table's order within each group.
  // Rows listed as coin, money, ad, money come out as money, money, ad, coin, and the cells list
  // has that same order.
  const CurrencyPackDatabase& table = CurrencyPackDatabase::Of(e);
  AddHeader(*content, "GemsHeader", "s_gems");
  for (const CurrencyPackData& row : table.listPack) {
    if (row.typeBuy == TypeBuy::Inapp) AddGemStoreCell(*content, row, cells);
  }
  for (const CurrencyPackData& row : table.listPack) {
    if (row.typeBuy == TypeBuy::Video) AddVideoGemCell(*content, row, cells);
  }
  AddHeader(*content, "CoinsHeader", "s_coins");
  for (const CurrencyPackData& row : table.listPack) {
    // The coin section takes what the first two passes left, so a row with any other way of buying
    // still gets exactly one cell.
    if (row.typeBuy != TypeBuy::Inapp && row.typeBuy != TypeBuy::Video) AddCoinCell(*content, row, cells);
  }

  // The controller is added before the box because the box takes a reference to it. It receives
  // its own copy of the finished list, so the rows must all have been added by now.
  auto* controller = root->AddComponentWith<CurrencyShopController>(
      [&](CurrencyShopController& list) { list.listItem = cells; });
  root->AddComponentWith<CurrencyShopBox>([&](CurrencyShopBox& box) {
    box.isPopup = true;
    box.mainPanel = panel.panel->ref();
    box.backgroundButton = background->RefAs<ui::Button>();
    box.isCloseBackground = true;
    box.currencyShopController = controller->RefAs<CurrencyShopController>();
    box.container = scroll->content;
    box.closeBtn = close->RefAs<ui::Button>();
  });
  if (parent) root->SetParent(parent);
  return root;
}

// ---- the gameplay screen's pack button ----

constexpr Vec2 kPackItemSize{170, 200};

// Builds the pack button in two parts: a round face that takes the taps and a pill below it for
// the time. Their heights of 150 and 50 add up to the 200 of kPackItemSize.
Object* BuildPackItem(engine::Engine& e, Object* parent) {
  Object* root = nullptr;
  if (parent) {
    root = ui::CreateUiObject(*parent, "PackItem", {0.5f, 0.5f}, kPackItemSize);
  } else {
    // CreateUiObject needs a parent to attach to, so a root without one is made as a plain object.
    // It is given its RectTransform by hand, with the same size as in the other branch.
    root = e.CreateObject("PackItem");
    root->AddComponentWith<ui::RectTransform>([](ui::RectTransform& rt) { rt.SetSizeDelta(kPackItemSize); });
  }
  Object* face = ui::CreateUiObject(*root, "ShowBtn", {0.5f, 1}, {150, 150}, {0, -75});
  ui::AddImage(*face, "button_round_blue", Color::White(), ui::Image::Type::kSimple);
  // The button sits on the face and not on the root, so a tap on the time pill does not press it.
  // The face's own image keeps its tap target, unlike the aura and the icon on top.
  ui::Button* show = face->AddComponent<ui::Button>();
  AddPicture(*face, "Aura", "aura_glow", {0.5f, 0.5f}, {170, 170}, {0, 0});
  ui::Image* icon = AddPicture(*face, "Icon", "icon_gift", {0.5f, 0.5f}, {100, 100}, {0, 0});
  Object* pill = ui::CreateUiObject(*root, "TimePill", {0.5f, 0}, {210, 50}, {0, 25});
  ui::AddImage(*pill, "hud_pill", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  ui::Text* time = AddLabel(*pill, "TimeText", {0.5f, 0.5f}, {200, 46}, {0, 0}, 26, Color::White(),
                            ui::TextAnchor::kMiddleCenter);
  root->AddComponentWith<PackItem>([&](PackItem& item) {
    item.icon = icon->RefAs<ui::Image>();
    item.timeTxt = time->RefAs<ui::Text>();
    item.showBtn = show->RefAs<ui::Button>();
  });
  // Shown once the offers bind it.
  root->SetActive(false);
  return root;
}

}  // namespace

// Only the builder functions are stored here; no object is created and the pack table is not read
// until a builder runs. The paths must match those used to ask for the templates.
void RegisterEconomyTemplates(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  resources.RegisterTemplate(std::string(shell::PathTemplates::REWARD_IAP_BOX), BuildRewardIAPBox);
  resources.RegisterTemplate(std::string(shell::PathTemplates::CURRENCY_SHOP_BOX), BuildCurrencyShopBox);
  resources.RegisterTemplate(std::string(PackItem::kTemplate), BuildPackItem);
}

}  // namespace economy
