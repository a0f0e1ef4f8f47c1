#pragma once

// Drives the "GamePlay" scene as a player would: levels put in place of the
// shipped files, taps on branches, frames stepped at 1/60 s. Header-only so
// the tests of the subsystems that plug into the scene use it too.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "economy/screens/screens_setup.h"
#include "minigames/mini_game_controller.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "progression/progression_setup.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/model/board_rules.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_scene.h"
#include "puzzle/play/level.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/level_loader.h"
#include "puzzle/play/return_controller.h"
#include "puzzle/play/standing_base.h"
#include "pvp/pvp_setup.h"
#include "pvp/match/score_controller.h"
#include "shell/popups/shell_templates.h"
#include "shell/profile/use_profile.h"

namespace puzzle::testing {

// A branch of a test level: colour ids bottom first, its kind and column.
struct StandSpec {
  std::vector<int> birds;
  TypeStand kind = TypeStand::Slot_4;
  int side = 0;
};

inline LevelConfig MakeLevel(const std::vector<StandSpec>& stands) {
  LevelConfig config;
  for (const StandSpec& spec : stands) {
    StandConfig stand;
    stand.idBirds = spec.birds;
    stand.standData.type = spec.kind;
    stand.standData.numSlot = SlotCountOf(spec.kind);
    stand.side = spec.side;
    config.standConfig.push_back(std::move(stand));
  }
  return config;
}

class GameplayHarness {
 public:
  explicit GameplayHarness(uint64_t seed = 1) {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    options.seed = seed;
    app_ = std::make_unique<engine::HeadlessApp>(std::move(options));
    engine::Engine& e = app_->engine();
    shell::RegisterShellTemplates(e);
    economy::RegisterEconomyScreens(e);
    progression::RegisterProgression(e);
    pvp::RegisterPvp(e);
    minigames::RegisterMiniGames(e);
    RegisterPuzzle(e);
  }

  engine::HeadlessApp& app() { return *app_; }
  engine::Engine& engine() { return app_->engine(); }
  shell::UseProfile profile() { return shell::UseProfile(engine().prefs()); }

  // Puts a level in place of the shipped file of that number.
  void SetLevel(int number, const LevelConfig& config) {
    engine().resources().SetText(LevelResourceName(true, number), WriteLevelConfig(config));
  }

  // Loads "GamePlay" on this level, as the profile's current level.
  void Boot(int number) {
    shell::UseProfile p = profile();
    p.SetCurrentLevel(number);
    p.SetCurrentLevelPlay(number);
    app_->Boot("GamePlay");
  }
  // Boots and waits until every bird of the level start has landed.
  bool BootPlaying(int number, const LevelConfig& config) {
    SetLevel(number, config);
    Boot(number);
    return WaitPlaying();
  }

  GamePlayController& root() { return *GamePlayController::Instance(); }
  Level& level() { return *root().level.get(); }
  ReturnController& undo() { return *root().returnController.get(); }
  StandingBase& stand(size_t id) { return *level().standsInLevel.at(id).get(); }

  bool WaitPlaying(double maxSeconds = 10) {
    return app_->StepUntil([this] { return GamePlayController::Instance() && root().state == StateGame::Playing; },
                           maxSeconds);
  }
  // Until no bird is in the air, no branch is locked and the undo lock is 0.
  // (The level's own flying flag is left out: undo raises it and only a
  // later move lowers it.)
  bool WaitCalm(double maxSeconds = 20) {
    return app_->StepUntil([this] { return Calm(); }, maxSeconds);
  }
  bool Calm() {
    if (undo().IsLockReturn()) return false;
    for (const auto& ref : level().standsInLevel) {
      const StandingBase* s = ref.get();
      if (s && s->isLockStand) return false;
    }
    for (const BirdBase* bird : engine().FindObjectsOfType<BirdBase>()) {
      if (bird->isFlying || (!bird->isFlyOut && !bird->onGround)) return false;
    }
    return true;
  }

  // A tap: pointer down on one frame (the board acts there), up on the next.
  bool Tap(size_t id) { return app_->Tap(&stand(id).object()); }
  // A move as a player makes it: tap the source, then the target.
  void Move(size_t from, size_t to) {
    Tap(from);
    Tap(to);
  }

  // Every branch's colours, bottom first, as the data holds them now.
  std::vector<std::vector<int>> Colours() {
    std::vector<std::vector<int>> out;
    for (const auto& ref : level().standsInLevel) {
      std::vector<int> colours;
      for (const auto& bird : ref->birdsOn) colours.push_back(bird->id);
      out.push_back(std::move(colours));
    }
    return out;
  }
  // The same as the move rules' model.
  Board AsBoard() {
    Board board;
    for (const auto& ref : level().standsInLevel) {
      BoardStand stand;
      ref->FillBoard(stand);
      board.stands.push_back(std::move(stand));
    }
    return board;
  }

  engine::NullAudioBackend& sounds() { return *engine().audio().recorder(); }

 private:
  std::unique_ptr<engine::HeadlessApp> app_;
};

// Collects log lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    engine::Log::SetEcho(false);
    engine::Log::SetSink([this](engine::Log::Level, std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() {
    engine::Log::SetSink(nullptr);
    engine::Log::SetEcho(true);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> lines;
};

}  // namespace puzzle::testing
