/*
 * Runs the popup that finds a duel opponent, presents him and loads the duel scene. OnFrame polls
 * the session through the connecting and searching phases; from the fetch on, callbacks and timers
 * carry the flow through OnOpponent, Reveal and Off. A failed fetch or a missing record gives up
 * the room and starts the search again. The counter fetch_ marks the current request so that late
 * replies are dropped, while wasClose and wasChange stop steps that would come after leaving or
 * after the scene load. The templates at the end build the popup and a small confirmation box, and
 * must be registered before either Setup is called.
 */
#include "pvp/matchmaking/match_other_player_pvp_box.h"

#include <memory>
#include <string>
#include <utility>

#include "economy/rewards/root_services.h"
#include "online/n_connection.h"
#include "online/player_data.h"
#include "platform/anim/clip_player.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/core/random.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/realtime/realtime_client.h"
#include "platform/ui/canvas.h"
#include "platform/ui/builders.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/play/game_links.h"
#include "pvp/labels/info_popup_macth.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/matchmaking/opponent_record.h"
#include "pvp/lobby/home_pvp_controller.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/session/duel_session_controller.h"
#include "pvp/session/pvp1vs1_response_data.h"
#include "shell/core/bind_click.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {

namespace {

using engine::Object;

shell::GameController* Root() { return shell::GameController::Instance(); }

}  // namespace

MatchOtherPlayerPvPBox* MatchOtherPlayerPvPBox::instance() {
  return shell::BoxInstance<MatchOtherPlayerPvPBox>::Get();
}

// The box may be reused, so the back button is wired only when it was just made; wiring it on each
// call would stack up listeners. InitState runs every time and starts a new search. Both
// parameters are ignored, and null comes back when the box cannot be loaded.
MatchOtherPlayerPvPBox* MatchOtherPlayerPvPBox::Setup(bool /*isSaveBox*/, std::function<void()> /*actionOpenBoxSave*/) {
  bool made = false;
  MatchOtherPlayerPvPBox* box =
      shell::BoxInstance<MatchOtherPlayerPvPBox>::LoadOnce(shell::PathTemplates::MATCH_OTHER_PLAYER_PVP_BOX, made);
  if (!box) return nullptr;
  if (made) {
    shell::BindClick(box->btnBack, *box, [](MatchOtherPlayerPvPBox& popup) { popup.Close(); });
  }
  box->InitState();
  return box;
}

// Puts a possibly reused popup back to its starting state. The old timer and the old request are
// made void before StartSearch, which comes last because it sets the phase that OnFrame acts on.
void MatchOtherPlayerPvPBox::InitState() {
  time = 0;
  if (ui::Text* text = tvTime.get()) {
    text->text = shell::TimeManager::ShowTime2(0);
    text->object().SetActive(true);
  }
  shell::GameController* root = Root();
  // Remembered now because OnOpponent later switches the mode to PvP1, after which Close could no
  // longer tell where the popup was opened from.
  duelMode_ = root && root->modeGame == shell::ModeGame::PvP1;
  if (ui::Button* back = btnBack.get()) {
    back->object().SetActive(true);
    back->interactable = true;
  }
  wasChange = false;
  wasClose = false;
  timer_.Cancel();
  // A reply still on its way from an earlier showing now carries an outdated number and is
  // ignored.
  ++fetch_;
  searches_ = 0;
  revealDelay_ = 0;
  if (InfoPopupMacth* own = playerInfo.get()) {
    if (UIAvatarPlayer* view = own->avatar.get()) view->ShowOwn();
  }
  Decor(true);
  if (InfoPopupMacth* own = playerInfo.get()) own->Init();
  if (InfoPopupMacth* other = otherPlayerInfo.get()) other->Init();
  StartSearch();
}

// Only asks for the connection; OnFrame notices when it stands and begins the matchmaking. Raising
// fetch_ also voids a request left from the previous try. Without a session the popup stays in
// Connecting, since OnFrame returns early then.
void MatchOtherPlayerPvPBox::StartSearch() {
  ++searches_;
  ++fetch_;
  phase_ = Phase::Connecting;
  if (DuelSessionController* session = DuelSessionController::Singleton()) session->ConnectToServer(true);
}

