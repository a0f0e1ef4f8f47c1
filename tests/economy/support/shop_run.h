#pragma once

// The real game started headless at a campaign level, played from the
// gameplay screen: its shop button, the skins shop and its cells, the win
// popup's accumulated reward. Header-only; the economy's screen tests share it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "economy/screens/shop/shop_box.h"
#include "economy/screens/shop/shop_item.h"
#include "economy/screens/shop/shop_pack_item.h"
#include "economy/screens/shop/shop_sale_item_controller.h"
#include "economy/screens/shop/shop_special_item.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/object.h"
#include "platform/store/local_store.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/screen/game_scene.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/effects/money_effect.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"
#include "shell/popups/box_controller.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "support/ads_stand_in.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace economy::testing {

class ShopRun {
 public:
  explicit ShopRun(std::string tag = "shop") : folder_(tag), run_(folder_.path()) {}

  // Starts at this campaign level and waits until the level plays; ads are
  // ready (rewarded videos reward after a moment), no interstitial shows.
  void Start(int level) {
    shell::UseProfile p = profile();
    p.SetCurrentLevel(level);
    p.SetCurrentLevelPlay(level);
    run_.Start();
    ASSERT_TRUE(run_.FramesUntil([this] { return Screen() && !shell::SceneFader::IsFading(); }, 10))
        << "the gameplay screen did not come up";
    test_support::SetAdsForRewards(true);
    test_support::SetInterstitialFill(false);
  }

  puzzle::GameScene* Screen() { return run_.engine().FindObjectOfType<puzzle::GameScene>(); }

  // The shop button, then until the shop has scaled in.
  ShopBox* OpenShop() {
    puzzle::GameScene* screen = Screen();
    if (!screen || !Tap(screen->shopBtn)) return nullptr;
    if (!run_.FramesUntil([] { return ShopBox::instance() && ShopBox::instance()->object().activeSelf(); }, 2)) {
      return nullptr;
    }
    Wait(0.6);
    return ShopBox::instance();
  }

  bool Tap(const engine::Ref<ui::Button>& button) { return button && run_.app().Tap(&button->object()); }
  bool Tap(engine::Object* object) { return object && run_.app().Tap(object); }
  void Wait(double seconds) { run_.Advance(seconds); }
  // A rewarded video plays and rewards.
  void WatchVideo() { Wait(test_support::kAdSeconds + 0.3); }
  bool Shown(const engine::ObjectRef& ref) { return ref && ref->activeInHierarchy(); }
  template <typename T>
  bool Shown(const engine::Ref<T>& ref) {
    return ref && ref->object().activeInHierarchy();
  }

  // The cells of the shop's selected list, in sibling order.
  std::vector<ShopItem*> Cells(const ShopBox& shop) {
    std::vector<ShopItem*> cells;
    engine::Object* content = (shop.currentTab ? shop.ownedContent : shop.shopContent).get();
    if (!content) return cells;
    for (engine::Object* child : content->children()) {
      if (child->destroying() || !child->activeSelf()) continue;
      if (ShopItem* item = child->GetComponent<ShopItem>()) cells.push_back(item);
    }
    return cells;
  }
  ShopItem* CellOf(const ShopBox& shop, TypePackIAP pack) {
    for (ShopItem* cell : Cells(shop)) {
      if (cell->typePack == pack) return cell;
    }
    return nullptr;
  }

  // The fly-up toasts up now with this key's text.
  int ToastsOf(std::string_view key) {
    const std::string text = shell::Localize(key);
    int count = 0;
    for (shell::MoneyEffect* view : shell::MoneyEffectController::Instance().poolEffect()) {
      ui::Text* label = view->textContent.get();
      if (view->object().activeInHierarchy() && label && label->text == text) ++count;
    }
    return count;
  }

  shell::BaseBox* Top() { return shell::BoxController::Instance().Top(); }
  shell::UseProfile profile() { return shell::UseProfile(run_.engine().prefs()); }
  std::vector<BirdSkin> OwnedBirds() { return BirdSkinDatabase::OwnedList(profile()); }
  bool OwnsBird(GiftType kind) {
    const BirdSkinData* row = BirdSkinDatabase::Of(engine()).GetBirdSkinData(kind);
    return row && BirdSkinDatabase::Of(engine()).OwnedBirdSkin(row->birdSkin);
  }
  store::LocalStore& Store() { return dynamic_cast<store::LocalStore&>(store::Store::Of(run_.engine())); }
  app::testing::GameRun& run() { return run_; }
  engine::Engine& engine() { return run_.engine(); }

 private:
  test_support::TempFolder folder_;
  app::testing::GameRun run_;
};

}  // namespace economy::testing
