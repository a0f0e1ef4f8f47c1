/*
 * Runs the skins shop as a small state machine on two fields, shopType (the kind tab) and
 * currentTab (the sub-tab), which the list building and the visibility pass both read. Setup runs
 * Init on a newly made box and InitState on every call; InitState then either opens through one of
 * the tab handlers or reloads the selected tab in place. For a skin tab, rows of the skin
 * databases become keys, the keys become cells under the shop or owned content, and worn cells are
 * moved to the front. Packs go a separate way, from the PackController's offers to cells on their
 * own page.
 */
#include "economy/screens/shop/shop_box.h"

#include <algorithm>
#include <array>
#include <optional>

#include "economy/offers/pack_base_controller.h"
#include "economy/offers/pack_controller.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/sale_pack_banner.h"
#include "economy/screens/shop/shop_item.h"
#include "economy/screens/shop/shop_pack_item.h"
#include "economy/screens/shop/shop_sale_item_controller.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "shell/localization/localization.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/remote_config/remote_config_controller.h"

namespace economy {

using screen_parts::SetShown;

namespace {

constexpr std::string_view kSaleInappKey = PackController::kSaleInappKey;

// An index past the end gives an empty name, so a kind with fewer than two sprites is not read out
// of range.
std::string SpriteAt(const std::vector<std::string>& sprites, size_t index) {
  return index < sprites.size() ? sprites[index] : std::string();
}

void SetLook(const engine::Ref<ui::Image>& icon, const std::vector<std::string>& sprites, size_t look) {
  if (ui::Image* image = icon.get()) image->sprite = SpriteAt(sprites, look);
}

// Only the bottom edge moves; the left offset is read back and kept.
void SetBottom(const engine::Ref<ui::RectTransform>& scroll, float bottom) {
  if (ui::RectTransform* rect = scroll.get()) rect->SetOffsetMin({rect->offsetMin().x, bottom});
}

void ToTop(const engine::ObjectRef& content) {
  if (engine::Object* object = content.get()) {
    if (auto* rect = object->GetComponent<ui::RectTransform>()) {
      rect->SetAnchoredPosition({0, 0});
    } else {
      object->SetLocalPosition({0, 0, 0});
    }
  }
}

// The other tabs' move and bob for each selected tab: x offset and the delay
// before the bob, in the order Bird, Branch, Theme, Pack.
struct TabMove {
  float dx;
  float delay;
};
// The row is the selected tab and the column the tab that moves, both indexed by the ShopType
// value, so the order here must match the enum. With Branch selected (row 1), the Theme tab
// (column 2) shifts 12 to the right and waits 0.6 s before it bobs. The diagonal is zero because
// the selected tab takes no entry.
constexpr std::array<std::array<TabMove, 4>, 4> kTabMoves = {{
    {{{0, 0}, {-24, 0}, {12, 0.3f}, {12, 0.6f}}},
    {{{18, 0}, {0, 0}, {12, 0.6f}, {6, 1.2f}}},
    {{{-10, 0.6f}, {-5, 0.3f}, {0, 0}, {5, 0}}},
    {{{-12, 0.3f}, {-6, 0}, {-18, 0.6f}, {0, 0}}},
}};

}  // namespace

// ---- ShopBannerController ----

void ShopBannerController::Init(ShopBox& owner) {
  controller = owner.RefAs<ShopBox>();
  if (SalePackBanner* banner = salePackBanner.get()) banner->Init(*this);
}

// With a PackController present, the banner is handed over to it; without one there is no offer to
// show, so the body is switched off here.
void ShopBannerController::InitState() {
  SalePackBanner* banner = salePackBanner.get();
  if (!banner) return;
  if (PackController* packs = PackController::Instance()) {
    packs->SetSaleBanner(banner);
  } else {
    banner->DeactivateBody();
  }
}

// ---- ShopBox ----

ShopBox* ShopBox::instance() { return shell::BoxInstance<ShopBox>::Get(); }

ShopBox* ShopBox::Setup(bool reloadBox, bool buyLastItem, bool, std::function<void()>) {
  bool made = false;
  ShopBox* box = shell::BoxInstance<ShopBox>::LoadOnce(shell::PathTemplates::SHOP_GAME_BOX, made);
  if (!box) return nullptr;
  // Init belongs to the making of the box: a second run would record the tabs' shifted positions
  // and changed scale as their resting layout.
  if (made) box->Init();
  box->InitState(reloadBox, buyLastItem);
  return box;
}

void ShopBox::Init() {
  if (ShopSaleItemController* sale = shopSaleItemController.get()) sale->Init(*this);
  if (ShopBannerController* banner = shopBannerController.get()) banner->Init(*this);
  screen_parts::Bind(birdTab, *this, &ShopBox::OnClickBird);
  screen_parts::Bind(branchTab, *this, &ShopBox::OnClickBranch);
  screen_parts::Bind(themeTab, *this, &ShopBox::OnClickTheme);
  screen_parts::Bind(packTab, *this, &ShopBox::OnClickPack);
  screen_parts::Bind(shopTab, *this, &ShopBox::OnClickShopTab);
  screen_parts::Bind(ownedTab, *this, &ShopBox::OnClickOwnedTab);
  screen_parts::Bind(closeBtn, *this, &ShopBox::OnClickClose);
  shopItems.clear();
  // The bird tab's scale stands for all four; ResetTab and AnimateTabs apply it to each of them.
  if (ui::Button* bird = birdTab.get()) creationScale = bird->object().localScale();
  auto base = [](const engine::Ref<ui::Button>& tab) {
    ui::Button* button = tab.get();
    return button ? ui::RectOf(button->object()).anchoredPosition() : engine::Vec2{};
  };
  // Read before AnimateTabs has moved anything, since ResetTab returns to these positions and the
  // sideways moves are measured from them.
  baseAnchoredPosBirdTab = base(birdTab);
  baseAnchoredPosBranchTab = base(branchTab);
  baseAnchoredPosThemeTab = base(themeTab);
  baseAnchoredPosPackTab = base(packTab);
  // All pages start hidden; UpdateUINormalTab or OnClickPack shows the ones the selected tab
  // needs.
  for (const engine::ObjectRef& page : {shopOwnedContainer, shopContainer, ownedContainer, packContainer}) {
    SetShown(page, false);
  }
}

void ShopBox::InitState(bool reloadBox, bool) {
  const PackController* packs = PackController::Instance();
  const bool hasPack = packs && packs->HasPack();
  // With a pack on offer the banner takes the foot of the box, so both scroll views end higher: by
  // default the owned list's bottom offset is 262 with it and -6.5 without.
  ChangeSizeOwnedScroll(hasPack);
  ChangeSizePackScroll(hasPack);
  if (ShopSaleItemController* sale = shopSaleItemController.get()) sale->InitState();
  if (ShopBannerController* banner = shopBannerController.get()) banner->InitState();
  // Has to come before the LoadItem calls below: it empties shopItems and puts nothing in, so if
  // run later it would leave InitStateItems without skin cells to refresh.
  LoadPackItem();
  loadFirstTime = true;
  hasBirdCanBuy = KindCanBuy(ShopType::Bird);
  hasBranchCanBuy = KindCanBuy(ShopType::Branch);
  hasThemeCanBuy = KindCanBuy(ShopType::Theme);

  if (reloadBox) {
    SetLook(branchIcon, branchSprites, 1);
    SetLook(themeIcon, themeSprites, 1);
    SetLook(birdIcon, birdSprites, 0);
    currentTab = false;
    shopType = ShopType::Bird;
    LoadWhenChangeTab();
    // loadFirstTime is set, so OnClickBird runs in full although shopType is already Bird. With
    // every bird owned and a theme still obtainable, the box opens on themes. With nothing left at
    // all, OnClickBird itself turns to the owned list.
    if (hasBirdCanBuy) {
      OnClickBird();
    } else if (hasThemeCanBuy) {
      OnClickTheme();
    } else if (hasBranchCanBuy) {
      OnClickBranch();
    } else {
      OnClickBird();
    }
    return;
  }
  // LoadOwned sets currentTab, by which LoadItem below chooses the container and the filter, so
  // the switch to the owned list must be made first.
  if (shopType != ShopType::Pack && !KindCanBuy(shopType)) {
    LoadOwned();
    SortItem();
  }
  LoadItem();
  UpdateUINormalTab();
}

// Pack answers false because no skin database covers it. A caller that turns to the owned list on
// false must rule Pack out first, as InitState does.
bool ShopBox::KindCanBuy(ShopType kind) const {
  engine::Engine& e = engine();
  switch (kind) {
    case ShopType::Bird:
      return BirdSkinDatabase::Of(e).HasBirdCanBuy();
    case ShopType::Branch:
      return BranchSkinDatabase::Of(e).HasBranchCanBuy();
    case ShopType::Theme:
      return ThemeSkinDatabase::Of(e).HasThemeCanBuy();
    case ShopType::Pack:
      break;
  }
  return false;
}

void ShopBox::OnClickBird() { SelectSkinTab(ShopType::Bird, false); }

void ShopBox::OnClickBranch() { SelectSkinTab(ShopType::Branch, true); }

void ShopBox::OnClickTheme() { SelectSkinTab(ShopType::Theme, false); }

// The order matters: shopType is set before the icons, the visibility pass and the list filter,
// which all read it, and the cells are made only once currentTab is settled.
void ShopBox::SelectSkinTab(ShopType kind, bool clickFirst) {
  // The branch tab clicks even when it is already the one selected.
  if (clickFirst) shell::PlayClickSound();
  if (shopType == kind && !loadFirstTime) return;
  if (!clickFirst) shell::PlayClickSound();
  SetShown(comingTxt, false);
  SetShown(fullComingTxt, false);
  ShopSaleItemController* sale = shopSaleItemController.get();
  bool canBuy = false;
  switch (kind) {
    case ShopType::Bird:
      screen_parts::SetText(ownedTxt, shell::Localize("s_mybirds"));
      // Asked anew on each selection, since a skin may have been obtained after InitState filled
      // the flag.
      canBuy = hasBirdCanBuy = KindCanBuy(kind);
      // The offer is spawned ahead of the visibility pass, which can still hide the sale block
      // afterwards.
      if (sale) sale->SpawnRandomSaleBird();
      break;
    case ShopType::Branch:
      screen_parts::SetText(ownedTxt, shell::Localize("s_mybranches"));
      canBuy = hasBranchCanBuy = KindCanBuy(kind);
      if (sale) sale->SpawnRandomSaleBranch();
      break;
    case ShopType::Theme:
      screen_parts::SetText(ownedTxt, shell::Localize("s_mythemes"));
      canBuy = hasThemeCanBuy = KindCanBuy(kind);
      if (sale) sale->SpawnRandomSaleTheme();
      break;
    case ShopType::Pack:
      return;
  }
  shopType = kind;
  ChangeIconTabs();
  // Puts currentTab back to the shop list; LoadOwned below overrides that when nothing is left.
  LoadWhenChangeTab();
  // A tab with nothing left to obtain opens on its owned list.
  if (canBuy) {
    UpdateUINormalTab();
  } else {
    LoadOwned();
  }
  LoadItem();
  SortItem();
  ContentsToTop();
  loadFirstTime = false;
  // The tabs must be at rest before they are animated: the move only changes x, so a tab caught in
  // mid bob would otherwise keep its raised height.
  ResetTab();
  AnimateTabs();
}

void ShopBox::OnClickPack() {
  if (shopType == ShopType::Pack && !loadFirstTime) return;
  SetShown(comingTxt, false);
  SetShown(fullComingTxt, false);
  shell::PlayClickSound();
  shopType = ShopType::Pack;
  SetShown(shopOwnedContainer, false);
  SetShown(packContainer, true);
  ChangeIconTabs();
  // Resets only the sub-tab here: shopType is already Pack, so the UpdateUINormalTab inside
  // returns at once and the pack page stays up.
  LoadWhenChangeTab();
  LoadPackItem();
  ResetTab();
  AnimateTabs();
  ToTop(packContent);
  loadFirstTime = false;
}

// Every icon first gets the unselected look, so there is no need to remember which tab was
// selected before.
void ShopBox::ChangeIconTabs() {
  SetLook(birdIcon, birdSprites, 1);
  SetLook(branchIcon, branchSprites, 1);
  SetLook(themeIcon, themeSprites, 1);
  SetLook(packIcon, packSprites, 1);
  switch (shopType) {
    case ShopType::Bird:
      SetLook(birdIcon, birdSprites, 0);
      break;
    case ShopType::Branch:
      SetLook(branchIcon, branchSprites, 0);
      break;
    case ShopType::Theme:
      SetLook(themeIcon, themeSprites, 0);
      break;
    case ShopType::Pack:
      SetLook(packIcon, packSprites, 0);
      break;
  }
}

// LoadItem and UpdateUINormalTab go by currentTab, so call this ahead of them when the sub-tab
// changes.
void ShopBox::SubTabLooks(bool owned) {
  currentTab = owned;
  if (ui::Image* icon = shopTabIcon.get()) icon->sprite = owned ? deactivateIcon : activateIcon;
  if (ui::Image* icon = ownedTabIcon.get()) icon->sprite = owned ? activateIcon : deactivateIcon;
  if (ui::Text* text = shopTxt.get()) text->color = owned ? deactivateColor : activeColor;
  if (ui::Text* text = ownedTxt.get()) text->color = owned ? activeColor : deactivateColor;
}

void ShopBox::LoadWhenChangeTab() {
  SubTabLooks(false);
  UpdateUINormalTab();
}

void ShopBox::LoadOwned() {
  SubTabLooks(true);
  UpdateUINormalTab();
}

void ShopBox::ContentsToTop() {
  ToTop(shopContent);
  ToTop(ownedContent);
}

void ShopBox::OnClickShopTab() {
  shell::PlayClickSound();
  // Runs before the check, so a tap on the sub-tab already selected still brings the visibility up
  // to date.
  UpdateUINormalTab();
  if (!currentTab) return;
  SubTabLooks(false);
  LoadItem();
  SortItem();
  ContentsToTop();
  SetShown(shopContainer, true);
  SetShown(ownedContainer, false);
  // currentTab is false by now, so this pass decides again on the sale block and the notices,
  // which the owned list had hidden.
  UpdateUINormalTab();
}

void ShopBox::OnClickOwnedTab() {
  // Unlike the shop sub-tab, this one stays silent and does nothing when it is already selected.
  if (currentTab) return;
  shell::PlayClickSound();
  UpdateUINormalTab();
  LoadOwned();
  LoadItem();
  SortItem();
  ContentsToTop();
  SetShown(ownedContainer, true);
  SetShown(shopContainer, false);
}

void ShopBox::OnClickClose() {
  shell::PlayClickSound();
  Close();
}

void ShopBox::ChangeSizeOwnedScroll(bool bannerShow) {
  SetBottom(ownedScroll, bannerShow ? ownedTabHasBanner : ownedTabNoBanner);
}

void ShopBox::ChangeSizePackScroll(bool bannerShow) {
  SetBottom(packScroll, bannerShow ? packTabHasBanner : packTabNoBanner);
}

void ShopBox::InitStateItems() {
  for (const engine::Ref<ShopItem>& ref : shopItems) {
    // Refs whose cell is gone are skipped. Pack cells are not kept in shopItems, so this does not
    // reach them.
    if (ShopItem* item = ref.get()) item->InitState(false);
  }
}

void ShopBox::ResetTransform(engine::Object& object) {
  object.SetLocalScale(1.0f);
  object.SetLocalRotation(0);
  object.SetLocalPosition({0, 0, 0});
}

void ShopBox::LoadItem() {
  shopItems.clear();
  engine::Object* content = (currentTab ? ownedContent : shopContent).get();
  if (content) screen_parts::ClearChildren(*content);
  // The return comes after the clearing, so on the Pack tab the old skin cells of the current list
  // go and no new ones are made.
  if (shopType == ShopType::Pack || !content) return;

  engine::Engine& e = engine();
  std::vector<TypePackIAP> packs;
  switch (shopType) {
    case ShopType::Bird: {
      const BirdSkinDatabase& birds = BirdSkinDatabase::Of(e);
      for (const BirdSkinData& row : birds.listBirdSkinData) {
        const bool owned = birds.OwnedBirdSkin(row.birdSkin);
        // The owned list takes every owned row, however it is obtained, while the shop list takes
        // only unowned Video rows. An unowned row with another typeBuy lands in neither.
        if (currentTab ? owned : (!owned && row.typeBuy == TypeBuy::Video)) packs.push_back(row.typePack);
      }
      break;
    }
    case ShopType::Branch: {
      const BranchSkinDatabase& branches = BranchSkinDatabase::Of(e);
      for (const BranchSkinData& row : branches.listBranchSkinData) {
        // Branches and themes are looked up by typePack, birds by their birdSkin key.
        const bool owned = branches.OwnedBranchSkin(row.typePack);
        if (currentTab ? owned : (!owned && row.typeBuy == TypeBuy::Video)) packs.push_back(row.typePack);
      }
      break;
    }
    case ShopType::Theme: {
      const ThemeSkinDatabase& themes = ThemeSkinDatabase::Of(e);
      for (const ThemeSkinData& row : themes.listThemeSkinData) {
        const bool owned = themes.OwnedThemeSkin(row.typePack);
        if (currentTab ? owned : (!owned && row.typeBuy == TypeBuy::Video)) packs.push_back(row.typePack);
      }
      break;
    }
    case ShopType::Pack:
      break;
  }
  for (TypePackIAP pack : packs) {
    engine::Object* cell = e.resources().Instantiate(shopItemTemplate, content);
    ShopItem* item = cell ? cell->GetComponent<ShopItem>() : nullptr;
    // An object without a ShopItem is destroyed and skipped, so shopItems holds only working
    // cells.
    if (!item) {
      if (cell) cell->Destroy();
      continue;
    }
    ResetTransform(*cell);
    // The kind and the key go in before Init, so the cell already has its row's identity when Init
    // runs.
    item->shopType = shopType;
    item->typePack = pack;
    item->Init(*this, false);
    shopItems.push_back(item->RefAs<ShopItem>());
  }
}

void ShopBox::SortItem() {
  engine::Object* content = ownedContent.get();
  if (!content) return;
  int k = 0;
  // A copy, because SetSiblingIndex reorders the children while the loop runs. With cells A, B, C,
  // D of which B and D are worn, B goes to 0 and D to 1, which gives B, D, A, C.
  const std::vector<engine::Object*> cells = content->children();
  for (engine::Object* cell : cells) {
    // Cells cleared earlier in the frame can still be among the children; a worn one from the old
    // list must not take a front place.
    if (cell->destroying()) continue;
    const ShopItem* item = cell->GetComponent<ShopItem>();
    if (item && item->used) {
      cell->SetSiblingIndex(k);
      k = cell->siblingIndex() + 1;
    }
  }
}

void ShopBox::LoadPackItem() {
  shopItems.clear();
  SetShown(comingTxt, false);
  SetShown(fullComingTxt, false);
  engine::Object* content = packContent.get();
  if (content) screen_parts::ClearChildren(*content);
  if (!shell::RemoteConfigController::GetBoolConfig(kSaleInappKey, true)) {
    SetShown(iapComingTxt, true);
    return;
  }
  std::vector<TypePackIAP> packs;
  if (const PackController* offers = PackController::Instance()) {
    // What the starter pack adds heads the list, and the active sale packs follow without those
    // already present. If it adds A and the active packs are A and B, the cells are A, B.
    if (PackBaseController* starter = offers->starterPackController.get()) starter->CheckAddToShop(packs);
    for (TypePackIAP pack : offers->activeSalePacks) {
      if (std::find(packs.begin(), packs.end(), pack) == packs.end()) packs.push_back(pack);
    }
  }
  SetShown(iapComingTxt, packs.empty());
  if (!content) return;
  for (TypePackIAP pack : packs) {
    engine::Object* cell = engine().resources().Instantiate(packItemTemplate, content);
    ShopPackItem* item = cell ? cell->GetComponent<ShopPackItem>() : nullptr;
    if (!item) {
      if (cell) cell->Destroy();
      continue;
    }
    cell->SetLocalScale(1.0f);
    cell->SetLocalPosition({0, 0, 0});
    item->typePack = pack;
    item->Init();
  }
}

void ShopBox::UpdateUINormalTab() {
  // The pack page is shown by OnClickPack; going on from here would hide it and bring the skin
  // page back.
  if (shopType == ShopType::Pack) return;
  SetShown(comingTxt, false);
  SetShown(fullComingTxt, false);
  SetShown(shopOwnedContainer, true);
  SetShown(packContainer, false);
  // The list block and the sale are shown first and hidden again below where needed, so nothing
  // hidden for an earlier tab carries over.
  SetShown(unlockLevelContent, true);
  ShopSaleItemController* sale = shopSaleItemController.get();
  if (sale) sale->ShowSaleParent();
  if (currentTab) {
    SetShown(unlockLevelContent, false);
    if (sale) sale->HideSaleContainer();
    SetShown(comingTxt, false);
    SetShown(fullComingTxt, false);
    SetShown(shopContainer, false);
    SetShown(ownedContainer, true);
    return;
  }
  SetShown(shopContainer, true);
  SetShown(ownedContainer, false);
  engine::Engine& e = engine();
  switch (shopType) {
    case ShopType::Bird: {
      const BirdSkinDatabase& birds = BirdSkinDatabase::Of(e);
      UpdateUIKindTab(birds.HasBirdVideoCanBuy(), birds.HasBirdInappCanBuy(), birds.HasBirdSpecialVideoCanBuy());
      break;
    }
    case ShopType::Branch: {
      const BranchSkinDatabase& branches = BranchSkinDatabase::Of(e);
      UpdateUIKindTab(branches.HasBranchVideoCanBuy(), branches.HasBranchInappCanBuy(),
                      branches.HasBranchSpecialVideoCanBuy());
      break;
    }
    case ShopType::Theme: {
      const ThemeSkinDatabase& themes = ThemeSkinDatabase::Of(e);
      UpdateUIKindTab(themes.HasThemeVideoCanBuy(), themes.HasThemeInappCanBuy(), themes.HasThemeSpecialVideoCanBuy());
      break;
    }
    case ShopType::Pack:
      break;
  }
}

// The flags tell which kinds of rows are still obtainable. With only video left, the list shows
// and the sale is hidden. With only store left, the sale stays and comingTxt shows, since LoadItem
// lists Video rows alone. With none left, both blocks go and fullComingTxt takes their place.
void ShopBox::UpdateUIKindTab(bool video, bool store, bool special) {
  ShopSaleItemController* sale = shopSaleItemController.get();
  if (video || store || special) {
    SetShown(unlockLevelContent, true);
    if (!store && !special && sale) sale->HideSaleContainer();
    SetShown(comingTxt, !video);
    return;
  }
  SetShown(unlockLevelContent, false);
  if (sale) sale->HideSaleContainer();
  SetShown(fullComingTxt, true);
  SetShown(comingTxt, false);
}

engine::Object* ShopBox::KindTab(ShopType kind) const {
  const engine::Ref<ui::Button>* tab = nullptr;
  switch (kind) {
    case ShopType::Bird:
      tab = &birdTab;
      break;
    case ShopType::Branch:
      tab = &branchTab;
      break;
    case ShopType::Theme:
      tab = &themeTab;
      break;
    case ShopType::Pack:
      tab = &packTab;
      break;
  }
  // An unset tab gives nullptr, which ResetTab and AnimateTabs skip.
  ui::Button* button = tab ? tab->get() : nullptr;
  return button ? &button->object() : nullptr;
}

engine::Vec2 ShopBox::BasePosition(ShopType kind) const {
  switch (kind) {
    case ShopType::Bird:
      return baseAnchoredPosBirdTab;
    case ShopType::Branch:
      return baseAnchoredPosBranchTab;
    case ShopType::Theme:
      return baseAnchoredPosThemeTab;
    case ShopType::Pack:
      break;
  }
  return baseAnchoredPosPackTab;
}

void ShopBox::ResetTab() {
  for (ShopType kind : {ShopType::Bird, ShopType::Branch, ShopType::Theme, ShopType::Pack}) {
    engine::Object* tab = KindTab(kind);
    if (!tab) continue;
    // The bob loops without end, so it has to be killed before the position is restored, or it
    // would go on moving the tab.
    engine().tweens().KillTarget(tab);
    tab->SetLocalScale(creationScale);
    ui::RectOf(*tab).SetAnchoredPosition(BasePosition(kind));
  }
}

void ShopBox::AnimateTabs() {
  const auto& moves = kTabMoves[static_cast<size_t>(shopType)];
  for (ShopType kind : {ShopType::Bird, ShopType::Branch, ShopType::Theme, ShopType::Pack}) {
    engine::Object* tab = KindTab(kind);
    if (!tab) continue;
    const bool selected = kind == shopType;
    // From a creation scale of 1, the selected tab grows to 1.2 and the others shrink to 0.9.
    engine::Tween::Scale(tab, creationScale * (selected ? kSelectedTabScale : kOtherTabScale), kTabScaleSeconds);
    const engine::Vec2 base = BasePosition(kind);
    ui::RectTransform* rect = &ui::RectOf(*tab);
    if (selected) {
      ui::UiTween::AnchorMoveX(rect, base.x, kTabMoveSeconds);
      continue;
    }
    const TabMove move = moves[static_cast<size_t>(kind)];
    // The callback runs half a second later, when the tab may be gone, so it holds a ref to check
    // and not a raw pointer.
    const engine::ObjectRef live = tab->ref();
    // With Pack selected, the Theme tab moves 18 to the left in 0.5 s, waits 0.6 s more and then
    // bobs between base.y and base.y + 10.
    ui::UiTween::AnchorMoveX(rect, base.x + move.dx, kTabMoveSeconds).OnComplete([live, base, move] {
      engine::Object* moved = live.get();
      if (!moved) return;
      // Up and back, over and over, until the next tab change kills it.
      ui::UiTween::AnchorMoveY(&ui::RectOf(*moved), base.y + kTabBobHeight, kTabBobSeconds)
          .SetDelay(move.delay)
          .SetEase(engine::Ease::kInOutSine)
          .SetLoops(-1, engine::LoopType::kYoyo);
    });
  }
}

void ShopBox::OnFrame() {
  // Runs whichever tab is selected, so the countdown is also served while the sale block is
  // hidden.
  if (ShopSaleItemController* sale = shopSaleItemController.get()) sale->CountdownResetTime();
}

}  // namespace economy
