#pragma once

// A scene with what the packs and the shop meet in the game: the purchase
// and offer controllers, the ads facade, a popup canvas, the shipped
// catalogues and the local store, plus a recorder of the purchase events.

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "economy/economy_templates.h"
#include "economy/packs/iap_pack.h"
#include "economy/offers/pack_controller.h"
#include "economy/rewards/gift_database.h"
#include "economy/store/iap_controller.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/store/local_store.h"
#include "platform/ui/builders.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/core/event_dispatcher.h"
#include "shell/popups/shell_templates.h"
#include "shell/profile/use_profile.h"
#include "support/ads_stand_in.h"
#include "support/log_capture.h"

namespace economy::testing {

class EconomyFixture : public ::testing::Test {
 public:
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  EconomyFixture() : app(Options()) {
    engine::Engine& e = app.engine();
    shell::RegisterShellTemplates(e);
    RegisterEconomyTemplates(e);
    e.scenes().Register("Scene", [](engine::Engine& engine) {
      engine.CreateObject("Main Camera");
      ui::CreateCanvas(engine, "Canvas", ui::RenderMode::kScreenSpaceCamera);
      engine::Object* root = engine.CreateObject("Root");
      root->AddComponent<ads_analytics::AdmobAds>();
      root->AddComponent<IapController>();
      PackController::AddTo(*root);
    });
  }

  // Boots the scene with the store started (its table and packs as given).
  void Start() {
    store = &store::LocalStore::InstallOn(app.engine());
    app.Boot("Scene");
    for (shell::EventID id : {shell::EventID::BUY_PRODUCT_SUCCESS_FIRST, shell::EventID::BUY_PRODUCT_SUCCESS,
                              shell::EventID::NOT_ENOUGH_COIN_TO_BUY, shell::EventID::NOT_ENOUGH_GEM_TO_BUY,
                              shell::EventID::REMOVE_ADS}) {
      heard.Add(shell::EventDispatcher::Instance().RegisterListener(id, [this, id](const shell::EventPayload& payload) {
        const auto* text = std::any_cast<std::string>(&payload);
        events.push_back(std::to_string(static_cast<int>(id)) + (text ? ":" + *text : ""));
      }));
    }
    iap().Init();
    app.Step();
    test_support::StartAds(app, ads());
  }

  // Replaces the pack table before Start.
  void UsePacks(const char* json) {
    std::string error;
    std::optional<IAPDatabase> table = IAPDatabase::Parse(json, &error);
    ASSERT_TRUE(table) << error;
    IAPDatabase::Install(app.engine(), std::move(*table));
  }
  // Replaces the store's price table before Start.
  void UsePrices(const char* json) { app.engine().resources().SetText("tables/StoreProducts", json); }

  IapController& iap() { return *IapController::Instance(); }
  IAPDatabase& packs() { return IAPDatabase::Of(app.engine()); }
  GiftDatabase& gifts() { return GiftDatabase::Of(app.engine()); }
  shell::UseProfile profile() { return shell::UseProfile::Current(); }
  ads_analytics::AdmobAds& ads() { return *app.engine().FindObjectOfType<ads_analytics::AdmobAds>(); }

  test_support::LogCapture log;
  engine::HeadlessApp app;
  store::LocalStore* store = nullptr;
  std::vector<std::string> events;
  engine::SubscriptionBag heard;
};

}  // namespace economy::testing
