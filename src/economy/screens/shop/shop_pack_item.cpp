/*
 * Fills and runs a cell with two uses: a sale pack, set up through Init, and a store skin, set up
 * through the bird, branch and theme setters. Both go through SetPack, which binds the buttons and
 * writes the prices according to itemType. The same itemType later decides whether a click buys
 * directly or opens the pack's box. While shown, the cell also waits for the store's prices, and
 * it turns its aura when it is on sale.
 */
#include "economy/screens/shop/shop_pack_item.h"

#include "economy/packs/iap_pack.h"
#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_database.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/skin_previews.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "economy/store/iap_controller.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"

namespace economy {

using screen_parts::SetShown;
using screen_parts::SetText;

namespace {

// The price on a cell on sale.
const engine::Color kPriceColor = engine::Color::Bytes(49, 94, 32);

// An index past the end gives an empty name instead of an out-of-range read: with one sprite in
// the list, index 1 fails the test 1 < 1.
std::string SpriteAt(const std::vector<std::string>& sprites, size_t index) {
  return index < sprites.size() ? sprites[index] : std::string();
}

void ShowPicture(const engine::Ref<ui::Image>& ref, const std::string& sprite, engine::Color color) {
  ui::Image* image = ref.get();
  if (!image) return;
  image->sprite = sprite;
  image->color = color;
  // The native size is taken after the sprite is set, so that it is the size of the new picture.
  image->SetNativeSize();
  image->object().SetActive(true);
}

}  // namespace

// The last two calls run even when the pack is not found, and their order counts: both may set the
// visibility of defaultPriceText, and ActiveDefaultPriceText has the last word.
void ShopPackItem::Init() {
  rotateAura = true;
  if (const IAPPack* pack = IAPDatabase::Of(engine()).GetPack(typePack)) SetIAPPack(*pack);
  ChangeNumOfBuy();
  ActiveDefaultPriceText();
}

// Reads itemType, so a caller that changes the kind must do so first. A price is written only when
// both the pack and the store controller exist; otherwise the text stays as it was until
// OnCompleteIAPInit.
void ShopPackItem::SetPack(TypePackIAP type) {
  typePack = type;
  screen_parts::Bind(buyBtn, *this, &ShopPackItem::OnClickBuy);
  screen_parts::Bind(showBoxBtn, *this, &ShopPackItem::OnClickBuy);
  const IAPPack* pack = IAPDatabase::Of(engine()).GetPack(typePack);
  IapController* iap = IapController::Instance();
  if (pack && iap) SetText(priceText, iap->GetPrice(pack->ProductID()));
  if (itemType != ShopType::Pack) {
    SetShown(showBoxBtn, false);
    SetShown(defaultPriceText, false);
    SetShown(numOfBuyTxt, false);
    return;
  }
  SetShown(showBoxBtn, true);
  if (pack && iap) SetText(defaultPriceText, iap->GetPrice(pack->ProductID_Origin()));
}

// The previews are turned off before the picture is shown because icon is itself one of the parts
// handed to Previews.
void ShopPackItem::SetIAPPack(const IAPPack& pack) {
  itemType = ShopType::Pack;
  SetPack(pack.type);
  DisableAll();
  if (engine::Object* birds = birdAnimParent.get(); birds && !birds->children().empty()) {
    birds->children().front()->Destroy();
  }
  ShowPicture(icon, pack.icon, engine::Color::White());
}

void ShopPackItem::DisableAll() { Previews().DisableAll(); }

// The sale branch puts back what the owned branch hid, so a cell reused after an owned skin gets
// its buy button again and loses the tick.
void ShopPackItem::SetUI(bool isActive) {
  rotateAura = isActive;
  if (isActive) {
    if (ui::Image* bg = background.get()) bg->sprite = SpriteAt(backgroundSprites, 0);
    if (ui::Image* button = buttonBackground.get()) button->sprite = SpriteAt(buttonSprites, 0);
    if (ui::Text* price = priceText.get()) price->color = kPriceColor;
    if (ui::Button* buy = buyBtn.get()) {
      buy->interactable = true;
      buy->object().SetActive(true);
    }
    SetShown(tick, false);
    return;
  }
  if (ui::Image* bg = background.get()) bg->sprite = SpriteAt(backgroundSprites, 1);
  SetShown(buyBtn, false);
  SetShown(tick, true);
}

// Does nothing for a pack without a sale row. A pack that can be bought several times shows its
// count in place of the undiscounted price.
void ShopPackItem::ChangeNumOfBuy() {
  const SalePackDataModel* sale = SalePackDatabase::Of(engine()).GetPack(typePack);
  if (!sale) return;
  if (!sale->buyMany) {
    SetShown(defaultPriceText, true);
    SetShown(numOfBuyTxt, false);
    return;
  }
  SetShown(defaultPriceText, false);
  SetShown(numOfBuyTxt, true);
  // The wording depends on the pack, but both texts take the purchases left and then the total,
  // such as 2 and 3.
  if (typePack == TypePackIAP::ChristmasSalePack_2) {
    SetText(numOfBuyTxt, shell::LocalizeFormat("s_wish", sale->RemainPurchase(), sale->buyTimes));
  } else if (typePack == TypePackIAP::BlackFridaySalePack_2) {
    SetText(numOfBuyTxt, shell::LocalizeFormat("s_deals", sale->RemainPurchase(), sale->buyTimes));
  }
}

// Only a sale of type Config hides the undiscounted price. Among those, ChristmasSalePack_3 also
// swaps its price for claimObj.
void ShopPackItem::ActiveDefaultPriceText() {
  const SalePackDataModel* sale = SalePackDatabase::Of(engine()).GetPack(typePack);
  if (!sale || sale->typeSale != TypeSale::Config) {
    SetShown(defaultPriceText, true);
    return;
  }
  SetShown(defaultPriceText, false);
  const bool claimed = typePack == TypePackIAP::ChristmasSalePack_3;
  SetShown(priceText, !claimed);
  SetShown(claimObj, claimed);
}

// Writes the same price texts as SetPack. For a pack it leaves the visibility of defaultPriceText
// alone, so the choice made by ActiveDefaultPriceText stands.
void ShopPackItem::OnCompleteIAPInit() {
  const IAPPack* pack = IAPDatabase::Of(engine()).GetPack(typePack);
  IapController* iap = IapController::Instance();
  if (!pack || !iap) return;
  SetText(priceText, iap->GetPrice(pack->ProductID()));
  if (itemType != ShopType::Pack) {
    SetShown(defaultPriceText, false);
  } else {
    SetText(defaultPriceText, iap->GetPrice(pack->ProductID_Origin()));
  }
}

SkinPreviewParts ShopPackItem::Previews() const { return {birdAnimParent, branchAnimParent, icon, branchIcon}; }

// The kind is set before SetPack, which then hides the parts only a pack uses; the branch and
// theme versions keep the same order.
void ShopPackItem::SetBird(const BirdSkinData& row) {
  SetUI(true);
  itemType = ShopType::Bird;
  SetPack(row.typePack);
  Previews().ShowBird(row, false);
}

void ShopPackItem::SetGrayBird(const BirdSkinData& row) {
  SetUI(false);
  SetPack(row.typePack);
  Previews().ShowBird(row, true);
}

void ShopPackItem::SetBranch(const BranchSkinData& row) {
  SetUI(true);
  itemType = ShopType::Branch;
  SetPack(row.typePack);
  Previews().ShowBranch(row, false);
}

void ShopPackItem::SetGrayBranch(const BranchSkinData& row) {
  SetUI(false);
  SetPack(row.typePack);
  Previews().ShowBranch(row, true);
}

void ShopPackItem::SetTheme(const ThemeSkinData& row) {
  SetUI(true);
  itemType = ShopType::Theme;
  SetPack(row.typePack);
  Previews().ShowTheme(row, false);
}

void ShopPackItem::SetGrayTheme(const ThemeSkinData& row) {
  SetUI(false);
  SetPack(row.typePack);
  Previews().ShowTheme(row, true);
}

// The fill is left to the pop, which may run it later: the cell is held by handle and skipped if
// gone, but the row is held by address and must outlive the pop.
void ShopPackItem::SetBirdWithAnimation(const BirdSkinData& row, int index) {
  PopCell(object(), index, [self = RefAs<ShopPackItem>(), row = &row] {
    if (ShopPackItem* live = self.get()) live->SetBird(*row);
  });
}

void ShopPackItem::SetBranchWithAnimation(const BranchSkinData& row, int index) {
  PopCell(object(), index, [self = RefAs<ShopPackItem>(), row = &row] {
    if (ShopPackItem* live = self.get()) live->SetBranch(*row);
  });
}

void ShopPackItem::SetThemeWithAnimation(const ThemeSkinData& row, int index) {
  PopCell(object(), index, [self = RefAs<ShopPackItem>(), row = &row] {
    if (ShopPackItem* live = self.get()) live->SetTheme(*row);
  });
}

// Both buttons lead here. A skin goes straight to the store, a pack to its own box; if the
// controller needed is absent, only the click sound is heard.
void ShopPackItem::OnClickBuy() {
  shell::PlayClickSound();
  if (itemType != ShopType::Pack) {
    if (IapController* iap = IapController::Instance()) iap->BuyProduct(typePack);
    return;
  }
  if (const PackController* packs = PackController::Instance()) packs->OpenPackBox(typePack);
}

void ShopPackItem::OnShown() {
  if (IapController* iap = IapController::Instance()) {
    // The subscription is kept so that OnHidden can end it. Without a store controller at this
    // moment there is none until the cell is shown again.
    storeReady_ = iap->SubscribeReady([ref = RefAs<ShopPackItem>()] {
      if (ShopPackItem* live = ref.get()) live->OnCompleteIAPInit();
    });
  }
}

void ShopPackItem::OnHidden() { storeReady_.Dispose(); }

void ShopPackItem::OnFrame() {
  if (!rotateAura) return;
  if (engine::Object* glow = aura.get()) {
    // Scaling by the frame time makes the speed independent of the frame rate: a frame of 0.02
    // seconds turns the aura 30 * 0.02 = 0.6 degrees, and a full turn takes 12 seconds.
    glow->SetLocalRotation(glow->localRotation() + kAuraSpeed * engine().time().deltaTime());
  }
}

}  // namespace economy
