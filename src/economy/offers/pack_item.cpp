/*
 * Shows the current sale pack on the gameplay button and runs its countdown. ChangePack takes the
 * pack and sets remainTime, either from the pack or from the end date of its seasonal record.
 * OnFrame counts that copy down, reports it to the pack through CheckEndSale and rewrites the
 * text. Init attaches the tap handler, which asks the offers root to open the pack's box.
 */
#include "economy/offers/pack_item.h"

#include <algorithm>

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_config.h"
#include "economy/offers/sale_pack_data_model.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"

namespace economy {
namespace {

constexpr double kDay = 86400;

void ShowText(const engine::Ref<ui::Text>& text, bool shown) {
  if (ui::Text* t = text.get()) t->object().SetActive(shown);
}

}  // namespace

void PackItem::Init() {
  if (ui::Button* button = showBtn.get()) {
    // Init may run again at a later binding; without clearing, one tap would then call the handler
    // twice.
    button->onClick.RemoveAllListeners();
    // The handler holds a reference and not a bare pointer, so a tap after the item is gone does
    // nothing.
    Keep(button->onClick.AddListener([ref = RefAs<PackItem>()] {
      if (PackItem* live = ref.get()) live->OnClickShowPack();
    }));
  }
  ActiveBody();
}

void PackItem::ChangePack(const SalePackDataModel* salePack) {
  currentSalePack = salePack;
  if (!salePack) return;
  ShowText(timeTxt, true);
  if (ui::Image* picture = icon.get()) picture->sprite = salePack->icon;
  if (salePack->typeSale != TypeSale::Config) {
    remainTime = static_cast<double>(salePack->GetRemainTime());
    return;
  }
  // A seasonal pack counts down to its record's end, and shows nothing once
  // that is past.
  const PackController* offers = PackController::Instance();
  const SalePackConfig* record = offers ? offers->SeasonalConfig(salePack->typeConfigSale) : nullptr;
  remainTime = record ? static_cast<double>(shell::TimeManager::CaculateTime2(device::UnbiasedClock::Current().Now(),
                                                                              record->end_date))
                      : -1;
  // Without a record the time is -1 and the countdown is hidden, as for an end already past. The
  // next OnFrame raises it to 0 and passes that to CheckEndSale.
  if (remainTime < 0) ShowText(timeTxt, false);
}

void PackItem::ActiveBody() { object().SetActive(true); }

void PackItem::DeactivateBody() { object().SetActive(false); }

void PackItem::OnClickShowPack() {
  shell::PlayClickSound();
  if (!currentSalePack) return;
  if (const PackController* offers = PackController::Instance()) offers->OpenPackBox(currentSalePack->typePackIAP);
}

void PackItem::OnFrame() {
  // Real seconds: the offer's end does not follow the game's speed.
  remainTime = std::max(0.0, remainTime - engine().time().unscaledDeltaTime());
  if (!currentSalePack) return;
  // The fraction is cut off, so 59.9 counts as 59, and the pack is told 0 as soon as less than one
  // second is left.
  const auto seconds = static_cast<int64_t>(remainTime);
  currentSalePack->CheckEndSale(seconds);
  ui::Text* text = timeTxt.get();
  if (!text) return;
  const std::string left = SalePackDataModel::GetRemainTimeFormat(seconds);
  // From 86400 seconds up the time is set into the localized phrase; below that it stands alone.
  text->SetText(remainTime < kDay ? left : shell::LocalizeFormat("s_end_in", left));
}

}  // namespace economy
