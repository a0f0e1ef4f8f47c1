/*
 * Runs the settings popup: it binds the buttons, shows the saved switches at each opening and
 * carries out the clicks. The switches keep no state of their own here; the profile holds it, and
 * a click flips the profile's value and then changes the picture to match. The id and version
 * lines are written by Init and again when CHANGE_LANGUAGE arrives, so a pick in the language
 * popup reaches this one through the event.
 */
#include "progression/settings/setting_box.h"

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/features/feature_links.h"
#include "progression/progression_support.h"
#include "progression/settings/credit_box.h"
#include "progression/settings/language_box.h"
#include "services/ads_analytics/vantrel_ump.h"
#include "shell/core/event_dispatcher.h"
#include "shell/localization/localization.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/config.h"

namespace progression {

namespace {

using shell::UseProfile;

// Ties a button to a member function of the box. An unset button is skipped, so a template may
// leave one out. Old listeners are dropped, so a repeated Init does not double a click. The box is
// looked up through its handle at click time, not held by pointer.
void Bind(const engine::Ref<ui::Button>& button, SettingBox& box, void (SettingBox::*handler)()) {
  ui::Button* b = button.get();
  if (!b) return;
  b->onClick.RemoveAllListeners();
  box.Keep(b->onClick.AddListener([self = box.RefAs<SettingBox>(), handler] {
    if (SettingBox* live = self.get()) (live->*handler)();
  }));
}

void ShowSwitch(const engine::Ref<ui::Image>& image, bool on, const std::string& onSprite,
                const std::string& offSprite) {
  if (ui::Image* i = image.get()) i->SetSprite(on ? onSprite : offSprite);
}

void OpenLink(engine::Engine& engine, std::string_view url) { device::Device::Of(engine).OpenUrl(url); }

}  // namespace

SettingBox* SettingBox::instance() { return shell::BoxInstance<SettingBox>::Get(); }

SettingBox* SettingBox::Setup() {
  bool made = false;
  SettingBox* box = shell::BoxInstance<SettingBox>::LoadOnce(shell::PathTemplates::SETTING_BOX, made);
  if (!box) return nullptr;
  // Init belongs to a box just made, while InitState runs at every opening, since the switches and
  // the login may have changed since the last one.
  if (made) box->Init();
  box->Show();
  box->InitState();
  return box;
}

void SettingBox::Init() {
  Bind(vibrationBtn, *this, &SettingBox::OnClickVibration);
  Bind(soundBtn, *this, &SettingBox::OnClickSound);
  Bind(musicBtn, *this, &SettingBox::OnClickMusic);
  Bind(policyBtn, *this, &SettingBox::OnClickPolicy);
  Bind(accountBtn, *this, &SettingBox::OnClickAccountBtn);
  Bind(fanpageBtn, *this, &SettingBox::OnClickFanPageBtn);
  Bind(aboutUsBtn, *this, &SettingBox::OnClickAboutUsBtn);
  Bind(termOfServiceBtn, *this, &SettingBox::OnClickTermOfServiceBtn);
  Bind(moreGameButton, *this, &SettingBox::OnClickMoreGameBtn);
  Bind(CloseBtn, *this, &SettingBox::OnClickClose);
  Bind(languageButton, *this, &SettingBox::OnClickLanguage);
  Bind(privacyOptionBtn, *this, &SettingBox::OnClickPrivacyOptions);
  WriteUserId(false);
  WriteVersion();
  // Bind clears earlier listeners itself, but this registration has no such step, so the flag
  // keeps a repeated Init from registering twice. The listener holds a plain this, so it must not
  // outlast the box; the registration is handed to Keep.
  if (!listening_) {
    Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::CHANGE_LANGUAGE,
                                                             {this, &SettingBox::OnChangeLanguage}));
    listening_ = true;
  }
}

void SettingBox::InitState() {
  ShowSwitches();
  if (ui::Button* account = accountBtn.get()) account->interactable = !UseProfile::Current().IsLoggedInByFBorGG();
}

void SettingBox::ShowSwitches() {
  const UseProfile profile = UseProfile::Current();
  ShowSwitch(vibrationImg, profile.OnVibration(), vibrationSprt_On, vibrationSprt_Off);
  ShowSwitch(soundImg, profile.OnSound(), soundSprt_On, soundSprt_Off);
  ShowSwitch(musicImg, profile.OnMusic(), musicSprt_On, musicSprt_Off);
}

void SettingBox::WriteUserId(bool evenWhenEmpty) {
  ui::Text* text = userIdTXT.get();
  if (!text) return;
  const std::string id = UseProfile::Current().PlayFabId();
  // The line is blank only when the id is empty and evenWhenEmpty is false, as in Init. With true,
  // an empty id still gives the s_userid text, with nothing in its slot.
  text->text = id.empty() && !evenWhenEmpty ? std::string() : shell::LocalizeFormat("s_userid", id);
}