// The else-if lets the search move at most one phase per frame. Once FetchOpponent has set
// Fetching, neither branch applies until StartSearch goes back to Connecting.
void MatchOtherPlayerPvPBox::OnFrame() {
  // The clock covers the whole wait, repeated searches included, because only InitState sets it
  // back to 0.
  if (!wasClose && !wasChange) {
    time += engine().time().deltaTime();
    if (ui::Text* text = tvTime.get()) text->text = shell::TimeManager::ShowTime2(static_cast<int64_t>(time));
  }
  DuelSessionController* session = DuelSessionController::Singleton();
  if (!session || wasClose) return;
  if (phase_ == Phase::Connecting && DuelSessionController::IsConnectToServer()) {
    // Cleared before the new matchmaking starts, so that a value left from an earlier match is not
    // taken for this one.
    DuelSessionController::State().IsConnectedToMatch = false;
    // Without a rank controller the range stays 0 to 0.
    int min = 0;
    int max = 0;
    if (const RankController* ranks = RankController::Instance()) {
      ranks->GetFindRange(shell::UseProfile::Current().ScorePvP(), min, max, kRankSpan);
    }
    phase_ = Phase::Searching;
    session->StartMatchmaking(min, max);
  } else if (phase_ == Phase::Searching && DuelSessionController::IsConnectedToMatch()) {
    FetchOpponent();
  }
}

void MatchOtherPlayerPvPBox::FetchOpponent() {
  DuelSessionController* session = DuelSessionController::Singleton();
  std::optional<std::string> enemy = session ? session->GetEnemyID() : std::nullopt;
  if (!enemy) {
    // The opponent left before he could be asked for: search again.
    StartSearch();
    return;
  }
  // Leaving Searching here keeps OnFrame from sending the same request again on the next frame.
  phase_ = Phase::Fetching;
  // Both callbacks carry this number, and they hold the popup by reference handle because it may
  // be gone when the answer comes.
  const uint64_t fetch = ++fetch_;
  const engine::Ref<MatchOtherPlayerPvPBox> self = RefAs<MatchOtherPlayerPvPBox>();
  online::NConnection::GetOtherUserData(
      *enemy,
      [self, fetch](std::optional<online::PlayerData> record) {
        if (MatchOtherPlayerPvPBox* popup = self.get()) popup->OnOpponent(fetch, std::move(record));
      },
      [self, fetch](const cloud::CloudError& error) {
        MatchOtherPlayerPvPBox* popup = self.get();
        // Checked before anything is given up: a late error of an older request would otherwise
        // throw away the room of the current search.
        if (!popup || popup->fetch_ != fetch || popup->wasClose) return;
        engine::Log::Error(engine::Log::Line("The opponent's record could not be read: ", error.message));
        // The popup follows the new search itself.
        popup->GiveUpRoom();
        popup->StartSearch();
      });
}

// Takes the answer of FetchOpponent. An outdated or late answer changes nothing, and an empty one
// leads to a new search. Otherwise the opponent is stored for the duel screen, the match rank is
// chosen, the mode is switched and the reveal is scheduled.
void MatchOtherPlayerPvPBox::OnOpponent(uint64_t fetch, std::optional<online::PlayerData> record) {
  if (fetch != fetch_ || wasClose) return;
  if (!record) {
    // An opponent nobody can show: his room is not joined again.
    GiveUpRoom();
    StartSearch();
    return;
  }
  RankController* ranks = RankController::Instance();
  // The stored opponent, the rank score and the view all use this checked copy, so they agree with
  // each other.
  auto opponent = std::make_shared<online::PlayerData>(CheckedOpponent(std::move(*record), ranks));
  online::NConnection::SetOtherPlayer(opponent);
  MatchState& match = PvP1Controller::State();
  match.OppRankScore = opponent->scorePVP;
  if (InfoPopupMacth* other = otherPlayerInfo.get()) {
    if (UIAvatarPlayer* view = other->avatar.get()) view->Show(opponent->namePlayer, 0, opponent->linkAvatar, opponent->scorePVP);
  }
  phase_ = Phase::Matched;
  const RankData* own = ranks ? ranks->GetRankData(shell::UseProfile::Current().ScorePvP()) : nullptr;
  const RankData* theirs = ranks ? ranks->GetRankData(opponent->scorePVP) : nullptr;
  // The higher rung sets the match; on a tie, the opponent's.
  const RankData* matchRank = own && (!theirs || *own > *theirs) ? own : theirs;
  realtime::RealtimeClient& client = realtime::RealtimeClient::Of(engine());
  // The master client skips this block, so its match.data is not touched here.
  if (ranks && matchRank && !client.IsMasterClient()) {
    PvP1vs1ResponseData data = BuildMatchData(*ranks, *matchRank);
    // Emptied before the data is stored, so the match begins with no scored steps for the enemy.
    data.enemyDataScores = DataScoreLevelJson{};
    match.data = std::move(data);
  }
  if (shell::GameController* root = Root()) root->modeGame = shell::ModeGame::PvP1;
  revealDelay_ = engine::Random::Range(1, 3);
  // Held in timer_ so that leaving or a new InitState can cancel it; the callback also checks that
  // the popup still lives.
  timer_ = engine().scheduler().After(
      revealDelay_,
      [self = RefAs<MatchOtherPlayerPvPBox>()] {
        if (MatchOtherPlayerPvPBox* popup = self.get()) popup->Reveal();
      },
      engine::TimeKind::kGame, object().ref());
}

