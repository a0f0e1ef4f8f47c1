/*
 * Runs the daily sale of the skin tabs: it draws some bird, branch and theme skins, stores their
 * keys in the profile and shows them in slots. InitState reads the stored keys back, draws again
 * when the day has changed, and fills the slots for the tab open in the box. A slot pairs a store
 * cell with an ad cell at the same index and shows one of them. The Random methods draw and store,
 * the Spawn methods show what is already picked, and a rewarded ad redraws the open tab alone.
 * Init comes first, since it keeps the box that names the tab.
 */
#include "economy/screens/shop/shop_sale_item_controller.h"

#include <string>

#include "economy/rewards/root_services.h"
#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/shop_box.h"
#include "economy/screens/shop/shop_pack_item.h"
#include "economy/screens/shop/shop_special_item.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"

namespace economy {

using screen_parts::SetShown;

namespace {

// The stored draw time, the new-day test and the countdown all read this clock, so they agree on
// when a day ends.
device::DateTime Now() { return device::UnbiasedClock::Current().Now(); }

}  // namespace

// Compares the starts of the two days, not the time between them: 23:50 and 00:10 are only 20
// minutes apart but count as a new day, while 00:10 and 23:50 of one date do not. Because the test
// is for inequality, a clock that has gone back a day also counts as new.
bool ShopSaleItemController::IsNewDay(const device::DateTime& lastDraw, const device::DateTime& now) {
  return shell::TimeManager::ParseTimeStartDay(lastDraw) != shell::TimeManager::ParseTimeStartDay(now);
}

void ShopSaleItemController::Init(ShopBox& owner) {
  controller = owner.RefAs<ShopBox>();
  screen_parts::Bind(resetBtn, *this, &ShopSaleItemController::OnClickReset);
}

// The stored picks are loaded before the check because both of its outcomes need them: a new draw
// is handed the previous picks, and without a draw they are what the slots show.
void ShopSaleItemController::InitState() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  tempRandomBirdSkin = shell::ReadJsonList<BirdSkin>(shell::StringHelper::RANDOM_BIRD_SKIN_IN_SHOP, profile.RandomBirdSkinInShop());
  tempRandomBranchSkin = shell::ReadJsonList<int>(shell::StringHelper::RANDOM_BRANCH_IN_SHOP, profile.RandomBranchInShop());
  tempRandomThemeSkin = shell::ReadJsonList<int>(shell::StringHelper::RANDOM_THEME_IN_SHOP, profile.RandomThemeInShop());
  CheckRandomSaleItemNewDay();
}

void ShopSaleItemController::CheckRandomSaleItemNewDay() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  // Worked out once, ahead of the draws: each draw stores the current time, so a test repeated per
  // kind would already fail after the birds. An empty bird entry in the profile also makes a draw
  // due for all three kinds.
  const bool due = IsNewDay(profile.LastTimeResetSalePackShop(), Now()) || profile.RandomBirdSkinInShop().empty();
  if (due) {
    // All three kinds are drawn whichever tab is open, since they share one stored time; a kind
    // left out would keep its old picks for the rest of the day.
    RandomSaleBirdItem(false);
    RandomSaleBranchItem(false);
    RandomSaleThemeItem(false);
  }
  const ShopBox* box = controller.get();
  // The draws above write into the same slots one after another, so the open tab's picks are put
  // back here. Without a box, or on the Pack tab, nothing is spawned.
  switch (box ? box->shopType : ShopType::Pack) {
    case ShopType::Bird:
      SpawnRandomSaleBird();
      break;
    case ShopType::Branch:
      SpawnRandomSaleBranch();
      break;
    case ShopType::Theme:
      SpawnRandomSaleTheme();
      break;
    case ShopType::Pack:
      break;
  }
}

// The two cell lists may differ in length, so each is checked on its own and a missing cell is
// passed over. With special set, the ad cell is shown and the store cell hidden, or the reverse.
void ShopSaleItemController::ShowSlot(size_t slot, bool special) {
  ShopPackItem* store = slot < salePacks.size() ? salePacks[slot].get() : nullptr;
  ShopSpecialItem* forAds = slot < specialItems.size() ? specialItems[slot].get() : nullptr;
  if (store) store->object().SetActive(!special);
  if (forAds) forAds->object().SetActive(special);
  engine::Object* shown = special ? (forAds ? &forAds->object() : nullptr) : (store ? &store->object() : nullptr);
  // The visible cell takes the child position of its slot, so the order on screen follows the
  // order of the picks whichever kind of cell each slot shows.
  if (shown) shown->SetSiblingIndex(static_cast<int>(slot));
}

