/*
 * Builds the controls around the board and carries out their taps. BuildGameScene creates the
 * buttons, hands references to a GameScene and binds a few handlers; Init binds the rest and
 * connects the undo and add-branch buttons to the undo lock. A booster tap spends stock or, when
 * there is none, goes through ShowRewarded, and then reaches ReturnController or Level before the
 * counters are redrawn. Shop, features, duel and similar screens are reached through the functions
 * in ScreenEntries, which may be empty. Callbacks that can outlive the screen hold a Ref to it and
 * do nothing once it is gone.
 */
#include "puzzle/screen/game_scene.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/screen/game_scene_support.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/play/level.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/return_controller.h"
#include "puzzle/play/skin_controller.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "services/ads_analytics/admob_ads.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "shell/core/event_dispatcher.h"
#include "shell/startup/game_controller.h"
#include "shell/localization/localization.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/popups/notification_ui.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"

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

// Used for both the "+3" style caption and the amount granted, so the two agree unless the remote
// value changes in between.
int ReturnVideoReward() { return RemoteInt("num_return_claim_video_reward", 3); }

void Hide(const engine::Ref<ui::Button>& button) {
  if (ui::Button* b = button.get()) b->object().SetActive(false);
}

}  // namespace

// Each caller gets the engine's one instance, so an entry plugged in elsewhere is seen here at the
// next lookup.
GameScreenEntries& ScreenEntries() { return engine::Engine::Current().Extension<GameScreenEntries>(); }

void GameScene::OnStarted() {
  // In other modes the handlers bound by Init stay unbound until something else calls it.
  if (CurrentModeGame() == ModeGame::Campaign) Init();
}

void GameScene::Init() {
  // A second run would add each listener again, and one tap would then act twice.
  if (inited_) return;
  inited_ = true;
  // LogPlaySession reads its seconds from this timer.
  shell::GameTimer::Instance().StartTimer();
  const shell::UseProfile profile = shell::UseProfile::Current();
  const int levelPlay = profile.CurrentLevelPlay();
  shell::EventDispatcher& bus = shell::EventDispatcher::Instance();
  Keep(bus.RegisterListener(shell::EventID::CHANGE_LANGUAGE, {this, &GameScene::OnChangeLanguage}));
  RefreshCaption();

  // Each button is optional; a missing one is simply left unbound. The handlers capture this
  // directly, so their subscriptions are handed to Keep and must not outlive the scene.
  if (ui::Button* b = returnBtn.get()) Keep(b->onClick.AddListener([this] { OnClickReturn(); }));
  if (ui::Button* b = buyStandBtn.get()) Keep(b->onClick.AddListener([this] { OnClickBuyStand(); }));
  if (ui::Button* b = skipBtn.get()) Keep(b->onClick.AddListener([this] { OnClickSkip(); }));
  if (ui::Button* b = replayBtn.get()) Keep(b->onClick.AddListener([this] { OnClickReplay(); }));
  if (ui::Button* b = shopBtn.get()) Keep(b->onClick.AddListener([this] { OnClickShop(); }));
  if (ui::Button* b = featureBoxBtn.get()) Keep(b->onClick.AddListener([this] { ShowFeatureBox(); }));
  if (ui::Button* b = removeADSBtn.get()) Keep(b->onClick.AddListener([this] { OnClickRemoveAds(); }));
#ifndef NDEBUG
  if (ui::Button* b = clearDataBtn.get()) Keep(b->onClick.AddListener([this] { OnClickClearData(); }));
  if (ui::Button* b = fullSkinBtn.get()) Keep(b->onClick.AddListener([this] { OnClickFullSkin(); }));
  if (ui::Button* b = toolsBtn.get()) {
    Keep(b->onClick.AddListener([] {
      if (const std::function<void()> open = ScreenEntries().openDevTools) open();
    }));
  }
#endif
  Keep(bus.RegisterListener(shell::EventID::REMOVE_ADS, {this, &GameScene::OnBuyRemoveAds}));

  // With the default of 4, levels 1 to 3 hide the undo button and level 4 is the first to show it.
  // The add-branch button follows the same rule with a default of 5.
  if (levelPlay < RemoteInt("level_start_tut_return", 4) && returnBtn) returnBtn->object().SetActive(false);
  if (levelPlay < RemoteInt("level_start_tut_buy_stand", 5) && buyStandBtn) buyStandBtn->object().SetActive(false);
  if (profile.IsRemoveAds()) Hide(removeADSBtn);
  // An entry whose subsystem has not plugged in has nothing to open.
  const GameScreenEntries& entries = ScreenEntries();
  // These checks only hide buttons. An entry plugged in after Init does not bring its button back.
  if (!entries.openShop) Hide(shopBtn);
  if (!entries.openFeatureBox) Hide(featureBoxBtn);
  if (!entries.buyRemoveAds) Hide(removeADSBtn);
  if (!entries.openPvP) Hide(pvpButton);
#ifndef NDEBUG
  if (!entries.openDevTools) Hide(toolsBtn);
#endif

  if (GamePlayController* root = GamePlayController::Instance()) {
    if (ReturnController* undo = root->returnController.get()) {
      // One signal drives all three groups of buttons, so a flying move disables them together and
      // they return when the lock lets go. OnRemoved drops the subscription because the callback
      // uses this.
      lockSubscription_ = undo->buttonsEnabled.Subscribe([this](bool on) {
        ActiveReturnButton(on);
        ActiveAddStand(on);
        ActiveExtral(on);
      });
    }
  }
  InitExtralButtons();
  if (TutorialController* tutorial = Tutorial()) {
    // The tutorial receives references to these objects so that it can work with the same buttons
    // the player sees.
    if (returnBtn) tutorial->returnBtn = returnBtn->object().ref();
    if (buyStandBtn) tutorial->buyStandBtn = buyStandBtn->object().ref();
    tutorial->iconVideoReturnBtn = iconVideoReturnBtn;
  }

  // Nothing to undo yet.
  ActiveReturnButton(true);
  UpdateNumReturn();
  // At 2.5 seconds this asks for the add-branch button, which then becomes usable at about 3
  // seconds because ActiveAddStand adds its own half second. ActiveAddStand also cancels this
  // timer, so a change of the undo lock before then drops the hint.
  startHint_ = engine().scheduler().After(
      kStartHintSeconds,
      [this] {
        ActiveAddStand(true);
        if (TutorialController* tutorial = Tutorial()) tutorial->ActiveHintBuyStandBtn(true);
      },
      engine::TimeKind::kGame, object().ref());
  UpdateNumAddBranch();
  if (shell::NotificationUI* badge = notiFeatureBtn.get()) {
    const shell::GameController* app = shell::GameController::Instance();
    if (app && app->isNotificationUI()) {
      badge->OnWarning();
    } else {
      badge->OffWarning();
    }
  }
}

