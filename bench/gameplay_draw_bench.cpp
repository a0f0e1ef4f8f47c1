// A whole gameplay frame as the window shows it: the largest shipped level
// (the most birds) stepped one frame and drawn to a 1080x1920 software
// surface. Target: under 8 ms per frame (release build, one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "minigames/mini_game_controller.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/render/draw_list.h"
#include "platform/render/frame.h"
#include "platform/sdl/renderer.h"
#include "platform/ui/ui_system.h"
#include "progression/progression_setup.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_scene.h"
#include "puzzle/play/level.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/level_loader.h"
#include "puzzle/play/standing_base.h"
#include "pvp/pvp_setup.h"
#include "shell/popups/shell_templates.h"
#include "shell/profile/use_profile.h"

namespace {

size_t BirdsOf(const puzzle::LevelConfig& config) {
  size_t birds = 0;
  for (const puzzle::StandConfig& stand : config.standConfig) birds += stand.idBirds.size();
  return birds;
}

// The shipped level with the most birds (the first of equals).
int LargestLevel(engine::Engine& e) {
  int best = 1;
  size_t most = 0;
  for (int number = 1; number <= puzzle::kMaxLevel; ++number) {
    const std::string* text = e.resources().LoadText(puzzle::LevelResourceName(true, number));
    if (!text) continue;
    const puzzle::LevelParse parse = puzzle::ParseLevelConfig(*text);
    if (parse.config && BirdsOf(*parse.config) > most) {
      most = BirdsOf(*parse.config);
      best = number;
    }
  }
  return best;
}

void BM_GameplayFrameDrawnOfTheLargestLevel(benchmark::State& state) {
  engine::Log::SetEcho(false);
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  options.screenWidth = 1080;
  options.screenHeight = 1920;
  engine::HeadlessApp app(std::move(options));
  engine::Engine& e = app.engine();
  shell::RegisterShellTemplates(e);
  progression::RegisterProgression(e);
  pvp::RegisterPvp(e);
  minigames::RegisterMiniGames(e);
  puzzle::RegisterPuzzle(e);
  static const int number = LargestLevel(e);
  shell::UseProfile profile(e.prefs());
  profile.SetCurrentLevel(number);
  profile.SetCurrentLevelPlay(number);

  std::string error;
  std::unique_ptr<sdl::Renderer> renderer = sdl::Renderer::CreateSoftware(e.screenWidth(), e.screenHeight(), "", &error);
  if (!renderer) {
    engine::Log::SetEcho(true);
    state.SkipWithError(error.c_str());
    return;
  }
  ui::UiSystem::Of(e).SetTextMeasurer(renderer->measurer());
  app.Boot("GamePlay");
  // Every bird of the level start landed and idle, as a player finds the board.
  const bool settled = app.StepUntil([&] {
    const puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    if (!root || root->state != puzzle::StateGame::Playing) return false;
    for (const puzzle::BirdBase* bird : e.FindObjectsOfType<puzzle::BirdBase>()) {
      if (!bird->isInStand) return false;
    }
    return true;
  });
  if (!settled) {
    engine::Log::SetEcho(true);
    state.SkipWithError("the level never reached play with every bird on its branch");
    return;
  }
  app.Advance(2);  // the introduction panels and the start hints have come and gone
  engine::Log::SetEcho(true);

  render::DrawList list(e.screenWidth(), e.screenHeight());
  int birds = 0;
  for (const auto& stand : puzzle::GamePlayController::Instance()->level->standsInLevel) birds += stand->birdCount();
  // Where the frame goes: the game's update, the draw list, the pixels.
  using Clock = std::chrono::steady_clock;
  Clock::duration update{}, build{}, draw{};
  const size_t rasterizedBefore = renderer->stats().shapesRasterized;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    app.Step();
    const Clock::time_point stepped = Clock::now();
    render::BuildFrame(e, list);
    const Clock::time_point built = Clock::now();
    renderer->Draw(list);
    const Clock::time_point drawn = Clock::now();
    update += stepped - start;
    build += built - stepped;
    draw += drawn - built;
  }
  const auto msPerFrame = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
  };
  state.counters["birds"] = birds;
  state.counters["level"] = number;
  state.counters["commands"] = static_cast<double>(list.size());
  state.counters["update_ms"] = msPerFrame(update);
  state.counters["list_ms"] = msPerFrame(build);
  state.counters["draw_ms"] = msPerFrame(draw);
  // Shapes drawn anew each frame rather than from the renderer's cache.
  state.counters["rasterized"] = static_cast<double>(renderer->stats().shapesRasterized - rasterizedBefore) /
                                 static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameplayFrameDrawnOfTheLargestLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