void ShopSaleItemController::HideSlot(size_t slot) {
  if (slot < salePacks.size()) SetShown(salePacks[slot], false);
  if (slot < specialItems.size()) SetShown(specialItems[slot], false);
}

void ShopSaleItemController::DisableAllItem() {
  for (const auto& cell : salePacks) SetShown(cell, false);
  for (const auto& cell : specialItems) SetShown(cell, false);
}

void ShopSaleItemController::ShowSaleParent() { SetShown(salePacksParent, true); }

void ShopSaleItemController::HideSaleContainer() { SetShown(salePacksParent, false); }

namespace {

// A draw of one kind into the slots: the rows picked, their keys stored.
template <typename Row, typename Key, typename KeyOf, typename Set>
void FillDraw(ShopSaleItemController& sale, const std::vector<const Row*>& rows, std::vector<Key>& picks, KeyOf keyOf,
              Set set, const std::function<void(size_t, bool)>& showSlot, const std::function<void(size_t)>& hideSlot) {
  // The old picks can go now because the draw that used them is already done and its result is in
  // rows. With no rows the list stays empty and the slots are not touched.
  picks.clear();
  if (rows.empty()) return;
  sale.ShowSaleParent();
  // salePacks sets the number of slots. With 4 slots and 3 rows, slots 0 to 2 are filled and their
  // keys kept, and slot 3 is hidden.
  for (size_t i = 0; i < sale.salePacks.size(); ++i) {
    if (i >= rows.size()) {
      hideSlot(i);
      continue;
    }
    const Row& row = *rows[i];
    picks.push_back(keyOf(row));
    // Only the visibility depends on how the skin is bought; the setter below receives both cells
    // of the slot and checks each for null.
    showSlot(i, row.typeBuy == TypeBuy::SpecialVideo);
    ShopPackItem* store = sale.salePacks[i].get();
    ShopSpecialItem* forAds = i < sale.specialItems.size() ? sale.specialItems[i].get() : nullptr;
    set(store, forAds, row, static_cast<int>(i));
  }
}

// The stored picks of one kind into the slots.
template <typename Row, typename Key, typename Lookup, typename Owned, typename Set>
void FillPicks(ShopSaleItemController& sale, const std::vector<Key>& picks, Lookup lookup, Owned owned, Set set,
               const std::function<void(size_t, bool)>& showSlot, const std::function<void(size_t)>& hideSlot) {
  // Without picks the whole container is hidden, so the branch below has to show it again for a
  // tab that has some.
  if (picks.empty()) {
    sale.HideSaleContainer();
    return;
  }
  sale.ShowSaleParent();
  // Slots beyond the picks get no turn in the loop, so they are hidden here: with 2 picks and 3
  // slots, slot 2 stays hidden.
  sale.DisableAllItem();
  for (size_t i = 0; i < picks.size() && i < sale.salePacks.size(); ++i) {
    const Row* row = lookup(picks[i]);
    if (!row) {
      // A pick the catalogue no longer has ends the filling here.
      hideSlot(i);
      return;
    }
    // The picks are not changed here. A skin bought since the draw keeps its slot, and the owned
    // test makes the setter show it as already owned.
    showSlot(i, row->typeBuy == TypeBuy::SpecialVideo);
    ShopPackItem* store = sale.salePacks[i].get();
    ShopSpecialItem* forAds = i < sale.specialItems.size() ? sale.specialItems[i].get() : nullptr;
    set(store, forAds, *row, owned(*row));
  }
}

}  // namespace

// One time serves all three kinds; CheckRandomSaleItemNewDay compares it with the current day.
void ShopSaleItemController::StoreDraw() {
  shell::UseProfile::Current().SetLastTimeResetSalePackShop(Now());
}

