/*
 * Shows on screen what the local ad, consent and social-login services ask for. The three public
 * functions only install callbacks; when a service calls one, a Present function builds a canvas
 * that outlives scene changes and adds a view component, which takes the back key, reports the
 * outcome and destroys the canvas. The views share shell::BoxController's isLockEscape flag,
 * saving its old value and putting it back. The banner has no view: one strip is kept per engine
 * and switched on and off. The callbacks hold the engine by reference, so it must outlive the
 * services that keep them.
 */
#include "app/service_popups.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_screen.h"
#include "platform/ads/local_app_open_network.h"
#include "platform/ads/local_mediation.h"
#include "platform/consent/local_consent_information.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/engine/timing/time.h"
#include "platform/social/local_social_network.h"
#include "platform/ui/builders.h"
#include "shell/localization/localization.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/popup_builders.h"

namespace app {
namespace {

using engine::Object;

// Above the popups and the scene fader: an ad covers everything.
constexpr const char* kAdLayer = "FXUI";
// All these canvases share one layer, so the numbers alone decide who covers whom: a form at 6000
// lies over an ad at 5000, which lies over the banner at 4000.
constexpr int kAdOrder = 5000;
constexpr int kBannerOrder = 4000;
constexpr int kFormOrder = 6000;
constexpr float kBannerHeight = 160;

// One full-screen ad on screen: it counts its seconds down on real time
// (ads play while the game's time stands), rewards at the end, and goes
// when the player closes it or the network ends it. While it is up the
// back key reaches none of the popups under it.
class AdScreenView : public engine::Component {
 public:
  ads::AdScreen screen;
  // The link back to the network. It can be closed from either end, so the view polls open()
  // instead of relying on its own button.
  ads::AdScreenControl control;
  engine::Ref<ui::Text> countdown;
  engine::Ref<ui::Text> status;
  engine::Ref<ui::Button> closeBtn;

 protected:
  // Reads screen.seconds and closeBtn, so they must be filled before the component is created;
  // PresentAd does that in the AddComponentWith initializer.
  void OnCreated() override {
    left_ = screen.seconds;
    if (shell::BoxController* boxes = shell::BoxController::Live()) {
      // The old value is kept because the key may already be locked. A form opened over an ad
      // saves true and, closing first, puts back true, so the ad still holds the key.
      lockedBefore_ = boxes->isLockEscape;
      boxes->isLockEscape = true;
    }
    if (ui::Button* close = closeBtn.get()) {
      Keep(close->onClick.AddListener([this] {
        shell::PlayClickSound();
        // Only marks the ad as closed. OnFrame sees that and destroys the object, so closing by
        // the player and ending by the network take the same way out.
        control.Close();
      }));
    }
    // Fills both texts now, so the ad does not appear with them blank until the next frame.
    Show();
  }
  // The check for a closed ad comes first, so one closed before its countdown ends is never
  // rewarded from here.
  void OnFrame() override {
    if (!control.open()) {
      object().Destroy();
      return;
    }
    if (left_ > 0) {
      // Clamped at zero so that the reward comes once. With 0.01 s left and a frame of 0.016 s,
      // left_ becomes 0 and Reward is called; from the next frame on the outer condition is false.
      // The call is made for every kind of ad, not just rewarded ones.
      left_ = std::max(0.0, left_ - static_cast<double>(time().unscaledDeltaTime()));
      if (left_ <= 0) control.Reward();
    }
    Show();
  }
  void OnRemoved() override {
    // Live() is asked again instead of keeping a pointer from OnCreated, as the box controller may
    // be gone by now.
    if (shell::BoxController* boxes = shell::BoxController::Live()) boxes->isLockEscape = lockedBefore_;
  }

 private:
  void Show() {
    const bool rewarded = screen.kind == ads::AdScreenKind::kRewardedVideo;
    // Rounded up, so the number never reads 0 while time remains: 2.1 s shows 3 and 0.4 s shows 1.
    // At zero the countdown goes blank.
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(left_)));
    if (ui::Text* text = countdown.get()) text->text = left_ > 0 ? seconds : "";
    if (ui::Text* text = status.get()) {
      // Only rewarded videos have a status line: first the seconds until the reward, then that it
      // is earned. Other kinds leave it empty but still show the countdown.
      text->text = !rewarded        ? ""
                   : left_ > 0      ? shell::FormatText(shell::LocalizedText("s_ad_reward_in"), {seconds})
                                    : shell::LocalizedText("s_ad_reward_earned");
    }
  }

