/*
 * Drives the booster bar of a level: undo, extra branch, skip and replay. BuildGameScene makes the
 * buttons and fills in the references, and Init connects them to the controllers of the running
 * level. A click on undo or extra branch spends stock or, when there is none, offers a rewarded
 * video; skip goes straight to the video. The undo controller's buttonsEnabled signal switches the
 * undo, branch and obstacle buttons together. Video rewards arrive later, so their callbacks check
 * that the scene still exists.
 */
#include "puzzle/game_scene.h"

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/builders.h"
#include "puzzle/extral_play_controller.h"
#include "puzzle/game_links.h"
#include "puzzle/game_play_controller.h"
#include "puzzle/game_scene_support.h"
#include "puzzle/gameplay_parts.h"
#include "puzzle/level.h"
#include "puzzle/level_config.h"
#include "puzzle/return_controller.h"
#include "puzzle/tutorial_controller.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/game_controller.h"
#include "shell/localization.h"
#include "shell/money_effect_controller.h"
#include "shell/popup_builders.h"
#include "shell/use_profile.h"

namespace puzzle {

using namespace screen;
using ads_analytics::ActionWatchVideo;
using ads_analytics::AdmobAds;
using engine::Object;
using engine::Vec2;

namespace {

// The tutorial's add-branch hint waits for the level to settle a little.
constexpr double kStartHintSeconds = 2.5;
// After the undo lock lets go, the add-branch button waits a moment so a
// tap meant for the board does not land on it.
constexpr double kEnableAddStandSeconds = 0.5;

// The caption on the button and the amount granted both come from here, with 3 as the default.
int ReturnVideoReward() { return RemoteInt("num_return_claim_video_reward", 3); }

}  // namespace

// The entries are created on the first call and shared by all callers, so a change made through
// the reference is seen everywhere.
GameScreenEntries& ScreenEntries() {
  static GameScreenEntries entries;
  return entries;
}

// In other modes nothing is wired here, and the buttons do nothing until Init is called.
void GameScene::OnStarted() {
  if (CurrentModeGame() == ModeGame::Campaign) Init();
}

void GameScene::Init() {
  // A second run would add the listeners again, and one tap would then be handled twice.
  if (inited_) return;
  inited_ = true;
  const shell::UseProfile profile = shell::UseProfile::Current();
  const int levelPlay = profile.CurrentLevelPlay();
  if (ui::Text* caption = levelTxt.get()) caption->SetText(shell::LocalizeFormat("s_level", levelPlay));

  if (ui::Button* b = returnBtn.get()) b->onClick.AddListener([this] { OnClickReturn(); });
  if (ui::Button* b = buyStandBtn.get()) b->onClick.AddListener([this] { OnClickBuyStand(); });
  if (ui::Button* b = skipBtn.get()) b->onClick.AddListener([this] { OnClickSkip(); });
  if (ui::Button* b = replayBtn.get()) b->onClick.AddListener([this] { OnClickReplay(); });

  // Early levels hide the boosters they have not introduced. With the defaults, undo first shows
  // at level 4 and the extra branch at level 5.
  if (levelPlay < RemoteInt("level_start_tut_return", 4) && returnBtn) returnBtn->object().SetActive(false);
  if (levelPlay < RemoteInt("level_start_tut_buy_stand", 5) && buyStandBtn) buyStandBtn->object().SetActive(false);

  if (GamePlayController* root = GamePlayController::Instance()) {
    if (ReturnController* undo = root->returnController.get()) {
      // The callback captures this directly, so the subscription is kept in a member and dropped
      // in OnRemoved.
      lockSubscription_ = undo->buttonsEnabled.Subscribe([this](bool on) {
        ActiveReturnButton(on);
        ActiveAddStand(on);
        ActiveExtral(on);
      });
    }
    if (const Level* level = root->level.get(); level && level->levelConfig) {
      std::vector<ExtralPlayType> kinds;
      for (const ExtralPlayData& record : level->levelConfig->extralsConfig) {
        // Counts kinds rather than records: three obstacles of types A, B and A give 2.
        if (std::find(kinds.begin(), kinds.end(), record.type) == kinds.end()) kinds.push_back(record.type);
      }
      numTypeExtralInGame = static_cast<int>(kinds.size());
    }
    if (ExtralPlayController* extrals = root->extralPlayController.get()) {
      // These callbacks are stored in another object, so they hold a checked reference instead of
      // this and do nothing once the scene is gone.
      auto self = RefAs<GameScene>();
      extrals->screen.initExtral = [self](ExtralPlayType kind, engine::ObjectRef icon, std::function<void()> removal) {
        if (GameScene* scene = self.get()) scene->InitExtral(kind, std::move(icon), std::move(removal));
      };
      extrals->screen.handleCompleteExtral = [self](ExtralPlayType kind) {
        if (GameScene* scene = self.get()) scene->HandleCompleteExtral(kind);
      };
      extrals->screen.activeExtral = [self](bool on) {
        if (GameScene* scene = self.get()) scene->ActiveExtral(on);
      };
      extrals->screen.extralSuccess = [self] {
        if (GameScene* scene = self.get()) scene->isExtralSuccess = true;
      };
    }
  }
  // Until its obstacle is set up, the remover is hidden; a level with two or
  // more kinds has no remover button yet.
  if (extralBtn) extralBtn->object().SetActive(false);
  if (TutorialController* tutorial = Tutorial()) {
    if (returnBtn) tutorial->returnBtn = returnBtn->object().ref();
    if (buyStandBtn) tutorial->buyStandBtn = buyStandBtn->object().ref();
    tutorial->iconVideoReturnBtn = iconVideoReturnBtn;
  }

  // Nothing to undo yet.
  ActiveReturnButton(true);
  UpdateNumReturn();
  startHint_ = engine().scheduler().After(
      kStartHintSeconds,
      [this] {
        // ActiveAddStand adds its own delay, so on an undisturbed start the button becomes usable
        // after 2.5 + 0.5 = 3 seconds.
        ActiveAddStand(true);
        if (TutorialController* tutorial = Tutorial()) tutorial->ActiveHintBuyStandBtn(true);
      },
      engine::TimeKind::kGame, object().ref());
  UpdateNumAddBranch();
}

void GameScene::OnRemoved() {
  // The subscription and both timers call back into this scene, so all of them are let go when it
  // is removed.
  lockSubscription_ = {};
  StopRoutines();
}

void GameScene::StopRoutines() {
  startHint_.Cancel();
  enableAddStand_.Cancel();
}

void GameScene::UpdateNumReturn() {
  const int stock = shell::UseProfile::Current().CurrentNumReturn();
  // The video sign and the stock badge exclude each other: a stock of 0 shows the sign, a stock of
  // 2 shows the badge reading "2".
  SetActive(iconVideoReturnBtn, stock <= 0);
  SetActive(numReturnObj, stock > 0);
  if (ui::Text* t = numReturnTxt.get()) t->SetText(std::to_string(stock));
  if (ui::Text* t = numReturnVideoTxt.get()) t->SetText("+" + std::to_string(ReturnVideoReward()));
}

void GameScene::UpdateNumAddBranch() {
  const int stock = shell::UseProfile::Current().CurrentNumAddBranch();
  SetActive(iconVideoBuyStand, stock <= 0);
  SetActive(numAddBranchObj, stock > 0);
  // Despite its name this text shows the stock, since BuildGameScene binds it to the badge's
  // count.
  if (ui::Text* t = numAddBranchVideoTxt.get()) t->SetText(std::to_string(stock));
}

void GameScene::ActiveReturnButton(bool active) {
  GamePlayController* root = GamePlayController::Instance();
  const ReturnController* undo = root ? root->returnController.get() : nullptr;
  // The argument only permits the button. An empty undo stack keeps it off, which is why Init can
  // pass true before any move was made.
  SetInteractable(returnBtn, active && undo && !undo->stackReturn.empty());
}

void GameScene::ActiveAddStand(bool active) {
  // Both timers are cancelled on every call, so repeated unlocks leave one pending enable, and a
  // lock also stops an enable still on its way. A call during the first 2.5 seconds drops the
  // start hint as well.
  StopRoutines();
  // Once the level has its extra branch, the button stays off even when the undo lock opens again.
  if (!active || isAddedStand) {
    SetInteractable(buyStandBtn, false);
    return;
  }
  enableAddStand_ = engine().scheduler().After(
      kEnableAddStandSeconds, [this] { SetInteractable(buyStandBtn, true); }, engine::TimeKind::kGame,
      object().ref());
}

// With stock in hand the undo happens at once. Otherwise a watched video only adds to the stock,
// and the player taps again to undo.
void GameScene::OnClickReturn() {
  shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.CurrentNumReturn() > 0) {
    OnReturnHandle();
    UpdateNumReturn();
    return;
  }
  shell::PlayClickSound();
  AdmobAds* ads = Ads(engine());
  auto self = RefAs<GameScene>();
  auto reward = [self] {
    GameScene* scene = self.get();
    if (!scene) return;
    // The profile is read afresh because the stock may have changed while the video played.
    shell::UseProfile p = shell::UseProfile::Current();
    p.SetCurrentNumReturn(p.CurrentNumReturn() + ReturnVideoReward());
    scene->UpdateNumReturn();
  };
  auto notLoaded = [self] {
    if (GameScene* scene = self.get()) scene->ToastNoAds(scene->returnBtn ? &scene->returnBtn->object() : nullptr);
  };
  // A missing ads service is answered with the same toast as a video that is not loaded.
  if (!ads) {
    notLoaded();
    return;
  }
  ads->ShowVideoReward(reward, notLoaded, nullptr, ActionWatchVideo::Return, LevelText(), "Video_Return");
}

