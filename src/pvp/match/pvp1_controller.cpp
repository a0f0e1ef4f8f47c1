/*
 * Runs one duel from loading to its result. Init puts the shared MatchState into Loading,
 * SpawnWave lays out a wave and announces this side, and OnFrame starts the match once the
 * session's IsPlaying reaches 0. From then on OnFrame counts the clock down, while PassWave and
 * ReplayWave change the board. The match ends through WinHandle, LoseHandle or DrawHandle, which
 * are static and work on the shared state, so they need no live controller. The first of them to
 * set End decides the result, and the others then return early.
 */
#include "pvp/match/pvp1_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/storage/prefs.h"
#include "platform/realtime/realtime_client.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/game_play_controller.h"
#include "pvp/board/find_level.h"
#include "pvp/board/level_pvp.h"
#include "pvp/match/duel_score.h"
#include "pvp/match/pvp1_gameplay_scene.h"
#include "pvp/match/score_controller.h"
#include "pvp/session/duel_session_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lose_pvp_box.h"
#include "pvp/result/win_pvp_box.h"
#include "shell/profile/use_profile.h"

namespace pvp {

namespace {

// Kept as an engine extension, so the state belongs to the engine and not to a scene, and the live
// pointer can go back to null while the state stays.
struct MatchSlot {
  explicit MatchSlot(engine::Engine&) {}
  MatchState state;
  PvP1Controller* live = nullptr;
};

MatchSlot& Slot() { return engine::Engine::Current().Extension<MatchSlot>(); }

// Writes all four result fields together, so the popups never see a mix of two matches.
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

// The engine check comes first because Slot() needs a current engine.
PvP1Controller* PvP1Controller::Instance() {
  return engine::Engine::HasCurrent() ? Slot().live : nullptr;
}

ScoreMatchUI* PvP1Controller::scoreMatchUI() const { return object().GetComponent<ScoreMatchUI>(); }

void PvP1Controller::OnCreated() {
  Slot().live = this;
  Init();
}

// Clears the pointer only if it is still this controller's; a newer controller may have registered
// before this one was removed.
void PvP1Controller::OnRemoved() {
  if (engine::Engine::HasCurrent() && Slot().live == this) Slot().live = nullptr;
}

// Leaves the match data and PlayerId alone, since they can be set before this scene exists. The
// timer gets a default length here, and aloneSecond_ gets -1, which no game second equals.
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
  waveLaidOut_ = false;
  aloneSecond_ = -1;
  currentWaveMe = 0;
  if (PvP1GameplayScene* screen = GameplayScene.get()) screen->Init();
}

LevelPvP* PvP1Controller::board() const { return ActiveLevelPvP(); }

// Appends to the match's list, so the index in currentWaveMe stays valid. A score without a rung,
// or a missing RankController, falls back to the Egg rank's waves.
void PvP1Controller::RandomMoreLevel() {
  MatchState& m = State();
  if (!m.data) return;
  const RankController* ranks = RankController::Instance();
  const RankData* rung = ranks ? ranks->GetRankData(shell::UseProfile::Current().ScorePvP()) : nullptr;
  const RankType type = rung ? rung->rankType : RankType::Egg;
  FindLevel& find = FindLevel::Of(engine());
  find.FindMoreLevel(type, kMoreLevels);
  for (const LevelConfigWithID& wave : find.lsLevelLimit) m.data->listLevelPvPs.push_back(wave);
}

void PvP1Controller::SpawnWave(bool) {
  MatchState& m = State();
  LevelPvP* level = board();
  if (!level || !m.data) return;
  level->SetStandChosing(nullptr);
  // A wave the board cannot play is passed over; a match whose every wave
  // is such stops trying after one round of them.
  const size_t tries = m.data->listLevelPvPs.size() + kMoreLevels + 1;
  // Bounds the search: with 5 waves in the list there are 5 + 10 + 1 = 16 tries. Each failed wave
  // moves currentWaveMe on, and running past the end asks for more waves.
  for (size_t t = 0; t < tries; ++t) {
    if (currentWaveMe >= static_cast<int>(m.data->listLevelPvPs.size())) RandomMoreLevel();
    // Still past the end after the refill means no waves were added, so there is nothing to index.
    if (currentWaveMe >= static_cast<int>(m.data->listLevelPvPs.size())) break;
    if (level->SpawnLevel(m.data->listLevelPvPs[static_cast<size_t>(currentWaveMe)].levelConfig)) break;
    ++currentWaveMe;
  }
  if (PvP1GameplayScene* screen = GameplayScene.get()) {
    screen->UpdateWave(currentWaveMe);
    // The match's length shows from the first wave; it counts down once
    // both sides have started.
    if (m.stateMatch == StateMatch::Loading) screen->UpdateTime(static_cast<int>(m.Timer));
  }
  waveLaidOut_ = true;
  if (m.stateMatch == StateMatch::Loading) AnnounceStart();
}

// Can be called every frame while loading. If there is no session yet, or IsPlaying is not above
// 0, announced_ stays false and a later call tries again.
void PvP1Controller::AnnounceStart() {
  DuelSessionController* duel = DuelSessionController::Singleton();
  if (announced_ || !duel || DuelSessionController::State().IsPlaying <= 0) return;
  announced_ = true;
  duel->StartGame();
}

// Counts only while the match is running. The wave number moves on at once, but the lay-out waits
// for the routine; stopping the old routine first keeps two lay-outs from being pending.
void PvP1Controller::PassWave() {
  if (State().stateMatch != StateMatch::Running) return;
  if (LevelPvP* level = board()) {
    level->ResetLevel();
    level->ClearPool(false);
  }
  ++currentWaveMe;
  StopRoutine(spawnLevelCroutine);
  spawnLevelCroutine = StartRoutine(NextWaveAfterDelay());
}

engine::Routine PvP1Controller::NextWaveAfterDelay() {
  co_await engine::Wait{kNextWaveDelay};
  // The match clock keeps running during the wait, so the match may have ended by now; a new wave
  // must not appear under the result.
  if (State().stateMatch == StateMatch::End) co_return;
  if (puzzle::GamePlayController* root = puzzle::GamePlayController::Instance()) {
    if (auto* score = dynamic_cast<ScoreController*>(root->scoreController.get())) score->InitStateScorePassWave();
  }
  SpawnWave(true);
}

// Restarts the same wave: currentWaveMe is not advanced here, and SpawnWave reads it again.
void PvP1Controller::ReplayWave() {
  LevelPvP* level = board();
  if (!level) return;
  if (level->isHasExtral) {
    if (puzzle::ExtralPlayController* extrals = puzzle::ActiveExtrals()) extrals->DestroyAllExtral();
    level->numStandsInited = 0;
  }
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  if (!root || root->state == puzzle::StateGame::Win) return;
  level->ResetLevel();
  level->ClearPool(true);
  if (auto* score = dynamic_cast<ScoreController*>(root->scoreController.get())) {
    score->ResetCombo();
    // Returns the points this wave had earned. They are sent to the other side as a negative
    // change, so 30 points go out as -30; zero sends nothing.
    const int wave = score->InitStateScoreReplayWave();
    if (wave != 0) {
      if (const DuelScoreSync& sync = DuelSyncScore()) sync(-wave);
    }
  }
  SpawnWave(false);
}

// Only stops the load time-out; the match state is left as it is.
void PvP1Controller::CancelMatch() { loadCheck_ = false; }

// The order matters: a match started in this frame falls through to the Running block and loses
// its first slice of time at once.
void PvP1Controller::OnFrame() {
  MatchState& m = State();
  SessionState& session = DuelSessionController::State();
  DuelSessionController* duel = DuelSessionController::Singleton();
  // With a duel board, SpawnWave announces the start; without one, the block below does it as soon
  // as the data is there.
  const bool boardDriven = board() != nullptr;
  if (m.stateMatch == StateMatch::Loading && !boardDriven) {
    if (m.data) {
      m.Timer = m.data->timeBattle;
      // The board is up once the data is: this side is ready to start.
      AnnounceStart();
    }
  }
  // With a board, the first lay-out must also be done, so the clock cannot start over an empty
  // board.
  if (m.stateMatch == StateMatch::Loading && session.IsPlaying == 0 && m.data && (!boardDriven || waveLaidOut_)) {
    StartMatch();
  }
  if (loadCheck_) {
    m.loadTimeout -= engine().time().deltaTime();
    // The wait is over once IsPlaying is no longer above 0; otherwise running out of time cancels
    // through the session.
    if (session.IsPlaying <= 0) {
      loadCheck_ = false;
    } else if (m.loadTimeout <= 0) {
      loadCheck_ = false;
      if (duel) duel->CancelMatch();
    }
  }
  if (m.stateMatch == StateMatch::Running) {
    // Unscaled time, unlike the load time-out above, so a changed time scale does not stretch the
    // match.
    m.Timer -= engine().time().unscaledDeltaTime();
    if (PvP1GameplayScene* screen = GameplayScene.get()) screen->UpdateTime(static_cast<int>(std::max(0.0f, m.Timer)));
    if (m.Timer <= 0) {
      EndMatch();
      return;
    }
    CheckAlone();
  }
}

void PvP1Controller::CheckAlone() {
  MatchState& m = State();
  if (m.stateMatch != StateMatch::Running || DuelSessionController::State().IsPlaying > 0) return;
  // Once per 5-second boundary of the game clock, not every frame of it.
  const int64_t second = static_cast<int64_t>(engine().time().time());
  // All frames from 10.0 up to 11.0 give second 10; the first one passes and the rest match
  // aloneSecond_. Seconds 11 to 14 fail the division test.
  if (second == aloneSecond_ || second % 5 != 0) return;
  aloneSecond_ = second;
  // Alone in the room: the opponent has gone. In the last seconds the
  // match runs to its end instead, as when the opponent is seen leaving.
  if (m.Timer <= 3) return;
  realtime::RealtimeClient& c = realtime::RealtimeClient::Of(engine());
  const realtime::RoomState* room = c.currentRoom();
  if (c.InRoom() && room && room->players.size() < 2) WinHandle(true);
}

// Spends a free ticket before a bought or earned one. The checks for more than 0 keep both counts
// from going negative.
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
  if (PvP1GameplayScene* screen = GameplayScene.get()) screen->ClearLoadingMask();
  DuelSessionController::State().IsLoaded = true;
}

