#include "pvp/match/pvp1_controller.h"

#include <cmath>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/storage/prefs.h"
#include "platform/realtime/realtime_client.h"
#include "pvp/match/duel_score.h"
#include "pvp/session/duel_session_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lose_pvp_box.h"
#include "pvp/result/win_pvp_box.h"
#include "shell/profile/use_profile.h"

namespace pvp {

namespace {

struct MatchSlot {
  explicit MatchSlot(engine::Engine&) {}
  MatchState state;
  PvP1Controller* live = nullptr;
};

MatchSlot& Slot() { return engine::Engine::Current().Extension<MatchSlot>(); }

void Record(EndGameType result, bool byOtherSurrender, bool lostConnect, int before) {
  MatchState& m = Slot().state;
  m.lastResult = result;
  m.lastByOtherSurrender = byOtherSurrender;
  m.lastLostConnect = lostConnect;
  m.scoreBeforeResult = before;
}

}  // namespace

// ---- match ----

MatchState& PvP1Controller::State() { return Slot().state; }

PvP1Controller* PvP1Controller::Instance() {
  return engine::Engine::HasCurrent() ? Slot().live : nullptr;
}

ScoreMatchUI* PvP1Controller::scoreMatchUI() const { return object().GetComponent<ScoreMatchUI>(); }

void PvP1Controller::OnCreated() {
  Slot().live = this;
  Init();
}

void PvP1Controller::OnRemoved() {
  if (engine::Engine::HasCurrent() && Slot().live == this) Slot().live = nullptr;
}

void PvP1Controller::Init() {
  MatchState& m = State();
  m.loadTimeout = kLoadTimeout;
  m.Timer = kDefaultMatchSeconds;
  if (ScoreMatchUI* bar = scoreMatchUI()) bar->InitState();
  m.stateMatch = StateMatch::Loading;
  m.lastResult.reset();
  m.lastByOtherSurrender = false;
  m.lastLostConnect = false;
  announced_ = false;
  loadCheck_ = true;
}

void PvP1Controller::CancelMatch() { loadCheck_ = false; }

void PvP1Controller::OnFrame() {
  MatchState& m = State();
  SessionState& session = DuelSessionController::State();
  DuelSessionController* duel = DuelSessionController::Singleton();
  if (m.stateMatch == StateMatch::Loading) {
    if (m.data) {
      m.Timer = m.data->timeBattle;
      // The board is up once the data is: this side is ready to start.
      if (!announced_ && duel && session.IsPlaying > 0) {
        announced_ = true;
        duel->StartGame();
      }
    }
    if (session.IsPlaying == 0 && m.data) StartMatch();
  }
  if (loadCheck_) {
    m.loadTimeout -= engine().time().deltaTime();
    if (session.IsPlaying <= 0) {
      loadCheck_ = false;
    } else if (m.loadTimeout <= 0) {
      loadCheck_ = false;
      if (duel) duel->CancelMatch();
    }
  }
  if (m.stateMatch == StateMatch::Running) {
    m.Timer -= engine().time().unscaledDeltaTime();
    if (m.Timer <= 0) {
      EndMatch();
      return;
    }
    // Alone in the room: the opponent has gone. In the last seconds the
    // match runs to its end instead, as when the opponent is seen leaving.
    if (session.IsPlaying <= 0 && m.Timer > 3 && static_cast<int64_t>(engine().time().time()) % 5 == 0) {
      realtime::RealtimeClient& c = realtime::RealtimeClient::Of(engine());
      const realtime::RoomState* room = c.currentRoom();
      if (c.InRoom() && room && room->players.size() < 2) WinHandle(true);
    }
  }
}

void PvP1Controller::StartMatch() {
  shell::UseProfile profile = shell::UseProfile::Current();
  {
    // The ticket goes with the marker of the running match, in one commit.
    engine::Prefs::Group together(engine().prefs());
    if (profile.FreeTickitPVP1() > 0) {
      profile.SetFreeTickitPVP1(profile.FreeTickitPVP1() - 1);
    } else if (profile.AdsAndIapTickit() > 0) {
      profile.SetAdsAndIapTickit(profile.AdsAndIapTickit() - 1);
    }
    if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->SavedRoom();
  }
  State().stateMatch = StateMatch::Running;
  loadCheck_ = false;
  DuelSessionController::State().IsLoaded = true;
}

void PvP1Controller::EndMatch() {
  MatchState& m = State();
  if (m.stateMatch == StateMatch::End) return;
  if (!DuelSessionController::State().IsConnectedToMatch) {
    LoseHandle(false, nullptr, true);
  } else if (m.MyScore > m.OppScore) {
    WinHandle(false);
  } else if (m.MyScore < m.OppScore) {
    LoseHandle(false, nullptr, false);
  } else {
    DrawHandle();
  }
}

void PvP1Controller::WinHandle(bool isOtherSurrender) {
  MatchState& m = State();
  if (m.stateMatch == StateMatch::End) return;
  m.stateMatch = StateMatch::End;
  shell::UseProfile profile = shell::UseProfile::Current();
  const int before = profile.ScorePvP();
  int score = before;
  RankController* ranks = RankController::Instance();
  if (ranks) {
    if (const RankData* rung = ranks->GetRankData(before)) score += rung->winScore;
  }
  profile.SetScorePvP(score);
  PostDuelScore(score);
  engine::Log::Info(engine::Log::Line("New PVP: ", score));
  Record(EndGameType::Win, isOtherSurrender, false, before);
  // The popup runs the rank-up check a second after it opens.
  if (WinPvPBox* popup = WinPvPBox::Setup(EndGameType::Win, before, false, nullptr, isOtherSurrender)) popup->Show();
  if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->EndMatch();
}

void PvP1Controller::LoseHandle(bool isOnlyHandleData, std::function<void()> onDone, bool isLostConnect) {
  MatchState& m = State();
  if (m.stateMatch == StateMatch::End && !isOnlyHandleData) return;
  if (!isOnlyHandleData) m.stateMatch = StateMatch::End;
  const int before = shell::UseProfile::Current().ScorePvP();
  const int score = ApplyDuelLoss(std::move(onDone));
  engine::Log::Info(engine::Log::Line("New PVP: ", score));
  if (isOnlyHandleData) return;
  Record(EndGameType::Lose, false, isLostConnect, before);
  if (LosePvPBox* popup = LosePvPBox::Setup(before, false, nullptr, isLostConnect)) popup->Show();
  if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->EndMatch();
}

void PvP1Controller::DrawHandle() {
  MatchState& m = State();
  if (m.stateMatch == StateMatch::End) return;
  m.stateMatch = StateMatch::End;
  const int score = shell::UseProfile::Current().ScorePvP();
  engine::Log::Info(engine::Log::Line("New PVP: ", score));
  Record(EndGameType::Draw, false, false, score);
  if (WinPvPBox* popup = WinPvPBox::Setup(EndGameType::Draw, score, false, nullptr, false)) popup->Show();
  if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->EndMatch();
}

}  // namespace pvp