// rewardReset picks the way the cells are filled: true, after a watched ad, pops them in by slot
// index, while false, for the daily draw, fills them at once. The branch and theme versions work
// alike, but store an integer id as key instead of a BirdSkin.
void ShopSaleItemController::RandomSaleBirdItem(bool rewardReset) {
  const BirdSkinDatabase& birds = BirdSkinDatabase::Of(engine());
  // Asks for as many rows as there are store cells, and passes the previous picks before FillDraw
  // clears them.
  const auto rows = birds.GetRandomDailySale(static_cast<int>(salePacks.size()), tempRandomBirdSkin);
  FillDraw(
      *this, rows, tempRandomBirdSkin, [](const BirdSkinData& row) { return row.birdSkin; },
      [rewardReset](ShopPackItem* store, ShopSpecialItem* forAds, const BirdSkinData& row, int i) {
        if (rewardReset) {
          if (store) store->SetBirdWithAnimation(row, i);
          if (forAds) forAds->SetBirdWithAnimation(row, i);
        } else {
          if (store) store->SetBird(row);
          if (forAds) forAds->SetBird(row);
        }
      },
      [this](size_t i, bool special) { ShowSlot(i, special); }, [this](size_t i) { HideSlot(i); });
  // FillDraw has refilled the list in place, so it can be stored only now; stored any earlier, the
  // profile would keep the previous picks.
  shell::UseProfile::Current().SetRandomBirdSkinInShop(shell::WriteJsonList(tempRandomBirdSkin));
  StoreDraw();
}

void ShopSaleItemController::RandomSaleBranchItem(bool rewardReset) {
  const BranchSkinDatabase& branches = BranchSkinDatabase::Of(engine());
  const auto rows = branches.GetRandomDailySale(static_cast<int>(salePacks.size()), tempRandomBranchSkin);
  FillDraw(
      *this, rows, tempRandomBranchSkin, [](const BranchSkinData& row) { return row.id; },
      [rewardReset](ShopPackItem* store, ShopSpecialItem* forAds, const BranchSkinData& row, int i) {
        if (rewardReset) {
          if (store) store->SetBranchWithAnimation(row, i);
          if (forAds) forAds->SetBranchWithAnimation(row, i);
        } else {
          if (store) store->SetBranch(row);
          if (forAds) forAds->SetBranch(row);
        }
      },
      [this](size_t i, bool special) { ShowSlot(i, special); }, [this](size_t i) { HideSlot(i); });
  // Stored under the branches' own entry, so redrawing this kind leaves the picks of the other two
  // alone.
  shell::UseProfile::Current().SetRandomBranchInShop(shell::WriteJsonList(tempRandomBranchSkin));
  StoreDraw();
}

void ShopSaleItemController::RandomSaleThemeItem(bool rewardReset) {
  const ThemeSkinDatabase& themes = ThemeSkinDatabase::Of(engine());
  const auto rows = themes.GetRandomDailySale(static_cast<int>(salePacks.size()), tempRandomThemeSkin);
  FillDraw(
      *this, rows, tempRandomThemeSkin, [](const ThemeSkinData& row) { return row.id; },
      [rewardReset](ShopPackItem* store, ShopSpecialItem* forAds, const ThemeSkinData& row, int i) {
        if (rewardReset) {
          if (store) store->SetThemeWithAnimation(row, i);
          if (forAds) forAds->SetThemeWithAnimation(row, i);
        } else {
          if (store) store->SetTheme(row);
          if (forAds) forAds->SetTheme(row);
        }
      },
      [this](size_t i, bool special) { ShowSlot(i, special); }, [this](size_t i) { HideSlot(i); });
  shell::UseProfile::Current().SetRandomThemeInShop(shell::WriteJsonList(tempRandomThemeSkin));
  StoreDraw();
}

void ShopSaleItemController::SpawnRandomSaleBird() {
  const BirdSkinDatabase& birds = BirdSkinDatabase::Of(engine());
  // The reset button is offered only while the database still reports a bird to buy, in the store
  // or for several ads. This is settled before the picks are looked at, so it holds for an empty
  // list too.
  SetShown(resetBtn, birds.HasBirdInappCanBuy() || birds.HasBirdSpecialVideoCanBuy());
  // The lambdas may capture the database by reference because FillPicks calls them before it
  // returns and keeps none of them.
  FillPicks<BirdSkinData>(
      *this, tempRandomBirdSkin, [&](const BirdSkin& key) { return birds.GetBirdSkinData(key); },
      [&](const BirdSkinData& row) { return birds.OwnedBirdSkin(row.birdSkin); },
      [](ShopPackItem* store, ShopSpecialItem* forAds, const BirdSkinData& row, bool owned) {
        if (owned) {
          if (store) store->SetGrayBird(row);
          if (forAds) forAds->SetGrayBird(row);
        } else {
          if (store) store->SetBird(row);
          if (forAds) forAds->SetBird(row);
        }
      },
      [this](size_t i, bool special) { ShowSlot(i, special); }, [this](size_t i) { HideSlot(i); });
}

