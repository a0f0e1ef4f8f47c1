/*
 * Shows the stored profile as a label and writes a new name back to it. Init wires the controls
 * once, then runs SetUp, which redraws everything, and subscribes SetUp to UPDATE_NAME_AVATAR.
 * Typed text collects in `inputString` until the confirm button has it checked. Each picture
 * download carries a request number, and a result that is not the latest is dropped. Hiding ends
 * the subscription, so Init has to run again before the label follows later changes.
 */
#include "pvp/labels/lable_info.h"

#include <string>

#include "online/login_controller.h"
#include "online/n_utils.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "pvp/labels/player_name.h"
#include "pvp/labels/popup_select_avatar.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/labels/sugget_login_pvp_box.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"
#include "shell/core/event_dispatcher.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/context.h"

namespace pvp {

using shell::EventID;

void LableInfo::Init() {
  // A repeated Init skips the wiring, which would otherwise double the input listener, but still
  // refreshes the label and subscribes again.
  if (!isInited) {
    isInited = true;
    // The callbacks hold this Ref instead of `this`, so a click that arrives after the label is
    // gone does nothing.
    const engine::Ref<LableInfo> self = RefAs<LableInfo>();
    const auto wire = [&](engine::Ref<ui::Button>& button, void (LableInfo::*handler)()) {
      ui::Button* live = button.get();
      if (!live) return;
      // Listeners put on the button earlier are removed, so a click runs just the handler given
      // here.
      live->onClick.RemoveAllListeners();
      Keep(live->onClick.AddListener([self, handler] {
        if (LableInfo* label = self.get()) (label->*handler)();
      }));
    };
    wire(btnShowPopupSuggetLogin, &LableInfo::HandleShowPopupSuggetLogin);
    wire(btnConfirm, &LableInfo::HandleButtonConfirm);
    wire(btnEdit, &LableInfo::HandleBtnEdit);
    wire(btnAvatar, &LableInfo::HandleButtonSetAvatar);
    if (ui::InputField* field = ipfName.get()) {
      Keep(field->onValueChanged.AddListener([self](const std::string& text) {
        if (LableInfo* label = self.get()) label->InputName(text);
      }));
    }
  }
  SetUp();
  Listen(true);
}

// Closes the rename field as well, so an update event that arrives while the player is typing ends
// the edit.
void LableInfo::SetUp() {
  ShowRename(false);
  const shell::UseProfile profile = shell::UseProfile::Current();
  const bool social = profile.IsLoggedInByFBorGG();
  if (ui::Button* suggest = btnShowPopupSuggetLogin.get()) suggest->object().SetActive(!social);
  // The built-in avatar goes in first, so there is a picture under the download. A player without
  // a social login passes an empty link, which also clears a picture left from an earlier account.
  HandleLocalAvatar();
  DownloadAvatar(social ? profile.AvatarLink() : std::string());
  // A stored name is shown as it is. An empty one gets the default only without a social login and
  // with an account id shorter than five characters; otherwise the text stays blank.
  std::string name = profile.NamePlayer();
  // No backend account yet and no name: the default name of this device,
  // shown only.
  if (!social && profile.PlayFabId().size() < 5 && name.empty()) {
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
  // Index 3 gives "UI/Sprite/Avatars/Avatar3", so the stored index has to match the number in the
  // sprite's name.
  std::string sprite = kAvatarPrefix + std::to_string(shell::UseProfile::Current().AvatarIDLocal());
  // An index from another device's record that this build has no picture for.
  if (!ui::UiSystem::Of(engine()).sprites().Has(sprite)) sprite = std::string(kAvatarPrefix) + "0";
  avatar->SetSprite(std::move(sprite));
  ui::Image* frame = frames.get();
  const RankController* ranks = RankController::Instance();
  const RankData* rung = ranks ? ranks->GetRankData(shell::UseProfile::Current().ScorePvP()) : nullptr;
  // Without a rank controller, or a rung for this score, the frame keeps its present sprite. The
  // avatar has already been set by then.
  if (!frame || !rung) return;
  frame->SetSprite(rung->frames);
  if (!wasNativeSize) frame->SetNativeSize();
}

void LableInfo::DownloadAvatar(const std::string& link) {
  // Raised before the empty-link test, so that changing to no link also cancels a pending fetch:
  // if request 4 is under way, an empty link makes the counter 5 and the late result of 4 is
  // ignored.
  const int request = ++avatarRequest_;
  if (ui::RawImage* fetched = picture.get()) {
    // The old picture is hidden at once; otherwise it would cover the built-in avatar while the
    // new one loads, or for good if that fails.
    fetched->texture = nullptr;
    fetched->object().SetActive(false);
  }
  if (link.empty()) return;
  // The cache takes only addresses it may fetch, and only pictures that
  // decode.
  shell::Context::DownloadOrCache(link, true, [self = RefAs<LableInfo>(), request](shell::Texture t) {
    LableInfo* label = self.get();
    if (!label || label->avatarRequest_ != request) return;
    ShowFetchedAvatar(t, label->thumnail.get(), label->picture.get());
  });
}

// The field and its confirm button show exactly when the name does not. In the built layout the
// edit button is a child of the name object, so it disappears with it.
void LableInfo::ShowRename(bool on) {
  if (ui::InputField* field = ipfName.get()) field->object().SetActive(on);
  if (ui::Button* confirm = btnConfirm.get()) confirm->object().SetActive(on);
  if (ui::Text* name = tvName.get()) name->object().SetActive(!on);
}

void LableInfo::HandleBtnEdit() {
  // The field is emptied without a notification, so InputName does not run. Without this line,
  // confirming straight away would save the text of the previous edit.
  inputString.clear();
  if (ui::InputField* field = ipfName.get()) field->SetTextWithoutNotify("");
  ShowRename(true);
}

void LableInfo::InputName(const std::string& text) { inputString = text; }

void LableInfo::HandleButtonConfirm() {
  const CheckedName checked = CheckPlayerName(inputString);
  // A blank field, or one with only spaces, cancels the rename and leaves the profile unchanged.
  if (checked.check == NameCheck::kEmpty) {
    ShowRename(false);
    if (ui::Text* name = tvName.get()) name->text = shell::UseProfile::Current().NamePlayer();
    engine::Log::Error("HandleNull");
    return;
  }
  if (checked.check != NameCheck::kOk) {
    // The toast rises from the confirm button, or from the label itself when there is none. The
    // field and `inputString` stay as they are, so the player can correct the name.
    ui::Button* confirm = btnConfirm.get();
    shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(
        (confirm ? confirm->object() : object()).position(), shell::Localize(NameCheckToast(checked.check)));
    return;
  }
  // The trimmed form is stored and shown: "  Sky " becomes "Sky".
  shell::UseProfile::Current().SetNamePlayer(checked.name);
  if (ui::Text* name = tvName.get()) name->text = checked.name;
  ShowRename(false);
  engine::Log::Error("HandleButtonConfirm");
}

void LableInfo::HandleButtonSetAvatar() {
  if (PopupSelectAvatar* picker = PopupSelectAvatar::Setup(false, nullptr)) picker->Show();
}

void LableInfo::HandleShowPopupSuggetLogin() {
  // The popup runs this callback when it finishes. By then the player may have logged in, which
  // changes the name, the picture and whether the suggestion button shows.
  if (SuggetLoginPvPBox* box = SuggetLoginPvPBox::Setup(false, [self = RefAs<LableInfo>()] {
        if (LableInfo* label = self.get()) label->SetUp();
      })) {
    box->Show();
  }
}

void LableInfo::Listen(bool on) {
  // The old subscription goes first, so calling Init several times still leaves one registration.
  nameChanged_.Dispose();
  if (!on) return;
  nameChanged_ =
      shell::EventDispatcher::Instance().RegisterListener(EventID::UPDATE_NAME_AVATAR, {this, &LableInfo::SetUp});
}

void LableInfo::OnHidden() {
  Listen(false);
  // A download that lands after the label is hidden finds a newer number and is ignored.
  ++avatarRequest_;
}

// Creates the objects and fills in the label's references. Nothing reacts to input until the
// caller runs Init.
engine::Object* BuildLableInfo(engine::Object& parent) {
  using engine::Color;
  engine::Object* root = ui::CreateStretched(parent, "LableInfo");
  ui::AddImage(*root, "hud_pill", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  ui::Button* avatar = ui::CreateButton(*root, "Avatar", std::string(LableInfo::kAvatarPrefix) + "0", "", {124, 124},
                                        {0, 0.5f}, {80, 0});
  ui::Image* picture = avatar->object().GetComponent<ui::Image>();
  picture->type = ui::Image::Type::kSimple;
  // Stretched over the avatar button and switched off, so the built-in sprite stays visible until
  // a download lands.
  engine::Object* fetchedObject = ui::CreateStretched(avatar->object(), "Picture");
  ui::RawImage* fetched = fetchedObject->AddComponent<ui::RawImage>();
  fetched->raycastTarget = false;
  fetchedObject->SetActive(false);
  engine::Object* frame = ui::CreateUiObject(avatar->object(), "Frame", {0.5f, 0.5f}, {136, 136});
  ui::Image* rim = ui::AddImage(*frame, "avatar_frame", Color::White(), ui::Image::Type::kSimple);
  rim->raycastTarget = false;
  engine::Object* name = ui::CreateUiObject(*root, "Name", {0, 0.5f}, {440, 90}, {390, 0});
  ui::Text* text = ui::AddText(*name, "", 52, Color::White(), ui::TextAnchor::kMiddleLeft, true);
  text->raycastTarget = false;
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 24;
  text->resizeTextMaxSize = 52;
  // The whole name area is the edit control, not only the glyphs.
  engine::Object* editArea = ui::CreateStretched(*name, "EditArea");
  // Fully transparent, yet it gives the button an area to be tapped.
  ui::AddImage(*editArea, "", Color{1, 1, 1, 0});
  ui::Button* edit = editArea->AddComponent<ui::Button>();
  ui::InputField* field = ui::CreateInputField(*root, "NameField", shell::LocalizedText("s_please_enter_name"),
                                               {400, 90}, {0, 0.5f}, {370, 0});
  // The same limit that CheckPlayerName applies, so the field and the check have to keep sharing
  // this constant.
  field->characterLimit = kMaxNameChars;
  field->object().SetActive(false);
  ui::Button* confirm = ui::CreateButton(*root, "ConfirmButton", "button_green", "", {120, 90}, {0, 0.5f}, {640, 0});
  engine::Object* confirmLabel = ui::CreateUiObject(confirm->object(), "Label", {0.5f, 0.5f}, {110, 70});
  ui::Text* ok = ui::AddText(*confirmLabel, shell::LocalizedText("s_ok"), 40, Color::White(),
                             ui::TextAnchor::kMiddleCenter);
  ok->raycastTarget = false;
  confirmLabel->AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_ok"; });
  confirm->object().SetActive(false);
  ui::Button* suggest = ui::CreateButton(*root, "SuggestLoginButton", "icon_login", "", {96, 96}, {1, 0.5f}, {-70, 0});
  root->AddComponentWith<LableInfo>([&](LableInfo& label) {
    label.thumnail = picture->RefAs<ui::Image>();
    label.picture = fetched->RefAs<ui::RawImage>();
    label.frames = rim->RefAs<ui::Image>();
    // Keeps the rim at 136 by 136 around the 124 by 124 avatar when SetUp changes its sprite.
    label.wasNativeSize = true;
    label.tvName = text->RefAs<ui::Text>();
    label.btnEdit = edit->RefAs<ui::Button>();
    label.btnAvatar = avatar->RefAs<ui::Button>();
    label.ipfName = field->RefAs<ui::InputField>();
    label.btnConfirm = confirm->RefAs<ui::Button>();
    label.btnShowPopupSuggetLogin = suggest->RefAs<ui::Button>();
  });
  return root;
}

}  // namespace pvp