void SettingBox::WriteVersion() {
  if (ui::Text* text = versionTxt.get()) text->text = shell::LocalizeFormat("s_version", shell::Config::versionName);
}

void SettingBox::OnChangeLanguage() {
  // The id line is written with the id's slot even when there is no id yet.
  WriteUserId(true);
  WriteVersion();
}

void SettingBox::OnClickVibration() {
  shell::PlayClickSound();
  // The flip waits in the interstitial's close action, which may run well after the click, so the
  // current value is read there and not here. If the box has gone by then, the new value is still
  // saved and only the picture is skipped.
  ShowInterstitial(engine(), "Video_ClickVibrationSetting", [self = RefAs<SettingBox>()] {
    UseProfile profile = UseProfile::Current();
    const bool on = !profile.OnVibration();
    profile.SetOnVibration(on);
    SettingBox* box = self.get();
    if (box) ShowSwitch(box->vibrationImg, on, box->vibrationSprt_On, box->vibrationSprt_Off);
    // The buzz comes only when the switch has just gone on. The device is reached through the
    // current engine, which may be gone when this action runs, hence the check.
    if (on && engine::Engine::HasCurrent()) device::Device::Current().Vibrate(device::HapticType::kSuccess);
  });
}

void SettingBox::OnClickSound() {
  ShowInterstitial(engine(), "Video_ClickSoundSetting", [self = RefAs<SettingBox>()] {
    UseProfile profile = UseProfile::Current();
    const bool on = !profile.OnSound();
    profile.SetOnSound(on);
    if (SettingBox* box = self.get()) ShowSwitch(box->soundImg, on, box->soundSprt_On, box->soundSprt_Off);
  });
  // After the flip when no ad shows: switching the sound off is silent.
  shell::PlayClickSound();
}

void SettingBox::OnClickMusic() {
  shell::PlayClickSound();
  ShowInterstitial(engine(), "Video_ClickMusicSetting", [self = RefAs<SettingBox>()] {
    UseProfile profile = UseProfile::Current();
    const bool on = !profile.OnMusic();
    profile.SetOnMusic(on);
    if (SettingBox* box = self.get()) ShowSwitch(box->musicImg, on, box->musicSprt_On, box->musicSprt_Off);
  });
}

void SettingBox::OnClickLanguage() {
  shell::PlayClickSound();
  // LanguageBox::Setup makes or finds the box without showing it, so Show is needed here.
  if (LanguageBox* languages = LanguageBox::Setup()) languages->Show();
}

void SettingBox::OnClickAccountBtn() {
  shell::PlayClickSound();
  // The login popup is reached through a function stored in FeatureLinks; while that is unset, the
  // click only makes its sound.
  if (const auto& open = FeatureLinks::Of(engine()).openLoginSuggestion) open();
}

void SettingBox::OnClickAboutUsBtn() {
  shell::PlayClickSound();
  if (CreditBox* credits = CreditBox::Setup()) credits->Show();
}

void SettingBox::OnClickPolicy() {
  shell::PlayClickSound();
  OpenLink(engine(), shell::Config::LinkPolicy);
}

void SettingBox::OnClickTermOfServiceBtn() {
  shell::PlayClickSound();
  OpenLink(engine(), shell::Config::LinkTermOfSerice);
}

void SettingBox::OnClickMoreGameBtn() {
  shell::PlayClickSound();
  OpenLink(engine(), shell::Config::LinkMoreGame);
}

void SettingBox::OnClickFanPageBtn() {
  shell::PlayClickSound();
  // One page id is put behind two prefixes, and the opener receives both the app link and the web
  // link. Without an opener nothing is opened.
  const std::string id(shell::Config::IdFanPage);
  if (AppLinkOpener* opener = linkOpener.get()) {
    opener->Open(std::string(shell::Config::LinkAppPagePrefix) + id, std::string(shell::Config::LinkWebPagePrefix) + id);
  }
}

void SettingBox::OnClickPrivacyOptions() {
  // When offline, the click ends in a toast at the button and the consent form is not requested.
  // An unset button gives the toast a null object.
  if (!IsOnline(engine())) {
    ToastAt(privacyOptionBtn ? &privacyOptionBtn->object() : nullptr, "s_please_connect_internet");
    return;
  }
  ads_analytics::VantrelUMP::ShowPrivacyOptionsForm();
}

void SettingBox::OnClickClose() {
  shell::PlayClickSound();
  ShowInterstitial(engine(), "Video_CloseSettingBox", [self = RefAs<SettingBox>()] {
    if (SettingBox* box = self.get()) box->Close();
  });
}

}  // namespace progression
