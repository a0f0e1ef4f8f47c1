/*
 * Keeps the scene's copies of the player's skins in step with the profile and applies them to
 * birds, branches and backdrop. Init claims the free packs first, then reads the lists and spawns
 * the theme. The Change methods write the choice to the profile without touching the board;
 * ReloadSkins then dresses everything again. Claims made elsewhere reach the copies through the
 * skinsChanged subscription.
 */
#include "puzzle/play/skin_controller.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/packs/iap_pack.h"
#include "economy/rewards/gift_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/rect_transform.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"

namespace puzzle {

void SkinController::OnCreated() {
  // The callback uses this component, so the subscription is kept and disposed in OnRemoved.
  skinsChanged_ = economy::GiftDatabase::Of(engine()).skinsChanged.Subscribe(
      [this](const economy::GiftType&) { GetBirdSkin(); });
}

void SkinController::Init() {
  // Every free pack, at every gameplay-scene start: a fresh profile gets its
  // default skins here (owned and worn) before the first bird is dressed;
  // an owned default skin is not granted twice.
  economy::GiftDatabase& gifts = economy::GiftDatabase::Of(engine());
  for (const economy::IAPPack& pack : economy::IAPDatabase::Of(engine()).lstPacksNotInapp) {
    if (pack.typeBuy != economy::TypeBuy::Free) continue;
    for (const economy::PackContent& item : pack.itemsResult) gifts.Claim(item.type, item.amount, economy::Reason::none, false);
  }
  // Read explicitly, because with no free pack to claim nothing above would trigger the
  // subscription.
  GetBirdSkin();
  SpawnTheme();
}

void SkinController::GetBirdSkin() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  listSkin = economy::BirdSkinDatabase::CurrentList(profile);
  listOwnedSkin = economy::BirdSkinDatabase::OwnedList(profile);
  // Without a remembered pick this becomes a default BirdSkin, not the previous value.
  currentRandomSkin = economy::BirdSkinDatabase::RememberedPick(profile).value_or(economy::BirdSkin{});
}

void SkinController::UpdateOwnedSkins() {
  listOwnedSkin = economy::BirdSkinDatabase::OwnedList(shell::UseProfile::Current());
}

void SkinController::UpdateUsedSkins() {
  listSkin = economy::BirdSkinDatabase::CurrentList(shell::UseProfile::Current());
}

void SkinController::SpawnTheme() {
  engine::Object* holder = themeParent.get();
  if (!holder) return;
  // The old backdrop goes before the new one is looked up, so a theme without a row or template
  // leaves the holder empty.
  for (engine::Object* child : holder->children()) child->Destroy();
  const economy::ThemeSkinData* row =
      economy::ThemeSkinDatabase::Of(engine()).GetThemeData(shell::UseProfile::Current().CurrentTheme());
  if (!row || row->viewTemplate.empty()) return;
  engine::Object* view = engine().resources().Instantiate(row->viewTemplate, holder);
  if (!view) return;
  if (ui::RectTransform* rect = view->GetComponent<ui::RectTransform>()) {
    // Anchors at opposite corners with zero offsets stretch the backdrop over the whole holder.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
  }
  view->SetLocalPosition({0, 0, 0});
  view->SetLocalScale(1.0f);
}

void SkinController::ChangeBirdSkin(const economy::BirdSkin& skin) {
  shell::UseProfile profile = shell::UseProfile::Current();
  std::vector<economy::BirdSkin> list = economy::BirdSkinDatabase::CurrentList(profile);
  const auto same = std::find_if(list.begin(), list.end(),
                                 [&](const economy::BirdSkin& entry) { return entry.idBird == skin.idBird; });
  // Keeps one entry per bird colour by replacing the old one, and the new entry goes last:
  // changing colour 2 in 1, 2, 3 gives 1, 3, 2. The list is read from the profile, so a stale copy
  // here can't overwrite newer choices.
  if (same != list.end()) list.erase(same);
  list.push_back(skin);
  listSkin = list;
  profile.SetCurrentBirdSkin(shell::WriteJsonList(list));
}

void SkinController::ChangeBranch(int id) { shell::UseProfile::Current().SetCurrentBranchSkin(id); }

void SkinController::ChangeTheme(int id) { shell::UseProfile::Current().SetCurrentTheme(id); }

void SkinController::ReloadSkins() {
  // The copies are refreshed before the birds and branches are told to dress again.
  GetBirdSkin();
  for (BirdBase* bird : engine().FindObjectsOfType<BirdBase>()) bird->SetSkin();
  if (Level* lvl = ActiveLevel()) {
    for (const engine::Ref<StandingBase>& ref : lvl->standsInLevel) {
      if (StandingBase* stand = ref.get()) stand->SetIcon();
    }
  }
  SpawnTheme();
}

// Goes through Claim like any other gift, so the subscription brings the copies up to date; the
// board itself is not redressed here.
void SkinController::UnlockAll() {
  economy::GiftDatabase& gifts = economy::GiftDatabase::Of(engine());
  for (const economy::BirdSkinData& row : economy::BirdSkinDatabase::Of(engine()).listBirdSkinData) {
    gifts.Claim(row.birdType, 1, economy::Reason::none, true);
  }
  for (const economy::BranchSkinData& row : economy::BranchSkinDatabase::Of(engine()).listBranchSkinData) {
    gifts.Claim(row.branchType, 1, economy::Reason::none, true);
  }
  for (const economy::ThemeSkinData& row : economy::ThemeSkinDatabase::Of(engine()).listThemeSkinData) {
    gifts.Claim(row.themeType, 1, economy::Reason::none, true);
  }
}

// Nothing is stored: 3 shows "skin-3" on the birds present now, and the profile keeps its own
// choices.
void SkinController::ChangeSkinRunTime(int n) {
  const std::string name = "skin-" + std::to_string(n);
  for (BirdBase* bird : engine().FindObjectsOfType<BirdBase>()) bird->SetSkinWithName(name);
}

}  // namespace puzzle
