/*
 * Picks the skin pack of the day, with one controller for Sunday and one for the other days, and
 * puts it on offer through the root they are bound to. Init reads the weekday first; HandleGetPack
 * then takes the pack id stored in the profile, or draws a new one and stores it. CheckActive,
 * ShowPopup and LoadPack work on the resulting packModel and do nothing while it is null. LoadPack
 * runs on each purchase success and withdraws a pack when too few skins remain.
 */
#include "economy/offers/week_pack_controllers.h"

#include <optional>
#include <string>

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_data_model.h"
#include "economy/offers/sale_pack_database.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/set_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/storage/prefs.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

constexpr int kSunday = 0;

// The day's choice as stored: the pack id as JSON (a number).
std::string WritePackId(TypePackIAP type) { return shell::DumpJson(shell::Json(static_cast<int32_t>(type))); }

// A text that is not an integer in 32-bit range is reported and gives null. HandleGetPack does not
// draw again then, because the stored value is not empty, so there is no offer until it is
// emptied.
const SalePackDataModel* ReadPackId(std::string_view key, std::string_view stored) {
  std::optional<shell::Json> json = shell::ParseStoredJson(key, stored);
  if (!json || !json->is_number_integer() || !shell::JsonNumberFits<int32_t>(*json)) {
    shell::VersionedPrefs::ReportBadValue(key, "holds no pack id");
    return nullptr;
  }
  return SalePackDatabase::Current().GetPack(static_cast<TypePackIAP>(json->get<int32_t>()));
}

// Counts by drawing: a size below count means fewer than count skins are left. The drawn skins
// themselves are thrown away.
size_t Birds(int count) { return BirdSkinDatabase::Current().GetRandomListIAPBirdSkin(count).size(); }
size_t Branches(int count) { return BranchSkinDatabase::Current().GetRandomListIAPBranch(count).size(); }
size_t Themes(int count) { return ThemeSkinDatabase::Current().GetRandomListIAPTheme(count).size(); }

}  // namespace

// Must run before HandleGetPack, whose weekday draw depends on todayOfWeek. The day is read once
// and holds until the next Init. The listener names the virtual LoadPack, so a purchase reaches
// the override of the actual controller.
void WeekPackController::StartDay(PackController& offers) {
  PackBaseController::Init(offers);
  todayOfWeek = device::UnbiasedClock::Current().Now().dayOfWeek();
  purchases_ = shell::EventDispatcher::Instance().RegisterListener(shell::EventID::BUY_PRODUCT_SUCCESS,
                                                                   {this, &WeekPackController::LoadPack});
}

void WeekPackController::CheckActive() {
  PackBaseController::CheckActive();
  PackController* offers = root();
  if (!packModel || !offers) return;
  if (shell::UseProfile::Current().CurrentLevel() < packModel->LevelUnlock()) return;
  // Tested before the day, so a bought pack is taken off even on a day when this controller offers
  // nothing.
  if (packModel->IsPurchased()) {
    offers->RemovePlainly(packModel->typePackIAP);
    return;
  }
  if (!OffersToday()) return;
  // Whether enough skins are left was the choice's test (and is LoadPack's).
  offers->ActivatePack(*this);
}

void WeekPackController::ShowPopup() {
  PackController* offers = root();
  if (!packModel || !offers) return;
  switch (packModel->typePackIAP) {
    case TypePackIAP::SaleWeekend_1_Pack:
    case TypePackIAP::SaleWeekend_2_Pack:
    case TypePackIAP::SaleWeekend_3_Pack:
    case TypePackIAP::ThreeSkinBirdPack:
    case TypePackIAP::TwoBranchThemePack:
    case TypePackIAP::SetSkinInOddWeekdayPack:
      offers->OpenPackBox(packModel->typePackIAP);
      return;
    // A stored id can name any pack in the table; kinds outside the week's offers open nothing.
    default:
      return;
  }
}

// ---- the weekend ----

void WeekendPackController::Init(PackController& offers) {
  StartDay(offers);
  if (todayOfWeek == kSunday) HandleGetPack();
}