void GameScene::OnRemoved() {
  // Both steps end callbacks that would otherwise reach a removed scene.
  lockSubscription_ = {};
  StopRoutines();
}

void GameScene::RefreshCaption() {
  if (ui::Text* caption = levelTxt.get()) {
    caption->SetText(shell::LocalizeFormat("s_level", shell::UseProfile::Current().CurrentLevelPlay()));
  }
}

void GameScene::OnChangeLanguage() { RefreshCaption(); }

void GameScene::StopRoutines() {
  // Cancels the start hint as well as the delayed enabling, so each call of ActiveAddStand leaves
  // at most one of its timers pending.
  startHint_.Cancel();
  enableAddStand_.Cancel();
}

void GameScene::UpdateNumReturn() {
  const int stock = shell::UseProfile::Current().CurrentNumReturn();
  // Exactly one of the two signs shows: with a stock of 0 the video sign, with 1 or more the
  // count.
  SetActive(iconVideoReturnBtn, stock <= 0);
  SetActive(numReturnObj, stock > 0);
  if (ui::Text* t = numReturnTxt.get()) t->SetText(std::to_string(stock));
  if (ui::Text* t = numReturnVideoTxt.get()) t->SetText("+" + std::to_string(ReturnVideoReward()));
}

void GameScene::UpdateNumAddBranch() {
  const int stock = shell::UseProfile::Current().CurrentNumAddBranch();
  SetActive(iconVideoBuyStand, stock <= 0);
  SetActive(numAddBranchObj, stock > 0);
  // Despite its name this text is the stock count: BuildGameScene fills it from the booster's
  // count, not from its video caption.
  if (ui::Text* t = numAddBranchVideoTxt.get()) t->SetText(std::to_string(stock));
}

