/*
 * Runs the duel lobby: wires its buttons, shows the ticket count and two countdowns, and leads on
 * to matchmaking, the ticket shop or back to the game. OnCreated publishes the controller in an
 * instance slot, and OnStarted does the wiring through InitState. After that OnFrame drives the
 * timed work: the season text, a single check for the season-ended popup, the free-ticket
 * countdown and a delayed disconnect. The free-ticket flag belongs to the engine and not to the
 * controller, so it outlasts a visit and can be set from outside.
 */
#include "pvp/lobby/home_pvp_controller.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "economy/rewards/root_services.h"
#include "online/leaderboard/leader_board_pvp_box.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/core/object.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/realtime/realtime_client.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/play/game_links.h"
#include "puzzle/screen/game_scene.h"
#include "puzzle/tutorial/tutorial_flags.h"
#include "puzzle/tutorial/tutorial_manager.h"
#include "pvp/labels/lable_info.h"
#include "pvp/lobby/season_countdown.h"
#include "pvp/matchmaking/match_other_player_pvp_box.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/result/seson_pvp_end_box.h"
#include "pvp/session/duel_session_controller.h"
#include "pvp/shop/shop_tickit_pvp_box.h"
#include "shell/core/bind_click.h"
#include "shell/core/event_dispatcher.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {
namespace {

using engine::Log;
using engine::Object;
using Slot = engine::InstanceSlot<HomePvPController>;

// Kept as an engine extension, so the flag can be reached while no lobby is live.
struct LobbyFlags {
  explicit LobbyFlags(engine::Engine&) {}
  bool countDown = false;
};

// The plain preferences of the season-ended popup.
bool SeasonEndedPopupDue(engine::Prefs& prefs) {
  // Both keys default to 0, so a player with neither stored is not shown the popup.
  return prefs.GetInt(std::string(PvPConfigController::kSeasonEndedPopupKey), 0) == 1 &&
         prefs.GetInt(std::string(PvPConfigController::kClaimedSeasonRewardKey), 0) == 0;
}

// Gives an effect a place to appear even when the button reference is empty.
engine::Vec3 PositionOf(const engine::Ref<ui::Button>& button, const Object& fallback) {
  return button ? button->object().position() : fallback.position();
}

}  // namespace

HomePvPController* HomePvPController::Instance() { return Slot::Current(); }

// Returns a reference, so callers set the flag through it. It needs a current engine.
bool& HomePvPController::countDown() { return engine::Engine::Current().Extension<LobbyFlags>().countDown; }

void HomePvPController::OnCreated() { Slot::Of(engine()) = RefAs<HomePvPController>(); }

void HomePvPController::OnRemoved() { Slot::Release(engine(), this); }

void HomePvPController::OnStarted() { InitState(); }

void HomePvPController::InitState() {
  shell::GameTimer::Instance().StartTimer();
  shell::BindClick(btnClose, *this, std::mem_fn(&HomePvPController::HandelbtnClose));
  shell::BindClick(btnFight, *this, std::mem_fn(&HomePvPController::HandlebtnFight));
  shell::BindClick(btnShowBuyTickit, *this, std::mem_fn(&HomePvPController::OnClickBuyTickit));
#ifndef NDEBUG
  shell::BindClick(btnCheatPvPScore, *this, std::mem_fn(&HomePvPController::CheatPvPScore));
#endif
  if (online::LeaderBoardPvPBox* board = leaderboardpvpbox.get()) board->Init();
  if (shell::GameController* root = shell::GameController::Instance()) {
    root->openFeatureBox = true;
    root->currentScene = shell::SceneType::HomePvP;
  }
  if (ui::Button* fight = btnFight.get()) fight->interactable = true;
  if (LableInfo* label = labelInfo.get()) label->Init();
  RefreshTickit();
  if (ui::Text* text = tvCoolDown.get()) text->text.clear();
  Log::Info("CountDownEvent");
  // Fills the text now, so it does not stay blank until the first frame.
  TickSeasonCountdown();
  // One second from now on the engine's clock. A negative value means that no check is pending.
  seasonCheckAt_ = engine().time().time() + 1;
  ShowTut();
  // The listener captures a bare `this`, so it must not outlive the controller; Keep takes charge
  // of it.
  Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::CLAIM_TICKIT_PVP,
                                                           [this](const shell::EventPayload&) { HandleShowTickit(); }));
  // The countdown runs only while the player holds fewer free tickets than the configured number.
  // If that number were 5, holding 4 would start it and holding 5 would not.
  countDown() = shell::UseProfile::Current().FreeTickitPVP1() <
                shell::RemoteConfigController::GetIntConfig(PvPConfigController::kFreeTicketKey,
                                                             PvPConfigController::kDefaultFreeTickets);
  PvPConfigController* config = PvPConfigController::Instance();
  // OnFrame counts this copy down and leaves the config's value alone. Without a config it is 0,
  // so a running countdown ends on the first frame.
  timeCoolDownFreeTicket = config ? config->timeCoolDownFreeTicket : 0;
}