  double left_ = 0;
  bool lockedBefore_ = false;
};

// Builds the fixed picture first and the view last, because the view needs the two texts and the
// close button. The texts start empty; the view writes them.
void PresentAd(engine::Engine& engine, const ads::AdScreen& screen, ads::AdScreenControl control) {
  Object* root = ui::CreateCanvas(engine, "AdScreen", ui::RenderMode::kScreenSpaceOverlay, kAdLayer, kAdOrder);
  root->DontDestroyOnLoad();
  // The whole screen takes the taps, so nothing under the ad is touched.
  Object* backdrop = ui::CreateStretched(*root, "Backdrop");
  // Reaches past the canvas on screens wider or taller than the reference.
  ui::RectOf(*backdrop).SetSizeDelta({800, 800});
  ui::AddImage(*backdrop, "white", ui::Color{0.03f, 0.04f, 0.08f, 1}, ui::Image::Type::kSimple);
  Object* creative = ui::CreateUiObject(*root, "Creative", {0.5f, 0.5f}, {1000, 1500}, {0, -40});
  ui::AddImage(*creative, "backdrop_sky");
  Object* bird = ui::CreateUiObject(*creative, "Bird", {0.5f, 0.5f}, {520, 520}, {0, 120});
  ui::AddImage(*bird, "bird_skin_3_0", ui::Color::White(), ui::Image::Type::kSimple);
  Object* ribbon = ui::CreateUiObject(*creative, "Ribbon", {0.5f, 0.0f}, {760, 170}, {0, 260});
  ui::AddImage(*ribbon, "ribbon");
  ui::AddText(*ui::CreateStretched(*ribbon, "Label"), shell::LocalizedText("s_ad"), 64, ui::Color::White(),
              ui::TextAnchor::kMiddleCenter, true);
  Object* placement = ui::CreateUiObject(*root, "Placement", {0.5f, 1.0f}, {900, 80}, {0, -80});
  ui::AddText(*placement, screen.placement, 40, ui::Color::White());
  Object* status = ui::CreateUiObject(*root, "Status", {0.5f, 0.0f}, {900, 90}, {0, 110});
  ui::Text* statusText = ui::AddText(*status, "", 48, ui::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  Object* countdown = ui::CreateUiObject(*root, "Countdown", {0.0f, 1.0f}, {140, 140}, {110, -110});
  ui::AddImage(*countdown, "disc", ui::Color::Bytes(255, 255, 255, 45), ui::Image::Type::kSimple);
  ui::Text* seconds = ui::AddText(*ui::CreateStretched(*countdown, "Seconds"), "", 60, ui::Color::White(),
                                  ui::TextAnchor::kMiddleCenter, true);
  ui::Button* close =
      ui::CreateButton(*root, "CloseButton", "icon_close", "", shell::popup_look::kCloseSize, {1.0f, 1.0f}, {-110, -110});
  root->AddComponentWith<AdScreenView>([&](AdScreenView& view) {
    view.screen = screen;
    view.control = control;
    view.countdown = seconds->RefAs<ui::Text>();
    view.status = statusText->RefAs<ui::Text>();
    view.closeBtn = close->RefAs<ui::Button>();
  });
}

// The consent platform's form, over everything as its own dialog is: Yes
// gives consent, No refuses it, and a form that goes without an answer
// refuses it too. While it is up the back key reaches none of the popups
// under it.
class ConsentFormView : public engine::Component {
 public:
  // Called at most once; Answer empties it on first use.
  std::function<void(bool accepted)> answer;
  engine::Ref<ui::Button> yesBtn;
  engine::Ref<ui::Button> noBtn;

 protected:
  void OnCreated() override {
    if (shell::BoxController* boxes = shell::BoxController::Live()) {
      lockedBefore_ = boxes->isLockEscape;
      boxes->isLockEscape = true;
    }
    // A missing button is skipped. The value is captured as a copy under its own name, because
    // each listener outlives the loop that made it.
    for (auto [button, accepted] : {std::pair{yesBtn.get(), true}, std::pair{noBtn.get(), false}}) {
      if (!button) continue;
      Keep(button->onClick.AddListener([this, accepted = accepted] {
        shell::PlayClickSound();
        // The answer goes out before the object is destroyed; otherwise OnRemoved could get in
        // first with its refusal.
        Answer(accepted);
        object().Destroy();
      }));
    }
  }
  void OnRemoved() override {
    // Counts only when neither button was pressed, for instance when the canvas is removed from
    // outside.
    Answer(false);
    if (shell::BoxController* boxes = shell::BoxController::Live()) boxes->isLockEscape = lockedBefore_;
  }

 private:
  void Answer(bool accepted) {
    // The callback is taken out before it is called, so even a reply that removes the form cannot
    // answer twice. After Yes, reply(true) runs and the Answer(false) from OnRemoved finds nothing
    // left to call.
    if (auto reply = std::exchange(answer, nullptr)) reply(accepted);
  }

  bool lockedBefore_ = false;
};

// privacyOptions changes the title only; the question, the buttons and what they answer are the
// same for both forms.
void PresentConsentForm(engine::Engine& engine, bool privacyOptions, std::function<void(bool)> answer) {
  Object* root = ui::CreateCanvas(engine, "ConsentForm", ui::RenderMode::kScreenSpaceOverlay, kAdLayer, kFormOrder);
  root->DontDestroyOnLoad();
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts =
      shell::CreatePanel(*root, shell::LocalizedText(privacyOptions ? "s_privacy_options" : "s_privacy"));
  shell::AddBodyText(*parts.body, "Question", shell::LocalizedText("s_privacy_question"));
  ui::Button* yes = shell::AddRowButton(*parts.buttons, "YesButton", "button_green", shell::LocalizedText("s_yes"));
  ui::Button* no = shell::AddRowButton(*parts.buttons, "NoButton", "button_red", shell::LocalizedText("s_no"));
  root->AddComponentWith<ConsentFormView>([&](ConsentFormView& view) {
    view.answer = std::move(answer);
    view.yesBtn = yes->RefAs<ui::Button>();
    view.noBtn = no->RefAs<ui::Button>();
  });
}

// The social network's login dialog: one button per identity of the local
// network, and a close that cancels. Over everything, holding the back key.
class IdentityPickerView : public engine::Component {
 public:
  // Receives the chosen id, or nullopt for a cancelled login; like the consent answer, it is used
  // at most once.
  social::LocalSocialNetwork::Choice choose;
  std::vector<std::pair<engine::Ref<ui::Button>, std::string>> picks;
  engine::Ref<ui::Button> closeBtn;

 protected:
  void OnCreated() override {
    if (shell::BoxController* boxes = shell::BoxController::Live()) {
      lockedBefore_ = boxes->isLockEscape;
      boxes->isLockEscape = true;
    }
    for (auto& [button, socialId] : picks) {
      if (ui::Button* b = button.get()) {
        // The id is copied into the listener, so the click does not depend on the entry in picks.
        Keep(b->onClick.AddListener([this, id = socialId] { Pick(id); }));
      }
    }
    if (ui::Button* close = closeBtn.get()) Keep(close->onClick.AddListener([this] { Pick(std::nullopt); }));
  }
  void OnRemoved() override {
    // Cancels the login if the dialog goes without a pick, so the network is not left waiting.
    // After a pick, choose is already empty and this does nothing.
    Answer(std::nullopt);
    if (shell::BoxController* boxes = shell::BoxController::Live()) boxes->isLockEscape = lockedBefore_;
  }

 private:
  // Shared by the identity buttons and the close button, which passes nullopt. It answers before
  // destroying, so the cancel in OnRemoved has no effect.
  void Pick(std::optional<std::string> socialId) {
    shell::PlayClickSound();
    Answer(std::move(socialId));
    object().Destroy();
  }
  void Answer(std::optional<std::string> socialId) {
    if (auto reply = std::exchange(choose, nullptr)) reply(std::move(socialId));
  }

  bool lockedBefore_ = false;
};

void PresentIdentityPicker(engine::Engine& engine, const std::vector<cloud::SocialIdentity>& identities,
                           social::LocalSocialNetwork::Choice choose) {
  Object* root = ui::CreateCanvas(engine, "SocialLogin", ui::RenderMode::kScreenSpaceOverlay, kAdLayer, kFormOrder);
  root->DontDestroyOnLoad();
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_login"));
  std::vector<std::pair<engine::Ref<ui::Button>, std::string>> picks;
  // At most four identities get a button; later ones are not offered. The buttons are 110 high and
  // 130 apart, which leaves gaps of 20: their offsets are -80, -210, -340 and -470. An empty list
  // leaves only the close button.
  for (size_t i = 0; i < identities.size() && i < 4; ++i) {
    ui::Button* pick = ui::CreateButton(*parts.body, "Identity" + std::to_string(i), "button_blue", identities[i].name,
                                        {600, 110}, {0.5f, 1.0f}, {0, -80.0f - 130.0f * static_cast<float>(i)});
    picks.emplace_back(pick->RefAs<ui::Button>(), identities[i].socialId);
  }
  // The choices sit in the panel's body, so its row of buttons would stay empty and is hidden.
  parts.buttons->SetActive(false);
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  root->AddComponentWith<IdentityPickerView>([&](IdentityPickerView& view) {
    view.choose = std::move(choose);
    view.picks = std::move(picks);
    view.closeBtn = close->RefAs<ui::Button>();
  });
}

// The bottom banner: one strip for the run, shown and hidden as the
// mediation says.
struct BannerStrip {
  // The engine parameter is unused; it is there for Engine::Extension, through which ShowBanner
  // gets the strip's state.
  explicit BannerStrip(engine::Engine&) {}
  engine::ObjectRef strip;
};

void ShowBanner(engine::Engine& engine, bool visible) {
  BannerStrip& banner = engine.Extension<BannerStrip>();
  if (!banner.strip) {
    // Hiding a banner that was never shown builds nothing; the canvas is made at the first request
    // to show it.
    if (!visible) return;
    Object* root = ui::CreateCanvas(engine, "BannerAd", ui::RenderMode::kScreenSpaceOverlay, kAdLayer, kBannerOrder);
    root->DontDestroyOnLoad();
    // Anchored at the bottom edge and raised by half its height, 160 / 2 = 80, so the strip rests
    // on that edge.
    Object* strip = ui::CreateUiObject(*root, "Strip", {0.5f, 0.0f}, {1080, kBannerHeight}, {0, kBannerHeight / 2});
    ui::AddImage(*strip, "panel_dark");
    Object* label = ui::CreateUiObject(*strip, "Label", {0.0f, 0.5f}, {200, 100}, {130, 0});
    ui::AddImage(*label, "ribbon");
    ui::AddText(*ui::CreateStretched(*label, "Text"), shell::LocalizedText("s_ad"), 44, ui::Color::White(),
                ui::TextAnchor::kMiddleCenter, true);
    Object* bird = ui::CreateUiObject(*strip, "Bird", {1.0f, 0.5f}, {130, 130}, {-110, 0});
    ui::AddImage(*bird, "bird_skin_5_0", ui::Color::White(), ui::Image::Type::kSimple);
    // Refers to the canvas root, not the strip inside it, so SetActive below switches the whole
    // banner.
    banner.strip = root->ref();
  }
  banner.strip->SetActive(visible);
}

}  // namespace

