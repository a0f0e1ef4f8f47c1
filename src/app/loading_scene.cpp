/*
 * Puts the application root together and connects the shell's start-up to the subsystems above it.
 * InstallStartupHooks fills function slots in shell::StartupHooks; most of them look their service
 * up by type in the root's service registry when called, not when installed. BuildLoadingScene
 * creates the components behind those services on one object and adds shell::GameController last,
 * registering them as it is set up. A service therefore has to be added, installed and, where
 * start-up initialises it, given a hook under the same type. The two cloud records are the
 * exception: their hook creates and registers them itself.
 */
#include "app/loading_scene.h"

#include <memory>

#include "economy/data/data_contain.h"
#include "economy/offers/pack_controller.h"
#include "economy/store/iap_controller.h"
#include "home/bird_home_decor_controller.h"
#include "home/notification_controller.h"
#include "online/facebook_and_play_fab_manager.h"
#include "online/home_decor_player_data.h"
#include "online/login_controller.h"
#include "online/player_data.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "progression/achievements/achievement_controller.h"
#include "progression/quests/quest_controller.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "pvp/session/duel_session_controller.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "puzzle/tutorial/tutorial_manager.h"
#include "services/ads_analytics/admob_ads.h"
#include "services/ads_analytics/ads_controller.h"
#include "services/ads_analytics/app_open_ad_controller.h"
#include "services/ads_analytics/analytics_controller.h"
#include "services/ads_analytics/norlo_ump.h"
#include "services/publisher_sdk/core/vantrel_main.h"
#include "shell/startup/app_quit.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/popups/box_controller.h"
#include "shell/startup/force_update_controller.h"
#include "shell/startup/game_controller.h"
#include "shell/effects/effect_controller.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/startup/music_manager.h"
#include "shell/startup/start_loading.h"
#include "shell/startup/startup_hooks.h"
#include "shell/startup/startup_templates.h"

