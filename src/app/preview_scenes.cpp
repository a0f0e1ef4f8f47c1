#include "app/preview_scenes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_database.h"
#include "economy/screens/offers/pack_box.h"
#include "economy/store/iap_controller.h"
#include "app/app_setup.h"
#include "app/service_popups.h"
#include "platform/ads/local_app_open_network.h"
#include "platform/ads/mediation.h"
#include "platform/cloud/cloud_client.h"
#include "services/ads_analytics/admob_ads.h"
#include "economy/screens/shop/shop_box.h"
#include "progression/features/feature_box.h"
#include "progression/settings/setting_box.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/play/level.h"
#include "puzzle/screen/game_scene.h"
#include "pvp/lobby/home_pvp_controller.h"
#include "pvp/match/duel_score.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"

namespace app {

namespace {

// Outlives the preview scene: once the level plays, it runs each step in
// turn, one a frame, while the step's condition holds; then it goes.
class PreviewOpener : public engine::Component {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> run;
    // Runs in any scene once ready, not only over the level in play.
    bool anyScene = false;
  };
  std::vector<Step> steps;
  // The first scene it hands over to: "GamePlay", or the real start-up.
  std::string firstScene;

 protected:
  void OnStarted() override { engine().scenes().LoadScene(firstScene); }
  void OnFrame() override {
    if (next_ >= steps.size()) {
      object().Destroy();
      return;
    }
    Step& step = steps[next_];
    const puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    if (!step.anyScene && (!root || root->state != puzzle::StateGame::Playing)) return;
    if (step.ready && !step.ready()) return;
    step.run();
    ++next_;
  }

 private:
  size_t next_ = 0;
};

void BuildPreview(engine::Engine& e, std::vector<PreviewOpener::Step> steps, std::string firstScene = "GamePlay") {
  e.CreateObject("Main Camera");
  engine::Object* opener = e.CreateObject("PreviewOpener");
  opener->DontDestroyOnLoad();
  opener->AddComponentWith<PreviewOpener>([&](PreviewOpener& p) {
    p.steps = std::move(steps);
    p.firstScene = std::move(firstScene);
  });
}

bool LobbyUp() {
  return pvp::HomePvPController::Instance() && !shell::SceneFader::IsFading();
}

// The duel lobby as the gameplay screen's duel button opens it, after the
// real start-up (the duel entry lives on the application root); `then`
// runs over the lobby.
void BuildLobbyPreview(engine::Engine& e, std::function<void()> then) {
  // Logged in, the player's duel score goes on the board first, so that
  // his own row has a place to show.
  auto loggedIn = [&e] { return cloud::CloudClient::Of(e).isLoggedIn(); };
  std::vector<PreviewOpener::Step> steps = {{loggedIn, [] {
                                               pvp::PostDuelScore(shell::UseProfile::Current().ScorePvP());
                                               if (const auto open = puzzle::ScreenEntries().openPvP) open([] {}, [] {});
                                             }}};
  if (then) steps.push_back({LobbyUp, std::move(then), true});
  BuildPreview(e, std::move(steps), FirstScene(e));
}

bool ShopUp() {
  const economy::ShopBox* shop = economy::ShopBox::instance();
  return shop && shop->object().activeSelf();
}

// The skins shop over a level far enough on for the first checkpoints'
// skins to be won, on one of its pages.
void BuildShopPreview(engine::Engine& e, std::function<void(economy::ShopBox&)> page) {
  // What the application root holds for the shop: the purchase controller
  // (prices), the offers and the ads.
  engine::Object* services = e.CreateObject("PreviewServices");
  services->DontDestroyOnLoad();
  services->AddComponent<ads_analytics::AdmobAds>();
  economy::PackController::AddTo(*services);
  // The timed offers would pop their boxes over the shop; the pack page
  // puts its own on.
  economy::SalePackDatabase::Install(e, {});
  services->AddComponent<economy::IapController>()->Init();
  shell::UseProfile profile(e.prefs());
  profile.SetCurrentLevel(34);
  profile.SetCurrentLevelPlay(34);
  BuildPreview(e, {{nullptr,
                    [] {
                      if (const auto open = puzzle::ScreenEntries().openShop) open();
                    }},
                   {ShopUp, [page] {
                      if (economy::ShopBox* shop = economy::ShopBox::instance()) page(*shop);
                    }}});
}

// A level with the shipped sale offers: the starter offer is on (its pack
// button shows it) but no offer's popup opens by itself; `open` then opens
// what the preview shows.
void BuildOffersPreview(engine::Engine& e, std::function<void()> open) {
  engine::Object* services = e.CreateObject("PreviewServices");
  services->DontDestroyOnLoad();
  services->AddComponent<ads_analytics::AdmobAds>();
  economy::PackController::AddTo(*services);
  services->AddComponent<economy::IapController>()->Init();
  shell::UseProfile profile(e.prefs());
  profile.SetCurrentLevel(12);
  profile.SetCurrentLevelPlay(12);
  profile.SetRandomBranchSaleWeekend2("[36,37]");
  profile.SetRandomThemeSaleWeekend2("[44,45]");
  for (const economy::SalePackDataModel& row : economy::SalePackDatabase::Of(e).packs) row.SetTimeShowHomeNow();
  std::vector<PreviewOpener::Step> steps;
  if (open) steps.push_back({nullptr, std::move(open)});
  BuildPreview(e, std::move(steps));
}

void OpenPackBox(economy::TypePackIAP pack) {
  if (economy::PackBox* box = economy::PackBox::Setup(pack)) box->Show();
}

bool HubUp() {
  const progression::FeatureBox* hub = progression::FeatureBox::instance();
  return hub && hub->object().activeSelf();
}

}  // namespace