// Hides the search decoration, the clock and the back button, then lets the opponent's bird fly
// in. When it lands, both views finish and, after kLoadDelay, Off loads the scene.
void MatchOtherPlayerPvPBox::Reveal() {
  if (wasClose) return;
  phase_ = Phase::Revealing;
  Decor(false);
  if (ui::Text* text = tvTime.get()) text->object().SetActive(false);
  if (ui::Button* back = btnBack.get()) back->object().SetActive(false);
  InfoPopupMacth* other = otherPlayerInfo.get();
  auto landed = [self = RefAs<MatchOtherPlayerPvPBox>()] {
    MatchOtherPlayerPvPBox* popup = self.get();
    if (!popup) return;
    if (InfoPopupMacth* own = popup->playerInfo.get()) own->HandleActionEnd();
    if (InfoPopupMacth* them = popup->otherPlayerInfo.get()) them->HandleActionEnd();
    // Reuses timer_, whose reveal timer has already fired by now, so the same Cancel calls cover
    // this wait too.
    popup->timer_ = popup->engine().scheduler().After(
        kLoadDelay,
        [self] {
          if (MatchOtherPlayerPvPBox* live = self.get()) live->Off();
        },
        engine::TimeKind::kGame, popup->object().ref());
  };
  if (other) {
    other->MoveBirdToEndPost(landed);
  } else {
    // Without an opponent view there is no flight to wait for, so the landing step runs at once
    // and the duel still loads.
    landed();
  }
}

void MatchOtherPlayerPvPBox::Off() {
  if (wasClose) return;
  // Set before the load so that Close does nothing from here on and the clock stops.
  wasChange = true;
  phase_ = Phase::Loading;
  puzzle::LoadScene(shell::SceneName::GAME_PLAY_PVP1);
}

// Empty references are skipped, so a popup with part of its decoration missing still works.
void MatchOtherPlayerPvPBox::Decor(bool on) {
  if (Object* decor = loadingDecor.get()) decor->SetActive(on);
  for (const engine::Ref<anim::ClipPlayer>& part : animatorDecor) {
    anim::ClipPlayer* clips = part.get();
    if (!clips) continue;
    if (on) {
      clips->Play("spin");
    } else {
      clips->Stop();
      // Brings the part back to full size, whatever the clip had done to it by then.
      clips->object().SetLocalScale(1);
    }
  }
}

// The room's name has to be noted before StopMatchMaking, while the client is still in the room
// and can tell it. Outside a room nothing is noted, but the matchmaking is stopped all the same.
// Callers start the new search afterwards.
void MatchOtherPlayerPvPBox::GiveUpRoom() {
  DuelSessionController* session = DuelSessionController::Singleton();
  if (!session) return;
  const realtime::RealtimeClient& client = realtime::RealtimeClient::Of(engine());
  if (const realtime::RoomState* room = client.InRoom() ? client.currentRoom() : nullptr) {
    session->brokenRoom.push_back(room->name);
  }
  // Deleted and left before the next search.
  session->StopMatchMaking();
}

