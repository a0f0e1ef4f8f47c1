/*
 * Moves one shared pointing hand and shows one of five panels in response to gameplay events, then
 * builds the objects both need. On the first two levels Init places the hand and later selections
 * slide it on. On obstacle levels ActiveHintLockBird has to come first: it sets the flag without
 * which taps do not move the hand and DoneTutExtral does nothing. DoneTutExtral then ends the
 * guidance for good. The button hints borrow the same hand, so whichever call comes last decides
 * where it points.
 */
#include "puzzle/tutorial/tutorial_controller.h"

#include <optional>

#include "platform/engine/scene/camera.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/tutorial/hint_controller.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"
#include "services/ads_analytics/analytics_controller.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"
#include "shell/behaviours/scale_in_out_tut.h"
#include "shell/profile/use_profile.h"

namespace puzzle {

namespace {

// The levels the hand leads through from branch to branch.
bool IsFirstLevel(int level) { return level == 1 || level == 2; }

int LevelPlay() { return shell::UseProfile::Current().CurrentLevelPlay(); }

bool InDuel() { return CurrentModeGame() == ModeGame::PvP1; }

// Where the hand goes to point at an object (the middle of a UI object on
// screen, else the object's own position), in the space the hand lives in:
// its canvas's when it is a UI object, else the world's.
engine::Vec3 PointOf(const engine::Object& hand, engine::Object& target) {
  engine::Engine& e = target.engine();
  const std::optional<engine::Vec2> onScreen = ui::UiSystem::Of(e).ScreenPointOf(&target);
  ui::Canvas* canvas = hand.GetComponentInParent<ui::Canvas>();
  if (!canvas) return onScreen ? e.camera().ScreenToWorld(*onScreen) : target.position();
  return canvas->ScreenToWorld(onScreen ? *onScreen : e.camera().WorldToScreen(target.position()));
}

// A world hand draws above the birds in flight.
constexpr int kHandOrder = 20;
// The gameplay hand has a canvas of its own, nested in the gameplay screen's
// and sorted just above it: it points at the screen's buttons as well as at
// the branches, and the screen (an overlay) draws over every world object.
constexpr int kHandCanvasOrder = 11;

}  // namespace

// ---- TutorialLevels ----

TutorialLevels TutorialLevels::For(bool testFolder) {
  // Empty braces keep the default members. The list below fills the fields in declaration order:
  // boom 30, cage 50, sleep 70, egg 100, prison 120. Reordering the fields would reassign these
  // levels, and the same number can differ by table: level 30 is sleep in the defaults but boom in
  // the list.
  if (testFolder) return {};
  return {30, 50, 70, 100, 120};
}

TutorialLevels TutorialLevels::Current() { return For(RemoteBool("test_level_cage_boom_ver2", true)); }

// Matches the exact level, not a range: with the default table level 20 gives LockBird and level
// 21 gives None, so the guidance does not carry over to the next level.
ExtralPlayType TutorialLevels::KindOf(int level) const {
  if (level == LEVEL_START_TUT_BOOM) return ExtralPlayType::Boom;
  if (level == LEVEL_START_TUT_CAGE) return ExtralPlayType::LockBird;
  if (level == LEVEL_START_TUT_SLEEP) return ExtralPlayType::SleepBird;
  if (level == LEVEL_START_TUT_EGG) return ExtralPlayType::EggLock;
  if (level == LEVEL_START_TUT_LOCKSTAND) return ExtralPlayType::LockStand;
  return ExtralPlayType::None;
}

// ---- TutorialController ----

TutorialController* ActiveTutorial() {
  GamePlayController* root = GamePlayController::Instance();
  return root ? root->tutorialController.get() : nullptr;
}

HintController* TutorialController::hints() const {
  if (HintController* wired = hintController.get()) return wired;
  GamePlayController* root = GamePlayController::Instance();
  return root ? root->hintController.get() : nullptr;
}

bool TutorialController::HandShown() const {
  const engine::Object* hand = m_handTutGamePlay.get();
  return hand && hand->activeSelf();
}

void TutorialController::HideHand() {
  handTarget = {};
  if (engine::Object* hand = m_handTutGamePlay.get()) hand->SetActive(false);
}

// Jumps to the target with no slide, for a hand that is just appearing. A null target leaves the
// hand as it was, so callers can pass an unwired button or pointing spot.
void TutorialController::PlaceHand(engine::Object* target) {
  engine::Object* hand = m_handTutGamePlay.get();
  if (!hand || !target) return;
  hand->SetActive(true);
  // A slide still under way would go on writing its own positions over the one set next.
  engine().tweens().KillTarget(hand);
  hand->SetPosition(PointOf(*hand, *target));
  handTarget = target->ref();
}

// Slides from wherever the hand is now. The end point is worked out once, here, so a target that
// moves during the half second is not followed. The old slide is stopped before the new one
// starts, or the two would pull the hand in different directions.
void TutorialController::MoveHand(engine::Object* target) {
  engine::Object* hand = m_handTutGamePlay.get();
  if (!hand || !target) return;
  hand->SetActive(true);
  engine().tweens().KillTarget(hand);
  engine::Tween::Move(hand, PointOf(*hand, *target), kHandMoveSeconds);
  // Set at the start of the slide, so it names the destination while the hand is still travelling.
  handTarget = target->ref();
}

void TutorialController::MoveHandTo(StandingBase* stand) {
  // A search that found nothing leaves the hand pointing where it was instead of hiding it.
  if (stand) MoveHand(stand->posTut.get());
}

// Boom is left out: it has a panel but no steps for the hand, so taps on its level do not move the
// hand.
bool TutorialController::IsHandLevel(ExtralPlayType kind) const {
  return kind == ExtralPlayType::LockBird || kind == ExtralPlayType::SleepBird || kind == ExtralPlayType::EggLock ||
         kind == ExtralPlayType::LockStand;
}

// Can also return nullptr for a real kind whose panel was not wired, as happens when the
// controller is built without a HUD, so callers check the result.
ui::CanvasGroup* TutorialController::PanelOf(ExtralPlayType kind) const {
  switch (kind) {
    case ExtralPlayType::Boom:
      return tutBoomExtral.get();
    case ExtralPlayType::LockBird:
      return tutLockBirdExtral.get();
    case ExtralPlayType::EggLock:
      return tutEggExtral.get();
    case ExtralPlayType::SleepBird:
      return tutSleepExtral.get();
    case ExtralPlayType::LockStand:
      return tutLockStandExtral.get();
    case ExtralPlayType::None:
      break;
  }
  return nullptr;
}

void TutorialController::Init() {
  if (InDuel()) return;
  // Comes before the level test so that the hand starts hidden on the other campaign levels too.
  HideHand();
  const int level = LevelPlay();
  if (!IsFirstLevel(level)) return;
  GamePlayController* root = GamePlayController::Instance();
  const Level* lvl = root ? root->level.get() : nullptr;
  if (lvl && !lvl->standsInLevel.empty()) {
    if (StandingBase* first = lvl->standsInLevel.front().get()) PlaceHand(first->posTut.get());
  }
  // Logged even when there was no branch to point at.
  ads_analytics::AnalyticsController::LogTutLevelStart(level);
}

void TutorialController::ActiveTutGamePlay(StandingBase* chosen) {
  if (InDuel() || !chosen || !IsFirstLevel(LevelPlay())) return;
  // The chosen branch is the source of the move; the hand goes on to the destination the search
  // finds for it.
  if (HintController* h = hints()) MoveHandTo(h->GetPosHint(chosen->ID));
}

// Alternates between showing a source and showing its destination, with the state kept on the
// branch itself. Say it is called with unmarked branch 3 and the search picks branch 0: branch 0
// is marked and the hand goes there. A later call with branch 0 sends the hand to that branch's
// destination and removes the mark.
void TutorialController::ActiveCanHint(StandingBase* stand) {
  if (InDuel() || !stand || !IsFirstLevel(LevelPlay())) return;
  HintController* h = hints();
  if (!h) return;
  if (stand->isTargetHint) {
    MoveHandTo(h->GetPosHint(stand->ID));
    // Cleared even if no destination was found, so the next call with this branch searches for a
    // source again.
    stand->isTargetHint = false;
    return;
  }
  if (StandingBase* start = h->GetPosCanHint()) {
    start->isTargetHint = true;
    MoveHandTo(start);
  }
}

void TutorialController::OnClickStand(StandingBase* stand) {
  if (InDuel()) return;
  const TutorialLevels levels = TutorialLevels::Current();
  const ExtralPlayType kind = levels.KindOf(LevelPlay());
  if (stand && isTutLevelExtral && !doneTutExtral && IsHandLevel(kind)) {
    if (HintController* h = hints()) {
      StandingBase* next = nullptr;
      if (kind == ExtralPlayType::LockStand) {
        // Passing true here turns on isFindEmpty from the first tap, unlike the egg case.
        next = h->GetStandCanSort2(stand->ID, true);
      } else if (kind == ExtralPlayType::EggLock) {
        // The counter is raised after the search, so the first three taps see 0, 1 and 2:
        // isFindEmpty is false for the first two and true from the third on.
        next = h->GetStandCanSort2(stand->ID, numClickStand > 1);
      } else {
        next = h->GetPosHint2(stand->ID);
      }
      MoveHandTo(next);
    }
  }
  // Runs for each campaign tap, including those on levels without guidance and those made before
  // it began, so the egg case counts all earlier taps as well.
  ++numClickStand;
}

void TutorialController::ActiveCanStandEmpty(StandingBase* stand) {
  if (InDuel() || !stand || !isTutLevelExtral || doneTutExtral) return;
  const ExtralPlayType kind = TutorialLevels::Current().KindOf(LevelPlay());
  // The egg and prison levels pick their next branch in OnClickStand alone.
  if (kind != ExtralPlayType::LockBird && kind != ExtralPlayType::SleepBird) return;
  if (HintController* h = hints()) MoveHandTo(h->GetStandCanSort(stand->ID));
}

void TutorialController::OnWinLevel() {
  if (InDuel()) return;
  // The hand is hidden on any campaign win, since a button hint may have left it showing; the log
  // entry below is for the first two levels.
  HideHand();
  const int level = LevelPlay();
  if (!IsFirstLevel(level)) return;
  ads_analytics::AnalyticsController::LogTutLevelEnd(level);
}

void TutorialController::ActiveTutExtral(ExtralPlayType /*obstacle*/) {
  if (InDuel()) return;
  // Clears the panels at once so that two are never up together, also when several obstacles
  // report one after another.
  DeActiveTutExtral(false);
  if (shell::Localization::Current().language() != shell::kDefaultLanguage) {
    // Hides just the pictures with English words; the title and hint texts follow the player's
    // language and stay.
    for (const engine::ObjectRef& icon : listTutIcons) {
      if (engine::Object* o = icon.get()) o->SetActive(false);
    }
  }
  // The panel follows the level, whichever of its obstacles finished showing.
  ui::CanvasGroup* panel = PanelOf(TutorialLevels::Current().KindOf(LevelPlay()));
  if (!panel) return;
  engine().tweens().KillTarget(&panel->object());
  panel->object().SetActive(true);
  // The panel was made active a moment ago, so it has to start transparent or the fade would have
  // nothing to bring in.
  panel->alpha = 0;
  ui::UiTween::Fade(panel, 1, kPanelFadeSeconds);
}

// Without a fade, each wired panel is stopped and switched off, whatever state it is in. With a
// fade, a panel stays active until its alpha has run down, and is switched off when the tween
// completes.
void TutorialController::DeActiveTutExtral(bool fade) {
  if (InDuel()) return;
  for (ExtralPlayType kind : {ExtralPlayType::Boom, ExtralPlayType::LockBird, ExtralPlayType::EggLock,
                              ExtralPlayType::SleepBird, ExtralPlayType::LockStand}) {
    ui::CanvasGroup* panel = PanelOf(kind);
    if (!panel) continue;
    engine::Object& view = panel->object();
    if (!fade) {
      engine().tweens().KillTarget(&view);
      view.SetActive(false);
      continue;
    }
    // Panels already off need no fade.
    if (!view.activeSelf()) continue;
    // Holds a reference that is looked up again on completion, not a raw pointer, because the
    // panel may be destroyed during the fade, for example when the scene closes.
    ui::UiTween::Fade(panel, 0, kPanelFadeSeconds).OnComplete([ref = view.ref()] {
      if (engine::Object* o = ref.get()) o->SetActive(false);
    });
  }
}

// Starts the hand at a fixed list position: 0 for the egg level, 2 for the prison level, 1 for
// cage and sleep. A shorter list or a missing branch just leaves the hand unplaced.
void TutorialController::ActiveHintLockBird() {
  if (InDuel()) return;
  const ExtralPlayType kind = TutorialLevels::Current().KindOf(LevelPlay());
  if (!IsHandLevel(kind)) return;
  // The branch that starts the introduction of each kind, in list order.
  const size_t start = kind == ExtralPlayType::EggLock ? 0 : kind == ExtralPlayType::LockStand ? 2 : 1;
  GamePlayController* root = GamePlayController::Instance();
  const Level* lvl = root ? root->level.get() : nullptr;
  if (lvl && start < lvl->standsInLevel.size()) {
    if (StandingBase* stand = lvl->standsInLevel[start].get()) PlaceHand(stand->posTut.get());
  }
  // Set even when no branch could be pointed at, so later taps can still bring the hand out.
  isTutLevelExtral = true;
}

void TutorialController::DoneTutExtral() {
  // A solved obstacle counts only once the introduction has begun; before that the call changes
  // nothing.
  if (InDuel() || !isTutLevelExtral) return;
  if (!IsHandLevel(TutorialLevels::Current().KindOf(LevelPlay()))) return;
  HideHand();
  doneTutExtral = true;
}

void TutorialController::ActiveHintReturnBtn() {
  if (InDuel() || isHintedReturn) return;
  // Set before the conditions are tested, so the first campaign call uses up this controller's one
  // attempt. If the level is 3 and the remote value is 4, that call shows nothing and later calls
  // stop at the line above.
  isHintedReturn = true;
  if (LevelPlay() < RemoteInt("level_start_tut_return", 4)) return;
  if (shell::UseProfile::Current().IsTutedReturn()) return;
  engine::Object* button = returnBtn.get();
  if (!button) return;
  // Hidden only after the checks have passed, so the icon does not vanish without a hand
  // appearing. OnClickHintReturnBtn brings it back.
  if (engine::Object* icon = iconVideoReturnBtn.get()) icon->SetActive(false);
  PlaceHand(button);
}

void TutorialController::OnClickHintReturnBtn() {
  if (InDuel()) return;
  HideHand();
  if (engine::Object* icon = iconVideoReturnBtn.get()) icon->SetActive(true);
}

void TutorialController::ActiveHintBuyStandBtn(bool onceOnly) {
  if (InDuel()) return;
  // The flag is read and set only for once-only calls. A call with false can show the hint
  // repeatedly and does not use up the single attempt.
  if (onceOnly) {
    if (isHintedBuyStand) return;
    isHintedBuyStand = true;
  }
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (LevelPlay() < RemoteInt("level_start_tut_buy_stand", 5)) return;
  // Undo is taught first: the hint waits until that lesson is recorded, and stops once this one
  // is.
  if (profile.IsTutedBuyStand() || !profile.IsTutedReturn()) return;
  PlaceHand(buyStandBtn.get());
}

void TutorialController::OnClickHintBuyStandBtn() {
  if (InDuel()) return;
  HideHand();
}

// ---- the scene's designer data ----

namespace {

// Builds three nested objects so that their transforms do not clash: the outer one is positioned
// and pulsed, the middle one cancels the parent's scale, and the inner one holds the picture's
// offset and turn.
engine::Object* BuildHand(engine::Engine& e, engine::Object* parent, const char* name) {
  engine::Object* hand = e.CreateObject(name, parent);
  // Whoever takes the hand may set its scale (a pulse does); this inner
  // object keeps it at its drawn size under a scaled parent (see
  // KeepHandSize).
  engine::Object* size = e.CreateObject(std::string(kHandSizeChild), hand);
  engine::Object* picture = e.CreateObject("Hand", size);
  // The fingertip is the hand's origin; the hand points down at it from
  // above, so it never covers the birds it points at.
  picture->SetLocalPosition({0.16f, 0.3f, 0});
  picture->SetLocalRotation(180);
  picture->AddComponentWith<render::SpriteRenderer>([](render::SpriteRenderer& sr) {
    sr.sprite = "hand_tut";
    sr.size = {0.5f, 0.6f};
    sr.sortingOrder = kHandOrder;
  });
  return hand;
}

}  // namespace

void KeepHandSize(engine::Object& hand, const engine::Object* parent) {
  engine::Object* size = hand.Find(kHandSizeChild);
  // A hand built by BuildScreenHand has no such child and is left alone.
  if (!size) return;
  const engine::Vec3 s = parent ? parent->lossyScale() : engine::Vec3{1, 1, 1};
  // A flattened axis has no inverse; 1 avoids the division by zero.
  const auto inverse = [](float v) { return v != 0 ? 1 / v : 1; };
  size->SetLocalScale({inverse(s.x), inverse(s.y), inverse(s.z)});
}

void RegisterTutorialHands(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  resources.RegisterTemplate(kHandTutTemplate,
                             [](engine::Engine& e, engine::Object* parent) { return BuildHand(e, parent, "HandTut"); });
  resources.RegisterTemplate(kHandTutConfigTemplate, [](engine::Engine& e, engine::Object* parent) {
    engine::Object* hand = BuildHand(e, parent, "HandTutConfig");
    // Sits on the outer object, so its scaling does not overwrite the correction kept on the
    // middle one.
    hand->AddComponent<shell::ScaleInOutTut>();
    return hand;
  });
}

namespace {

// The gameplay hand on the screen: a point (the fingertip) under a canvas
// that draws above the screen and takes no taps, so a tap where it points
// reaches the button or branch below it.
engine::Object* BuildScreenHand(engine::Object& hud) {
  engine::Object* layer = ui::CreateStretched(hud, "TutorialHandLayer");
  layer->AddComponentWith<ui::Canvas>([](ui::Canvas& c) {
    c.overrideSorting = true;
    c.sortingOrder = kHandCanvasOrder;
  });
  // The layer's canvas is the nearest one above this object, so PointOf finds it and gives
  // positions in canvas space. A hand without a canvas above it gets world positions.
  engine::Object* hand = ui::CreateUiObject(*layer, "HandTutGamePlay", {0.5f, 0.5f}, {0, 0});
  // Turned over, the finger points down at its tip from above, as the world
  // hand does, so it never covers what it points at.
  engine::Object* picture = ui::CreateUiObject(*hand, "Hand", {0.5f, 0.5f}, {110, 132}, {-30, 66});
  picture->SetLocalRotation(180);
  ui::AddImage(*picture, "hand_tut", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  return hand;
}

}  // namespace

TutorialController* BuildTutorialController(engine::Engine& e, engine::Object& root, engine::Object* hud) {
  // Without a HUD the hand is a world object under the root and no panels are built; the
  // controller still works, with its panel references empty.
  engine::Object* hand = hud ? BuildScreenHand(*hud) : BuildHand(e, &root, "HandTutGamePlay");
  hand->SetActive(false);

  // Each introduction: the obstacle's picture on the left, its name and what
  // to do in the player's language, and an English "NEW!" stamp at the top
  // corner (one of the pictures that show only in English).
  struct PanelPlace {
    const char* name;
    // A pointer to member lets each row name the controller field its panel belongs in, so one
    // loop can build and wire all five.
    engine::Ref<ui::CanvasGroup> TutorialController::*field;
    const char* art;
    const char* titleKey;
    const char* hintKey;
  };
  const PanelPlace places[] = {
      {"TutBoomExtral", &TutorialController::tutBoomExtral, "tut_art_boom", "s_tut_boom_title", "s_tut_boom"},
      {"TutLockBirdExtral", &TutorialController::tutLockBirdExtral, "tut_art_cage", "s_tut_cage_title", "s_tut_cage"},
      {"TutEggExtral", &TutorialController::tutEggExtral, "tut_art_egg", "s_tut_egg_title", "s_tut_egg"},
      {"TutSleepExtral", &TutorialController::tutSleepExtral, "tut_art_sleep", "s_tut_sleep_title", "s_tut_sleep"},
      {"TutLockStandExtral", &TutorialController::tutLockStandExtral, "tut_art_lockstand", "s_tut_lockstand_title",
       "s_tut_lockstand"}};
  // The panels exist before the controller does, so each reference waits here with its destination
  // field.
  std::vector<std::pair<engine::Ref<ui::CanvasGroup>, engine::Ref<ui::CanvasGroup> TutorialController::*>> panels;
  std::vector<engine::ObjectRef> icons;
  if (hud) {
    const auto label = [](engine::Object& panel, const char* name, const char* key, int size, engine::Color color,
                          engine::Vec2 box, engine::Vec2 at, bool bold) {
      engine::Object* o = ui::CreateUiObject(panel, name, {0.5f, 0.5f}, box, at);
      // Left empty because the text comes from the localization component added below, by key.
      ui::Text* text = ui::AddText(*o, "", size, color, ui::TextAnchor::kMiddleLeft, bold);
      text->raycastTarget = false;
      text->resizeTextForBestFit = true;
      // Long translations shrink to fit the box, down to half size: the title ranges from 58 to
      // 29, the hint from 38 to 19.
      text->resizeTextMinSize = size / 2;
      text->resizeTextMaxSize = size;
      o->AddComponentWith<shell::UILocalize>([key](shell::UILocalize& l) { l.key = key; });
    };
    for (const PanelPlace& place : places) {
      engine::Object* panel = ui::CreateUiObject(*hud, place.name, {0.5f, 1}, {900, 260}, {0, -330});
      ui::AddImage(*panel, "tut_panel", engine::Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
      engine::Object* art = ui::CreateUiObject(*panel, "Art", {0.5f, 0.5f}, {212, 212}, {-322, 4});
      ui::AddImage(*art, place.art, engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
      label(*panel, "Title", place.titleKey, 58, engine::Color::Bytes(184, 80, 10), {470, 76}, {52, 68}, true);
      label(*panel, "Hint", place.hintKey, 38, ui::kInk, {590, 128}, {112, -38}, false);
      engine::Object* icon = ui::CreateUiObject(*panel, "IconEnglish", {1, 1}, {176, 88}, {-62, -22});
      icon->SetLocalRotation(-8);
      // The picture name is built from the panel's name, such as "tut_TutBoomExtral", so renaming
      // a panel also changes the picture it asks for.
      ui::AddImage(*icon, std::string("tut_") + place.name, engine::Color::White(), ui::Image::Type::kSimple)
          ->raycastTarget = false;
      icons.push_back(icon->ref());
      // Lets taps through to the branches and buttons behind the panel. The group also carries the
      // alpha that the fades change.
      auto* group = panel->AddComponentWith<ui::CanvasGroup>([](ui::CanvasGroup& g) { g.blocksRaycasts = false; });
      panel->SetActive(false);
      panels.emplace_back(group->RefAs<ui::CanvasGroup>(), place.field);
    }
  }
  return root.AddComponentWith<TutorialController>([&](TutorialController& t) {
    t.m_handTutGamePlay = hand->ref();
    // Writes each reference into the field its table row named. With no HUD the list is empty and
    // the loop does nothing.
    for (auto& [group, field] : panels) t.*field = group;
    t.listTutIcons = icons;
  });
}

}  // namespace puzzle
