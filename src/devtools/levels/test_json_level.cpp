/*
 * Plays levels one after another in the gameplay scene and reports obstacle placements or bird
 * locks that break a rule. Space and Q each start a routine that, per level, puts the text where
 * the game will look for it, loads the scene, and waits for the level and its obstacles. It then
 * inspects the placements, or destroys the obstacles and looks for birds still locked. Findings go
 * to the log and to a list that grows across runs. The steps answer through one shared flag,
 * stepOk_, which must be read right after the awaited step, before another one overwrites it.
 */
#include "devtools/levels/test_json_level.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "puzzle/obstacles/egg_lock_bird_extral.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/obstacles/lock_bird_extral.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/level.h"
#include "puzzle/play/level_loader.h"
#include "puzzle/play/standing_base.h"
#include "shell/profile/use_profile.h"

namespace devtools {

namespace {

using puzzle::BirdBase;
using puzzle::ExtralPlayBase;
using puzzle::ExtralPlayType;

std::string N(int n) { return std::to_string(n); }

// The birds of branch `index` of the level, top first; empty off the board.
std::vector<BirdBase*> BranchBirds(int index) {
  puzzle::Level* level = puzzle::ActiveLevel();
  if (!level || index < 0 || static_cast<size_t>(index) >= level->standsInLevel.size()) return {};
  const puzzle::StandingBase* stand = level->standsInLevel[static_cast<size_t>(index)].get();
  return stand ? stand->birdsOnArray() : std::vector<BirdBase*>{};
}

BirdBase* BirdAt(const std::vector<BirdBase*>& birds, int fromTop) {
  // Null for an index off the list, so callers can pass a record's numbers unchecked.
  return fromTop >= 0 && static_cast<size_t>(fromTop) < birds.size() ? birds[static_cast<size_t>(fromTop)] : nullptr;
}

bool HasNameColour(const BirdBase* bird, int colour) {
  // Goes by the object's name, not its id: a bird under an egg has kEggColour as its id, and its
  // own colour shows only in the name.
  const std::optional<int> named = NameColour(bird->object().name());
  return named && *named == colour;
}

// Every bird after position `i` (top first) has `colour`; true when none follows.
bool AllAfterHave(const std::vector<BirdBase*>& birds, size_t i, int colour) {
  // Needs i to be a valid position. With ids {3,5,5}, i = 0 and colour 5 the answer is true.
  return std::all_of(birds.begin() + static_cast<std::ptrdiff_t>(i) + 1, birds.end(),
                     [colour](const BirdBase* b) { return b->id == colour; });
}

// The value pairs of a record that lists birds: (bird index, branch index).
std::vector<std::pair<int, int>> ValuePairs(const puzzle::ExtralPlayData& record) {
  std::vector<std::pair<int, int>> pairs;
  // A last value without a partner is dropped: {2,0,1,3,7} gives (2,0) and (1,3).
  for (size_t k = 0; k + 1 < record.extralValues.size(); k += 2) {
    pairs.emplace_back(puzzle::ExtralValueAsInt(record.extralValues[k]),
                       puzzle::ExtralValueAsInt(record.extralValues[k + 1]));
  }
  return pairs;
}

}  // namespace

// Names count colours from 1 and ids from 0, so "Bird_5(Clone)" gives 4. The number runs from the
// first underscore to a "(" or the end.
std::optional<int> NameColour(std::string_view objectName) {
  const size_t underscore = objectName.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  std::string_view number = objectName.substr(underscore + 1);
  number = number.substr(0, number.find('('));
  int value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The digits must fill the whole stretch, so "Bird_5x", an empty number and one too large for
  // int give nothing.
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value - 1;
}

void TestJsonLevel::OnStarted() {
  if (staticPassesOnStart) RunStaticPasses();
}

void TestJsonLevel::OnFrame() {
  engine::Input& input = engine().input();
  if (input.GetKeyDown(engine::Key::kSpace)) SpawnLevelTest();
  // If both keys go down in one frame, this run replaces the one just started.
  if (input.GetKeyDown(engine::Key::kQ)) CheckBirdLock();
}

void TestJsonLevel::Report(int n, std::string line) {
  engine::Log::Info(line);
  findings.push_back({n, std::move(line)});
}

std::optional<std::string> TestJsonLevel::LevelText(int n) {
  const std::string* text = engine().resources().LoadText(levelFolder + "/Level_" + N(n));
  if (!text) return std::nullopt;
  return *text;
}

void TestJsonLevel::RunStaticPasses() {
  LevelFiles files;
  files.folder = levelFolder;
  files.read = [this](int n) { return LevelText(n); };
  // The qualifier is needed: the member of the same name hides the free function.
  std::vector<LevelFinding> found = devtools::RunStaticPasses(files, staticRanges);
  findings.insert(findings.end(), found.begin(), found.end());
}

void TestJsonLevel::SpawnLevelTest() { Start(Run::kPlacement); }
void TestJsonLevel::CheckBirdLock() { Start(Run::kLock); }

void TestJsonLevel::Start(Run run) {
  // Two runs would fight over the one gameplay scene.
  StopRoutine(run_);
  levelsBuilt_ = 0;
  // Set before the routine starts, because a routine that finishes at once clears it again.
  running_ = true;
  // The limits are passed by value, so editing the fields during a run doesn't change it.
  run_ = StartRoutine(PlayThrough(run, startLevelTest, endLevelTest));
}

engine::Routine TestJsonLevel::PlayThrough(Run run, int from, int to) {
  time().SetTimeScale(kTimeScale);
  for (int n = from; n <= to; ++n) {
    engine::Routine build = BuildLevel(n);
    co_await build;
    // The failed step has already reported why; the run goes on with the next level.
    if (!stepOk_) continue;
    ++levelsBuilt_;
    puzzle::Level* level = puzzle::ActiveLevel();
    const bool obstacles = level && level->levelConfig && !level->levelConfig->extralsConfig.empty();
    if (!obstacles) {
      // With no obstacles to remove, a bird that is locked here is a finding straight away, with
      // no settling time.
      if (run == Run::kLock) ReportLockedBirds(n, " Lỗi chim bị trùng lock move --- Level thường");
      continue;
    }
    std::function<bool()> ready = [] {
      const puzzle::ExtralPlayController* extrals = puzzle::ActiveExtrals();
      // The level's record lists obstacles at this point, so an empty list means they aren't in
      // the game yet.
      return extrals && !extrals->extralInGame.empty() && extrals->IsExtralsReady();
    };
    engine::Routine waitReady = WaitFor(std::move(ready), n, "its obstacles to be ready");
    co_await waitReady;
    if (!stepOk_) continue;
    if (run == Run::kPlacement) {
      engine::Routine inspect = InspectObstacles(n);
      co_await inspect;
    } else {
      engine::Routine remove = RemoveObstacles(n);
      co_await remove;
    }
  }
  // RunPlayThroughs stops stepping frames once this is false.
  running_ = false;
}

engine::Routine TestJsonLevel::BuildLevel(int n) {
  // Cleared first so that the early return for a missing file counts as a failure; otherwise the
  // previous level's result would still stand.
  stepOk_ = false;
  const std::optional<std::string> text = LevelText(n);
  if (!text) {
    Report(n, "Level " + N(n) + ": " + levelFolder + "/Level_" + N(n) + " is missing");
    co_return;
  }
  const std::string played = puzzle::LevelResourceName(puzzle::RemoteBool("test_level_cage_boom_ver2", true), n);
  // The game may ask for the level under another name, depending on the remote switch. The text is
  // then stored under that name, so the file being tested is the one played.
  if (played != levelFolder + "/Level_" + N(n)) engine().resources().SetText(played, *text);

  puzzle::GamePlayController* before = puzzle::GamePlayController::Instance();
  // The old controller may still be the instance for a while after LoadScene, with a level that is
  // already built. Without this comparison the wait could end at once on the previous level.
  const engine::Ref<puzzle::GamePlayController> previous =
      before ? before->RefAs<puzzle::GamePlayController>() : engine::Ref<puzzle::GamePlayController>();
  shell::UseProfile profile = shell::UseProfile::Current();
  // Written before the scene is loaded, so that it finds n as the level to play.
  profile.SetCurrentLevel(n);
  profile.SetCurrentLevelPlay(n);
  engine().scenes().LoadScene(gamePlayScene);
  std::function<bool()> built = [previous] {
    puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
    if (!root || previous == root) return false;
    const puzzle::Level* level = root->level.get();
    return level && level->isInited;
  };
  engine::Routine waitBuilt = WaitFor(std::move(built), n, "the gameplay scene to build the level");
  co_await waitBuilt;
}

engine::Routine TestJsonLevel::WaitFor(std::function<bool()> ready, int n, std::string what) {
  const double until = time().time() + stepTimeout;
  // The condition is tested before the deadline, so one that already holds costs no frame, and one
  // that comes true in the last frame still passes.
  while (!ready()) {
    if (time().time() > until) {
      Report(n, "Level " + N(n) + ": waited " + N(static_cast<int>(stepTimeout)) + " s for " + what);
      stepOk_ = false;
      co_return;
    }
    co_await engine::NextFrame{};
  }
  stepOk_ = true;
}

engine::Routine TestJsonLevel::InspectObstacles(int n) {
  const puzzle::ExtralPlayController* extrals = puzzle::ActiveExtrals();
  if (!extrals) co_return;
  // A copy, because the waits below let frames pass in which the game may change its own list.
  const std::vector<engine::Ref<ExtralPlayBase>> obstacles = extrals->extralInGame;
  for (const engine::Ref<ExtralPlayBase>& ref : obstacles) {
    if (!ref) continue;
    const ExtralPlayType kind = ref->data.type;
    if (kind == ExtralPlayType::EggLock || kind == ExtralPlayType::LockBird) {
      const engine::Ref<ExtralPlayBase> obstacle = ref;
      // The function holds its own Ref, so an obstacle removed meanwhile is seen as null; the
      // answer then stays false and the wait runs into its timeout.
      std::function<bool()> assigned = [obstacle] {
        if (auto* egg = dynamic_cast<const puzzle::EggLockBirdExtral*>(obstacle.get())) return bool(egg->birdHasKey);
        if (auto* cage = dynamic_cast<const puzzle::LockBirdExtral*>(obstacle.get())) return bool(cage->birdHasKey);
        return false;
      };
      engine::Routine waitBird = WaitFor(std::move(assigned), n,
                                         kind == ExtralPlayType::EggLock ? "an egg's hammer bird" : "a cage's key bird");
      co_await waitBird;
      // Skips only this obstacle: without its bird there is nothing to compare, and the obstacle
      // itself may have gone during the wait.
      if (!stepOk_ || !obstacle) continue;
    }
    switch (kind) {
      case ExtralPlayType::EggLock: InspectEgg(n, *ref); break;
      case ExtralPlayType::LockBird: InspectCage(n, *ref); break;
      case ExtralPlayType::LockStand: InspectPrison(n, *ref); break;
      case ExtralPlayType::SleepBird: InspectSleep(n, *ref); break;
      default: break;
    }
  }
}

void TestJsonLevel::InspectEgg(int n, ExtralPlayBase& obstacle) {
  auto* egg = dynamic_cast<puzzle::EggLockBirdExtral*>(&obstacle);
  const BirdBase* hammer = egg ? egg->birdHasKey.get() : nullptr;
  if (!hammer) return;
  const std::vector<BirdBase*> birds = BranchBirds(obstacle.data.positionData.indexStand);
  // The covered bird is compared by name colour, since its id says only that it is under an egg.
  if (const BirdBase* covered = BirdAt(birds, obstacle.data.positionData.indexBird);
      covered && HasNameColour(covered, hammer->id)) {
    Report(n, "******L Egg " + N(n) + " chim trong Egg cùng loại vs chim cầm búa");
  }
  for (const BirdBase* bird : birds) {
    // Compares the bird itself, while the loop below compares colours, so a hammer bird on the
    // egg's branch can lead to both lines.
    if (bird == hammer) Report(n, "-------L Egg " + N(n) + " chim cầm búa nằm cùng cành vs trứng");
  }
  for (const BirdBase* bird : birds) {
    if (HasNameColour(bird, hammer->id)) Report(n, "---------L Egg " + N(n) + " loài chim cầm búa nằm cùng cành vs trứng");
  }
  for (size_t i = 0; i < birds.size(); ++i) {
    if (birds[i]->id != puzzle::kEggColour) continue;
    const std::optional<int> hidden = NameColour(birds[i]->object().name());
    // Reports an egg on the bottom bird, or one whose hidden colour is shared by the birds below
    // it. Top first, ids 7, kEggColour, 2, 2 with the second bird named "Bird_3" match: the name
    // gives 2, and so do both birds below.
    if (i + 1 == birds.size() || (hidden && AllAfterHave(birds, i, *hidden))) {
      Report(n, "L Egg " + N(n) + " chim giống nhau");
    }
  }
}

void TestJsonLevel::InspectCage(int n, ExtralPlayBase& obstacle) {
  auto* cage = dynamic_cast<puzzle::LockBirdExtral*>(&obstacle);
  const BirdBase* key = cage ? cage->birdHasKey.get() : nullptr;
  if (!key) return;
  const std::vector<BirdBase*> birds = BranchBirds(obstacle.data.positionData.indexStand);
  const BirdBase* caged = BirdAt(birds, obstacle.data.positionData.indexBird);
  const std::vector<float>& values = obstacle.data.extralValues;
  // Uses the key colour written in the record, while the loop below uses the id of the bird that
  // really got the key.
  if (caged && !values.empty() && puzzle::ExtralValueAsInt(values[0]) == caged->id) {
    Report(n, "********L Cage " + N(n) + " id chim bị nhốt = id chim cầm chìa khoá");
  }
  for (const BirdBase* bird : birds) {
    // The caged bird is on this branch too and is compared like the rest; each match adds a line.
    if (bird->id == key->id) Report(n, "*******L Cage " + N(n) + " loài chim cầm chìa khoá nằm cùng cành");
  }
  // Comes after the loop above, which needs only the key bird and so runs even when the record's
  // index is off the branch.
  if (!caged) return;
  for (size_t i = 0; i < birds.size(); ++i) {
    // With a caged bird of id 5 and branch ids {2,5,5,5} top first, a locked bird at position 1 is
    // reported, because only fives follow it.
    if (birds[i]->isLockMove() && (i + 1 == birds.size() || AllAfterHave(birds, i, caged->id))) {
      Report(n, "L Cage " + N(n) + " chim giống nhau");
    }
  }
}

void TestJsonLevel::InspectPrison(int n, ExtralPlayBase& obstacle) {
  std::vector<const BirdBase*> keys;
  for (const auto& [bird, branch] : ValuePairs(obstacle.data)) {
    // Pairs are (bird, branch); one that points off the board adds no key.
    if (const BirdBase* key = BirdAt(BranchBirds(branch), bird)) keys.push_back(key);
  }
  const bool oneColour =
      std::all_of(keys.begin(), keys.end(), [&](const BirdBase* key) { return key->id == keys.front()->id; });
  // Key ids {3,3} are reported and {3,5} are not; no key at all counts as too few.
  if (keys.size() <= 1 || oneColour) {
    Report(n, "******* L Lock Stand " + N(n) + " chỉ có 1 loài chim cầm chìa khoá");
  }
  for (const BirdBase* bird : BranchBirds(obstacle.data.positionData.indexStand)) {
    for (const BirdBase* key : keys) {
      // One line per bird and key: a bird of colour 3 facing two keys of colour 3 gives two.
      if (bird->id == key->id) Report(n, "******* L Lock Stand " + N(n) + " loài chim cầm chìa khoá nằm trong lồng");
    }
  }
}

void TestJsonLevel::InspectSleep(int n, ExtralPlayBase& obstacle) {
  const std::vector<BirdBase*> own = BranchBirds(obstacle.data.positionData.indexStand);
  // The record's position names the bird with the clock; its value pairs lead to the branches of
  // the sleeping birds.
  const BirdBase* clockBird = BirdAt(own, obstacle.data.positionData.indexBird);
  for (const BirdBase* bird : own) {
    if (bird->isLockMove()) Report(n, "L Sleep " + N(n) + " chim cầm đồng hồ nằm cùng cành vs chim ngủ");
  }
  const auto sameRun = [&](const std::vector<BirdBase*>& birds) {
    for (size_t i = 0; i < birds.size(); ++i) {
      // Here the locked bird's own colour is the measure: with ids {4,2,2,2} top first, a locked
      // bird at position 1 is reported because the rest below it match.
      if (birds[i]->isLockMove() && (i + 1 == birds.size() || AllAfterHave(birds, i, birds[i]->id))) {
        Report(n, "L Sleep " + N(n) + " chim giống nhau");
      }
    }
  };
  sameRun(own);
  for (const auto& pair : ValuePairs(obstacle.data)) {
    // Only the branch half of the pair is used, so lines are counted per pair: a branch named by
    // two pairs is gone through twice.
    const std::vector<BirdBase*> birds = BranchBirds(pair.second);
    sameRun(birds);
    if (!clockBird) continue;
    for (size_t i = 0; i < birds.size(); ++i) {
      if (!birds[i]->isLockMove()) continue;
      // Top first, a later position lies below the sleeper, which blocks it. A sleeper at 0 with
      // the clock bird's colour at 2 and 3 gives two lines.
      for (size_t j = i + 1; j < birds.size(); ++j) {
        if (birds[j]->id == clockBird->id) {
          Report(n, "********** L Sleep " + N(n) + " loài chim cầm chìa bị chặn bởi chim ngủ");
        }
      }
    }
  }
  // This is an id, counted from 0, so by the rule in NameColour the bird's name would carry a 5.
  if (clockBird && clockBird->id == 4) Report(n, "L Sleep " + N(n) + " chim cầm đồng hồ là chim vàng id 4");
}

engine::Routine TestJsonLevel::RemoveObstacles(int n) {
  if (const puzzle::ExtralPlayController* extrals = puzzle::ActiveExtrals()) {
    // A copy, so the loop stays valid if destroying an obstacle changes the controller's list.
    const std::vector<engine::Ref<ExtralPlayBase>> obstacles = extrals->extralInGame;
    for (const engine::Ref<ExtralPlayBase>& obstacle : obstacles) {
      if (ExtralPlayBase* o = obstacle.get()) o->DestroyExtrals();
    }
  }
  // Gives the birds time to be released; one still locked afterwards is a finding.
  co_await engine::Wait{kSettleSeconds};
  ReportLockedBirds(n, " Lỗi chim bị trùng lock move");
}

// Adds one line per locked bird, so a level can appear several times; the suffix tells levels
// without obstacles from those whose obstacles were removed.
void TestJsonLevel::ReportLockedBirds(int n, const std::string& suffix) {
  puzzle::Level* level = puzzle::ActiveLevel();
  if (!level) return;
  for (const engine::Ref<puzzle::StandingBase>& stand : level->standsInLevel) {
    if (!stand) continue;
    for (const BirdBase* bird : stand->birdsOnArray()) {
      if (bird->isLockMove()) Report(n, "===== Level " + N(n) + suffix);
    }
  }
}

}  // namespace devtools