// Without a local consent service nothing is installed, so call this once that service is on the
// engine. The same holds for the social login and the ads below.
void ShowConsentFormsInPopups(engine::Engine& engine) {
  consent::LocalConsentInformation* local = consent::LocalConsentInformation::Find(engine);
  if (!local) return;
  local->SetFormPresenter([&engine](consent::LocalConsentInformation::FormKind kind,
                                    std::function<void(bool accepted)> answer) {
    PresentConsentForm(engine, kind == consent::LocalConsentInformation::FormKind::kPrivacyOptions,
                       std::move(answer));
  });
}

void ShowSocialLoginInPopups(engine::Engine& engine) {
  social::LocalSocialNetwork* local = social::LocalSocialNetwork::Find(engine);
  if (!local) return;
  // The identities arrive by reference and are used only while the dialog is built; the ids it
  // needs later are copied into the view.
  local->SetPicker([&engine](const std::vector<cloud::SocialIdentity>& identities,
                             social::LocalSocialNetwork::Choice choose) {
    PresentIdentityPicker(engine, identities, std::move(choose));
  });
}

void ShowAdsInPopups(engine::Engine& engine) {
  // One presenter serves both networks, so mediated ads and app-open ads look and behave alike.
  // Each network is looked up on its own, and one being absent does not keep the other from being
  // set up.
  auto present = [&engine](const ads::AdScreen& screen, ads::AdScreenControl control) {
    PresentAd(engine, screen, std::move(control));
  };
  if (ads::LocalMediation* mediation = ads::LocalMediation::Find(engine)) {
    mediation->SetAdSeconds(kAdSeconds);
    mediation->SetPresenter(present);
    // Only the mediation drives the banner; the app-open network has full-screen ads alone to
    // present.
    mediation->SetBannerPresenter([&engine](bool visible) { ShowBanner(engine, visible); });
  }
  if (ads::LocalAppOpenNetwork* network = ads::LocalAppOpenNetwork::Find(engine)) {
    network->SetAdSeconds(kAdSeconds);
    network->SetPresenter(present);
  }
}

}  // namespace app
