/*
 * Runs the booster button that removes the obstacles of a level with a single obstacle kind, paid
 * from stock or with a rewarded video. InitExtral binds the kind and its removal to the button,
 * and a tap goes to OnClickBuyExtral. Both payments set isExtralSuccess, after which ActiveExtral
 * can no longer enable the button. numTypeExtralInGame must be set before InitExtral, which does
 * nothing unless it is 1.
 */
#include "puzzle/game_scene.h"

#include <string>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/builders.h"
#include "puzzle/game_scene_support.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/localization.h"
#include "shell/money_effect_controller.h"
#include "shell/popup_builders.h"

// The obstacle removers of the gameplay screen.
namespace puzzle {

using namespace screen;
using ads_analytics::ActionWatchVideo;
using ads_analytics::AdmobAds;
using engine::Object;

void GameScene::InitExtral(ExtralPlayType kind, engine::ObjectRef icon, std::function<void()> removal) {
  if (numTypeExtralInGame != 1 || !extralBtn) return;
  currentExtralType = kind;
  const Object* source = icon.get();
  const auto* picture = source ? source->GetComponentInChildren<render::SpriteRenderer>() : nullptr;
  if (ui::Image* image = iconExtralImg.get(); image && picture) image->sprite = picture->sprite;
  extralBtn->object().SetActive(true);
  // The button object has to be active first, because ActiveExtral ignores an inactive one.
  ActiveExtral(true);
  // Clearing first keeps one listener, so a second call cannot make one tap run two removals.
  extralBtn->onClick.RemoveAllListeners();
  extralBtn->onClick.AddListener([this, removal = std::move(removal)] { OnClickBuyExtral(removal); });
  UpdateNumRemoveExtral();
}

void GameScene::HandleCompleteExtral(ExtralPlayType kind) {
  if (numTypeExtralInGame != 1 || kind != currentExtralType) return;
  isExtralSuccess = true;
  SetInteractable(extralBtn, false);
  UpdateNumRemoveExtral();
}

void GameScene::ActiveExtral(bool active) {
  if (extralBtn && extralBtn->object().activeSelf()) SetInteractable(extralBtn, active && !isExtralSuccess);
}

void GameScene::UpdateNumRemoveExtral() {
  if (currentExtralType == ExtralPlayType::None) return;
  numOfExtral = RemoverStock(currentExtralType);
  SetActive(iconVideoRemoveExtral, numOfExtral <= 0);
  SetActive(numRemoveExtralObj, numOfExtral > 0);
  if (ui::Text* t = numExtralTxt.get()) t->SetText(std::to_string(numOfExtral));
}

void GameScene::OnClickBuyExtral(std::function<void()> removal) {
  shell::PlayClickSound();
  if (numOfExtral >= 1) {
    // The stock is read again rather than taken from the cached numOfExtral; a stock of 2 becomes
    // 1, and one already at 0 stays 0.
    SetRemoverStock(currentExtralType, std::max(0, RemoverStock(currentExtralType) - 1));
    SetInteractable(extralBtn, false);
    // Set before the removal runs, so a call to ActiveExtral(true) from inside it leaves the
    // button off.
    isExtralSuccess = true;
    if (removal) removal();
    UpdateNumRemoveExtral();
    return;
  }
  // The video can end after the screen is gone, so both callbacks look the scene up again and do
  // nothing without it.
  auto self = RefAs<GameScene>();
  auto notLoaded = [self] {
    if (GameScene* scene = self.get()) scene->ToastNoAds(scene->extralBtn ? &scene->extralBtn->object() : nullptr);
  };
  AdmobAds* ads = Ads(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  ads->ShowVideoReward(
      [self, removal = std::move(removal)] {
        GameScene* scene = self.get();
        if (!scene) return;
        SetInteractable(scene->extralBtn, false);
        scene->isExtralSuccess = true;
        if (removal) removal();
      },
      notLoaded, nullptr, ActionWatchVideo::BuyExtral, LevelText(), "Video_RemoveExtra");
}

void BuildExtralButtons(Object& canvas, GameScene& s) {
  // Above the bar on the right, clear of the board's columns.
  const BoosterButton remover = MakeBooster(canvas, "ExtralBtn", "icon_lock", {1, 0}, {-140, 440}, true);
  s.extralBtn = remover.button->RefAs<ui::Button>();
  if (auto* icon = remover.button->object().Find("Icon")) s.iconExtralImg = icon->GetComponent<ui::Image>()->RefAs<ui::Image>();
  s.iconVideoRemoveExtral = remover.video->ref();
  s.numRemoveExtralObj = remover.badge->ref();
  s.numExtralTxt = remover.count->RefAs<ui::Text>();
}

}  // namespace puzzle
