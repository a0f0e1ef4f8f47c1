/*
 * Drives the sale-pack popups, with the differences between packs read from a table of specs built
 * once. An opener set by RegisterPackBoxes calls Setup, which reuses the engine's live box for
 * that pack or instantiates its template, runs Init the first time and InitState each time, and
 * then the opener shows the box. While shown, the box counts down per frame and listens for
 * purchases; UpdateState then refreshes the game and closes the box, or keeps it open, as its spec
 * says. The spec must already be on the box before Init, since Init picks the button handlers from
 * it.
 */
#include "economy/screens/offers/pack_box.h"

#include <algorithm>
#include <map>

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_config.h"
#include "economy/offers/sale_pack_data_model.h"
#include "economy/offers/sale_pack_database.h"
#include "economy/packs/iap_pack.h"
#include "economy/rewards/gift_type.h"
#include "economy/screens/offers/pack_box_templates.h"
#include "economy/screens/screen_parts.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "economy/store/iap_controller.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"

namespace economy {
namespace {

using Spec = PackBoxSpec;
using screen_parts::SetShown;
using screen_parts::SetText;

constexpr std::string_view kTemplateFolder = "UI/Popups/PackBoxes/";
// The seasonal boxes' fixed countdown prefix and purchases-left lines.
constexpr std::string_view kTimeLeftPrefix = "Time Left: ";
// Leaves a colour and a size tag open. kCountEnd closes them in reverse order, so the three
// strings have to change together.
constexpr std::string_view kTrickOrTreat = "TRICK OR TREAT <color=\"yellow\"><size=\"90\">";
constexpr std::string_view kDeals = "DEALS <color=\"yellow\"><size=\"90\">";
constexpr std::string_view kCountEnd = "</size></color>";
// The shrink into the pack button.
constexpr float kCloseToPointSeconds = 0.35f;
// Passed to both the theme and the branch database, so one number has to mean the reindeer skin in
// each.
constexpr int kReindeer = static_cast<int>(ThemeType::Reindeer);

// Fields not given here keep the spec defaults: offer countdown, no pictures, no count line,
// prices set by InitState.
Spec Box(TypePackIAP pack, std::string_view name, Spec::CloseStyle close, Spec::AfterPurchase after) {
  Spec spec;
  spec.pack = pack;
  // The spec holds only a view of the name, so callers pass string literals; a temporary string
  // would be gone while the static table still pointed at it.
  spec.name = name;
  spec.close = close;
  spec.afterPurchase = after;
  return spec;
}

// The count line also decides the closing rule: a pack with one can be bought again, so its box
// stays open until the pack counts as bought. HalloweenSalePack_2, with TrickOrTreat, gets
// CloseWhenBought and the fixed prefix; ChristmasSalePack_1, with None, gets Close and the
// localized text.
Spec Seasonal(TypePackIAP pack, std::string_view name, TypeConfigSale season, Spec::CountLine count) {
  Spec spec = Box(pack, name, Spec::CloseStyle::ToButton,
                  count == Spec::CountLine::None ? Spec::AfterPurchase::Close : Spec::AfterPurchase::CloseWhenBought);
  spec.pricesInInit = true;
  spec.season = season;
  spec.countdown = season == TypeConfigSale::Christmas ? Spec::Countdown::SeasonalLocalized : Spec::Countdown::SeasonalFixed;
  spec.count = count;
  return spec;
}

std::vector<Spec> MakeSpecs() {
  using C = Spec::CloseStyle;
  using A = Spec::AfterPurchase;
  std::vector<Spec> specs;
  Spec starter = Box(TypePackIAP::StarterPack, "StarterPackBox", C::Own, A::CloseWithSound);
  starter.pricesInInit = true;
  specs.push_back(starter);
  specs.push_back(Box(TypePackIAP::ThreeSkinBirdPack, "ThreeSkinBirdPackBox", C::Own, A::CloseWithSound));
  specs.push_back(Box(TypePackIAP::TwoBranchThemePack, "TwoBranchThemePackBox", C::Own, A::Close));
  Spec removeAds = Box(TypePackIAP::BigRemoveAdsPack, "BigRemoveAdsPackBox", C::Tap, A::Close);
  removeAds.followsLanguage = true;
  specs.push_back(removeAds);
  Spec birds = Box(TypePackIAP::SaleWeekend_1_Pack, "SaleWeekend1PackBox", C::Tap, A::Close);
  birds.pictures = Spec::Pictures::WeekendBirds;
  specs.push_back(birds);
  Spec branches = Box(TypePackIAP::SaleWeekend_2_Pack, "SaleWeekend2PackBox", C::Tap, A::Close);
  branches.pictures = Spec::Pictures::WeekendBranchesThemes;
  specs.push_back(branches);
  specs.push_back(Box(TypePackIAP::SaleWeekend_3_Pack, "SaleWeekend3PackBox", C::Tap, A::Close));
  Spec set = Box(TypePackIAP::SetSkinInOddWeekdayPack, "SetSkinPackBox", C::Tap, A::Close);
  set.pictures = Spec::Pictures::SetSkin;
  specs.push_back(set);
  specs.push_back(Seasonal(TypePackIAP::HalloweenSalePack_1, "HalloweenSalePack1Box", TypeConfigSale::Halloween,
                           Spec::CountLine::None));
  specs.push_back(Seasonal(TypePackIAP::HalloweenSalePack_2, "HalloweenSalePack2Box", TypeConfigSale::Halloween,
                           Spec::CountLine::TrickOrTreat));
  specs.push_back(Seasonal(TypePackIAP::BlackFridaySalePack_1, "BlackFridaySalePack1Box", TypeConfigSale::BlackFriday,
                           Spec::CountLine::None));
  specs.push_back(Seasonal(TypePackIAP::BlackFridaySalePack_2, "BlackFridaySalePack2Box", TypeConfigSale::BlackFriday,
                           Spec::CountLine::Deals));
  specs.push_back(Seasonal(TypePackIAP::ChristmasSalePack_1, "ChristmasSalePack1Box", TypeConfigSale::Christmas,
                           Spec::CountLine::None));
  specs.push_back(Seasonal(TypePackIAP::ChristmasSalePack_2, "ChristmasSalePack2Box", TypeConfigSale::Christmas,
                           Spec::CountLine::Wish));
  Spec reindeer = Seasonal(TypePackIAP::ChristmasSalePack_3, "ChristmasSalePack3Box", TypeConfigSale::Christmas,
                           Spec::CountLine::None);
  // Undoes two of Seasonal's choices: this box has no single price to set, and buying one part
  // must not close it while others are still for sale.
  reindeer.pricesInInit = false;
  reindeer.reindeerParts = true;
  reindeer.afterPurchase = A::CloseWhenReindeerOwned;
  specs.push_back(reindeer);
  return specs;
}

// The live box of each pack, per engine.
struct LiveBoxes {
  // An entry can outlast its box, so read it through instance(), which checks the box; Setup
  // overwrites a stale one.
  std::map<TypePackIAP, engine::Ref<PackBox>> boxes;
};

PackController* Offers() { return PackController::Instance(); }

}  // namespace

std::string PackBoxSpec::TemplatePath() const { return std::string(kTemplateFolder) + std::string(name); }

// The list is never changed after the first call, so the pointers PackBoxSpecOf hands out stay
// valid.
const std::vector<PackBoxSpec>& PackBoxSpecs() {
  static const std::vector<PackBoxSpec> specs = MakeSpecs();
  return specs;
}

const PackBoxSpec* PackBoxSpecOf(TypePackIAP pack) {
  const std::vector<PackBoxSpec>& specs = PackBoxSpecs();
  auto found = std::find_if(specs.begin(), specs.end(), [&](const PackBoxSpec& spec) { return spec.pack == pack; });
  return found == specs.end() ? nullptr : &*found;
}

PackBox* PackBox::instance(TypePackIAP pack) {
  if (!engine::Engine::HasCurrent()) return nullptr;
  LiveBoxes& live = engine::Engine::Current().Extension<LiveBoxes>();
  auto found = live.boxes.find(pack);
  PackBox* box = found == live.boxes.end() ? nullptr : found->second.get();
  // A box already being destroyed counts as gone, so Setup builds a new one instead of reviving
  // it.
  return box && !box->object().destroying() ? box : nullptr;
}

PackBox* PackBox::Setup(TypePackIAP pack, bool, std::function<void()>) {
  PackBox* box = instance(pack);
  if (!box) {
    const PackBoxSpec* spec = PackBoxSpecOf(pack);
    if (!spec) return nullptr;
    engine::Engine& world = engine::Engine::Current();
    engine::Object* top = world.resources().Instantiate(spec->TemplatePath());
    box = top ? top->GetComponent<PackBox>() : nullptr;
    if (!box) {
      engine::Log::Error("Offers: the template \"" + spec->TemplatePath() + "\" holds no pack box");
      // Without this the useless object would stay in the scene, one more for each failed attempt.
      if (top) top->Destroy();
      return nullptr;
    }
    world.Extension<LiveBoxes>().boxes[pack] = box->RefAs<PackBox>();
  }
  if (!box->inited_) {
    // Set before Init runs, so a nested Setup for the same pack cannot bind the buttons twice.
    box->inited_ = true;
    box->Init();
  }
  box->InitState();
  return box;
}

void PackBox::Init() {
  if (spec.reindeerParts) {
    screen_parts::Bind(buyBirdBtn, *this, &PackBox::OnClickBuyBird);
    screen_parts::Bind(buyThemeBtn, *this, &PackBox::OnClickBuyTheme);
    screen_parts::Bind(buyBranchBtn, *this, &PackBox::OnClickBuyBranch);
  } else {
    screen_parts::Bind(buyBtn, *this, &PackBox::OnClickBuyProduct);
  }
  // Own binds Close directly, because Close plays the click sound itself for that style. The other
  // styles get the sound from OnClickClose, which leaves their Close, and so the back key, silent.
  if (spec.close == PackBoxSpec::CloseStyle::Own) {
    screen_parts::Bind(closeBtn, *this, &PackBox::Close);
  } else {
    screen_parts::Bind(closeBtn, *this, &PackBox::OnClickClose);
  }
  if (spec.pictures == PackBoxSpec::Pictures::SetSkin) sale_pictures::ChangeIcon(engine(), setSkin);
  if (spec.pricesInInit) SetPrice();
  if (spec.followsLanguage) {
    Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::CHANGE_LANGUAGE,
                                                             {this, &PackBox::OnLanguageChanged}));
  }
}

