/*
 * Builds the puzzle's board and the scene around it. RegisterPuzzle hands the engine one builder
 * per branch kind and bird colour plus the scene builder, so it has to run before a scene that
 * uses those templates. BuildGamePlayScene then lays out backdrop, columns, level and helpers,
 * lets registered and scene-specific builders fill a shared parts struct, and adds the root
 * controller once everything it refers to exists. StandGeometryOf is the one source of a branch's
 * measures: the branch objects, the tap area and the level's bird scales are all derived from it.
 */
#include "puzzle/play/gameplay_scene.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "economy/offers/pack_item.h"
#include "platform/anim/clip_player.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/obstacles/extral_templates.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/screen/game_scene.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/tutorial/hint_controller.h"
#include "puzzle/screen/home_scene.h"
#include "puzzle/play/level.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/return_controller.h"
#include "puzzle/play/skin_controller.h"
#include "puzzle/play/skin_views.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "shell/localization/localization.h"
#include "shell/startup/scene_name.h"
#include "shell/profile/use_profile.h"

namespace puzzle {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

namespace {

// ---- the look of the board (designer data) ----

// Perch spacing of each branch kind, world units: longer branches seat their
// birds closer so that every kind fits in half the screen.
constexpr std::array<float, kStandKindCount> kSlotSpacing = {0.6f, 0.48f, 0.42f, 0.37f, 0.33f};
// From a branch's origin (its trunk end) to the edge of the first slot.
constexpr float kTrunkGap = 0.1f;
// How far the wood runs past the screen edge, and past the last slot.
constexpr float kWoodOverhang = 1.4f;
constexpr float kWoodTip = 0.28f;
// Together with the thickness this puts the top of the wood at -0.22 + 0.07 = -0.15, exactly where
// a full-size bird's feet are: 0.16 - 0.31 = -0.15. Change kWoodY, kWoodThickness, kPerchY or
// kBirdFeet alone and the birds float or sink.
constexpr float kWoodY = -0.22f;
constexpr float kWoodThickness = 0.14f;
// A perched bird's centre above the branch origin; its approach point above
// that; its spawn point off screen towards its column's edge.
constexpr float kPerchY = 0.16f;
// From a full-size bird's centre down to its feet, which stand on the wood.
constexpr float kBirdFeet = 0.31f;
// Neighbours on a branch may overlap this much (world units) before they
// hide each other's faces and marks; birds on the longer branches, whose
// perches are closer, are drawn smaller to keep to it.
constexpr float kBirdOverlap = 0.04f;
// Equals the first entry of kSlotSpacing, the perch spacing at which a bird is drawn at full size;
// StandGeometryOf scales the other kinds against it.
constexpr float kFullPerchSpacing = 0.6f;
constexpr float kApproachRise = 0.55f;
// Relative to the perch, so each slot has its own spawn point: for the first slot of a four-slot
// branch that is x 0.4 - 3.4 = -3.0 and y 0.16 + 2.8 = 2.96 in branch units.
constexpr Vec2 kSpawnOffset{-3.4f, 2.8f};
// The height of a branch cell, for taps.
constexpr float kHitHeight = 1.0f;
constexpr float kBirdScale = 0.7f;
// The board's centre line, below the top bar.
constexpr float kBoardY = 0.3f;

// Sorting orders on the board. Marks sit above perched birds so that they stay visible, and a bird
// in flight (8) passes over perched birds (5) and their marks (6).
constexpr int kWoodOrder = 1;
constexpr int kLeafOrder = 2;
constexpr int kBirdOrder = 5;
constexpr int kMarkOrder = 6;
constexpr int kFlyingBirdOrder = 8;

// ---- templates ----

render::SpriteRenderer* AddSprite(Object& o, std::string sprite, Vec2 size, int order) {
  return o.AddComponentWith<render::SpriteRenderer>([&](render::SpriteRenderer& sr) {
    sr.sprite = std::move(sprite);
    sr.size = size;
    // Sliced, because one wood sprite serves branches of different length: 4.18 units for four
    // slots, 4.42 for eight. A caller that wants another mode changes it on the returned renderer.
    sr.drawMode = render::SpriteRenderer::DrawMode::kSliced;
    sr.sortingOrder = order;
  });
}

// The position is local to the parent, so everything built with this moves, turns and scales with
// its parent.
Object* Child(engine::Engine& e, Object& parent, std::string name, Vec3 local = {}) {
  Object* o = e.CreateObject(std::move(name), &parent);
  o->SetLocalPosition(local);
  return o;
}

}  // namespace

// Builds the whole branch in its own space, origin at the trunk end and growing along +x, then
// attaches the stand component and fills in its references. Whatever a custom maker sets in those
// same fields is overwritten afterwards.
Object* BuildStandObject(engine::Engine& e, Object* parent, int kind, const StandMaker& make) {
  const StandGeometry geometry = StandGeometryOf(kind);
  const int capacity = geometry.capacity;
  const float spacing = geometry.spacing;
  const float row = spacing * static_cast<float>(capacity);
  Object* root = e.CreateObject("Slot_" + std::to_string(capacity), parent);

  // Wood and leaves hang under Icon, while slots and birds are its siblings. Shaking Icon
  // therefore moves the drawing without shifting the perches.
  Object* icon = Child(e, *root, "Icon");
  const float woodStart = geometry.woodStart;
  const float woodEnd = geometry.woodEnd;
  Object* wood = Child(e, *icon, "Wood", {(woodStart + woodEnd) * 0.5f, kWoodY, 0});
  AddSprite(*wood, "stand_wood", {woodEnd - woodStart, kWoodThickness}, kWoodOrder);
  struct LeafPlace {
    float x, y, angle, size;
  };
  // Two leaves near the tip and one below the wood, placed from woodEnd and the row length so that
  // they follow the branch kind. With four slots their x positions are 2.70, 2.58 and 0.1 + 2.4 *
  // 0.45 = 1.18.
  const LeafPlace leaves[] = {{woodEnd - 0.08f, kWoodY + 0.05f, 28, 0.26f},
                              {woodEnd - 0.2f, kWoodY - 0.08f, -24, 0.22f},
                              {kTrunkGap + row * 0.45f, kWoodY - 0.1f, -35, 0.18f}};
  int n = 0;
  for (const LeafPlace& place : leaves) {
    Object* leaf = Child(e, *icon, "Leaf" + std::to_string(++n), {place.x, place.y, 0});
    leaf->SetLocalRotation(place.angle);
    AddSprite(*leaf, "stand_leaf", {place.size, place.size * 0.5f}, kLeafOrder);
  }
  auto* shake = icon->AddComponentWith<anim::ClipPlayer>([](anim::ClipPlayer& player) {
    anim::ClipData clip;
    clip.name = "animShake";
    clip.kind = anim::ClipData::kShake;
    clip.duration = 0.4f;
    clip.angle = 1.2f;
    clip.offset = 0.01f;
    clip.cycles = 2;
    player.clips.push_back(clip);
  });

  Object* birds = Child(e, *root, "Birds");
  // Above the middle of the row whatever its capacity: (1.3, 0.66) for a four-slot branch.
  Object* tut = Child(e, *root, "PosTut", {kTrunkGap + row * 0.5f, geometry.perchY + 0.5f, 0});
  Object* front = Child(e, *root, "FrontBird");
  front->SetActive(false);

  std::vector<SlotTran> slots;
  // The slot object stays on the branch line (y 0), and its three points carry the heights. On a
  // four-slot branch the perch is at y 0.16 and the approach point at 0.71, directly above it.
  for (int i = 0; i < capacity; ++i) {
    const float x = geometry.SlotX(i);
    Object* slot = Child(e, *root, "Slot" + std::to_string(i), {x, 0, 0});
    SlotTran t;
    t.posTrans = Child(e, *slot, "Trans", {0, geometry.perchY, 0})->ref();
    t.posMiddle = Child(e, *slot, "Middle", {0, geometry.perchY + kApproachRise, 0})->ref();
    t.posStart = Child(e, *slot, "Start", {kSpawnOffset.x, geometry.perchY + kSpawnOffset.y, 0})->ref();
    slots.push_back(t);
  }

  root->AddComponentWith<engine::HitArea>([&](engine::HitArea& area) {
    area.size = geometry.boxSize;
    area.offset = geometry.boxOffset;
  });
  {
    // A supplied maker must add its component to this root and return it; the result is
    // dereferenced without a null check.
    StandingBase& stand = make ? *make(*root) : *root->AddComponent<StandingBase>();
    stand.data.type = static_cast<TypeStand>(kind);
    stand.data.numSlot = capacity;
    stand.slots = slots;
    stand.parentBird = birds->ref();
    stand.posTut = tut->ref();
    stand.animShake = shake->RefAs<anim::ClipPlayer>();
    stand.icon = icon->ref();
    stand.frontBird = front->ref();
  }
  return root;
}

// colourId counts from 0, but the object and skeleton names count from 1 while the mark sprites
// count from 0: colour 0 becomes "Bird_1" with skeleton "bird_1" and mark "bird_mark_0".
Object* BuildBirdObject(engine::Engine& e, Object* parent, int colourId, const BirdMaker& make) {
  Object* root = e.CreateObject("Bird_" + std::to_string(colourId + 1), parent);
  Object* body = Child(e, *root, "Body");
  // Only Body is scaled, not the root. The mark is a sibling of Body, which is why its offset
  // below has to be multiplied by the same factor: -0.12 * 0.7 = -0.084.
  body->SetLocalScale(kBirdScale);
  auto* skeleton = body->AddComponentWith<anim::SkeletonAnimation>([&](anim::SkeletonAnimation& s) {
    s.skeletonDataName = "bird_" + std::to_string(colourId + 1);
    s.startingAnimation = "idle";
    s.startingLoop = true;
    s.sortingOrder = kBirdOrder;
  });
  // On the belly, outside the body so that it never turns with the facing.
  Object* mark = Child(e, *root, "Mark", {0, -0.12f * kBirdScale, 0});
  render::SpriteRenderer* markView = AddSprite(*mark, "bird_mark_" + std::to_string(colourId), {0.15f, 0.15f}, kMarkOrder);
  markView->drawMode = render::SpriteRenderer::DrawMode::kSimple;
  // Gives each sound its own child object and source, so the fly, idle and call sounds can be set
  // up and played independently.
  auto source = [&](const char* name) {
    return Child(e, *root, name)->AddComponent<engine::AudioSource>()->RefAs<engine::AudioSource>();
  };
  auto fly = source("FlySource");
  auto idle = source("IdleSource");
  auto call = source("CallSource");
  {
    // As with branches, the maker's result must not be null, and the fields set below replace
    // whatever it put there.
    BirdBase& bird = make ? *make(*root) : *root->AddComponent<BirdBase>();
    bird.id = colourId;
    bird.body = skeleton->RefAs<anim::SkeletonAnimation>();
    bird.audioFlySource = fly;
    bird.audioSourceIdle = idle;
    bird.audioCallSource = call;
    bird.mark = markView->RefAs<render::SpriteRenderer>();
    bird.perchedOrder = kBirdOrder;
    bird.flyingOrder = kFlyingBirdOrder;
  }
  return root;
}

namespace {

// ---- the scene ----

void BuildBackdrop(engine::Engine& e) {
  Object* canvas = ui::CreateCanvas(e, "Backdrop", ui::RenderMode::kScreenSpaceCamera, "Default", -100);
  // The backdrop fills the screen, so its raycaster is switched off to keep it from taking taps
  // meant for the board.
  canvas->GetComponent<ui::GraphicRaycaster>()->SetEnabled(false);
  Object* sky = ui::CreateStretched(*canvas, "Sky");
  ui::AddImage(*sky, "backdrop_sky", Color::White(), ui::Image::Type::kSimple);
  const Vec2 clouds[] = {{-330, 700}, {320, 560}, {-120, -520}};
  for (size_t i = 0; i < 3; ++i) {
    Object* cloud = ui::CreateUiObject(*canvas, "Cloud", {0.5f, 0.5f}, {300 - 50.0f * i, 140 - 22.0f * i}, clouds[i]);
    ui::AddImage(*cloud, "cloud", Color(1, 1, 1, 0.8f), ui::Image::Type::kSimple);
    // Each cloud drifts 50 units and back without end, neighbours in opposite directions and at
    // different speeds: the first goes from -330 to -280 in 8 seconds, the second from 320 to 270
    // in 10.
    ui::UiTween::AnchorMoveX(&ui::RectOf(*cloud), clouds[i].x + (i % 2 ? -50.0f : 50.0f), 8 + 2.0f * i)
        .SetEase(engine::Ease::kInOutSine)
        .SetLoops(-1, engine::LoopType::kYoyo);
  }
  Object* hill = ui::CreateUiObject(*canvas, "Hill", {0.5f, 0}, {1500, 420}, {0, 60});
  ui::AddImage(*hill, "board_hill", Color::White(), ui::Image::Type::kSimple);
}

// The top bar: which level this is. The screen's buttons sit on it later.
Object* BuildHud(engine::Engine& e, bool campaign) {
  // Camera space on the default layer: above the board, below every popup.
  Object* canvas = ui::CreateCanvas(e, "GameUI", ui::RenderMode::kScreenSpaceCamera, "Default", 10);
  // A duel's screen brings its own top bar.
  if (!campaign) return canvas;
  Object* bar = ui::CreateUiObject(*canvas, "LevelBar", {0.5f, 1}, {420, 104}, {0, -120});
  ui::AddImage(*bar, "hud_pill", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  Object* label = ui::CreateStretched(*bar, "LevelText");
  // Read once while the scene is built. The label isn't handed on to anything, so a new level
  // number shows when the scene is built again.
  const int level = shell::UseProfile::Current().CurrentLevel();
  ui::AddText(*label, shell::LocalizeFormat("s_level", level), 54, Color::White(), ui::TextAnchor::kMiddleCenter, true)
      ->raycastTarget = false;
  return canvas;
}

// The two ends of one column's hierarchy: the component on the outer anchor and the innermost Grid
// object, under which the level puts its branches.
struct Column {
  StandParent* parent = nullptr;
  Object* grid = nullptr;
};

// Nests anchor, StandRect, Scale and Grid, so that position, scaling and branch layout each have
// their own object. The anchor stands on the screen edge, which hides the wood's overhang behind
// it; the right column is marked mirrored because branch templates grow along +x.
Column BuildColumn(engine::Engine& e, Object& board, bool right) {
  const float edge = e.camera().halfWidth();
  Object* anchor = Child(e, board, right ? "RightColumn" : "LeftColumn", {right ? edge : -edge, kBoardY, 0});
  Object* rect = Child(e, *anchor, "StandRect");
  Object* scaled = Child(e, *rect, "Scale");
  Object* gridObject = Child(e, *scaled, "Grid");
  auto* grid = gridObject->AddComponentWith<StandGrid>([&](StandGrid& g) {
    g.mirrored = right;
    g.rowShift = right ? 0.5f : 0;
  });
  auto* parent = anchor->AddComponentWith<StandParent>([&](StandParent& p) {
    p.GameUIParentScale = scaled->ref();
    p.standRect = rect->ref();
    p.gridLayout = grid->RefAs<StandGrid>();
    p.isRight = right;
  });
  return {parent, gridObject};
}

}  // namespace

// The order matters: later steps take references to objects made earlier, and the part builders
// receive the finished root and HUD. The controller comes last for that reason, so a new part has
// to be created above it.
void BuildGamePlayScene(engine::Engine& e, const GamePlaySceneKind& kind) {
  const bool campaign = kind.mode == shell::ModeGame::Campaign;
  e.CreateObject("Main Camera");
  BuildBackdrop(e);
  Object* hud = BuildHud(e, campaign);

  Object* root = e.CreateObject("GamePlayController");
  Object* board = Child(e, *root, "Board");
  const Column left = BuildColumn(e, *board, false);
  const Column right = BuildColumn(e, *board, true);
  Object* birds = Child(e, *board, "Birds");
  Object* extralShow = Child(e, *board, "ExtralShow");

  auto* undo = root->AddComponent<ReturnController>();
  auto* extrals = root->AddComponentWith<ExtralPlayController>([&e](ExtralPlayController& c) {
    // A kind without a template is left off the board.
    for (int kind = 1; kind <= 5; ++kind) {
      const auto type = static_cast<ExtralPlayType>(kind);
      if (e.resources().HasTemplate(ExtralTemplatePath(type))) c.extralTemplates.push_back({type, ExtralTemplatePath(type)});
    }
  });
  // A supplied addLevel must return a non-null level attached to this root, as it is wired
  // straight away.
  auto* level = kind.addLevel ? kind.addLevel(*root) : root->AddComponent<Level>();
  {
    Level& l = *level;
    // The position in each list is the kind or colour itself, so the loops must run from 0 without
    // skipping an entry; birdScaleByStand below has to keep the same order as standTemplates.
    // Inside these loops `kind` is the branch number and hides the function's parameter.
    for (int kind = 0; kind < kStandKindCount; ++kind) l.standTemplates.push_back(StandTemplatePath(kind));
    for (int colour = 0; colour < kBirdColourCount; ++colour) l.birdTemplates.push_back(BirdTemplatePath(colour));
    l.leftStandParent = left.grid->ref();
    l.rightStandParent = right.grid->ref();
    l.birdParent = birds->ref();
    for (int kind = 0; kind < kStandKindCount; ++kind) l.birdScaleByStand.push_back(StandGeometryOf(kind).birdScale);
    l.StandParentLeft = left.parent->RefAs<StandParent>();
    l.StandParentRight = right.parent->RefAs<StandParent>();
    l.extralShowParent = extralShow->ref();
    // Runs after all the assignments above, so a scene may replace any of them, such as the bird
    // templates. Here `kind` is the scene's description again.
    if (kind.configureLevel) kind.configureLevel(l);
  }

  auto* hints = root->AddComponentWith<HintController>([&](HintController& h) { h.level = level->RefAs<Level>(); });
  TutorialController* tutorial = BuildTutorialController(e, *root, hud);
  Object* backdrop = e.Find("Backdrop");
  Object* theme = backdrop ? ui::CreateStretched(*backdrop, "Theme") : nullptr;
  auto* skins = root->AddComponentWith<SkinController>([&](SkinController& s) {
    if (theme) s.themeParent = theme->ref();
  });
  tutorial->hintController = hints->RefAs<HintController>();
  auto* player = root->AddComponent<PlayerContain>();
  GameScene* screen = campaign ? BuildGameScene(e, *hud) : nullptr;
  // The sale offers' pack button, on the left above the remove-ads button.
  economy::PackItem* packItem = nullptr;
  // In a duel, or when the template isn't registered, this yields null and the whole block is
  // skipped, leaving packItem null.
  if (Object* button = campaign && e.resources().HasTemplate(economy::PackItem::kTemplate)
                           ? e.resources().Instantiate(economy::PackItem::kTemplate, hud)
                           : nullptr) {
    ui::RectTransform& rect = ui::RectOf(*button);
    // Pinned to the bottom left corner of the HUD, so the offset counts right and up from there.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetAnchoredPosition({110, 560});
    packItem = button->GetComponent<economy::PackItem>();
  }

  GamePlaySceneParts parts;
  parts.root = root;
  parts.hud = hud;
  RunGamePlayParts(e, parts);
  // Works on the same struct after the registered builders, so a scene's own parts can replace
  // theirs. A field that no builder sets stays an empty reference and is passed to the controller
  // as such.
  if (kind.addParts) kind.addParts(e, parts);

  // Last, so every part of the scene is created (and shown) when it starts them.
  root->AddComponentWith<GamePlayController>([&](GamePlayController& c) {
    c.modeGame = kind.mode;
    c.pvp1Controller = parts.pvp1Controller;
    c.returnController = undo->RefAs<ReturnController>();
    c.level = level->RefAs<Level>();
    c.scoreController = parts.scoreController;
    c.iqScoreController = parts.iqScoreController;
    c.extralPlayController = extrals->RefAs<ExtralPlayController>();
    c.miniGameController = parts.miniGameController;
    c.tutorialController = tutorial->RefAs<TutorialController>();
    c.hintController = hints->RefAs<HintController>();
    c.skinController = skins->RefAs<SkinController>();
    c.playerContain = player->RefAs<PlayerContain>();
    if (screen) c.gameScene = screen->RefAs<GameScene>();
    if (packItem) c.packItem = packItem->RefAs<economy::SaleOfferView>();
  });
}

namespace {

// The default kind means campaign mode, the puzzle's own Level and no extra parts.
void BuildGamePlay(engine::Engine& e) { BuildGamePlayScene(e, GamePlaySceneKind{}); }

// A branch is tapped in the middle of its hit area rather than at its trunk end.
std::optional<Vec2> LocateHitArea(engine::Engine& e, Object* object) {
  // A null object or one without a hit area gives no position, so this locator only answers for
  // objects that have one.
  const engine::HitArea* area = object ? object->GetComponent<engine::HitArea>() : nullptr;
  if (!area) return std::nullopt;
  // The offset goes through the object's transform, so the point follows the column's placement
  // and scale. For a four-slot branch it is (1.2, 0.05) in branch units.
  return e.camera().WorldToScreen(object->TransformPoint({area->offset.x, area->offset.y, 0}));
}

}  // namespace

StandGeometry StandGeometryOf(int kind) {
  // Out-of-range kinds take the nearest valid one, which keeps the spacing lookup in bounds: -1
  // reads as 0, and 9 as the last kind.
  const size_t k = static_cast<size_t>(std::clamp(kind, 0, kStandKindCount - 1));
  StandGeometry g;
  g.capacity = 4 + static_cast<int>(k);
  g.trunkGap = kTrunkGap;
  g.spacing = kSlotSpacing[k];
  // Lets neighbours overlap by at most kBirdOverlap and never enlarges a bird. Four slots: 0.64 /
  // 0.6 is capped at 1; eight slots: 0.37 / 0.6 is about 0.62, which lowers the perch to about
  // 0.04 so that the feet stay at -0.15.
  g.birdScale = std::min(1.0f, (g.spacing + kBirdOverlap) / kFullPerchSpacing);
  // The feet of a smaller bird still stand on the wood.
  g.perchY = kPerchY - kBirdFeet * (1 - g.birdScale);
  g.woodY = kWoodY;
  g.woodStart = -kWoodOverhang;
  g.woodEnd = kTrunkGap + g.spacing * static_cast<float>(g.capacity) + kWoodTip;
  // The tap area starts slightly behind the trunk and ends 0.2 past the last slot, short of the
  // wood's tip. Four slots give -0.3 to 2.7, a box 3.0 wide centred on x 1.2.
  const float left = -0.3f;
  const float right = kTrunkGap + g.spacing * static_cast<float>(g.capacity) + 0.2f;
  g.boxSize = {right - left, kHitHeight};
  g.boxOffset = {(left + right) * 0.5f, 0.05f};
  return g;
}

// The 4 must match the smallest capacity in StandGeometryOf, so that the number in the path is the
// number of slots: kind 0 is "Stands/Slot_4".
std::string StandTemplatePath(int kind) { return "Stands/Slot_" + std::to_string(4 + kind); }
std::string BirdTemplatePath(int colourId) { return "Birds/Bird_" + std::to_string(colourId + 1); }

void RegisterPuzzle(engine::Engine& engine) {
  RegisterExtralTemplates(engine);
  RegisterSkinViews(engine);
  engine::Resources& resources = engine.resources();
  for (int kind = 0; kind < kStandKindCount; ++kind) {
    // The loop variable is captured by value because the builder runs after the loop has ended.
    // The empty maker selects the puzzle's own StandingBase.
    resources.RegisterTemplate(StandTemplatePath(kind),
                               [kind](engine::Engine& e, Object* parent) { return BuildStandObject(e, parent, kind, {}); });
  }
  for (int colour = 0; colour < kBirdColourCount; ++colour) {
    resources.RegisterTemplate(BirdTemplatePath(colour),
                               [colour](engine::Engine& e, Object* parent) { return BuildBirdObject(e, parent, colour, {}); });
  }
  engine.input().AddLocator([&engine](Object* object) { return LocateHitArea(engine, object); });
  engine.scenes().Register("GamePlay", BuildGamePlay);
  // Nothing loads the menu; it stays registered for tools.
  engine.scenes().Register(std::string(shell::SceneName::HOME_SCENE), BuildHomeScene);
}

}  // namespace puzzle