void RegisterPreviewScenes(engine::Engine& engine) {
  // A level in the Witch set's branches and theme, as a player who bought them sees it.
  engine.scenes().Register("SkinsInPlayPreview", [](engine::Engine& e) {
    shell::UseProfile profile(e.prefs());
    profile.SetCurrentLevel(12);
    profile.SetCurrentLevelPlay(12);
    profile.SetOwnedBranchSkin("[0,36]");
    profile.SetOwnedThemeSkin("[0,36]");
    profile.SetCurrentBranchSkin(36);
    profile.SetCurrentTheme(36);
    BuildPreview(e, {});
  });
  engine.scenes().Register("FeatureBoxPreview", [](engine::Engine& e) {
    BuildPreview(e, {{nullptr, [] { progression::FeatureBox::Setup(); }}});
  });
  // The level in play is won as a player wins it, with a few combos' IQ.
  engine.scenes().Register("WinBoxPreview", [](engine::Engine& e) {
    BuildPreview(e, {{nullptr, [] {
                        puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
                        if (puzzle::IQScoreControllerBase* iq = root->iqScoreController.get()) {
                          for (int combo : {2, 3, 5, 2}) iq->ShowText(combo);
                        }
                        if (puzzle::Level* level = root->level.get()) level->Win();
                      }}});
  });
  // Level 10 won: the accumulated reward's bar on the win popup; level 15
  // won: its checkpoint's congratulation popup.
  for (const auto& [name, won] : {std::pair<const char*, int>{"AccumulationBarPreview", 10},
                                  std::pair<const char*, int>{"CongratulationPreview", 15}}) {
    engine.scenes().Register(name, [won = won](engine::Engine& e) {
      shell::UseProfile profile(e.prefs());
      profile.SetCurrentLevel(won);
      profile.SetCurrentLevelPlay(won);
      BuildPreview(e, {{nullptr, [] {
                          puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
                          if (puzzle::Level* level = root->level.get()) level->Win();
                        }}});
    });
  }
  engine.scenes().Register("ShopBoxPreview", [](engine::Engine& e) { BuildShopPreview(e, [](economy::ShopBox&) {}); });
  engine.scenes().Register("ShopBranchPreview",
                           [](engine::Engine& e) { BuildShopPreview(e, [](economy::ShopBox& s) { s.OnClickBranch(); }); });
  engine.scenes().Register("ShopThemePreview",
                           [](engine::Engine& e) { BuildShopPreview(e, [](economy::ShopBox& s) { s.OnClickTheme(); }); });
  // With two offers on, as the sale offers put them there.
  engine.scenes().Register("ShopPackPreview", [](engine::Engine& e) {
    BuildShopPreview(e, [](economy::ShopBox& s) {
      if (economy::PackController* offers = economy::PackController::Instance()) {
        offers->activeSalePacks = {economy::TypePackIAP::ThreeSkinBirdPack, economy::TypePackIAP::TwoBranchThemePack};
      }
      s.OnClickPack();
    });
  });
  engine.scenes().Register("ShopOwnedPreview",
                           [](engine::Engine& e) { BuildShopPreview(e, [](economy::ShopBox& s) { s.OnClickOwnedTab(); }); });
  engine.scenes().Register("PackButtonPreview", [](engine::Engine& e) { BuildOffersPreview(e, nullptr); });
  engine.scenes().Register("StarterPackBoxPreview", [](engine::Engine& e) {
    BuildOffersPreview(e, [] { OpenPackBox(economy::TypePackIAP::StarterPack); });
  });
  engine.scenes().Register("SaleWeekend2BoxPreview", [](engine::Engine& e) {
    BuildOffersPreview(e, [] { OpenPackBox(economy::TypePackIAP::SaleWeekend_2_Pack); });
  });
  engine.scenes().Register("SaleBannerPreview", [](engine::Engine& e) {
    BuildOffersPreview(e, [] {
      if (economy::ShopBox* shop = economy::ShopBox::Setup(true)) {
        shop->Show();
        shop->OnClickPack();
      }
    });
  });
  // A rewarded video over the level in play, as the window shows it.
  engine.scenes().Register("AdPopupPreview", [](engine::Engine& e) {
    engine::Object* services = e.CreateObject("PreviewServices");
    services->DontDestroyOnLoad();
    auto* ads = services->AddComponent<ads_analytics::AdmobAds>();
    ShowAdsInPopups(e);
    ads::LocalAppOpenNetwork::InstallOn(e).SetFill(false);
    ads->Init();
    BuildPreview(e, {{[&e] { return ads::Mediation::Of(e).IsRewardedVideoAvailable(); },
                      [ref = ads->RefAs<ads_analytics::AdmobAds>()] {
                        if (ads_analytics::AdmobAds* live = ref.get()) {
                          live->ShowVideoReward(nullptr, nullptr, nullptr, ads_analytics::ActionWatchVideo::BuyStand,
                                                "", "Video_ExtraBranch");
                        }
                      }}});
  });
  engine.scenes().Register("HomeScenePvPPreview", [](engine::Engine& e) { BuildLobbyPreview(e, nullptr); });
  engine.scenes().Register("ShopTickitPvPBoxPreview", [](engine::Engine& e) {
    BuildLobbyPreview(e, [] {
      if (pvp::HomePvPController* lobby = pvp::HomePvPController::Instance()) lobby->OnClickBuyTickit();
    });
  });
  engine.scenes().Register("SettingBoxPreview", [](engine::Engine& e) {
    BuildPreview(e, {{nullptr, [] { progression::FeatureBox::Setup(); }},
                     {HubUp, [] {
                        if (progression::SettingBox* settings = progression::SettingBox::Setup()) settings->Show();
                      }}});
  });
}

}  // namespace app
