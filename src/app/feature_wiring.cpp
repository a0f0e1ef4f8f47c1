/*
 * Joins subsystems by filling tables of callbacks, so that a caller needs only the table and not
 * the subsystem behind it. Each function fetches the tables that belong to the engine and assigns
 * lambdas to them. The lambdas look up their controller, service or database when called, so
 * linking does not need those to exist yet. Where a lambda checks for a missing target, it returns
 * a neutral value or does nothing, except that a failed lookup for a new login is reported to the
 * caller.
 */
#include "app/feature_wiring.h"

#include <functional>
#include <utility>

#include <string>
#include <vector>

#include "home/bird_home_decor_database.h"
#include "home/decoration_database.h"
#include "progression/achievements/achievement_controller.h"
#include "home/game_decor_controller.h"
#include "online/leader_board_iq_box.h"
#include "online/leaderboard/laybel_leader_board.h"
#include "pvp/ranking/rank_controller.h"
#include "online/login_controller.h"
#include "online/n_connection.h"
#include "online/user_segment_config.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/cloud/core/social_people.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/social/local_social_network.h"
#include "progression/features/feature_box.h"
#include "progression/features/feature_links.h"
#include "progression/level_end/level_end_links.h"
#include "puzzle/screen/game_scene.h"
#include "pvp/session/duel_session_controller.h"
#include "pvp/labels/lable_info.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/labels/sugget_login_pvp_box.h"
#include "shell/startup/game_controller.h"