namespace app {

// Needs no root and no scene, since nothing is looked up until a hook runs. Hooks that find their
// service through Find do nothing when it is not registered, so a root built with fewer services
// still gets through these steps.
void InstallStartupHooks() {
  shell::StartupHooks& hooks = shell::StartupHooks::Get();
  hooks.vantrelMainInit = [](shell::GameController& root) { publisher_sdk::VantrelMain::Init(root.engine()); };
  hooks.dataContainInit = [](shell::GameController& root) {
    if (auto* data = root.services.Find<economy::DataContain>()) data->Init();
  };
  // The offer packs, and the store they are sold through.
  hooks.packControllerInit = [](shell::GameController& root) {
    // The store's Init has returned before the packs' Init starts; keep this order, as the packs
    // are sold through the store.
    if (auto* iap = root.services.Find<economy::IapController>()) iap->Init();
    if (auto* packs = root.services.Find<economy::PackController>()) packs->Init();
  };
  // These records are plain shared objects, not components of the root, so BuildLoadingScene has
  // nothing to install for them. Until this step runs, it is no use looking them up.
  hooks.createCloudRecords = [](shell::GameController& root) {
    root.services.Install(std::make_shared<online::PlayerData>());
    root.services.Install(std::make_shared<online::HomeDecorPlayerData>());
  };
  hooks.notificationControllerInit = [](shell::GameController& root) {
    if (auto* centre = root.services.Find<home::NotificationController>()) centre->Init();
  };
  hooks.loginControllerInit = [](shell::GameController& root) {
    if (auto* login = root.services.Find<online::LoginController>()) login->Init();
  };
  hooks.birdHomeDecorControllerInit = [](shell::GameController& root) {
    if (auto* birds = root.services.Find<home::BirdHomeDecorController>()) birds->Init();
  };
  // The root goes unused because the form is reached through a static call. The callback is moved
  // on, so the hook keeps no copy and the result comes back only through it.
  hooks.showConsentForm = [](shell::GameController&, std::function<void(bool)> answer) {
    ads_analytics::NorloUMP::ShowConsentForm(std::move(answer));
  };
  hooks.tutorialManagerInit = [](shell::GameController& root) {
    if (auto* tutorials = root.services.Find<puzzle::TutorialManager>()) tutorials->Init();
  };
  hooks.admobAdsInit = [](shell::GameController& root) {
    if (auto* ads = root.services.Find<ads_analytics::AdmobAds>()) ads->Init();
  };
  // Analytics is set through static functions, so these two hooks take no root and look nothing
  // up.
  hooks.analyticsInitialized = [] { ads_analytics::AnalyticsController::SetFirebaseInitialized(true); };
  hooks.setAnalyticsUserProperties = [] { ads_analytics::AnalyticsController::SetUserProperties(); };
  // Called without a root, so it asks for the live one. With no root yet, or no bird controller
  // registered, the answer is false instead of a null access.
  hooks.isNotificationUI = [] {
    shell::GameController* root = shell::GameController::Instance();
    auto* birds = root ? root->services.Find<home::BirdHomeDecorController>() : nullptr;
    return birds && birds->isNotificationUI();
  };
}

// The order of the calls matters: components that others refer to are added first, their pointers
// kept in locals, and the references handed over as the dependent component is set up.
void BuildLoadingScene(engine::Engine& engine) {
  engine.CreateObject("Main Camera");
  // The loading screen first: everything the root's start-up reaches must be
  // in place (created and shown) before the root is.
  engine::Object* screen = shell::BuildLoadingScreen(engine);

  // Every service below sits on this one object, so they share its lifetime.
  engine::Object* root = engine.CreateObject("GameController");
  shell::MusicManager* music = shell::AddMusicManager(*root);
  auto* data = root->AddComponent<economy::DataContain>();
  auto* iap = root->AddComponent<economy::IapController>();
  auto* offers = economy::PackController::AddTo(*root);
  auto* money = root->AddComponent<shell::MoneyEffectController>();
  auto* hearts = root->AddComponentWith<shell::EffectController>([](shell::EffectController& c) {
    c.heartTemplate = std::string(shell::EffectController::kHeartTemplate);
    c.collectSound = "collectReward";
    c.singleCollectSound = "claim";
  });
  auto* packs = root->AddComponent<shell::AssetBundleController>();
  auto* update = root->AddComponent<shell::ForceUpdateController>();
  auto* mediation = root->AddComponent<ads_analytics::AdsController>();
  // The result is not kept, because no other component here refers to it and it is not registered
  // as a service.
  root->AddComponent<ads_analytics::AdQualityController>();
  auto* appOpen = root->AddComponent<ads_analytics::AppOpenAdController>();
  // Comes after the mediation and app-open controllers because it takes references to both; moved
  // above them, there would be nothing to refer to.
  auto* ads = root->AddComponentWith<ads_analytics::AdmobAds>([&](ads_analytics::AdmobAds& a) {
    a.ironsourceController = mediation->RefAs<ads_analytics::AdsController>();
    a.appOpenAdController = appOpen->RefAs<ads_analytics::AppOpenAdController>();
  });
  auto* analytics = root->AddComponent<ads_analytics::AnalyticsController>();
  auto* login = root->AddComponent<online::LoginController>();
  auto* socialLogin = root->AddComponent<online::FacebookAndPlayFabManager>();
  auto* duels = root->AddComponent<pvp::PvPConfigController>();
  auto* ranks = root->AddComponent<pvp::RankController>();
  auto* duelSession = root->AddComponent<pvp::DuelSessionController>();
  auto* centre = root->AddComponent<home::NotificationController>();
  auto* birds = root->AddComponent<home::BirdHomeDecorController>();
  // Dormant trackers: nothing in the game starts them.
  auto* quests = root->AddComponent<progression::QuestController>();
  auto* achievements = root->AddComponent<progression::AchievementController>();
  // The hand templates are set in the initializer, not after the call, so the component has them
  // from the start.
  auto* tutorials = root->AddComponentWith<puzzle::TutorialManager>([](puzzle::TutorialManager& t) {
    t.handTut = puzzle::kHandTutTemplate;
    t.handTutConfig = puzzle::kHandTutConfigTemplate;
  });
  // The popup stack and the quit guard persist with the root.
  engine.CreateObject("BoxController", root)->AddComponent<shell::BoxController>();
  root->AddComponent<shell::AppQuit>();
  // Added last on purpose: its initializer reads the pointers collected above, and its start-up
  // uses these services. A new service goes above this call and is installed inside it.
  root->AddComponentWith<shell::GameController>([&](shell::GameController& controller) {
    controller.musicManager = music->RefAs<shell::MusicManager>();
    controller.moneyEffectController = money->RefAs<shell::MoneyEffectController>();
    controller.effectController = hearts->RefAs<shell::EffectController>();
    controller.assetBundleController = packs->RefAs<shell::AssetBundleController>();
    controller.forceUpdateController = update->RefAs<shell::ForceUpdateController>();
    // Find in the hooks asks for exactly the type installed here. For example,
    // birdHomeDecorControllerInit finds home::BirdHomeDecorController only because that type is
    // installed below; drop that line and the hook silently skips its Init.
    controller.services.Install(data->RefAs<economy::DataContain>());
    controller.services.Install(iap->RefAs<economy::IapController>());
    controller.services.Install(offers->RefAs<economy::PackController>());
    controller.services.Install(ads->RefAs<ads_analytics::AdmobAds>());
    controller.services.Install(analytics->RefAs<ads_analytics::AnalyticsController>());
    controller.services.Install(login->RefAs<online::LoginController>());
    controller.services.Install(socialLogin->RefAs<online::FacebookAndPlayFabManager>());
    controller.services.Install(duels->RefAs<pvp::PvPConfigController>());
    controller.services.Install(ranks->RefAs<pvp::RankController>());
    controller.services.Install(duelSession->RefAs<pvp::DuelSessionController>());
    controller.services.Install(centre->RefAs<home::NotificationController>());
    controller.services.Install(birds->RefAs<home::BirdHomeDecorController>());
    controller.services.Install(tutorials->RefAs<puzzle::TutorialManager>());
    controller.services.Install(quests->RefAs<progression::QuestController>());
    controller.services.Install(achievements->RefAs<progression::AchievementController>());
    // StartLoading lives on the loading screen's object, not on the root. The result is used
    // without a check, so BuildLoadingScreen must return an object that carries this component.
    controller.startLoading = screen->GetComponent<shell::StartLoading>()->RefAs<shell::StartLoading>();
  });
}

void BuildEmptyGamePlay(engine::Engine& engine) { engine.CreateObject("Main Camera"); }

}  // namespace app