void PackBox::InitState() {
  // Looked up afresh on each opening. With no row the method stops here, and the texts and
  // pictures stay as they were.
  salePackDataModel = SalePackDatabase::Of(engine()).GetPack(spec.pack);
  const SalePackDataModel* sale = salePackDataModel;
  if (!sale) return;
  sale->SetTimeShowHomeNow();
  if (spec.pictures == PackBoxSpec::Pictures::WeekendBirds) sale_pictures::ShowRandomBirds(engine(), skins);
  if (spec.pictures == PackBoxSpec::Pictures::WeekendBranchesThemes) {
    sale_pictures::ShowRandomBranchTheme(engine(), branchThemes);
  }
  remainTime = static_cast<float>(sale->GetRemainTime());
  // The parts have their own buttons and prices, so the single price and the count line below do
  // not apply.
  if (spec.reindeerParts) {
    ShowReindeerParts();
    return;
  }
  SetPrice();
  if (spec.count != PackBoxSpec::CountLine::None) SetNumOfBuy();
}

// Runs from Init, from InitState and when the store reports ready, so it has to cope with being
// early: with no sale row (when the spec needs one), no store row or no controller it leaves the
// texts alone. Boxes with pricesInInit go by spec.pack because Init runs before InitState has
// looked up the sale row.
void PackBox::SetPrice() {
  if (spec.reindeerParts) return;
  // The boxes whose prices wait for their sale pack find the pack by it.
  if (!spec.pricesInInit && !salePackDataModel) return;
  const TypePackIAP pack = spec.pricesInInit ? spec.pack : salePackDataModel->typePackIAP;
  const IAPPack* row = IAPDatabase::Of(engine()).GetPack(pack);
  IapController* iap = IapController::Instance();
  if (!row || !iap) return;
  // The undiscounted price comes from a second product id. Boxes with a count line have no label
  // for it.
  if (spec.count == PackBoxSpec::CountLine::None) SetText(defaultPriceTxt, iap->GetPrice(row->ProductID_Origin()));
  SetText(priceTxt, iap->GetPrice(row->ProductID()));
}