void GameScene::ActiveReturnButton(bool active) {
  GamePlayController* root = GamePlayController::Instance();
  const ReturnController* undo = root ? root->returnController.get() : nullptr;
  // Passing true is only a request: the button stays off while the undo stack is empty, which is
  // how Init leaves it off at the start of a level.
  SetInteractable(returnBtn, active && undo && !undo->stackReturn.empty());
}

void GameScene::ActiveAddStand(bool active) {
  // Cancelled first, so that a lock raised within the half second also stops the enabling that is
  // still due. Otherwise the button would come on in the middle of a flight.
  StopRoutines();
  // Once the level has its extra branch the button stays off, whatever the undo lock reports.
  if (!active || isAddedStand) {
    SetInteractable(buyStandBtn, false);
    return;
  }
  enableAddStand_ = engine().scheduler().After(
      kEnableAddStandSeconds, [this] { SetInteractable(buyStandBtn, true); }, engine::TimeKind::kGame,
      object().ref());
}

void GameScene::OnClickReturn() {
  shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.CurrentNumReturn() > 0) {
    OnReturnHandle();
    // Redrawn even if the undo was refused; the stock is unchanged then, so the display stays the
    // same.
    UpdateNumReturn();
    return;
  }
  shell::PlayClickSound();
  // The reward adds to the stock; the next tap undoes.
  ShowRewarded(
      [self = RefAs<GameScene>()] {
        GameScene* scene = self.get();
        if (!scene) return;
        // The profile is read again here because the stock may have changed while the video
        // played. From 0 with the default reward the player ends with 3.
        shell::UseProfile p = shell::UseProfile::Current();
        p.SetCurrentNumReturn(p.CurrentNumReturn() + ReturnVideoReward());
        scene->UpdateNumReturn();
      },
      returnBtn, ActionWatchVideo::Return, "Video_Return");
}

void GameScene::OnReturnHandle() {
  GamePlayController* root = GamePlayController::Instance();
  ReturnController* undo = root ? root->returnController.get() : nullptr;
  // While birds fly the tap is ignored altogether: no sound, no undo and no booster spent.
  if (!undo || undo->IsLockReturn()) return;
  shell::PlayClickSound();
  // An undo with nothing to undo must not cost a booster.
  if (!undo->Return()) return;
  // Taking back the last recorded move turns the button off at once, without waiting for the next
  // signal from the lock.
  if (undo->stackReturn.empty()) SetInteractable(returnBtn, false);
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetCurrentNumReturn(std::max(0, profile.CurrentNumReturn() - 1));
  // Records that the player has used undo; then the add-branch hint is switched off.
  profile.SetIsTutedReturn(true);
  if (TutorialController* tutorial = Tutorial()) tutorial->ActiveHintBuyStandBtn(false);
}

void GameScene::OnClickBuyStand() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  // A stock of at least one is spent even during the tutorial. Only an empty stock together with
  // an unfinished tutorial gives the branch for nothing, because BuyStandHandle stops the stock at
  // 0.
  if (profile.CurrentNumAddBranch() >= 1 || !profile.IsTutedBuyStand()) {
    // The first extra branch of a player is the tutorial's and free.
    BuyStandHandle();
    UpdateNumAddBranch();
    return;
  }
  shell::PlayClickSound();
  ShowRewarded(
      [self = RefAs<GameScene>()] {
        if (GameScene* scene = self.get()) {
          scene->BuyStandHandle();
          scene->UpdateNumAddBranch();
        }
      },
      buyStandBtn, ActionWatchVideo::BuyStand, "Video_ExtraBranch");
}

void GameScene::BuyStandHandle() {
  // One extra branch per level, however the taps and rewards interleave.
  if (isAddedStand) return;
  shell::PlayClickSound();
  shell::UseProfile profile = shell::UseProfile::Current();
  // The floor serves the free and the video-paid branch: both come with a stock of 0, and 0 - 1 is
  // held at 0.
  profile.SetCurrentNumAddBranch(std::max(0, profile.CurrentNumAddBranch() - 1));
  // Turned off directly; isAddedStand, set just below, then keeps ActiveAddStand from turning it
  // on again.
  SetInteractable(buyStandBtn, false);
  GamePlayController* root = GamePlayController::Instance();
  if (Level* level = root ? root->level.get() : nullptr) level->AddStandHandle();
  isAddedStand = true;
  profile.SetIsTutedBuyStand(true);
  if (TutorialController* tutorial = Tutorial()) tutorial->OnClickHintBuyStandBtn();
}

