#pragma once

#include <string>

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace progression {

class AppLinkOpener;

// The settings popup, opened from the features hub: the sound, music and
// haptics switches, the language picker, the credits, the login suggestion,
// the consent platform's privacy options, the policy, terms, more-games and
// fan-page links, and the player's backend id and the app version.
//
// Every switch and the close button pass an interstitial first: the switch
// flips, or the box closes, in the interstitial's close action, which runs
// at once when no ad shows. One popup per scene, reused; the two text lines
// are written once and again at every language change.
class SettingBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> policyBtn;
  engine::Ref<ui::Button> vibrationBtn;
  engine::Ref<ui::Image> vibrationImg;
  std::string vibrationSprt_On, vibrationSprt_Off;
  engine::Ref<ui::Button> soundBtn;
  engine::Ref<ui::Image> soundImg;
  std::string soundSprt_On, soundSprt_Off;
  engine::Ref<ui::Button> musicBtn;
  engine::Ref<ui::Image> musicImg;
  std::string musicSprt_On, musicSprt_Off;
  engine::Ref<ui::Button> CloseBtn;
  // Usable only while the player is not logged in with a social account.
  engine::Ref<ui::Button> accountBtn;
  engine::Ref<ui::Button> fanpageBtn;
  engine::Ref<ui::Button> aboutUsBtn;
  engine::Ref<ui::Button> termOfServiceBtn;
  engine::Ref<ui::Button> moreGameButton;
  engine::Ref<ui::Text> userIdTXT;
  engine::Ref<ui::Text> versionTxt;
  engine::Ref<ui::Button> languageButton;
  engine::Ref<ui::Button> privacyOptionBtn;
  engine::Ref<AppLinkOpener> linkOpener;

  static SettingBox* instance();
  // Made from "UI/Popups/SettingBox" once per scene (then Init), activated,
  // and prepared for this opening; the caller shows it.
  static SettingBox* Setup();

  void Init();
  void InitState();

  void OnClickVibration();
  void OnClickSound();
  void OnClickMusic();
  void OnClickPolicy();
  void OnClickAccountBtn();
  void OnClickFanPageBtn();
  void OnClickAboutUsBtn();
  void OnClickTermOfServiceBtn();
  void OnClickMoreGameBtn();
  void OnClickClose();
  void OnClickLanguage();
  void OnClickPrivacyOptions();

 private:
  void OnChangeLanguage();
  void ShowSwitches();
  void WriteUserId(bool evenWhenEmpty);
  void WriteVersion();

  bool listening_ = false;
};

}  // namespace progression