// Outside a room this is false. Both ways of leaving ask it, so a player cannot back out once two
// players are in.
bool MatchOtherPlayerPvPBox::RoomFull() const {
  const realtime::RealtimeClient& client = realtime::RealtimeClient::Of(engine());
  const realtime::RoomState* room = client.InRoom() ? client.currentRoom() : nullptr;
  return room && room->players.size() >= 2;
}

// Leaves the search once; repeated calls and calls after the scene load began do nothing. A popup
// opened in duel mode goes through BackToLobby instead. With a full room the click is heard but
// the popup stays.
void MatchOtherPlayerPvPBox::Close() {
  if (wasClose || wasChange) return;
  if (duelMode_) {
    BackToLobby();
    return;
  }
  shell::PlayClickSound();
  if (RoomFull()) return;
  // Set before the interstitial, so the clock, the search steps and late replies stand still while
  // it is showing.
  wasClose = true;
  timer_.Cancel();
  if (DuelSessionController* session = DuelSessionController::Singleton()) session->StopMatchMaking();
  // The lobby's taps were turned off while the search ran.
  if (HomePvPController* lobby = HomePvPController::Instance()) {
    if (ui::GraphicRaycaster* input = lobby->Raycaster.get()) input->SetEnabled(true);
  }
  // The popup is hidden only when this callback runs, and by then it may already be gone.
  auto close = [self = RefAs<MatchOtherPlayerPvPBox>()] {
    if (MatchOtherPlayerPvPBox* popup = self.get()) popup->CloseInBase();
  };
  economy::ShowInterstitial(engine(), std::string(kBackPlacement), close);
}

// The way out for a popup opened in duel mode. The room is checked first, so that a refused exit
// leaves the mode as it was; otherwise the mode returns to Campaign before the lobby is asked for.
void MatchOtherPlayerPvPBox::BackToLobby() {
  if (RoomFull()) return;
  if (shell::GameController* root = Root()) root->modeGame = shell::ModeGame::Campaign;
  wasClose = true;
  timer_.Cancel();
  if (DuelSessionController* session = DuelSessionController::Singleton()) session->StopMatchMaking();
  if (PvPConfigController* config = PvPConfigController::Instance()) {
    config->HandleOnClickPvP(
        [self = RefAs<MatchOtherPlayerPvPBox>()] {
          if (MatchOtherPlayerPvPBox* popup = self.get()) {
            // Keeps the button from being pressed again while the way back is under way.
            if (ui::Button* back = popup->btnBack.get()) back->interactable = false;
          }
        },
        [] {});
  }
}

// The hidden popup can live on for reuse, so its object being alive is no guard against late
// replies; raising fetch_ is. Avatar downloads are cancelled for the same reason.
void MatchOtherPlayerPvPBox::OnHidden() {
  BaseBox::OnHidden();
  ++fetch_;
  if (InfoPopupMacth* own = playerInfo.get()) {
    if (UIAvatarPlayer* view = own->avatar.get()) view->CancelDownload();
  }
  if (InfoPopupMacth* other = otherPlayerInfo.get()) {
    if (UIAvatarPlayer* view = other->avatar.get()) view->CancelDownload();
  }
}

// ---- the unused leave confirmation ----

CancelBox* CancelBox::instance() { return shell::BoxInstance<CancelBox>::Get(); }

CancelBox* CancelBox::Setup() {
  bool made = false;
  CancelBox* box = shell::BoxInstance<CancelBox>::LoadOnce(shell::PathTemplates::POPUP_CANCEL_BOX, made);
  if (!box) return nullptr;
  // Only the yes button is wired here; the close button gets its listener in BuildCancelMatchBox.
  if (made) {
    shell::BindClick(box->yesButton, *box, [](CancelBox& popup) { popup.HandleOnClickYes(); });
  }
  return box;
}

void CancelBox::HandleOnClickYes() {
  // The mode changes before the load, so the lobby scene already starts in Campaign mode.
  if (shell::GameController* root = Root()) root->modeGame = shell::ModeGame::Campaign;
  puzzle::LoadScene(shell::SceneName::HOME_SCENE_PVP);
  Close();
}