void HomePvPController::RefreshTickit() {
  if (ui::Text* text = tvTickit.get()) text->text = std::to_string(shell::UseProfile::Current().Tickit());
}

void HomePvPController::HandleShowTickit() { RefreshTickit(); }

void HomePvPController::TickSeasonCountdown() {
  ui::Text* text = tvCoolDown.get();
  PvPConfigController* config = PvPConfigController::Instance();
  // With no text or no config the label simply keeps what it shows.
  if (!text || !config) return;
  const device::DateTime now = device::UnbiasedClock::Current().UtcNow();
  const PVP1Config season = config->playfabConfig();
  text->text = SeasonCountdownText(now, season.EndSeason(), season.EndDate());
}

void HomePvPController::OnFrame() {
  const engine::Time& time = engine().time();
  // The season countdown ticks once a second of real time.
  if (time.unscaledTime() >= seasonTickAt_) {
    // Rounds to the next whole second: a tick at 12.7 sets the next one for 13. After a long stall
    // there is one tick, not one for each second missed.
    seasonTickAt_ = std::floor(time.unscaledTime()) + 1;
    TickSeasonCountdown();
  }
  if (seasonCheckAt_ >= 0 && time.time() >= seasonCheckAt_) {
    // Cleared before the check, so the check runs once per visit.
    seasonCheckAt_ = -1;
    CheckShowPopupSeason();
  }
  if (countDown()) {
    // Unscaled time, so changing the game's time scale does not stretch or shorten the wait.
    timeCoolDownFreeTicket -= time.unscaledDeltaTime();
    ui::Text* text = tvTimeFreeTickit.get();
    if (timeCoolDownFreeTicket <= 0) {
      if (text) {
        text->text.clear();
        text->object().SetActive(false);
      }
      // Reaching zero adds no ticket here: it hides the text, ends the countdown and rereads the
      // count from the profile.
      countDown() = false;
      RefreshTickit();
    } else if (text) {
      text->object().SetActive(true);
      // The cast drops the fraction, so 59.8 seconds left is passed on as 59.
      text->text = shell::Localization::Current().Format(
          "s_free_ticket_in", shell::TimeManager::ShowTime2(static_cast<int64_t>(timeCoolDownFreeTicket)));
    }
  } else if (ui::Text* text = tvTimeFreeTickit.get(); text && text->object().activeSelf()) {
    // Covers the flag being cleared outside this branch. Testing activeSelf avoids switching the
    // object off again every frame.
    text->object().SetActive(false);
  }
  // HandelbtnClose asks for this disconnect, which waits until the realtime client is in its
  // lobby. The request is cleared first, so it is made once.
  if (disconnectWhenInLobby_ && realtime::RealtimeClient::Of(engine()).InLobby()) {
    disconnectWhenInLobby_ = false;
    DuelSessionController::Disconnect();
  }
}

void HomePvPController::CheckShowPopupSeason() {
  if (!SeasonEndedPopupDue(engine().prefs())) return;
  Log::Error("SesonPvPEndBox");
  OpenSeasonEndedPopup();
}

void HomePvPController::OpenSeasonEndedPopup() {
  if (SesonPvPEndBox* box = SesonPvPEndBox::Setup(false, nullptr)) box->Show();
}

