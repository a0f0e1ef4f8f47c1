/*
 * Finds shared services and builds the small buttons of the gameplay screen. The lookup and toggle
 * helpers accept missing objects: a lookup gives nullptr and a toggle does nothing, so a partly
 * built scene needs no special handling. The remover functions read and write profile counters
 * chosen by obstacle kind. The builders nest pictures and text under a button and hand the pieces
 * back, leaving the caller to choose what to show.
 */
#include "puzzle/screen/game_scene_support.h"

#include "platform/engine/core/engine.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/startup/game_controller.h"
#include "shell/profile/use_profile.h"

namespace puzzle::screen {

using ads_analytics::AdmobAds;
using engine::Object;
using engine::Vec2;

// The service registered with the game controller wins; the scene is searched only when there is
// no controller or it holds no ad service.
AdmobAds* Ads(engine::Engine& e) {
  if (shell::GameController* app = shell::GameController::Instance()) {
    if (AdmobAds* ads = app->services.Find<AdmobAds>()) return ads;
  }
  return e.FindObjectOfType<AdmobAds>();
}

// Gives nullptr both without a gameplay root and when the root's reference is empty, so callers
// have to check the result.
TutorialController* Tutorial() {
  GamePlayController* root = GamePlayController::Instance();
  return root ? root->tutorialController.get() : nullptr;
}

void SetActive(const engine::ObjectRef& ref, bool active) {
  if (Object* o = ref.get()) o->SetActive(active);
}

void SetInteractable(const engine::Ref<ui::Button>& ref, bool on) {
  if (ui::Button* b = ref.get()) b->interactable = on;
}

std::string LevelText() { return std::to_string(shell::UseProfile::Current().CurrentLevelPlay()); }

// Each kind has its own profile counter, for example LockBird reads the Cage one and LockStand the
// Jail one. SetRemoverStock has to keep the same pairs, or a kind would spend another kind's
// stock.
int RemoverStock(ExtralPlayType kind) {
  const shell::UseProfile p = shell::UseProfile::Current();
  switch (kind) {
    case ExtralPlayType::Boom: return p.CurrentNumRemoveBomb();
    case ExtralPlayType::LockBird: return p.CurrentNumRemoveCage();
    case ExtralPlayType::EggLock: return p.CurrentNumRemoveEgg();
    case ExtralPlayType::SleepBird: return p.CurrentNumRemoveSleep();
    case ExtralPlayType::LockStand: return p.CurrentNumRemoveJail();
    case ExtralPlayType::None: break;
  }
  return 0;
}

// Stores the value as given, with no clamping here; None writes nothing.
void SetRemoverStock(ExtralPlayType kind, int value) {
  shell::UseProfile p = shell::UseProfile::Current();
  switch (kind) {
    case ExtralPlayType::Boom: p.SetCurrentNumRemoveBomb(value); break;
    case ExtralPlayType::LockBird: p.SetCurrentNumRemoveCage(value); break;
    case ExtralPlayType::EggLock: p.SetCurrentNumRemoveEgg(value); break;
    case ExtralPlayType::SleepBird: p.SetCurrentNumRemoveSleep(value); break;
    case ExtralPlayType::LockStand: p.SetCurrentNumRemoveJail(value); break;
    case ExtralPlayType::None: break;
  }
}

Object* MakeVideoSign(Object& button, Vec2 anchor, Vec2 position) {
  Object* sign = ui::CreateUiObject(button, "IconVideo", anchor, kVideoSignSize, position);
  // A dark plate under the sign keeps it readable over any icon.
  Object* plate = ui::CreateUiObject(*sign, "Plate", {0.5f, 0.5f}, {kVideoSignSize.x + 14, kVideoSignSize.x + 14});
  // Both sides come from the sign's width, 64 + 14 = 78, which makes the plate square although the
  // sign is 64 by 50.
  ui::AddImage(*plate, "disc", engine::Color(0.08f, 0.25f, 0.1f, 0.55f), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* picture = ui::CreateStretched(*sign, "Picture", 6);
  ui::Image* image = ui::AddImage(*picture, "icon_video", engine::Color::White(), ui::Image::Type::kSimple);
  image->raycastTarget = false;
  image->preserveAspect = true;
  return sign;
}

BoosterButton MakeBooster(Object& parent, std::string name, const char* icon, Vec2 anchor, Vec2 position,
                          bool withCount) {
  BoosterButton out;
  out.button = ui::CreateButton(parent, std::move(name), "button_round_green", "", {190, 190}, anchor, position);
  Object& root = out.button->object();
  Object* image = ui::CreateUiObject(root, "Icon", {0.5f, 0.5f}, {120, 120});
  ui::AddImage(*image, icon, engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  // Without a count, the badge, count, video and videoCaption pointers stay null, so the caller
  // must not use them for such a button.
  if (!withCount) return out;
  out.badge = ui::CreateUiObject(root, "NumObj", {1, 1}, {84, 84}, {-14, -14});
  ui::AddImage(*out.badge, "badge_red", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* countObj = ui::CreateStretched(*out.badge, "Num");
  out.count = ui::AddText(*countObj, "0", 46, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  out.count->raycastTarget = false;
  // The video sign in the button's lower right (the icons keep their upper
  // right, where the add-branch picture has its plus) and what the video
  // gives ("+3") above it: both inside the button, clear of its neighbours.
  out.video = MakeVideoSign(root, {0.5f, 0.5f}, kVideoSignAt);
  // A child of the sign, placed from the sign's centre: 90 above -50 puts the caption 40 above the
  // button's centre.
  Object* captionObj = ui::CreateUiObject(*out.video, "Caption", {0.5f, 0.5f}, {70, 44}, {0, 90});
  out.videoCaption = ui::AddText(*captionObj, "", 36, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  out.videoCaption->raycastTarget = false;
  captionObj->AddComponentWith<ui::Outline>([](ui::Outline& rim) {
    rim.effectColor = engine::Color(0.1f, 0.25f, 0.1f, 1);
    rim.effectDistance = {3, 3};
  });
  return out;
}

}  // namespace puzzle::screen