// ---- templates ----

namespace {

// Builds the popup's objects and fills in the component's references. The back button gets no
// handler here, as Setup adds it. With a null parent the root is left unattached.
Object* BuildMatchOtherPlayerPvPBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "MatchOtherPlayerPvPBox");
  shell::AddDimmedBackground(*root);
  Object* panel = ui::CreateUiObject(*root, "Panel", {0.5f, 0.5f}, {1000, 1400});
  Object* title = ui::CreateUiObject(*panel, "Title", {0.5f, 1}, {900, 120}, {0, -80});
  ui::AddText(*title, shell::LocalizedText("s_finding_opponent"), 60, engine::Color::White(),
              ui::TextAnchor::kMiddleCenter, true)
      ->raycastTarget = false;
  // The text is filled in at once above; the component also keeps the key with the object.
  title->AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_finding_opponent"; });
  InfoPopupMacth* own = BuildInfoPopupMacth(*panel, "PlayerInfo", InfoType::BlueBird, {0, 330}, -1);
  InfoPopupMacth* other = BuildInfoPopupMacth(*panel, "OtherPlayerInfo", InfoType::RedBird, {0, -170}, 1);
  Object* decor = ui::CreateUiObject(*panel, "LoadingDecor", {0.5f, 0.5f}, {140, 140}, {0, 80});
  Object* spinner = ui::CreateUiObject(*decor, "Spinner", {0.5f, 0.5f}, {120, 120});
  ui::AddImage(*spinner, "icon_duel", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  anim::ClipPlayer* spin = spinner->AddComponent<anim::ClipPlayer>();
  Object* timeObject = ui::CreateUiObject(*panel, "Time", {0.5f, 0}, {400, 90}, {0, 300});
  ui::Text* timeText = ui::AddText(*timeObject, "00:00", 56, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  timeText->raycastTarget = false;
  ui::Button* back = ui::CreateButton(*panel, "BackButton", "button_red", "", {320, 130}, {0.5f, 0}, {0, 140});
  Object* backLabel = ui::CreateUiObject(back->object(), "Label", {0.5f, 0.5f}, {300, 100});
  ui::AddText(*backLabel, shell::LocalizedText("s_cancel"), 48, engine::Color::White(), ui::TextAnchor::kMiddleCenter)
      ->raycastTarget = false;
  backLabel->AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_cancel"; });
  root->AddComponentWith<MatchOtherPlayerPvPBox>([&](MatchOtherPlayerPvPBox& box) {
    box.isPopup = true;
    box.mainPanel = panel->ref();
    box.btnBack = back->RefAs<ui::Button>();
    box.tvTime = timeText->RefAs<ui::Text>();
    box.playerInfo = own->RefAs<InfoPopupMacth>();
    box.otherPlayerInfo = other->RefAs<InfoPopupMacth>();
    box.loadingDecor = decor->ref();
    // The spinner is the one animated part, and Decor starts and stops it through this list.
    box.animatorDecor = {spin->RefAs<anim::ClipPlayer>()};
  });
  if (parent) root->SetParent(parent);
  return root;
}

Object* BuildCancelMatchBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "CancelMatchBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_surrender"), {860, 600});
  parts.title->object().AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_surrender"; });
  ui::Button* yes = shell::AddRowButton(*parts.buttons, "YesButton", "button_red", shell::LocalizedText("s_ok"));
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  root->AddComponentWith<CancelBox>([&](CancelBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.yesButton = yes->RefAs<ui::Button>();
    // The box keeps the listener's connection, and the callback looks the box up again before
    // closing it.
    box.Keep(close->onClick.AddListener([ref = box.RefAs<CancelBox>()] {
      shell::PlayClickSound();
      if (CancelBox* live = ref.get()) live->Close();
    }));
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

// Binds both builders to the paths that the Setup methods load from, so a path changed on one side
// must change on the other.
void RegisterMatchOtherPlayerPvPBox(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::MATCH_OTHER_PLAYER_PVP_BOX),
                                      BuildMatchOtherPlayerPvPBox);
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::POPUP_CANCEL_BOX), BuildCancelMatchBox);
}

}  // namespace pvp