void PvP1Controller::EndMatch() {
  MatchState& m = State();
  if (PvP1GameplayScene* screen = GameplayScene.get()) screen->ClearLoadingMask();
  StopRoutine(spawnLevelCroutine);
  if (m.stateMatch == StateMatch::End) return;
  // The connection is checked before the scores: a player leading 120 to 90 who is no longer
  // connected still loses.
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

namespace {

// The match has its result: it no longer counts as left by closing the app.
void ClearMatchMarker() {
  if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->ClearSavedRoom();
}

}  // namespace

void PvP1Controller::WinHandle(bool isOtherSurrender) {
  MatchState& m = State();
  if (m.stateMatch == StateMatch::End) return;
  // Set before anything else happens, so a second result arriving during the steps below is
  // ignored.
  m.stateMatch = StateMatch::End;
  shell::UseProfile profile = shell::UseProfile::Current();
  const int before = profile.ScorePvP();
  const int score = DuelWinScore(before);
  {
    // The result and the end of the match's marker in one commit: a crash in
    // between would count the match as abandoned, a loss, at the next start.
    engine::Prefs::Group together(engine::Engine::Current().prefs());
    profile.SetScorePvP(score);
    ClearMatchMarker();
  }
  PostDuelScore(score);
  engine::Log::Info(engine::Log::Line("New PVP: ", score));
  Record(EndGameType::Win, isOtherSurrender, false, before);
  // The popup runs the rank-up check a second after it opens.
  if (WinPvPBox* popup = WinPvPBox::Setup(EndGameType::Win, before, false, nullptr, isOtherSurrender)) popup->Show();
  if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->EndMatch();
}

// With isOnlyHandleData, only the score is saved and posted: the state, the marker, the recorded
// result, the popup and the session are left alone. That is also why this mode passes the End
// check.
void PvP1Controller::LoseHandle(bool isOnlyHandleData, std::function<void()> onDone, bool isLostConnect) {
  MatchState& m = State();
  if (m.stateMatch == StateMatch::End && !isOnlyHandleData) return;
  if (!isOnlyHandleData) m.stateMatch = StateMatch::End;
  const int before = shell::UseProfile::Current().ScorePvP();
  int score = before;
  {
    engine::Prefs::Group together(engine::Engine::Current().prefs());
    score = ApplyDuelLoss(std::move(onDone));
    if (!isOnlyHandleData) ClearMatchMarker();
  }
  engine::Log::Info(engine::Log::Line("New PVP: ", score));
  if (isOnlyHandleData) return;
  Record(EndGameType::Lose, false, isLostConnect, before);
  if (LosePvPBox* popup = LosePvPBox::Setup(before, false, nullptr, isLostConnect)) popup->Show();
  if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->EndMatch();
}

// A draw leaves the ladder score unchanged, so nothing is saved to the profile or posted; the same
// score serves as the one before and after.
void PvP1Controller::DrawHandle() {
  MatchState& m = State();
  if (m.stateMatch == StateMatch::End) return;
  m.stateMatch = StateMatch::End;
  const int score = shell::UseProfile::Current().ScorePvP();
  ClearMatchMarker();
  engine::Log::Info(engine::Log::Line("New PVP: ", score));
  Record(EndGameType::Draw, false, false, score);
  if (WinPvPBox* popup = WinPvPBox::Setup(EndGameType::Draw, score, false, nullptr, false)) popup->Show();
  if (DuelSessionController* duel = DuelSessionController::Singleton()) duel->EndMatch();
}

}  // namespace pvp
