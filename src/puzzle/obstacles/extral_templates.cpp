#include "puzzle/obstacles/extral_templates.h"

#include <string>
#include <utility>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/render/sprite_renderer.h"
#include "puzzle/obstacles/boom_extral.h"
#include "puzzle/obstacles/egg_lock_bird_extral.h"
#include "puzzle/obstacles/lock_bird_extral.h"
#include "puzzle/obstacles/lock_stand_extral.h"
#include "puzzle/obstacles/sleep_bird_extral.h"

namespace puzzle {

namespace {

using engine::Object;

// Obstacles draw over the perched birds and under the flying ones.
constexpr int kExtralOrder = 7;
constexpr const char* kZSleepTemplate = "Extrals/ZSleep";
constexpr const char* kKeyTemplate = "Extrals/Key";
constexpr const char* kPadlockTemplate = "Extrals/Padlock";
// World units per canvas unit of the small world canvases (the bomb's count,
// the sleep marks).
constexpr float kBadgeUnit = 0.004f;
// The bomb on its bird: where its ball's centre sits and its scale.
constexpr engine::Vec3 kBombCentre{0, 0.2f, 0};
constexpr float kBombScale = 0.62f;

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
  Object* body = Child(e, *root, "Body", {0, 0.35f, 0});
  anim::SkeletonAnimation* ske = AddSkeleton(*body, "cage", "", false);
  Object* lock = Child(e, *body, "PosLock", {0, -0.2f, 0});
  // The key shows its colour: the branch to complete reads at a glance.
  Object* key = Child(e, *root, "Key");
  auto* mark = key->AddComponentWith<render::SpriteRenderer>([](render::SpriteRenderer& sr) {
    sr.sprite = "bird_mark_0";
    sr.size = {0.3f, 0.3f};
    sr.sortingOrder = kExtralOrder;
  });
  const engine::Ref<engine::AudioSource> audioCageSource = AddSource(e, *root, "AudioCage");
  const engine::Ref<engine::AudioSource> keySource = AddSource(e, *root, "AudioKey");
  Object* icon = AddRemoverIcon(e, *root, "icon_remove_cage");
  root->AddComponentWith<LockBirdExtral>([&](LockBirdExtral& c) {
    c.data.type = ExtralPlayType::LockBird;
    c.body = body->ref();
    c.skeGrade = ske->RefAs<anim::SkeletonAnimation>();
    c.posLock = lock->ref();
    c.key = key->ref();
    c.keyMark = mark->RefAs<render::SpriteRenderer>();
    c.iconItem = icon->ref();
    c.audioCageSource = audioCageSource;
    c.keySource = keySource;
  });
  return root;
}

Object* BuildEggLock(engine::Engine& e, Object* parent) {
  Object* root = e.CreateObject("EggLock", parent);
  Object* body = Child(e, *root, "Body", {0, 0.3f, 0});
  anim::SkeletonAnimation* ske = AddSkeleton(*body, "egg", "", false);
  Object* strike = Child(e, *body, "PosLock", {0, 0.2f, 0});
  Object* fx = Child(e, *root, "FxEggDestroy");
  Object* hammer = Child(e, *root, "Hammer");
  auto* img = hammer->AddComponentWith<render::SpriteRenderer>([](render::SpriteRenderer& sr) {
    sr.sprite = "bird_mark_0";
    sr.size = {0.3f, 0.3f};
    sr.sortingOrder = kExtralOrder;
  });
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
  Object* label = ui::CreateStretched(*canvas, "Z");
  ui::AddText(*label, "Zz", 56, engine::Color(0.35f, 0.45f, 0.95f, 1), ui::TextAnchor::kMiddleCenter, true)
      ->raycastTarget = false;
  return canvas;
}

Object* BuildSleepBird(engine::Engine& e, Object* parent) {
  Object* root = e.CreateObject("SleepBird", parent);
  Object* body = Child(e, *root, "Body");
  Object* clock = Child(e, *body, "Clock");
  anim::SkeletonAnimation* ske = AddSkeleton(*clock, "clock", "", false);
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

Object* BuildKey(engine::Engine& e, Object* parent) {
  Object* key = e.CreateObject("Key", parent);
  key->AddComponentWith<render::SpriteRenderer>([](render::SpriteRenderer& sr) {
    sr.sprite = "bird_mark_0";
    sr.size = {0.3f, 0.3f};
    sr.sortingOrder = kExtralOrder;
  });
  return key;
}

Object* BuildPadlock(engine::Engine& e, Object* parent) {
  Object* lock = e.CreateObject("Padlock", parent);
  AddSkeleton(*lock, "padlock", "", false);
  return lock;
}

render::SpriteRenderer* AddPlain(Object& o, engine::Vec2 size, engine::Color colour, int order) {
  return o.AddComponentWith<render::SpriteRenderer>([&](render::SpriteRenderer& sr) {
    sr.sprite = "stand_wood";
    sr.size = size;
    sr.color = colour;
    sr.sortingOrder = order;
  });
}

// The bars span a unit square; the prison scales them to its branch.
Object* BuildLockStand(engine::Engine& e, Object* parent) {
  const engine::Color steel(0.45f, 0.47f, 0.52f, 1);
  Object* root = e.CreateObject("LockStand", parent);
  Object* back = Child(e, *root, "Behide");
  AddPlain(*back, {1, 1}, engine::Color(0.2f, 0.2f, 0.25f, 0.35f), 0);
  Object* body = Child(e, *root, "Body");
  constexpr int kBars = 6;
  for (int i = 0; i < kBars; ++i) {
    Object* bar = Child(e, *body, "Bar", {-0.5f + (static_cast<float>(i) + 0.5f) / kBars, 0, 0});
    AddPlain(*bar, {0.02f, 1}, steel, kExtralOrder);
  }
  Object* door = Child(e, *body, "Door");
  AddPlain(*door, {1, 0.06f}, steel, kExtralOrder);
  Object* locks = Child(e, *root, "ParentLock", {0, 0.2f, 0});
  const engine::Ref<engine::AudioSource> audioCageSource = AddSource(e, *root, "AudioCage");
  const engine::Ref<engine::AudioSource> keySource = AddSource(e, *root, "AudioKey");
  Object* icon = AddRemoverIcon(e, *root, "icon_remove_jail");
  root->AddComponentWith<LockStandExtral>([&](LockStandExtral& c) {
    c.data.type = ExtralPlayType::LockStand;
    c.body = body->ref();
    c.behideObj = back->ref();
    c.doorObj = door->ref();
    c.parentLock = locks->ref();
    c.keyTemplate = kKeyTemplate;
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
  engine.resources().RegisterTemplate(kKeyTemplate, BuildKey);
  engine.resources().RegisterTemplate(kPadlockTemplate, BuildPadlock);
}

}  // namespace puzzle