void GameScene::OnClickSkip() {
  shell::PlayClickSound();
  ShowRewarded(
      [self = RefAs<GameScene>()] {
        // The screen's existence is all that is tested: if it has gone, the level the video was
        // meant for has gone with it.
        if (!self.get()) return;
        GamePlayController* root = GamePlayController::Instance();
        Level* level = root ? root->level.get() : nullptr;
        // A level solved while the video played is already won: winning it
        // again would move the campaign on twice.
        if (!level || root->state == StateGame::Win) return;
        if (IQScoreControllerBase* iq = root->iqScoreController.get()) {
          if (level->levelConfig) {
            // Adds one point for each branch that starts with birds: a level with seven branches,
            // two of them empty, adds five. It reads the level's configuration and not the board,
            // so moves already made do not change the sum. It must run before Win.
            for (const StandConfig& stand : level->levelConfig->standConfig) {
              if (!stand.idBirds.empty()) ++iq->score;
            }
          }
        }
        level->Win();
      },
      skipBtn, ActionWatchVideo::Skip_level, "Video_Skip");
}

void GameScene::OnClickReplay() {
  shell::PlayClickSound();
  // Repeated taps would queue further interstitials and reloads. The flag is not reset here, since
  // the reload replaces this screen.
  if (replaying_) return;
  replaying_ = true;
  // The interstitial may outlive the screen (another scene change while it
  // plays): then there is nothing left to replay.
  auto reload = [self = RefAs<GameScene>()] {
    if (GameScene* scene = self.get()) scene->ReloadActiveScene();
  };
  AdmobAds* ads = Ads(engine());
  // Without the ads service the level restarts at once, so replay does not depend on it.
  if (!ads) {
    reload();
    return;
  }
  ads->ShowInterstitial(false, "Video_Replay", reload);
}

void GameScene::ReloadActiveScene() {
  engine::SceneManager& scenes = engine().scenes();
  // Reloading the scene by its own name starts the level afresh; the level number comes from the
  // profile, so it stays the same.
  const std::string name = scenes.activeScene();
  scenes.LoadScene(name);
}

void GameScene::Toast(Object* from, std::string_view key) {
  // The text rises from the tapped button, or from the screen's own position when there is no
  // button.
  const engine::Vec3 at = from ? from->position() : object().position();
  shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(at, shell::Localize(key));
}

