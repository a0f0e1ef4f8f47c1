/*
 * Shows the player's own avatar and name, with a button that suggests logging in. Init binds the
 * button, fills the label through SetUp and subscribes SetUp to UPDATE_NAME_AVATAR. SetUp rereads
 * the current profile on every run, so the label holds no copy that could go stale. Hiding ends
 * the subscription, and Init is what starts it again. BuildLableInfo only creates and wires the
 * objects, so its caller still has to run Init.
 */
#include "pvp/lable_info.h"

#include <string>

#include "online/login_controller.h"
#include "online/n_utils.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "pvp/sugget_login_pvp_box.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/use_profile.h"

namespace pvp {

using shell::EventID;

void LableInfo::Init() {
  // Guards the click binding alone. A repeated Init still refreshes and subscribes, which a label
  // needs after it has been hidden.
  if (!isInited) {
    isInited = true;
    if (ui::Button* suggest = btnShowPopupSuggetLogin.get()) {
      suggest->onClick.RemoveAllListeners();
      Keep(suggest->onClick.AddListener([self = RefAs<LableInfo>()] {
        if (LableInfo* label = self.get()) label->HandleShowPopupSuggetLogin();
      }));
    }
  }
  SetUp();
  Listen(true);
}

void LableInfo::SetUp() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  const bool social = profile.IsLoggedInByFBorGG();
  // The popup's on-close action runs SetUp too, so a login made there also hides this button.
  if (ui::Button* suggest = btnShowPopupSuggetLogin.get()) suggest->object().SetActive(!social);
  HandleLocalAvatar();
  std::string name = profile.NamePlayer();
  // No backend account yet and no name: the default name of this device,
  // shown only.
  if (!social && profile.PlayFabId().size() < 5 && name.empty()) {
    // An id under 5 characters counts as no account. With "7F3A2" as chars the label reads
    // "Bird#7F3A2"; the profile is not written, so each SetUp works the name out again.
    const std::string chars = online::LoginController::GetLastFiveCharOfId(online::NUtils::GetDeviceId());
    // Part of the id this install logs in with: never in the log.
    engine::Log::Error("GetDeviceId: the default name is shown");
    name = "Bird#" + chars;
  }
  if (ui::Text* text = tvName.get()) text->text = name;
}

void LableInfo::HandleLocalAvatar() {
  ui::Image* avatar = thumnail.get();
  if (!avatar) return;
  std::string sprite = kAvatarPrefix + std::to_string(shell::UseProfile::Current().AvatarIDLocal());
  // An index from another device's record that this build has no picture for.
  if (!ui::UiSystem::Of(engine()).sprites().Has(sprite)) sprite = std::string(kAvatarPrefix) + "0";
  avatar->SetSprite(std::move(sprite));
}

void LableInfo::HandleShowPopupSuggetLogin() {
  // The label may be gone when the popup closes, hence the handle. Setup's result is tested before
  // it is shown.
  if (SuggetLoginPvPBox* box = SuggetLoginPvPBox::Setup(false, [self = RefAs<LableInfo>()] {
        if (LableInfo* label = self.get()) label->SetUp();
      })) {
    box->Show();
  }
}

void LableInfo::Listen(bool on) {
  // Dropping the old subscription first keeps it to one, however often Init runs.
  nameChanged_.Dispose();
  if (!on) return;
  // Bound to this label directly, without the handle the other callbacks use, so the subscription
  // must not outlive the label.
  nameChanged_ =
      shell::EventDispatcher::Instance().RegisterListener(EventID::UPDATE_NAME_AVATAR, {this, &LableInfo::SetUp});
}

void LableInfo::OnHidden() { Listen(false); }

engine::Object* BuildLableInfo(engine::Object& parent) {
  using engine::Color;
  engine::Object* root = ui::CreateStretched(parent, "LableInfo");
  ui::AddImage(*root, "hud_pill", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  engine::Object* avatar = ui::CreateUiObject(*root, "Avatar", {0, 0.5f}, {124, 124}, {80, 0});
  ui::Image* picture = ui::AddImage(*avatar, std::string(LableInfo::kAvatarPrefix) + "0", Color::White(),
                                    ui::Image::Type::kSimple);
  picture->raycastTarget = false;
  engine::Object* frame = ui::CreateUiObject(*avatar, "Frame", {0.5f, 0.5f}, {136, 136});
  ui::Image* rim = ui::AddImage(*frame, "avatar_frame", Color::White(), ui::Image::Type::kSimple);
  rim->raycastTarget = false;
  engine::Object* name = ui::CreateUiObject(*root, "Name", {0, 0.5f}, {440, 90}, {390, 0});
  ui::Text* text = ui::AddText(*name, "", 52, Color::White(), ui::TextAnchor::kMiddleLeft, true);
  text->raycastTarget = false;
  // A long name shrinks from size 52 down to 24 to fit its 440 by 90 box.
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 24;
  text->resizeTextMaxSize = 52;
  ui::Button* suggest = ui::CreateButton(*root, "SuggestLoginButton", "icon_login", "", {96, 96}, {1, 0.5f}, {-70, 0});
  root->AddComponentWith<LableInfo>([&](LableInfo& label) {
    label.thumnail = picture->RefAs<ui::Image>();
    label.frames = rim->RefAs<ui::Image>();
    label.tvName = text->RefAs<ui::Text>();
    label.btnShowPopupSuggetLogin = suggest->RefAs<ui::Button>();
  });
  return root;
}

}  // namespace pvp