// With RemainPurchase() at 2 and buyTimes at 3 the Deals line ends in a highlighted 2/3. A pack
// without buyMany keeps its label untouched.
void PackBox::SetNumOfBuy() {
  const SalePackDataModel* sale = salePackDataModel;
  if (!sale || !sale->buyMany) return;
  const std::string count = std::to_string(sale->RemainPurchase());
  const std::string times = std::to_string(sale->buyTimes);
  switch (spec.count) {
    case PackBoxSpec::CountLine::TrickOrTreat:
      SetText(numOfBuyTxt, std::string(kTrickOrTreat) + count + "/" + times + std::string(kCountEnd));
      break;
    case PackBoxSpec::CountLine::Deals:
      SetText(numOfBuyTxt, std::string(kDeals) + count + "/" + times + std::string(kCountEnd));
      break;
    case PackBoxSpec::CountLine::Wish:
      SetText(numOfBuyTxt, shell::LocalizeFormat("s_wish", sale->RemainPurchase(), sale->buyTimes));
      break;
    case PackBoxSpec::CountLine::None:
      break;
  }
}

// Does not close the box: that waits for BUY_PRODUCT_SUCCESS to reach UpdateState.
void PackBox::OnClickBuyProduct() {
  shell::PlayClickSound();
  if (IapController* iap = IapController::Instance()) iap->BuyProduct(spec.pack);
}