// The single way to a rewarded video on this screen. onReward carries the whole effect of the
// purchase, so callers must change nothing beforehand. With no ads service the player sees the
// same message as when no video is loaded, and the reward does not run.
void GameScene::ShowRewarded(std::function<void()> onReward, const engine::Ref<ui::Button>& from,
                             ActionWatchVideo purpose, const char* placement) {
  auto notLoaded = [self = RefAs<GameScene>(), from] {
    // The button is held by reference and looked up only when the message is shown, as it may have
    // been destroyed during the request.
    if (GameScene* scene = self.get()) scene->ToastNoAds(from ? &from->object() : nullptr);
  };
  AdmobAds* ads = Ads(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  ads->ShowVideoReward(std::move(onReward), notLoaded, nullptr, purpose, LevelText(), placement);
}

void GameScene::ToastNoAds(Object* from) { Toast(from, "s_noads_moment"); }

void GameScene::OnClickShop() {
  shell::PlayClickSound();
  // A copy: the shop may plug other entries in while it opens.
  if (const std::function<void()> open = ScreenEntries().openShop) open();
}

void GameScene::ShowFeatureBox() {
  shell::PlayClickSound();
  // Copied before the call for the same reason as in OnClickShop.
  if (const std::function<void()> open = ScreenEntries().openFeatureBox) open();
}

void GameScene::OnClickRemoveAds() {
  shell::PlayClickSound();
  if (const std::function<void()> buy = ScreenEntries().buyRemoveAds) buy();
}

void GameScene::OnBuyRemoveAds() {
  // A sale pack on offer carries the remove-ads offer itself.
  const std::function<bool()> saleOn = ScreenEntries().hasActiveSalePack;
  // Runs on the remove-ads event. The button goes when the purchase is recorded or when a sale
  // pack is active; with no hasActiveSalePack entry, the purchase alone decides.
  if (shell::UseProfile::Current().IsRemoveAds() || (saleOn && saleOn())) Hide(removeADSBtn);
}

void GameScene::ShowPopupPvP() {
  // Checked before the entry is looked up, so an offline player gets the message whether or not
  // duels are available.
  if (!device::Device::Of(engine()).isOnline()) {
    Toast(nullptr, "s_please_connect_internet");
    return;
  }
  // The entry flow ends in the duel lobby itself; nothing is left to do here.
  if (const auto open = ScreenEntries().openPvP) open([] {}, [] {});
}

void GameScene::OnClickBtnConnectBirdMNGame() {
  // The button serves only as the place where the offline message appears; a missing one moves the
  // message to the screen's position.
  OpenEventGame(btnConnectMiniGame ? &btnConnectMiniGame->object() : nullptr);
}

void GameScene::OnClickBtnTripleBirdMNGame() {
  OpenEventGame(btnTripleMiniGame ? &btnTripleMiniGame->object() : nullptr);
}

void GameScene::OpenEventGame(Object* from) {
  shell::PlayClickSound();
  // An offline tap ends here, before the session is logged, so it leaves no play time behind.
  if (!device::Device::Of(engine()).isOnline()) {
    Toast(from, "s_please_connect_internet");
    return;
  }
  // The session so far goes to the warehouse. The scene's own log when it
  // ends (not sent yet) will count this play again; the double count is
  // kept, since the warehouse's figures may rely on it.
  LogPlaySession("gameplay");
  // Whichever button was tapped, the remotely chosen game opens.
  GamePlayController* root = GamePlayController::Instance();
  // The tap has no further effect when the scene has no mini-game controller, though the session
  // has been logged by then.
  if (MiniGameControllerBase* mini = root ? root->miniGameController.get() : nullptr) mini->OpenMiniGameBox();
}

#ifndef NDEBUG
void GameScene::OnClickClearData() {
  shell::PlayClickSound();
  engine::Prefs& prefs = engine().prefs();
  prefs.DeleteAll();
  // Saved before the reload, so the emptied preferences are stored by the time the scene starts
  // again and reads them.
  prefs.Save();
  ReloadActiveScene();
}

void GameScene::OnClickFullSkin() {
  GamePlayController* root = GamePlayController::Instance();
  if (SkinController* skins = root ? root->skinController.get() : nullptr) skins->UnlockAll();
}

void GameScene::OnClickTest() {
  const std::string typed = levelTestTxt ? levelTestTxt->text() : std::string();
  int level = 0;
  const char* end = typed.data() + typed.size();
  const auto [stop, error] = std::from_chars(typed.data(), end, level);
  // Level files start at 1; anything else would load no level at all.
  if (error != std::errc() || stop != end || level < 1) {
    engine::Log::Error(engine::Log::Line("Test level: \"", typed, "\" is not a level number"));
    return;
  }
  shell::UseProfile profile = shell::UseProfile::Current();
  // The played level and the campaign level are both set, so the campaign goes on from the typed
  // level. This must happen before the scene loads and reads the profile.
  profile.SetCurrentLevelPlay(level);
  profile.SetCurrentLevel(level);
  LoadScene("GamePlay");
}

void GameScene::OnClickNext() {
  shell::UseProfile profile = shell::UseProfile::Current();
  // Both numbers advance by one and any gap between them stays: playing 3 with the campaign at 10
  // leads to 4 and 11.
  profile.SetCurrentLevelPlay(profile.CurrentLevelPlay() + 1);
  profile.SetCurrentLevel(profile.CurrentLevel() + 1);
  LoadScene("GamePlay");
}
#endif

namespace {

// The entry buttons: round, smaller than the boosters, so that two fit beside
// the level caption.
constexpr float kEntrySize = 130;

ui::Button* MakeEntry(Object& parent, std::string name, const char* icon, Vec2 anchor, Vec2 position) {
  ui::Button* button =
      ui::CreateButton(parent, std::move(name), "button_round_blue", "", {kEntrySize, kEntrySize}, anchor, position);
  Object* image = ui::CreateUiObject(button->object(), "Icon", {0.5f, 0.5f}, {84, 84}, {0, 4});
  // The icon lies over the button and must not catch touches, or taps on its middle would miss the
  // button.
  ui::AddImage(*image, icon, engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  return button;
}

#ifndef NDEBUG
// Carries the strip's widgets from MakeDeveloperStrip to BuildGameScene. The pointers are plain
// views of objects that belong to the canvas; the scene stores references made from them.
struct DeveloperStrip {
  Object* panel = nullptr;
  ui::InputField* level = nullptr;
  ui::Text* caption = nullptr;
  ui::Button* go = nullptr;
  ui::Button* next = nullptr;
  ui::Button* clearData = nullptr;
  ui::Button* fullSkin = nullptr;
  ui::Button* tools = nullptr;
};

// Below the booster bar, on the hill: plain English, it is never shipped.
DeveloperStrip MakeDeveloperStrip(Object& canvas) {
  DeveloperStrip out;
  out.panel = ui::CreateUiObject(canvas, "TestPanel", {0.5f, 0}, {1060, 84}, {0, 46});
  Object* caption = ui::CreateUiObject(*out.panel, "ChoiceLevel", {0, 0.5f}, {90, 76}, {45, 0});
  out.caption = ui::AddText(*caption, "Lv", 36, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  out.level = ui::CreateInputField(*out.panel, "LevelInput", "level", {210, 76}, {0, 0.5f}, {200, 0});
  // Keyboard input is limited to whole numbers of at most five characters; OnClickTest still
  // checks the text.
  out.level->contentType = ui::InputField::ContentType::kIntegerNumber;
  out.level->characterLimit = 5;
  const struct {
    const char* name;
    const char* label;
    const char* sprite;
    // Points at the field of the result that receives the button, so that one loop can fill all
    // five.
    ui::Button** into;
  } buttons[] = {{"GoBtn", "Go", "button_green", &out.go},
                 {"NextBtn", "Next", "button_blue", &out.next},
                 {"ClearDataBtn", "Clear", "button_red", &out.clearData},
                 {"FullSkinBtn", "Skins", "button_purple", &out.fullSkin},
                 {"ToolsBtn", "Tools", "button_orange", &out.tools}};
  // The buttons land at 375, 525, 675, 825 and 975. Being 140 wide, they have gaps of 10 between
  // them, and the last still fits the 1060 wide panel.
  float x = 375;
  for (const auto& b : buttons) {
    *b.into = ui::CreateButton(*out.panel, b.name, b.sprite, b.label, {140, 76}, {0, 0.5f}, {x, 0});
    x += 150;
  }
  return out;
}
#endif

}  // namespace

// Widgets are created first, because the component's set-up below takes references to them. The
// canvas must already hold the level caption; without it the screen works but shows no level
// number.
GameScene* BuildGameScene(engine::Engine&, Object& canvas) {
  Object* bar = ui::CreateUiObject(canvas, "BoosterBar", {0.5f, 0}, {1000, 220}, {0, 190});
  // Replay sits at -360 and the others follow 240 apart, up to skip at 360. Only the two boosters
  // made with true have their badge, count and video sign read further down.
  const BoosterButton replay = MakeBooster(*bar, "ReplayBtn", "icon_replay", {0.5f, 0.5f}, {-360, 0}, false);
  const BoosterButton undo = MakeBooster(*bar, "ReturnBtn", "icon_undo", {0.5f, 0.5f}, {-120, 0}, true);
  const BoosterButton branch = MakeBooster(*bar, "BuyStandBtn", "icon_add_branch", {0.5f, 0.5f}, {120, 0}, true);
  const BoosterButton skip = MakeBooster(*bar, "SkipBtn", "icon_play", {0.5f, 0.5f}, {360, 0}, false);
  // Skipping is always paid with a video: its sign stays on.
  MakeVideoSign(skip.button->object(), {0.5f, 0.5f}, kVideoSignAt);

  // Left of the level caption: the shop and the features hub, whose red dot
  // says a pet bird needs care.
  ui::Button* shop = MakeEntry(canvas, "ShopBtn", "icon_shop", {0, 1}, {90, -120});
  ui::Button* features = MakeEntry(canvas, "FeatureBoxBtn", "icon_features", {0, 1}, {240, -120});
  Object* dot = ui::CreateUiObject(features->object(), "Noti", {1, 1}, {44, 44}, {-14, -14});
  ui::AddImage(*dot, "badge_red", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  // Off until Init asks the notification component for a warning or for none.
  dot->SetActive(false);
  auto* badge = features->object().AddComponentWith<shell::NotificationUI>(
      [&](shell::NotificationUI& n) { n.warning = dot->ref(); });
  // Under the IQ score, clear of the right column's first branch: the duel
  // entry and the event games (hidden until the event-game subsystem shows
  // the one whose event is live; nothing does so yet).
  ui::Button* pvp = MakeEntry(canvas, "PvpBtn", "icon_duel", {1, 1}, {-100, -255});
  ui::Button* connect = MakeEntry(canvas, "BtnConnectMiniGame", "icon_connect_bird", {1, 1}, {-250, -255});
  ui::Button* triple = MakeEntry(canvas, "BtnTripleMiniGame", "icon_triple_bird", {1, 1}, {-400, -255});
  // Hidden, yet still bound below, so showing one of these buttons later is enough to make it
  // work.
  connect->object().SetActive(false);
  triple->object().SetActive(false);
  // Above the bar on the left, across from the obstacle remover.
  ui::Button* removeAds = MakeEntry(canvas, "RemoveAdsBtn", "icon_noads", {0, 0}, {110, 370});
#ifndef NDEBUG
  const DeveloperStrip dev = MakeDeveloperStrip(canvas);
#endif

  Object* caption = canvas.Find("LevelBar/LevelText");
  // The references are filled in the set-up callback because Init silently skips a button whose
  // reference is empty: a field forgotten here shows up as a button that does nothing.
  GameScene* scene = canvas.AddComponentWith<GameScene>([&](GameScene& s) {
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
    s.shopBtn = shop->RefAs<ui::Button>();
    s.featureBoxBtn = features->RefAs<ui::Button>();
    s.notiFeatureBtn = badge->RefAs<shell::NotificationUI>();
    s.removeADSBtn = removeAds->RefAs<ui::Button>();
    s.pvpButton = pvp->RefAs<ui::Button>();
    s.btnConnectMiniGame = connect->RefAs<ui::Button>();
    s.btnTripleMiniGame = triple->RefAs<ui::Button>();
#ifndef NDEBUG
    s.testObj = dev.panel->ref();
    s.levelTestTxt = dev.level->RefAs<ui::InputField>();
    s.choiceLevelTxt = dev.caption->RefAs<ui::Text>();
    s.clearDataBtn = dev.clearData->RefAs<ui::Button>();
    s.fullSkinBtn = dev.fullSkin->RefAs<ui::Button>();
    s.toolsBtn = dev.tools->RefAs<ui::Button>();
#endif
    // Called inside the set-up as well, so that the obstacle buttons are in place when Init calls
    // InitExtralButtons.
    BuildExtralButtons(canvas, s);
  });
  // The handlers the scene binds itself; the others are bound by Init.
  scene->Keep(connect->onClick.AddListener([scene] { scene->OnClickBtnConnectBirdMNGame(); }));
  scene->Keep(triple->onClick.AddListener([scene] { scene->OnClickBtnTripleBirdMNGame(); }));
  scene->Keep(pvp->onClick.AddListener([scene] { scene->ShowPopupPvP(); }));
#ifndef NDEBUG
  scene->Keep(dev.go->onClick.AddListener([scene] { scene->OnClickTest(); }));
  scene->Keep(dev.next->onClick.AddListener([scene] { scene->OnClickNext(); }));
#endif
  return scene;
}

void LogPlaySession(std::string gameMode) {
  // Sessions outside 5 seconds to two days are not sent: shorter ones are
  // taps in passing, longer ones a device left running, and both would skew
  // the warehouse's play times.
  constexpr int kMinSessionSeconds = 5;
  constexpr int kMaxSessionSeconds = 172800;
  const int seconds = shell::GameTimer::Instance().SecondsTime();
  // Both limits are themselves accepted: 4 seconds is dropped and 5 is sent, 172800 is sent and
  // 172801 is dropped.
  if (seconds < kMinSessionSeconds || seconds > kMaxSessionSeconds) return;
  // A failure while sending is written to the log and goes no further, so OpenEventGame still
  // opens the game afterwards. Only exceptions derived from std::exception are caught.
  try {
    // Reports the campaign's current level, which can differ from the level being played.
    publisher_sdk::DWHLog::Log().SessionLog(shell::UseProfile::Current().CurrentLevel(), seconds, std::move(gameMode));
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

}  // namespace puzzle