void HomePvPController::OpenMatchmaking() {
  if (MatchOtherPlayerPvPBox* box = MatchOtherPlayerPvPBox::Setup(false, nullptr)) box->Show();
}

void HomePvPController::ShowTut() {
  const bool done = puzzle::TutorialPvPController::Current().CompleteTutPvP();
  Log::Info(Log::Line("CompleteTutPvP ", done));
  if (done) return puzzle::TutorialManager::ReturnHand(handTut);
  // A hand already on screen is kept, so repeated calls do not stack hands.
  if (handTut) return;
  ui::Button* fight = btnFight.get();
  puzzle::TutorialManager* tutorials = puzzle::TutorialManager::OfRoot();
  if (!fight || !tutorials) return;
  const engine::Vec3 at = fight->object().position();
  if (Object* hand = tutorials->SpawnHandMethod(at.x, at.y, &fight->object())) {
    hand->SetLocalRotation(-170);
    // Remembered so that ShowTut or HandlebtnFight can hand it back later.
    handTut = hand->ref();
  }
}

void HomePvPController::HandelbtnClose() {
  // Nothing in this class resets leaving_, so a second tap, or the back key that also lands here,
  // cannot start another exit while the interstitial is up.
  if (leaving_) return;
  leaving_ = true;
  shell::PlayClickSound();
  if (DuelSessionController* session = DuelSessionController::Singleton()) session->StopMatchMaking();
  disconnectWhenInLobby_ = true;
  // Captures nothing, so it does not depend on this controller when the interstitial calls it.
  auto leave = [] {
    shell::UseProfile::ShowBannerNotification() = true;
    puzzle::LoadScene(shell::SceneName::GAME_PLAY);
  };
  puzzle::LogPlaySession("pvp");
  economy::ShowInterstitial(engine(), kLeavePlacement, leave);
}

void HomePvPController::HandlebtnFight() {
  shell::PlayClickSound();
  // Not the CompleteTutPvP that ShowTut asks for its result; the two names differ only in case. It
  // is called whichever branch follows, so any press of Fight counts.
  puzzle::TutorialPvPController::Current().CompleteTutPVP();
  puzzle::TutorialManager::ReturnHand(handTut);
  PvPConfigController* config = PvPConfigController::Instance();
  // Tested before the tickets, so a player without tickets sees "Season End" and not the shop.
  // With no config loaded only the ticket count decides.
  if (config && config->playfabConfig().clampRewardPvP) {
    shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(PositionOf(btnFight, object()), "Season End");
    Log::Info("SeasenEnd");
  } else if (shell::UseProfile::Current().Tickit() <= 0) {
    if (ShopTickitPvPBox* shop = ShopTickitPvPBox::Setup(std::nullopt, false, nullptr)) shop->Show();
  } else {
    RefreshTickit();
    // Input goes off before matchmaking opens, so a second tap cannot open it again. No ticket is
    // taken at this point.
    if (ui::GraphicRaycaster* input = Raycaster.get()) input->SetEnabled(false);
    OpenMatchmaking();
  }
  Log::Info("HandleBtnFight");
}

void HomePvPController::OnClickBuyTickit() {
  shell::PlayClickSound();
  // Passes the current count as text, "3" for three tickets, where the shop opened from Fight gets
  // nullopt.
  if (ShopTickitPvPBox* shop = ShopTickitPvPBox::Setup(std::to_string(shell::UseProfile::Current().Tickit()), false,
                                                       nullptr)) {
    shop->Show();
  }
}

#ifndef NDEBUG
void HomePvPController::CheatPvPScore() {
  shell::UseProfile::Current().SetScorePvP(cheatPvPScore);
  if (shell::GameController* root = shell::GameController::Instance()) {
    // Reloading the lobby makes everything that depends on the score read the new value.
    root->LoadScene(shell::SceneName::HOME_SCENE_PVP);
  }
}
#endif

void HomePvPController::OnHidden() {
  // Drops both pending jobs, so OnFrame cannot open the popup or disconnect on behalf of a lobby
  // that was hidden.
  seasonCheckAt_ = -1;
  disconnectWhenInLobby_ = false;
}

}  // namespace pvp