namespace app {

void LinkFeatures(engine::Engine& engine) {
  using Action = std::function<void()>;
  progression::FeatureLinks& links = progression::FeatureLinks::Of(engine);

  links.levelUnlockPvP = [] {
    // Looked up on every call and never kept. Without a controller the level reads as 0.
    const pvp::PvPConfigController* config = pvp::PvPConfigController::Instance();
    return config ? config->levelUnlock : 0;
  };
  // Must be assigned before the gameplay screen's entry below, which takes its value from this
  // one. Without a controller neither callback runs, so a caller must not wait for one.
  links.openPvP = [](Action onSuccess, Action onError) {
    if (pvp::PvPConfigController* config = pvp::PvPConfigController::Instance()) {
      config->HandleOnClickPvP(std::move(onSuccess), std::move(onError));
    }
  };
  // The gameplay screen's duel button takes the same way in.
  puzzle::ScreenEntries().openPvP = links.openPvP;
  links.disconnectRealtime = [] { pvp::DuelSessionController::Disconnect(); };
  links.buildLabelInfo = [](engine::Object& parent) { return pvp::BuildLableInfo(parent); };
  links.initLabelInfo = [](engine::Object& label) {
    // A label object without this component is left as it is.
    if (pvp::LableInfo* info = label.GetComponent<pvp::LableInfo>()) info->Init();
  };
  links.openLoginSuggestion = [] {
    if (pvp::SuggetLoginPvPBox* box = pvp::SuggetLoginPvPBox::Setup(false, {})) box->Show();
  };

  links.isConnected = [] { return online::LoginController::IsConnected(); };
  links.isLoadedConfig = [] { return online::UserSegmentConfig::isLoadedConfig(); };
  links.loadTitleConfig = [](Action done) { online::UserSegmentConfig::LoadPlayFabConfig(std::move(done), {}); };
  links.reLogin = [](Action onSuccess, Action onFailure) {
    shell::GameController* root = shell::GameController::Instance();
    online::LoginController* login = root ? root->services.Find<online::LoginController>() : nullptr;
    // Either step can come up empty: no game controller, or one without the login service. The
    // failure callback then runs at once, before the link returns, so the caller still gets an
    // answer.
    if (!login) {
      if (onFailure) onFailure();
      return;
    }
    login->ReLoginPlayFab(std::move(onSuccess), std::move(onFailure), {});
  };
  links.openIQRanking = [] {
    if (online::LeaderBoardIQBox* box = online::LeaderBoardIQBox::Setup(false, {})) box->Show();
  };

  links.openHomeDecor = [](engine::Object* from) { home::GameDecorController::OpenHomeDecor(from); };

  online::LeaderBoardLinks::Of(engine).openFeatureBox = [] { progression::FeatureBox::Setup(); };
  // Both boards frame a row by the duel rung of its score.
  online::LeaderBoardFrames::Of(engine).frameOf = [](int score) -> std::optional<std::string> {
    const pvp::RankController* ranks = pvp::RankController::Instance();
    const pvp::RankData* rung = ranks ? ranks->GetRankData(score) : nullptr;
    // A rung with an empty frame name counts as no rung. The board gets either a usable name or
    // nullopt, never an empty string.
    if (!rung || rung->frames.empty()) return std::nullopt;
    return rung->frames;
  };
}

void LinkSocialStandIn(engine::Engine& engine) {
  social::LocalSocialNetwork* network = social::LocalSocialNetwork::Find(engine);
  // A run without the local network needs no link.
  if (!network) return;
  // The local network's people live in the embedded backend, so that its
  // tokens are the ones the backend's social login accepts.
  network->SetBackendSource([&engine]() -> std::shared_ptr<cloud::BackendCore> {
    // Only the local client holds an embedded backend; with another client the cast gives null and
    // so does the source. The client is looked up on each request, so one installed after linking
    // is the one consulted.
    auto* local = dynamic_cast<cloud::LocalCloudClient*>(&cloud::CloudClient::Of(engine));
    std::shared_ptr<cloud::BackendCore> core = local ? local->sharedCore() : nullptr;
    // Runs on every request and before the core is handed out, so the identities are in place when
    // the network gets it.
    if (core) cloud::SeedStandInSocialIdentities(*core);
    return core;
  });
}

void LinkLevelEnd(engine::Engine& engine) {
  progression::LevelEndLinks& links = progression::LevelEndLinks::Of(engine);
  links.isConnected = [] { return online::LoginController::IsConnected(); };
  links.getLeaderBoardAroundPlayer = [](std::string statistic, int maxCount,
                                        std::function<void(std::vector<progression::LeaderboardRow>)> onDone) {
    online::NConnection::GetLeaderBoardAroundPlayer2(
        statistic, maxCount, [onDone = std::move(onDone)](std::vector<online::PlayFabLeaderboardMember> members) {
          std::vector<progression::LeaderboardRow> rows;
          rows.reserve(members.size());
          for (online::PlayFabLeaderboardMember& member : members) {
            // Copies the backend's row into the hub's own type, so the hub needs no backend
            // header. The strings are moved because this callback owns the list, and a missing
            // avatar link becomes an empty string.
            rows.push_back({member.position, std::move(member.id), std::move(member.name), std::move(member.statistic),
                            member.linkAvatar.value_or(std::string())});
          }
          if (onDone) onDone(std::move(rows));
        });
  };
  links.petBirds = [] {
    // A new list on every call: a caller that keeps it will not see later changes to the
    // catalogue.
    std::vector<progression::PetBird> birds;
    for (const home::BirdHomeDecorData& bird : home::BirdHomeDecorDatabase::Current().listBirdHomeDecor) {
      birds.push_back({bird.id, bird.giftName, bird.levelUnlock});
    }
    return birds;
  };
  links.addBirdPieces = [](int pieceType, int amount) {
    return home::BirdHomeDecorDatabase::Current().UpdateBirdPiece(pieceType, amount);
  };
  links.addSpecialPieces = [](int amount) { home::BirdHomeDecorDatabase::Current().ClaimSpecialPiece(amount); };
  progression::AchievementLinks::Of(engine).decorCatalogue = [] {
    std::vector<economy::ConceptType> concepts;
    // One entry for each catalogue key, in catalogue order. Keys that share a concept repeat it,
    // so the result can be used for counting.
    for (const home::DecorIden& key : home::DecorationDatabase::Current().GetListDecorIden()) {
      concepts.push_back(key.conceptType);
    }
    return concepts;
  };
}

}  // namespace app