void GameScene::OnReturnHandle() {
  GamePlayController* root = GamePlayController::Instance();
  ReturnController* undo = root ? root->returnController.get() : nullptr;
  // Checked before the click sound, so a tap while undo is locked makes no sound and costs
  // nothing.
  if (!undo || undo->IsLockReturn()) return;
  shell::PlayClickSound();
  // An undo with nothing to undo must not cost a booster.
  if (!undo->Return()) return;
  // Taking back the last step leaves nothing to undo, so the button goes off without waiting for
  // the next signal.
  if (undo->stackReturn.empty()) SetInteractable(returnBtn, false);
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetCurrentNumReturn(std::max(0, profile.CurrentNumReturn() - 1));
  profile.SetIsTutedReturn(true);
  if (TutorialController* tutorial = Tutorial()) tutorial->ActiveHintBuyStandBtn(false);
}

void GameScene::OnClickBuyStand() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.CurrentNumAddBranch() >= 1 || !profile.IsTutedBuyStand()) {
    // The first extra branch of a player is the tutorial's and free.
    BuyStandHandle();
    UpdateNumAddBranch();
    return;
  }
  shell::PlayClickSound();
  auto self = RefAs<GameScene>();
  auto notLoaded = [self] {
    if (GameScene* scene = self.get()) scene->ToastNoAds(scene->buyStandBtn ? &scene->buyStandBtn->object() : nullptr);
  };
  AdmobAds* ads = Ads(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  // The reward adds the branch directly and does not pass through the stock, unlike the undo
  // reward.
  ads->ShowVideoReward(
      [self] {
        if (GameScene* scene = self.get()) {
          scene->BuyStandHandle();
          scene->UpdateNumAddBranch();
        }
      },
      notLoaded, nullptr, ActionWatchVideo::BuyStand, LevelText(), "Video_ExtraBranch");
}

