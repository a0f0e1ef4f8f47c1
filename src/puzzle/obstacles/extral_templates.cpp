#include "puzzle/obstacles/extral_templates.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/obstacles/boom_extral.h"
#include "puzzle/obstacles/egg_lock_bird_extral.h"
#include "puzzle/obstacles/extral_token.h"
#include "puzzle/obstacles/lock_bird_extral.h"
#include "puzzle/obstacles/lock_stand_extral.h"
#include "puzzle/obstacles/prison_lock_stand.h"
#include "puzzle/obstacles/sleep_bird_extral.h"
#include "puzzle/play/gameplay_scene.h"

namespace puzzle {

namespace {

using engine::Object;

// Obstacles draw over the perched birds and under the flying ones.
constexpr int kExtralOrder = 7;
constexpr const char* kZSleepTemplate = "Extrals/ZSleep";
constexpr const char* kKeyTemplate = "Extrals/Key";
constexpr const char* kPadlockTemplate = "Extrals/Padlock";
// The padlock skeleton's looks, "skin-1" .. "skin-6".
constexpr size_t kPadlockLooks = 6;
// World units per canvas unit of the small world canvases (the bomb's count,
// the sleep marks).
constexpr float kBadgeUnit = 0.004f;
// The bomb on its bird: where its ball's centre sits and its scale.
constexpr engine::Vec3 kBombCentre{0, 0.2f, 0};
constexpr float kBombScale = 0.62f;
// Keys and hammers, world units at their resting scale.
constexpr engine::Vec2 kTokenSize{0.46f, 0.23f};
constexpr const char* kKeySprite = "extral_key";
constexpr const char* kHammerSprites[] = {"extral_hammer_1", "extral_hammer_2", "extral_hammer_3"};
// The alarm clock's face at the clock's unit scale.
constexpr float kClockFace = 0.34f;

Object* Child(engine::Engine& e, Object& parent, std::string name, engine::Vec3 local = {}) {
  Object* o = e.CreateObject(std::move(name), &parent);
  o->SetLocalPosition(local);
  return o;
}

// A sound source of the obstacle's own, on its root: the root lives as long
// as the obstacle, so its sounds play on while body and tokens hide.
engine::Ref<engine::AudioSource> AddSource(engine::Engine& e, Object& root, std::string name) {
  return Child(e, root, std::move(name))->AddComponent<engine::AudioSource>()->RefAs<engine::AudioSource>();
}

// The kind's picture for the remover buttons, handed over as the obstacle's
// icon: the screen copies its sprite name. The renderer stays switched off so
// the board never draws it; its object stays active, as the screen only looks
// through active objects.
Object* AddRemoverIcon(engine::Engine& e, Object& root, std::string sprite) {
  Object* icon = Child(e, root, "RemoverIcon");
  icon->AddComponentWith<render::SpriteRenderer>([&](render::SpriteRenderer& sr) {
    sr.sprite = std::move(sprite);
    sr.sortingOrder = kExtralOrder;
  })->SetEnabled(false);
  return icon;
}

anim::SkeletonAnimation* AddSkeleton(Object& o, std::string name, std::string animation, bool loop) {
  return o.AddComponentWith<anim::SkeletonAnimation>([&](anim::SkeletonAnimation& s) {
    s.skeletonDataName = std::move(name);
    s.startingAnimation = std::move(animation);
    s.startingLoop = loop;
    s.sortingOrder = kExtralOrder;
  });
}

// ---- the tokens' pictures ----

// The tokens' shapes ("extral_key", "extral_hammer_*" in sprites.json) are
// drawn white with dark rims: the token's colour is its tint. The key's bow
// is on the left, the hammers' heads on the right; the mark's plate sits there.

// The plate behind a token's mark, light on every colour.
const engine::Color kPlate = engine::Color::Bytes(255, 248, 234);

// A key or a hammer: its tinted shape and its colour's mark on a plate at
// `markAt` (world units from the token's centre). Slightly nearer the camera
// each, so the mark draws over its plate and the plate over the shape.
Object* BuildToken(engine::Engine& e, Object* parent, std::string name, std::string sprite, float markAt,
                   float plateSize) {
  Object* root = e.CreateObject(std::move(name), parent);
  Object* shape = Child(e, *root, "Shape");
  auto* shapeView = shape->AddComponentWith<render::SpriteRenderer>([&](render::SpriteRenderer& sr) {
    sr.sprite = std::move(sprite);
    sr.size = kTokenSize;
    sr.sortingOrder = kExtralOrder;
  });
  Object* plate = Child(e, *root, "Plate", {markAt, 0, -0.001f});
  plate->AddComponentWith<render::SpriteRenderer>([&](render::SpriteRenderer& sr) {
    sr.sprite = "disc";
    sr.color = kPlate;
    sr.size = {plateSize, plateSize};
    sr.sortingOrder = kExtralOrder;
  });
  Object* mark = Child(e, *root, "Mark", {markAt, 0, -0.002f});
  auto* markView = mark->AddComponentWith<render::SpriteRenderer>([&](render::SpriteRenderer& sr) {
    sr.sprite = "bird_mark_0";
    sr.size = {plateSize * 0.7f, plateSize * 0.7f};
    sr.sortingOrder = kExtralOrder;
  });
  root->AddComponentWith<ExtralToken>([&](ExtralToken& t) {
    t.shape = shapeView->RefAs<render::SpriteRenderer>();
    t.mark = markView->RefAs<render::SpriteRenderer>();
  });
  return root;
}

Object* BuildKeyToken(engine::Engine& e, Object* parent) {
  return BuildToken(e, parent, "Key", kKeySprite, -kTokenSize.x * 0.25f, 0.17f);
}

Object* BuildBoom(engine::Engine& e, Object* parent) {
  Object* root = e.CreateObject("Boom", parent);
  // Strapped to the upper body of its bird: the bird's colour shows around
  // it and the mark on its belly stays clear.
  // The body pulses around unit scale; the ball under it has the size.
  Object* body = Child(e, *root, "Body", kBombCentre);
  Object* ball = Child(e, *body, "Ball");
  ball->SetLocalScale(kBombScale);
  anim::SkeletonAnimation* ske = AddSkeleton(*ball, "bomb", "", false);
  Object* fuse = Child(e, *ball, "FxFuse", {0.34f, 0.46f, 0});
  Object* explosion = Child(e, *root, "FxExplosion");
  // The countdown, written on the bomb. The bomb pops and pulses it by
  // scaling it between 0 and 1.2, so it is a plain holder at unit scale; the
  // canvas under it carries the canvas units' own scale.
  Object* badge = Child(e, *root, "CoolDown", kBombCentre + engine::Vec3{0, -0.03f * kBombScale, 0});
  Object* canvas = ui::CreateCanvas(e, "Badge", ui::RenderMode::kWorldSpace, "Default", kExtralOrder + 1);
  canvas->SetParent(badge);
  canvas->SetLocalPosition({});
  canvas->SetLocalScale(kBadgeUnit);
  ui::RectOf(*canvas).SetSizeDelta({100, 80});
  canvas->GetComponent<ui::Canvas>()->overrideSorting = true;
  Object* label = ui::CreateStretched(*canvas, "Count");
  ui::Text* text = ui::AddText(*label, "0", 58, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  text->raycastTarget = false;
  label->AddComponentWith<ui::Outline>([](ui::Outline& rim) {
    rim.effectColor = engine::Color(0.08f, 0.08f, 0.12f, 1);
    rim.effectDistance = {4, -4};
  });
  const engine::Ref<engine::AudioSource> audioBoomSource = AddSource(e, *root, "AudioBoom");
  Object* icon = AddRemoverIcon(e, *root, "icon_remove_bomb");
  root->AddComponentWith<BoomExtral>([&](BoomExtral& b) {
    b.data.type = ExtralPlayType::Boom;
    b.body = body->ref();
    b.boomSke = ske->RefAs<anim::SkeletonAnimation>();
    b.fxFuse = fuse->ref();
    b.fxExplosion = explosion->ref();
    b.coolDownObj = badge->ref();
    b.coolDownTxt = text->RefAs<ui::Text>();
    b.iconItem = icon->ref();
    b.audioBoomSource = audioBoomSource;
  });
  return root;
}

Object* BuildLockBird(engine::Engine& e, Object* parent) {
  Object* root = e.CreateObject("LockBird", parent);
  // Around its bird, no wider than a perch.
  Object* body = Child(e, *root, "Body", {0, 0.02f, 0});
  body->SetLocalScale(0.72f);
  anim::SkeletonAnimation* ske = AddSkeleton(*body, "cage", "", false);
  Object* lock = Child(e, *body, "PosLock", {0, -0.2f, 0});
  // The key shows the colour that opens the cage and that colour's mark.
  Object* key = BuildKeyToken(e, root);
  const engine::Ref<engine::AudioSource> audioCageSource = AddSource(e, *root, "AudioCage");
  const engine::Ref<engine::AudioSource> keySource = AddSource(e, *root, "AudioKey");
  Object* icon = AddRemoverIcon(e, *root, "icon_remove_cage");
  root->AddComponentWith<LockBirdExtral>([&](LockBirdExtral& c) {
    c.data.type = ExtralPlayType::LockBird;
    c.body = body->ref();
    c.skeGrade = ske->RefAs<anim::SkeletonAnimation>();
    c.posLock = lock->ref();
    c.key = key->ref();
    c.iconItem = icon->ref();
    c.audioCageSource = audioCageSource;
    c.keySource = keySource;
  });
  return root;
}

Object* BuildEggLock(engine::Engine& e, Object* parent) {
  Object* root = e.CreateObject("EggLock", parent);
  // In its bird's place on the branch, the bird's size.
  Object* body = Child(e, *root, "Body", {0, 0.02f, 0});
  body->SetLocalScale(0.72f);
  anim::SkeletonAnimation* ske = AddSkeleton(*body, "egg", "", false);
  Object* strike = Child(e, *body, "PosLock", {0, 0.2f, 0});
  Object* fx = Child(e, *root, "FxEggDestroy");
  // The hammer shows the colour that breaks the egg and that colour's mark.
  Object* hammer = BuildToken(e, root, "Hammer", kHammerSprites[0], kTokenSize.x * 0.26f, 0.15f);
  auto* img = hammer->GetComponent<ExtralToken>()->shape.get();
  const engine::Ref<engine::AudioSource> audioCageSource = AddSource(e, *root, "AudioEgg");
  const engine::Ref<engine::AudioSource> hammerSource = AddSource(e, *root, "AudioHammer");
  Object* icon = AddRemoverIcon(e, *root, "icon_remove_egg");
  root->AddComponentWith<EggLockBirdExtral>([&](EggLockBirdExtral& c) {
    c.data.type = ExtralPlayType::EggLock;
    c.body = body->ref();
    c.skeEgg = ske->RefAs<anim::SkeletonAnimation>();
    c.posLock = strike->ref();
    c.fxEggDestroy = fx->ref();
    c.hammer = hammer->ref();
    c.hammerImg = img->RefAs<render::SpriteRenderer>();
    c.hammerIcon.assign(std::begin(kHammerSprites), std::end(kHammerSprites));
    c.iconItem = icon->ref();
    c.audioCageSource = audioCageSource;
    c.hammerSource = hammerSource;
  });
  return root;
}

// The sleep mark over a sleeping bird.
Object* BuildZSleep(engine::Engine& e, Object* parent) {
  Object* canvas = ui::CreateCanvas(e, "ZSleep", ui::RenderMode::kWorldSpace, "Default", kExtralOrder + 1);
  canvas->SetParent(parent);
  canvas->SetLocalScale(kBadgeUnit);
  ui::RectOf(*canvas).SetSizeDelta({120, 90});
  canvas->GetComponent<ui::Canvas>()->overrideSorting = true;
  // Over the sleeper's head, clear of its face and its mark.
  Object* label = ui::CreateUiObject(*canvas, "Z", {0.5f, 0.5f}, {120, 90}, {30, 95});
  ui::AddText(*label, "Zz", 56, engine::Color(0.35f, 0.45f, 0.95f, 1), ui::TextAnchor::kMiddleCenter, true)
      ->raycastTarget = false;
  return canvas;
}

Object* BuildSleepBird(engine::Engine& e, Object* parent) {
  Object* root = e.CreateObject("SleepBird", parent);
  Object* body = Child(e, *root, "Body");
  // The clock pops, flies and rings by its own scale; its face has the size.
  Object* clock = Child(e, *body, "Clock");
  Object* face = Child(e, *clock, "Face");
  face->SetLocalScale(kClockFace);
  anim::SkeletonAnimation* ske = AddSkeleton(*face, "clock", "", false);
  const engine::Ref<engine::AudioSource> clockAudioSource = AddSource(e, *root, "AudioClock");
  const engine::Ref<engine::AudioSource> birdSleepSource = AddSource(e, *root, "AudioBirdSleep");
  Object* icon = AddRemoverIcon(e, *root, "icon_remove_sleep");
  root->AddComponentWith<SleepBirdExtral>([&](SleepBirdExtral& c) {
    c.data.type = ExtralPlayType::SleepBird;
    c.body = body->ref();
    c.clock = clock->ref();
    c.clockSke = ske->RefAs<anim::SkeletonAnimation>();
    c.zSleepTemplate = kZSleepTemplate;
    c.iconItem = icon->ref();
    c.clockAudioSource = clockAudioSource;
    c.birdSleepSource = birdSleepSource;
  });
  return root;
}

Object* BuildPadlock(engine::Engine& e, Object* parent) {
  Object* lock = e.CreateObject("Padlock", parent);
  lock->SetLocalScale(0.55f);
  AddSkeleton(*lock, "padlock", "", false);
  return lock;
}

render::SpriteRenderer* AddPlain(Object& o, engine::Vec2 size, engine::Color colour, int order) {
  return o.AddComponentWith<render::SpriteRenderer>([&](render::SpriteRenderer& sr) {
    sr.sprite = "white";
    sr.size = size;
    sr.color = colour;
    sr.sortingOrder = order;
  });
}

// One prison view, made to the branch kind's own size in the branch's units:
// a frame, a door of bars that drops between the perches (so no bar crosses
// a bird's mark), the padlocks on the wood under the birds' feet, and a dim
// back drawn behind the branch.
PrisonLockStand* BuildPrisonView(engine::Engine& e, Object& parent, int kind) {
  const StandGeometry g = StandGeometryOf(kind);
  const engine::Color steel(0.36f, 0.38f, 0.44f, 1);
  const float left = g.boxOffset.x - g.boxSize.x * 0.5f;
  const float right = g.boxOffset.x + g.boxSize.x * 0.5f;
  const float bottom = g.woodY - 0.08f;
  const float top = g.perchY + 0.42f;
  const float height = top - bottom;
  const float middleY = (top + bottom) * 0.5f;

  Object* view = Child(e, parent, "prison_" + std::to_string(g.capacity));
  Object* back = Child(e, *view, "Behide", {g.boxOffset.x, middleY, 0});
  AddPlain(*back, {right - left, height}, engine::Color(0.12f, 0.13f, 0.2f, 0.28f), 0);
  back->AddComponent<SpriteFadeGroup>();

  Object* front = Child(e, *view, "Front");
  auto* frontFade = front->AddComponent<SpriteFadeGroup>();
  Object* bars = Child(e, *front, "Bars");
  for (const float x : {left + 0.04f, right - 0.04f}) {
    AddPlain(*Child(e, *bars, "Post", {x, middleY, 0}), {0.08f, height}, steel, kExtralOrder);
  }
  AddPlain(*Child(e, *bars, "Beam", {g.boxOffset.x, top, 0}), {right - left, 0.08f}, steel, kExtralOrder);

  constexpr float kDoorDrop = 0.3f;
  Object* door = Child(e, *front, "Door", {0, kDoorDrop, 0});
  for (int i = 0; i <= g.capacity; ++i) {
    const float x = g.trunkGap + g.spacing * static_cast<float>(i);
    AddPlain(*Child(e, *door, "Bar", {x, middleY, 0}), {0.035f, height}, steel, kExtralOrder);
  }
  const float doorLeft = g.trunkGap;
  const float doorRight = g.trunkGap + g.spacing * static_cast<float>(g.capacity);
  for (const float y : {g.perchY + 0.36f, g.woodY}) {
    AddPlain(*Child(e, *door, "Rail", {(doorLeft + doorRight) * 0.5f, y, 0}), {doorRight - doorLeft, 0.045f}, steel,
             kExtralOrder);
  }
  Object* locks = Child(e, *front, "ParentLock", {(doorLeft + doorRight) * 0.5f, g.woodY - 0.04f, 0});

  return view->AddComponentWith<PrisonLockStand>([&](PrisonLockStand& p) {
    p.body = bars->ref();
    p.behideObj = back->ref();
    p.doorObj = door->ref();
    p.canvasGruop = frontFade->RefAs<SpriteFadeGroup>();
    p.parentLock = locks->ref();
    p.doorShut = 0;
    p.doorOpen = kDoorDrop + 0.1f;
  });
}

Object* BuildLockStand(engine::Engine& e, Object* parent) {
  Object* root = e.CreateObject("LockStand", parent);
  Object* body = Child(e, *root, "Body");
  PrisonLockStand* views[3] = {BuildPrisonView(e, *body, 0), BuildPrisonView(e, *body, 1), BuildPrisonView(e, *body, 2)};
  const engine::Ref<engine::AudioSource> audioCageSource = AddSource(e, *root, "AudioCage");
  const engine::Ref<engine::AudioSource> keySource = AddSource(e, *root, "AudioKey");
  Object* icon = AddRemoverIcon(e, *root, "icon_remove_jail");
  root->AddComponentWith<LockStandExtral>([&](LockStandExtral& c) {
    c.data.type = ExtralPlayType::LockStand;
    c.body = body->ref();
    c.prison_4 = views[0]->RefAs<PrisonLockStand>();
    c.prison_5 = views[1]->RefAs<PrisonLockStand>();
    c.prison_6 = views[2]->RefAs<PrisonLockStand>();
    // As many keys as a prison's padlock looks.
    c.keyTemplates.assign(kPadlockLooks, kKeyTemplate);
    c.lockTemplate = kPadlockTemplate;
    c.iconItem = icon->ref();
    c.audioCageSource = audioCageSource;
    c.keySource = keySource;
  });
  return root;
}

}  // namespace

std::string ExtralTemplatePath(ExtralPlayType type) {
  switch (type) {
    case ExtralPlayType::Boom: return "Extrals/Boom";
    case ExtralPlayType::LockBird: return "Extrals/LockBird";
    case ExtralPlayType::EggLock: return "Extrals/EggLock";
    case ExtralPlayType::SleepBird: return "Extrals/SleepBird";
    case ExtralPlayType::LockStand: return "Extrals/LockStand";
    case ExtralPlayType::None: break;
  }
  return {};
}

void RegisterExtralTemplates(engine::Engine& engine) {
  engine.resources().RegisterTemplate(ExtralTemplatePath(ExtralPlayType::Boom), BuildBoom);
  engine.resources().RegisterTemplate(ExtralTemplatePath(ExtralPlayType::LockBird), BuildLockBird);
  engine.resources().RegisterTemplate(ExtralTemplatePath(ExtralPlayType::EggLock), BuildEggLock);
  engine.resources().RegisterTemplate(ExtralTemplatePath(ExtralPlayType::SleepBird), BuildSleepBird);
  engine.resources().RegisterTemplate(kZSleepTemplate, BuildZSleep);
  engine.resources().RegisterTemplate(ExtralTemplatePath(ExtralPlayType::LockStand), BuildLockStand);
  engine.resources().RegisterTemplate(kKeyTemplate, BuildKeyToken);
  engine.resources().RegisterTemplate(kPadlockTemplate, BuildPadlock);
}

}  // namespace puzzle