void WeekendPackController::HandleGetPack() {
  shell::UseProfile profile = shell::UseProfile::Current();
  const std::string stored = profile.CurrentPackWeekend();
  if (!stored.empty()) {
    // The day's choice and the skins stored with it stay.
    packModel = ReadPackId(shell::StringHelper::CURRENT_PACK_WEEKEND, stored);
    return;
  }
  // When no pack can be drawn nothing is stored, so the next call draws again.
  packModel = SalePackDatabase::Of(engine()).GetRandomWeekendPack();
  if (!packModel) return;
  // The choice and the skins its pack will grant are one change.
  engine::Prefs::Group group(engine().prefs());
  // A pack already on offer keeps the skins it showed.
  if (packModel->typePackIAP == TypePackIAP::SaleWeekend_2_Pack && !packModel->IsActivated()) {
    // IAPPack::Claim reads these lists back for this pack, so the player gets the skins chosen
    // here.
    profile.SetRandomBranchSaleWeekend2(shell::WriteJsonList(BranchSkinDatabase::Of(engine()).GetRandomListIAPBranch(2)));
    profile.SetRandomThemeSaleWeekend2(shell::WriteJsonList(ThemeSkinDatabase::Of(engine()).GetRandomListIAPTheme(2)));
  }
  if (packModel->typePackIAP == TypePackIAP::SaleWeekend_1_Pack && !packModel->IsActivated()) {
    profile.SetRandomBirdSkinSaleWeekend1(
        shell::WriteJsonList(BirdSkinDatabase::Of(engine()).GetRandomListIAPBirdSkin(3)));
  }
  profile.SetCurrentPackWeekend(WritePackId(packModel->typePackIAP));
}

// SaleWeekend_3_Pack matches neither test below and is not withdrawn here. The bird pack stored 3
// skins: with 3 left Birds(4) gives 3 and the pack goes, with 4 left it stays.
void WeekendPackController::LoadPack() {
  PackController* offers = root();
  if (!packModel || !offers) return;
  if (shell::UseProfile::Current().CurrentLevel() < packModel->LevelUnlock()) return;
  const TypePackIAP pack = packModel->typePackIAP;
  // Kept by one skin more than the choice needed.
  if ((pack == TypePackIAP::SaleWeekend_2_Pack && Branches(3) <= 2 && Themes(3) <= 2) ||
      (pack == TypePackIAP::SaleWeekend_1_Pack && Birds(4) <= 3)) {
    offers->RemovePlainly(pack);
  }
}

// ---- the weekdays ----

void InWeekPackController::Init(PackController& offers) {
  StartDay(offers);
  HandleGetPack();
}

void InWeekPackController::HandleGetPack() {
  shell::UseProfile profile = shell::UseProfile::Current();
  const std::string stored = profile.CurrentPackInWeek();
  if (!stored.empty()) {
    packModel = ReadPackId(shell::StringHelper::CURRENT_PACK_IN_WEEK, stored);
    return;
  }
  const SalePackDatabase& table = SalePackDatabase::Of(engine());
  // Monday (1) uses GetRandomEvenWeekdayPack and Tuesday (2) GetRandomOddWeekdayPack, whatever the
  // names suggest; Sunday (0) falls to default and stores nothing.
  switch (todayOfWeek) {
    case 1:
    case 3:
    case 5:
      packModel = table.GetRandomEvenWeekdayPack();
      break;
    case 2:
    case 4:
    case 6:
      packModel = table.GetRandomOddWeekdayPack();
      break;
    default:
      packModel = nullptr;
      break;
  }
  if (!packModel) return;
  engine::Prefs::Group group(engine().prefs());
  profile.SetCurrentPackInWeek(WritePackId(packModel->typePackIAP));
  // Only the set is fixed ahead of time. Random skins of the other weekday packs are drawn in
  // IAPPack::Claim, at the moment of the claim.
  if (packModel->typePackIAP != TypePackIAP::SetSkinInOddWeekdayPack) return;
  if (std::optional<SetSkin> set = SetSkinDatabase::Of(engine()).GetRandomSetSkinData()) {
    profile.SetCurrentRandomSetSkin(shell::DumpJson(shell::Json(*set)));
  }
}

void InWeekPackController::LoadPack() {
  PackController* offers = root();
  if (!packModel || !offers) return;
  const TypePackIAP pack = packModel->typePackIAP;
  switch (pack) {
    case TypePackIAP::SetSkinInOddWeekdayPack: {
      const SetSkinDatabase& sets = SetSkinDatabase::Of(engine());
      const std::optional<SetSkin> set = SetSkinDatabase::ReadStored(shell::UseProfile::Current());
      if (!set) {
        offers->RemovePlainly(pack);
        return;
      }
      const SetSkinData parts = sets.GetSetSkinData(*set);
      // A set counts as bought only when all three parts have a row and the set is fully owned.
      // The purchased mark then makes CheckActive keep the pack off instead of putting it back.
      if (parts.bird && parts.branch && parts.theme && sets.IsFullyOwned(*set)) {
        packModel->SetIsPurchased(true);
        offers->RemovePlainly(pack);
        return;
      }
      if (!sets.HasSetSkin()) offers->RemovePlainly(pack);
      return;
    }
    case TypePackIAP::TwoBranchThemePack:
      // Either list running short is enough here: with 3 branches but only 2 themes left, the pack
      // goes.
      if (Branches(3) != 3 || Themes(3) != 3) offers->RemovePlainly(pack);
      return;
    case TypePackIAP::ThreeSkinBirdPack:
      if (Birds(4) != 4) offers->RemovePlainly(pack);
      return;
    default:
      return;
  }
}

}  // namespace economy