void ShopSaleItemController::SpawnRandomSaleBranch() {
  const BranchSkinDatabase& branches = BranchSkinDatabase::Of(engine());
  SetShown(resetBtn, branches.HasBranchInappCanBuy() || branches.HasBranchSpecialVideoCanBuy());
  FillPicks<BranchSkinData>(
      *this, tempRandomBranchSkin, [&](int id) { return branches.GetBranchSkinData(id); },
      [&](const BranchSkinData& row) { return branches.OwnedBranchSkin(row.id); },
      [](ShopPackItem* store, ShopSpecialItem* forAds, const BranchSkinData& row, bool owned) {
        if (owned) {
          if (store) store->SetGrayBranch(row);
          if (forAds) forAds->SetGrayBranch(row);
        } else {
          if (store) store->SetBranch(row);
          if (forAds) forAds->SetBranch(row);
        }
      },
      [this](size_t i, bool special) { ShowSlot(i, special); }, [this](size_t i) { HideSlot(i); });
}

void ShopSaleItemController::SpawnRandomSaleTheme() {
  const ThemeSkinDatabase& themes = ThemeSkinDatabase::Of(engine());
  SetShown(resetBtn, themes.HasThemeInappCanBuy() || themes.HasThemeSpecialVideoCanBuy());
  // Themes are looked up by the stored id; an id without a row stops the filling at its slot, and
  // the slots after it stay hidden.
  FillPicks<ThemeSkinData>(
      *this, tempRandomThemeSkin, [&](int id) { return themes.GetThemeData(id); },
      [&](const ThemeSkinData& row) { return themes.OwnedThemeSkin(row.id); },
      [](ShopPackItem* store, ShopSpecialItem* forAds, const ThemeSkinData& row, bool owned) {
        if (owned) {
          if (store) store->SetGrayTheme(row);
          if (forAds) forAds->SetGrayTheme(row);
        } else {
          if (store) store->SetTheme(row);
          if (forAds) forAds->SetTheme(row);
        }
      },
      [this](size_t i, bool special) { ShowSlot(i, special); }, [this](size_t i) { HideSlot(i); });
}

// The tab is read when the ad has been rewarded, not when the button was pressed. The Pack tab has
// nothing to draw.
void ShopSaleItemController::RandomSaleItem() {
  if (salePacks.empty()) engine::Log::Error("List Pack Empty!");
  const ShopBox* box = controller.get();
  switch (box ? box->shopType : ShopType::Pack) {
    case ShopType::Bird:
      RandomSaleBirdItem(true);
      break;
    case ShopType::Branch:
      RandomSaleBranchItem(true);
      break;
    case ShopType::Theme:
      RandomSaleThemeItem(true);
      break;
    case ShopType::Pack:
      break;
  }
}

void ShopSaleItemController::OnClickReset() {
  shell::PlayClickSound();
  // The ad can outlast this object, so both callbacks go through a handle and do nothing once the
  // controller is gone.
  const engine::Ref<ShopSaleItemController> self = RefAs<ShopSaleItemController>();
  // Serves two cases: no ads service at all, and an ad that ShowVideoReward cannot show. The
  // message appears at the reset button, or at this object if the button is missing.
  auto notLoaded = [self] {
    if (ShopSaleItemController* live = self.get()) {
      ui::Button* button = live->resetBtn.get();
      ToastAt(button ? button->object().position() : live->object().position(), "s_noads_moment");
    }
  };
  ads_analytics::AdmobAds* ads = RootAds(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  ads->ShowVideoReward(
      [self] {
        if (ShopSaleItemController* live = self.get()) live->RandomSaleItem();
      },
      notLoaded, nullptr, ads_analytics::ActionWatchVideo::ResetShop,
      std::to_string(shell::UseProfile::Current().CurrentLevelPlay()), "Video_ResetDailySale");
}

// Writes the text once per call and keeps no timer, so the countdown moves only as often as it is
// called. Reaching the end of the day draws nothing here; that is left to
// CheckRandomSaleItemNewDay.
void ShopSaleItemController::CountdownResetTime() {
  ui::Text* text = resetTimeTxt.get();
  if (!text) return;
  const int64_t left = shell::TimeManager::TimeLeftPassTheDay(Now());
  text->SetText(shell::LocalizeFormat("s_resetin", shell::TimeManager::ShowTime(left)));
}

}  // namespace economy