void PackBox::OnClickClose() {
  shell::PlayClickSound();
  if (spec.close == PackBoxSpec::CloseStyle::ToButton) {
    const PackController* offers = Offers();
    // A null target is fine here: DoCloseToPoint then closes without the shrink.
    CloseToPoint(offers ? offers->PackItemObject() : nullptr);
    return;
  }
  CloseInBase();
}

// AfterPurchase::CloseWithSound also ends here, and is heard only if the spec's close style is
// Own, as it is in both rows that use it.
void PackBox::Close() {
  if (spec.close == PackBoxSpec::CloseStyle::Own) shell::PlayClickSound();
  CloseInBase();
}

void PackBox::UpdateState() {
  // The game is brought up to date before the switch, since most of its branches may close the
  // box.
  screen_parts::ReloadSkinsInPlay();
  screen_parts::RefreshGameScreen();
  if (spec.pictures == PackBoxSpec::Pictures::SetSkin) sale_pictures::ChangeIcon(engine(), setSkin);
  switch (spec.afterPurchase) {
    case PackBoxSpec::AfterPurchase::CloseWithSound:
      Close();
      return;
    case PackBoxSpec::AfterPurchase::Close:
      CloseInBase();
      return;
    case PackBoxSpec::AfterPurchase::CloseWhenBought:
      // Rewritten before the test, so a box that stays open already shows the new count.
      SetNumOfBuy();
      if (salePackDataModel && salePackDataModel->IsPurchased()) CloseInBase();
      return;
    case PackBoxSpec::AfterPurchase::CloseWhenReindeerOwned:
      // Swaps the bought part's button for its check, and restarts the show-again delay as an
      // opening does. AllReindeerOwned asks the databases itself, so the closing test works even
      // when InitState found no sale row.
      InitState();
      if (AllReindeerOwned()) CloseInBase();
      return;
  }
}

std::string PackBox::CountdownText(int64_t seconds) const {
  return shell::LocalizeFormat("s_timeleft", SalePackDataModel::GetRemainTimeFormat(seconds));
}

// Uses the offer's own seconds, which suits the one spec that follows the language: its countdown
// is Offer.
void PackBox::OnLanguageChanged() { SetText(timeTxt, CountdownText(static_cast<int64_t>(remainTime))); }

void PackBox::ShowCountdown() {
  const SalePackDataModel* sale = salePackDataModel;
  if (!sale) return;
  const int64_t seconds = static_cast<int64_t>(remainTime);
  // Gets the offer's seconds in seasonal boxes too, although their text below runs to the season's
  // end date. The fraction is cut off, so 0.9 seconds left is passed as 0.
  sale->CheckEndSale(seconds);
  if (spec.countdown == PackBoxSpec::Countdown::Offer) {
    SetText(timeTxt, CountdownText(seconds));
    return;
  }
  const PackController* offers = Offers();
  const SalePackConfig* record = offers ? offers->SeasonalConfig(spec.season) : nullptr;
  // A missing record counts as 0 seconds left, which hides the label just as a finished season
  // does.
  const int64_t remaining =
      record ? shell::TimeManager::CaculateTime2(device::UnbiasedClock::Current().Now(), record->end_date) : 0;
  if (remaining <= 0) {
    SetShown(timeTxt, false);
    return;
  }
  SetShown(timeTxt, true);
  if (spec.countdown == PackBoxSpec::Countdown::SeasonalFixed) {
    SetText(timeTxt, std::string(kTimeLeftPrefix) + shell::TimeManager::ShowTime3(remaining));
  } else {
    SetText(timeTxt, CountdownText(remaining));
  }
}

// The clamp stops the count at zero: 0.01 seconds left and a frame of 0.016 give 0, not a negative
// time.
void PackBox::OnFrame() {
  // Real seconds: the offer's end does not follow the game's speed.
  remainTime = std::max(0.0f, remainTime - engine().time().unscaledDeltaTime());
  ShowCountdown();
}