void GameScene::BuyStandHandle() {
  // One extra branch per level, however the taps and rewards interleave.
  if (isAddedStand) return;
  shell::PlayClickSound();
  shell::UseProfile profile = shell::UseProfile::Current();
  // The tutorial's branch and a video's branch can arrive with a stock of 0, and the clamp keeps
  // it there: max(0, 0 - 1) is 0. A stock of 2 becomes 1.
  profile.SetCurrentNumAddBranch(std::max(0, profile.CurrentNumAddBranch() - 1));
  SetInteractable(buyStandBtn, false);
  GamePlayController* root = GamePlayController::Instance();
  if (Level* level = root ? root->level.get() : nullptr) level->AddStandHandle();
  isAddedStand = true;
  profile.SetIsTutedBuyStand(true);
  if (TutorialController* tutorial = Tutorial()) tutorial->OnClickHintBuyStandBtn();
}

void GameScene::OnClickSkip() {
  shell::PlayClickSound();
  auto self = RefAs<GameScene>();
  auto notLoaded = [self] {
    if (GameScene* scene = self.get()) scene->ToastNoAds(scene->skipBtn ? &scene->skipBtn->object() : nullptr);
  };
  AdmobAds* ads = Ads(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  ads->ShowVideoReward(
      [self] {
        // If the scene has gone by the time the video ends, the reward is dropped, so it cannot
        // win a level loaded since.
        if (!self.get()) return;
        GamePlayController* root = GamePlayController::Instance();
        Level* level = root ? root->level.get() : nullptr;
        // A level solved while the video played is already won: winning it
        // again would move the campaign on twice.
        if (!level || root->state == StateGame::Win) return;
        if (IQScoreControllerBase* iq = root->iqScoreController.get()) {
          if (level->levelConfig) {
            // A skip scores each branch that started with birds: with six branches, two of them
            // empty, it adds 4. The points go in before Win runs.
            for (const StandConfig& stand : level->levelConfig->standConfig) {
              if (!stand.idBirds.empty()) ++iq->score;
            }
          }
        }
        level->Win();
      },
      notLoaded, nullptr, ActionWatchVideo::Skip_level, LevelText(), "Video_Skip");
}

void GameScene::OnClickReplay() {
  shell::PlayClickSound();
  // No interstitial is served yet, so the reload follows at once.
  engine::SceneManager& scenes = engine().scenes();
  const std::string name = scenes.activeScene();
  // The zero delay lets the click handler return before the reload replaces the scene that owns
  // the button. The name is copied and this is not captured, so the task does not depend on the
  // scene object.
  engine().scheduler().After(0, [&scenes, name] { scenes.LoadScene(name); });
}

void GameScene::ToastNoAds(Object* from) {
  // Without a button to start from, the toast rises from the scene object itself.
  const engine::Vec3 at = from ? from->position() : object().position();
  shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(at, shell::Localize("s_noads_moment"));
}

GameScene* BuildGameScene(engine::Engine&, Object& canvas) {
  Object* bar = ui::CreateUiObject(canvas, "BoosterBar", {0.5f, 0}, {1000, 220}, {0, 190});
  // The four buttons stand 240 apart, from -360 to 360. The last argument is true for undo and
  // extra branch, the two whose video sign, badge and count are bound below.
  const BoosterButton replay = MakeBooster(*bar, "ReplayBtn", "icon_back", {0.5f, 0.5f}, {-360, 0}, false);
  const BoosterButton undo = MakeBooster(*bar, "ReturnBtn", "icon_undo", {0.5f, 0.5f}, {-120, 0}, true);
  const BoosterButton branch = MakeBooster(*bar, "BuyStandBtn", "icon_add_branch", {0.5f, 0.5f}, {120, 0}, true);
  const BoosterButton skip = MakeBooster(*bar, "SkipBtn", "icon_play", {0.5f, 0.5f}, {360, 0}, false);
  // Skipping is always paid with a video: its sign stays on.
  Object* skipVideo = ui::CreateUiObject(skip.button->object(), "IconVideo", {1, 1}, {96, 84}, {-14, -14});
  ui::AddImage(*skipVideo, "icon_video", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  // The caption belongs to the canvas and is looked up by path. If it is not found, levelTxt stays
  // empty and Init leaves out the level number.
  Object* caption = canvas.Find("LevelBar/LevelText");
  return canvas.AddComponentWith<GameScene>([&](GameScene& s) {
    if (caption) {
      if (auto* t = caption->GetComponent<ui::Text>()) s.levelTxt = t->RefAs<ui::Text>();
    }
    s.replayBtn = replay.button->RefAs<ui::Button>();
    s.skipBtn = skip.button->RefAs<ui::Button>();
    s.returnBtn = undo.button->RefAs<ui::Button>();
    s.iconVideoReturnBtn = undo.video->ref();
    s.numReturnObj = undo.badge->ref();
    s.numReturnTxt = undo.count->RefAs<ui::Text>();
    s.numReturnVideoTxt = undo.videoCaption->RefAs<ui::Text>();
    s.buyStandBtn = branch.button->RefAs<ui::Button>();
    s.iconVideoBuyStand = branch.video->ref();
    s.numAddBranchObj = branch.badge->ref();
    s.numAddBranchVideoTxt = branch.count->RefAs<ui::Text>();
    BuildExtralButtons(canvas, s);
  });
}

}  // namespace puzzle
