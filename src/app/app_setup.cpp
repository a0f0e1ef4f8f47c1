#include "app/app_setup.h"

#include "app/feature_wiring.h"
#include "app/loading_scene.h"
#include "devtools/panels/dev_tools_panel.h"
#include "economy/economy_templates.h"
#include "economy/screens/screens_setup.h"
#include <memory>
#include "economy/offers/pack_controller.h"
#include "economy/rewards/economy_links.h"
#include "economy/skins/skin_catalogues.h"
#include "economy/store/iap_controller.h"
#include "home/bird_home_decor_controller.h"
#include "home/bird_home_decor_database.h"
#include "home/leader_board_happy_score_box.h"
#include "platform/engine/logging/log.h"
#include "online/home_decor_player_data.h"
#include "online/player_data.h"
#include "puzzle/screen/game_scene.h"
#include "shell/startup/game_controller.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/store/local_store.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/startup/scene_name.h"
#include "shell/popups/shell_templates.h"
#include "shell/startup/startup_templates.h"
#include "minigames/mini_game_controller.h"
#include "online/leader_board_iq_box.h"
#include "progression/progression_setup.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/gameplay_scene.h"
#include "services/ads_analytics/analytics_controller.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/vantrel_sdk.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "pvp/pvp_setup.h"

namespace app {
namespace {

// What the economy reaches in the subsystems built on it, through the root.
void LinkEconomy(engine::Engine& engine) {
  economy::EconomyLinks& links = economy::EconomyLinks::Of(engine);
  links.pushCloudRecord = [](economy::SyncTable table) {
    shell::GameController* root = shell::GameController::Instance();
    if (!root) return;
    if (table == economy::SyncTable::PlayerData) {
      if (auto* record = root->services.Find<online::PlayerData>()) record->SaveData(nullptr, nullptr, true, false);
    } else if (table == economy::SyncTable::HomeDecorPlayerData) {
      if (auto* record = root->services.Find<online::HomeDecorPlayerData>()) {
        record->SaveData(nullptr, nullptr, true, false);
      }
    }
  };
  links.unlockPetBird = [](int petBirdId) {
    shell::GameController* root = shell::GameController::Instance();
    if (auto* birds = root ? root->services.Find<home::BirdHomeDecorController>() : nullptr) {
      birds->UnlockBirdHomeDecor(petBirdId);
    }
  };
  // A piece kind no catalogue bird has is left ungranted (and logged by the
  // claim).
  links.addBirdPieces = [](int pieceType, int amount) {
    if (!home::BirdHomeDecorDatabase::Current().UpdateBirdPiece(pieceType, amount)) {
      engine::Log::Warning(engine::Log::Line("No pet bird has pieces of kind ", pieceType));
    }
  };
  links.addSpecialPieces = [](int amount) { home::BirdHomeDecorDatabase::Current().ClaimSpecialPiece(amount); };
  links.openFeatureBox = [] {
    if (const auto open = puzzle::ScreenEntries().openFeatureBox) open();
  };
  puzzle::GameScreenEntries& entries = puzzle::ScreenEntries();
  entries.buyRemoveAds = [] {
    if (economy::IapController* iap = economy::IapController::Instance()) iap->BuyProduct(economy::TypePackIAP::NoAdsPack);
  };
  entries.hasActiveSalePack = [] {
    const economy::PackController* packs = economy::PackController::Instance();
    return packs && packs->HasPack();
  };
}

// The level logs the gameplay scenes write: analytics, attribution and the
// publisher's warehouse.
void LinkLevelLogs(engine::Engine& engine) {
  puzzle::LevelLogLinks& logs = engine.Extension<puzzle::LevelLogLinks>();
  logs.logStartLevel = [](int level) { ads_analytics::AnalyticsController::LogStartLevel(level); };
  logs.logLevelComplete = [](int level, float seconds) {
    ads_analytics::AnalyticsController::LogLevelComplet(level, seconds);
  };
  logs.publisherReady = [&engine] { return publisher_sdk::VantrelSdk::Of(engine).main().InitComplete(); };
  logs.logLevelPass = [](int level, int seconds) {
    publisher_sdk::DWHLog::Log().LevelLog(level, seconds, 0, "normal", publisher_sdk::LevelStatus::Pass);
  };
}

}  // namespace

void RegisterAll(engine::Engine& engine) {
  shell::RegisterShellTemplates(engine);
  shell::RegisterStartupTemplates(engine);
  economy::RegisterEconomyTemplates(engine);
  economy::RegisterEconomyScreens(engine);
  LinkEconomy(engine);
  LinkLevelLogs(engine);
  InstallStartupHooks();
  engine::SceneManager& scenes = engine.scenes();
  scenes.Register(std::string(shell::SceneName::LOADING_SCENE), BuildLoadingScene);
  // The start-up always lands in "GamePlay"; until the puzzle registers its
  // scene (after this, replacing this one) it is an empty scene.
  if (!scenes.Has(shell::SceneName::GAME_PLAY)) {
    scenes.Register(std::string(shell::SceneName::GAME_PLAY), BuildEmptyGamePlay);
  }
  scenes.Register("Empty", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
  // The parts other subsystems plug into the gameplay scene, then the scene.
  progression::RegisterProgression(engine);
  pvp::RegisterPvp(engine);
  online::RegisterOnline(engine);
  home::RegisterLeaderBoardHappyScoreBox(engine);
  LinkFeatures(engine);
  LinkLevelEnd(engine);
  LinkSocialStandIn(engine);
  minigames::RegisterMiniGames(engine);
  puzzle::RegisterPuzzle(engine);
  puzzle::RegisterTutorialHands(engine);
  // Stored branch-skin and theme ids are checked against the catalogues.
  economy::LinkSkinCataloguesToProfile();
  // Development builds only; the level validator builds the whole game again
  // in an engine of its own.
  devtools::RegisterDevTools(engine, {&RegisterAll});
}

void ConfirmPurchasesInPopups(engine::Engine& engine) {
  store::LocalStore* local = dynamic_cast<store::LocalStore*>(&store::Store::Of(engine));
  if (!local) return;
  local->SetConfirmer([&engine](const store::Product& product, std::function<void(bool)> answer) {
    shell::ConfirmBox* box = shell::ConfirmBox::Setup();
    if (!box) {
      answer(false);
      return;
    }
    auto answered = std::make_shared<bool>(false);
    auto reply = [answered, answer](bool buy) {
      if (std::exchange(*answered, true)) return;
      answer(buy);
    };
    box->AddMessageYesNo(shell::LocalizedText("s_confirm_purchase"), product.title + "\n" + product.priceText,
                         [reply] { reply(true); }, [reply] { reply(false); }, shell::LocalizedText("s_buy"),
                         shell::LocalizedText("s_cancel"));
    // The buttons close the popup before their action runs, so a close is
    // a cancel only once the frame is over without an answer.
    box->OnCloseBox = [&engine, reply] { engine.scheduler().Post([reply] { reply(false); }); };
  });
}

std::string FirstScene(engine::Engine& engine) {
  return engine.scenes().Has("LoadingScene") ? "LoadingScene" : "Empty";
}

}  // namespace app