void PackBox::OnShown() {
  BaseBox::OnShown();
  if (!spec.reindeerParts) {
    if (IapController* iap = IapController::Instance()) {
      // Holds a Ref rather than `this`, so a store that becomes ready after the box is destroyed
      // finds nothing to update.
      storeReady_ = iap->SubscribeReady([ref = RefAs<PackBox>()] {
        if (PackBox* live = ref.get()) live->SetPrice();
      });
    }
  }
  if (spec.pictures == PackBoxSpec::Pictures::SetSkin) sale_pictures::ChangeIcon(engine(), setSkin);
  // Taken here and dropped in OnHidden, so a hidden box does not answer purchases made elsewhere.
  purchases_ = shell::EventDispatcher::Instance().RegisterListener(shell::EventID::BUY_PRODUCT_SUCCESS,
                                                                   {this, &PackBox::UpdateState});
}

void PackBox::OnHidden() {
  BaseBox::OnHidden();
  storeReady_.Dispose();
  purchases_.Dispose();
}

void PackBox::DoCloseToPoint(engine::Object* target) {
  engine::Object* panel = mainPanel.get();
  if (!target || !panel) {
    DoClose();
    return;
  }
  // Earlier tweens on the panel would otherwise pull against the two started below.
  engine().tweens().KillTarget(panel);
  // Read before the move starts; by the time it completes the panel sits on the button.
  const engine::Vec3 home = panel->localPosition();
  engine::Tween::Move(panel, target->position(), kCloseToPointSeconds).SetUnscaled();
  engine::Tween::Scale(panel, 0.0f, kCloseToPointSeconds)
      .SetUnscaled()
      .OnComplete([ref = RefAs<PackBox>(), home] {
        PackBox* box = ref.get();
        if (!box) return;
        // Closes first, so the panel does not jump back to full size while the box is still open.
        // The reset is needed because Setup reuses this box, whose panel would otherwise still be
        // at scale 0 on the button.
        box->DoClose();
        if (engine::Object* p = box->mainPanel.get()) {
          p->SetLocalPosition(home);
          p->SetLocalScale(1.0f);
        }
      });
}

void PackBox::OnClickBuyBird() {
  shell::PlayClickSound();
  if (IapController* iap = IapController::Instance()) iap->BuyProductNotInapp(TypePackIAP::BirdSkinChristmasReindeerPack, true);
}

void PackBox::OnClickBuyTheme() {
  shell::PlayClickSound();
  if (IapController* iap = IapController::Instance()) iap->BuyProductNotInapp(TypePackIAP::ThemeChristmasReindeerPack, true);
}

void PackBox::OnClickBuyBranch() {
  shell::PlayClickSound();
  if (IapController* iap = IapController::Instance()) {
    iap->BuyProductNotInapp(TypePackIAP::BranchChristmasReindeerPack, true);
  }
}

// Each part shows either its buy button or its check, never both; the template puts the two in the
// same spot.
void PackBox::ShowReindeerParts() {
  const bool bird = BirdSkinDatabase::Of(engine()).OwnedBirdSkin(GiftType::BirdSkinChristmasReindeer);
  const bool theme = ThemeSkinDatabase::Of(engine()).OwnedThemeSkin(kReindeer);
  const bool branch = BranchSkinDatabase::Of(engine()).OwnedBranchSkin(kReindeer);
  SetShown(birdCheckIcon, bird);
  SetShown(buyBirdBtn, !bird);
  SetShown(themeCheckIcon, theme);
  SetShown(buyThemeBtn, !theme);
  SetShown(branchCheckIcon, branch);
  SetShown(buyBranchBtn, !branch);
}

bool PackBox::AllReindeerOwned() const {
  return BirdSkinDatabase::Of(engine()).OwnedBirdSkin(GiftType::BirdSkinChristmasReindeer) &&
         ThemeSkinDatabase::Of(engine()).OwnedThemeSkin(kReindeer) &&
         BranchSkinDatabase::Of(engine()).OwnedBranchSkin(kReindeer);
}

void RegisterPackBoxes(engine::Engine& engine) {
  // The openers load boxes by template path, so the templates are registered along with them. An
  // opener keeps only the pack and does nothing when Setup returns nullptr.
  RegisterPackBoxTemplates(engine);
  std::map<TypePackIAP, std::function<void()>>& openers = PackController::PackBoxes(engine);
  for (const PackBoxSpec& spec : PackBoxSpecs()) {
    openers[spec.pack] = [pack = spec.pack] {
      if (PackBox* box = PackBox::Setup(pack)) box->Show();
    };
  }
}

}  // namespace economy
