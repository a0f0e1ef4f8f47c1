/*
 * Runs one puzzle level from set-up to win. Init picks the level number, loads its record, fits
 * both columns to the fuller one, creates the branches and starts their set-up routines. Those
 * report back through two counters: CheckAllStandInited spawns the obstacles once the file's
 * branches are ready, and CheckAllBirdReady opens play once the starting birds have landed.
 * CheckPassLevel then leads to Win, which advances the profile before WinHandle shows the popup.
 * The grid code must be given its scale and spacing before it places branches, so FitColumns comes
 * before LayoutColumns.
 */
#include "puzzle/play/level.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/tutorial/hint_controller.h"
#include "puzzle/play/level_loader.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/core/helper.h"
#include "shell/popups/base_box.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"

namespace puzzle {

namespace {

// Column layout by the number of branches a column holds.
struct ColumnLayout {
  float scale;
  // Offsets and spacing are in layout units; ScaleWithNumStand multiplies the offset by
  // kLayoutUnit, so -200 becomes -0.3 world units.
  float rightX;
  float leftX;
  float spacing;
};

// Fuller columns shrink and close up. The number comes from ColumnSize, which counts the spare row
// too: a board of 5 and 5 is laid out as 6, at full scale with spacing 70.
ColumnLayout LayoutFor(int numStand) {
  if (numStand <= 5) return {1.0f, -200, 200, 100};
  if (numStand == 6) return {1.0f, -200, 200, 70};
  if (numStand == 7) return {0.9f, -140, 140, 65};
  if (numStand <= 9) return {0.71f, 0, 0, 30};
  return {0.65f, -30, 30, 30};
}

// Branches of the file in the left column (side 0 or less) and the right.
struct ColumnCounts {
  int left = 0;
  int right = 0;
};

ColumnCounts CountColumns(const LevelConfig& record) {
  ColumnCounts counts;
  for (const StandConfig& entry : record.standConfig) (entry.side <= 0 ? counts.left : counts.right) += 1;
  return counts;
}

// Seconds the booster's branch takes to grow in.
constexpr float kAddStandGrowSeconds = 0.3f;

}  // namespace

// Gives nullptr both when no gameplay controller exists and when its level reference is empty, so
// callers must check.
Level* ActiveLevel() {
  GamePlayController* root = GamePlayController::Instance();
  return root ? root->level.get() : nullptr;
}

// ---- StandGrid ----

void StandGrid::Layout() {
  std::vector<engine::Object*> cells;
  for (engine::Object* child : object().children()) {
    // Branches that are going away or switched off take no row; the ones below them move up.
    if (!child->removed() && !child->destroying() && child->activeSelf()) cells.push_back(child);
  }
  if (cells.empty()) return;
  // Centring on `rows` rather than on the branches present keeps a short column level with a full
  // one. More branches than rows widen the grid instead of overlapping.
  const float count = static_cast<float>(std::max<int>(rows, static_cast<int>(cells.size())));
  const float total = count * cellHeight + (count - 1) * spacing;
  // With 5 rows, height 700 and spacing 100 the total is 3900, so the top row sits at 1950 - 350 =
  // 1600 and the rest follow at 800, 0, -800 and -1600. A rowShift of 0.5 lowers them all by 400.
  const float top = total * 0.5f - cellHeight * 0.5f - rowShift * (cellHeight + spacing);
  for (size_t i = 0; i < cells.size(); ++i) {
    const float y = top - static_cast<float>(i) * (cellHeight + spacing);
    engine::Vec3 p = cells[i]->localPosition();
    cells[i]->SetLocalPosition({0, y * kLayoutUnit, p.z});
    const float sign = mirrored ? -1.0f : 1.0f;
    engine::Vec3 s = cells[i]->localScale();
    // The sign is put on the absolute value, so laying out again never flips a branch back.
    s.x = sign * std::fabs(s.x);
    cells[i]->SetLocalScale(s);
    if (StandingBase* stand = cells[i]->GetComponent<StandingBase>()) {
      if (engine::Object* perch = stand->parentBird.get()) {
        engine::Vec3 ps = perch->localScale();
        // The perch takes the same sign as its branch; the two mirrorings cancel out and the birds
        // keep facing the right way.
        ps.x = sign * std::fabs(ps.x);
        perch->SetLocalScale(ps);
      }
    }
  }
}

// ---- StandParent ----

void StandParent::ScaleWithNumStand(int numStand) {
  const ColumnLayout layout = LayoutFor(numStand);
  if (engine::Object* scaled = GameUIParentScale.get()) scaled->SetLocalScale(layout.scale);
  if (engine::Object* rect = standRect.get()) {
    engine::Vec3 p = rect->localPosition();
    p.x = (isRight ? layout.rightX : layout.leftX) * kLayoutUnit;
    rect->SetLocalPosition(p);
  }
  if (StandGrid* grid = gridLayout.get()) {
    grid->spacing = layout.spacing;
    grid->rows = numStand;
  }
}

float StandParent::scale() const {
  const engine::Object* scaled = GameUIParentScale.get();
  return scaled ? scaled->localScale().x : 1.0f;
}

// ---- Level ----

int Level::ColumnSize(const LevelConfig& record) {
  const ColumnCounts counts = CountColumns(record);
  // Leaves room for the booster's branch, which goes to the shorter column: 4 and 4 give 5, while
  // 5 and 3 stay at 5 because the shorter side still has a free row.
  return std::max(std::max(counts.left, counts.right), std::min(counts.left, counts.right) + 1);
}

int Level::AddedStandSide(const LevelConfig& record) {
  const ColumnCounts counts = CountColumns(record);
  // A tie goes to the left column.
  return counts.right < counts.left ? 1 : -1;
}

void Level::SetStandChosing(StandingBase* stand) {
  standChosing_ = stand ? stand->RefAs<StandingBase>() : engine::Ref<StandingBase>();
}

// Gives nullptr when there are no templates, when the template can't be instantiated or when it
// carries no StandingBase; both callers then go on without that branch.
StandingBase* Level::CreateStand(TypeStand kind, bool rightColumn) {
  if (standTemplates.empty()) return nullptr;
  const TypeStand clamped = ClampStandKind(kind, static_cast<int>(standTemplates.size()));
  engine::Object* parent = (rightColumn ? rightStandParent : leftStandParent).get();
  engine::Object* made =
      engine().resources().Instantiate(standTemplates[static_cast<size_t>(clamped)], parent);
  return made ? made->GetComponent<StandingBase>() : nullptr;
}

void Level::LayoutColumns() {
  for (const engine::Ref<StandParent>& column : {StandParentLeft, StandParentRight}) {
    if (StandParent* c = column.get()) {
      if (StandGrid* grid = c->gridLayout.get()) grid->Layout();
    }
  }
}

void Level::FitColumns(const LevelConfig& record) {
  const int numStand = ColumnSize(record);
  if (StandParent* column = StandParentLeft.get()) column->ScaleWithNumStand(numStand);
  if (StandParent* column = StandParentRight.get()) column->ScaleWithNumStand(numStand);
  sideAddStand = AddedStandSide(record);
}

void Level::Init() {
  standsInLevel.clear();
  numBirdCount_ = 0;
  isBirdFlying = true;

  shell::UseProfile profile = shell::UseProfile::Current();
  const bool testFolder = RemoteBool("test_level_cage_boom_ver2", true);
  // Past the last campaign level the drawn number is stored with the current level it was drawn
  // for, so restarting the level plays the same file instead of drawing again.
  const LevelNumberChoice choice =
      ChooseLevelNumber(profile.CurrentLevel(), profile.CurrentLevelPlay(), profile.RememberLevelCurrentLevelMax(),
                        profile.RememberLevelCurrentPlayLevelMax(),
                        [](int min, int maxExclusive) { return engine::Random::Range(min, maxExclusive); });
  if (choice.drawn) {
    profile.SetRememberLevelCurrentPlayLevelMax(choice.number);
    profile.SetRememberLevelCurrentLevelMax(profile.CurrentLevel());
  }
  levelName = LevelResourceName(testFolder, choice.number);

  if (GamePlayController* root = GamePlayController::Instance()) {
    if (HintController* hints = root->hintController.get()) hints->Init(profile.CurrentLevelPlay());
  }
  // A missing or malformed file leaves the level empty; the loader logs why.
  LevelLoad load = LoadLevelConfig(engine().resources(), levelName);
  if (!load.config) {
    // An empty level still counts as initialised, but isBirdFlying stays true.
    isInited = true;
    return;
  }
  levelConfig = std::move(load.config);

  // The bird total has to be complete before any branch set-up starts, since CheckAllBirdReady
  // compares the landings with it. typeStandInLevel ends as the last entry's kind, which picks the
  // bird scale below.
  for (const StandConfig& record : levelConfig->standConfig) {
    numBirdInLevel_ += static_cast<int>(record.idBirds.size());
    typeStandInLevel = record.standData.type;
  }
  // Must come before the birds are scaled, because StandParentLeft->scale() reads what this sets.
  FitColumns(*levelConfig);
  // Birds fly between the columns at the columns' size, and at their size
  // on the level's branch kind.
  if (engine::Object* birds = birdParent.get(); birds && StandParentLeft) {
    const size_t kind = static_cast<size_t>(typeStandInLevel);
    const float perKind = kind < birdScaleByStand.size() ? birdScaleByStand[kind] : 1.0f;
    birds->SetLocalScale(StandParentLeft->scale() * perKind);
  }

  // Creation and set-up are two passes so that the layout between them sees every branch. The
  // record pointers stay valid because levelConfig is not changed meanwhile.
  std::vector<std::pair<StandingBase*, const StandConfig*>> made;
  for (size_t j = 0; j < levelConfig->standConfig.size(); ++j) {
    const StandConfig& record = levelConfig->standConfig[j];
    typeStandInLevel = record.standData.type;
    StandingBase* stand = CreateStand(record.standData.type, record.side == 1);
    if (!stand) continue;
    stand->object().SetName(std::to_string(j + 1));
    made.emplace_back(stand, &record);
  }
  // Branches take their places before their set-up reads the slots.
  LayoutColumns();
  for (size_t j = 0; j < made.size(); ++j) {
    StandingBase* stand = made[j].first;
    // The index passed on counts from 0 in the order of standsInLevel, while the object's name
    // counts from 1 in file order.
    StartRoutine(stand->Init(made[j].second->idBirds, static_cast<int>(j)));
    standsInLevel.push_back(stand->RefAs<StandingBase>());
  }

  if (const auto& log = LevelLogs().logStartLevel) log(profile.CurrentLevelPlay());
  StartRoutine(shell::Helper::StartAction(
      [] {
        // The tutorial is looked up when the delay ends, not when the action is queued, so one
        // that is absent by then is simply skipped.
        if (TutorialController* tutorial = ActiveTutorial()) tutorial->Init();
      },
      kTutorialDelay));
  isHasExtral = !levelConfig->extralsConfig.empty();
  isInited = true;
}

void Level::CheckAllBirdReady() {
  ++numBirdCount_;
  // Equality makes this pass once: with 12 birds, landings 1 to 11 return here, the 12th opens
  // play, and later calls overshoot the total.
  if (numBirdCount_ != numBirdInLevel_) return;
  if (GamePlayController* root = GamePlayController::Instance()) root->state = StateGame::Playing;
  isBirdFlying = false;
  if (ExtralPlayController* extrals = ActiveExtrals()) extrals->AppearExtral();
}

void Level::CheckAllStandInited() {
  ++numStandsInited;
  // Obstacles are spawned once, when every branch of the file has been set
  // up; the booster's branch arrives later and changes nothing.
  if (!levelConfig || numStandsInited != static_cast<int>(levelConfig->standConfig.size())) return;
  if (ExtralPlayController* extrals = ActiveExtrals()) extrals->SpawnExtrals(levelConfig->extralsConfig);
}

// Won when no live branch holds a bird; references whose branch is gone count as empty.
bool Level::IsWin() const {
  return std::none_of(standsInLevel.begin(), standsInLevel.end(), [](const engine::Ref<StandingBase>& ref) {
    const StandingBase* stand = ref.get();
    return stand && !stand->birdsOn.empty();
  });
}

void Level::CheckPassLevel() {
  GamePlayController* root = GamePlayController::Instance();
  // The state check keeps a second call from winning again, which would advance the profile by
  // another level.
  if (root && root->state != StateGame::Win && IsWin()) Win();
}

void Level::Win() {
  // Set before anything else, so CheckPassLevel refuses from here on.
  if (GamePlayController* root = GamePlayController::Instance()) root->state = StateGame::Win;
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetCurrentLevel(profile.CurrentLevel() + 1);
  if (profile.IsFirstTimeLastLevel()) {
    // Only the first win of an install is logged to the warehouse.
    const LevelLogLinks& logs = LevelLogs();
    if (logs.publisherReady && logs.publisherReady() && logs.logLevelPass) {
      // A failing log call must not stop the win: the error is written out and the popup still
      // follows. The first-win flag is cleared below even when nothing was logged.
      try {
        logs.logLevelPass(profile.CurrentLevelPlay(), static_cast<int>(timePlayLevel_));
      } catch (const std::exception& e) {
        engine::Log::Error(e.what());
      }
    }
    profile.SetIsFirstTimeLastLevel(false);
  }
  // Has to follow the first-win log, which reports the level just played. Winning level 12 leaves
  // both numbers at 13.
  profile.SetCurrentLevelPlay(profile.CurrentLevel());
  StartRoutine(WinHandle());
  // The completion is logged with the new current level.
  if (const auto& log = LevelLogs().logLevelComplete) log(profile.CurrentLevel(), timePlayLevel_);
}

engine::Routine Level::WinHandle() {
  // The flag goes back to its value from the level start, until a new level's birds have landed.
  isBirdFlying = true;
  co_await engine::Wait{kWinPopupDelay};
  PlayWinSound();
  GamePlayController* root = GamePlayController::Instance();
  const LevelEndPopups& popups = LevelEnd();
  // Without a rating request the win popup is shown and the routine ends; the rate popup takes its
  // place otherwise.
  if (!root || !root->IsShowRate()) {
    if (popups.winBox) {
      if (shell::BaseBox* box = popups.winBox()) box->Show();
    }
    co_return;
  }
  const auto& setup = RemoteBool("review_for_feature", false) ? popups.rateFeatureBox : popups.rateBox;
  shell::BaseBox* box = setup ? setup() : nullptr;
  if (!box) co_return;
  box->Show();
  // Once, when the popup goes (its close or the back key): an interstitial,
  // then the next level.
  box->OnCloseBox = [&world = engine()] {
    // The callback holds the engine, not this level, so it doesn't need the component when the
    // popup closes. The ads service is sought among the app's services first, then in the scene;
    // with neither, the next level loads directly.
    ads_analytics::AdmobAds* ads = nullptr;
    if (shell::GameController* app = shell::GameController::Instance()) ads = app->services.Find<ads_analytics::AdmobAds>();
    if (!ads) ads = world.FindObjectOfType<ads_analytics::AdmobAds>();
    auto next = [] { LoadScene("GamePlay"); };
    if (ads) {
      ads->ShowInterstitial(false, "Video_NextLevel", next);
    } else {
      next();
    }
  };
}

void Level::AddStandHandle() {
  const size_t k = standsInLevel.size();
  TypeStand kind = TypeStand::Slot_4;
  // The new branch copies the kind of the file entry at the current count. With 10 file branches
  // the first addition copies entry 10 and is named "11" with index 10; a second finds 11 above 10
  // and falls back to Slot_4.
  if (levelConfig && k > 0 && k <= levelConfig->standConfig.size()) kind = levelConfig->standConfig[k - 1].standData.type;
  StandingBase* stand = CreateStand(kind, sideAddStand == 1);
  if (!stand) return;
  stand->object().SetName(std::to_string(k + 1));
  // Must run before the scale is read below, because the layout gives the right column's branches
  // their negative x.
  LayoutColumns();
  StartRoutine(stand->Init({}, static_cast<int>(k)));
  standsInLevel.push_back(stand->RefAs<StandingBase>());
  engine::Object& view = stand->object();
  // Drops tweens already running on the branch, which would otherwise compete with the growth.
  engine().tweens().KillTarget(&view);
  // Grows to its laid-out scale (mirrored in the right column).
  const engine::Vec3 full = view.localScale();
  view.SetLocalScale(0.0f);
  engine::Tween::Scale(&view, full, kAddStandGrowSeconds);
}

// Sums the frame times; Win passes the total to its logs.
void Level::OnFrame() { timePlayLevel_ += time().deltaTime(); }

}  // namespace puzzle
