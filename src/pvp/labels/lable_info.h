#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace engine {
class Object;
}
namespace ui {
class Button;
class Image;
class InputField;
class RawImage;
class Text;
}  // namespace ui

namespace pvp {

// The player's own label: the avatar in the frame of his duel rung, his
// name with its rename field, and the login-suggestion button. Placed in the
// features hub, the duel lobby and the home scene. Init sets it up, and
// again whenever a name or avatar changes (UPDATE_NAME_AVATAR) while it
// shows. Tapping the name opens the rename field.
//
// Logged in with a social account, the account's picture comes through the
// picture cache and covers the built-in avatar once it is in; the built-in
// one shows meanwhile, and whenever no picture arrives.
class LableInfo : public engine::Component {
 public:
  static constexpr const char* kAvatarPrefix = "UI/Sprite/Avatars/Avatar";

  // ---- designer values ----
  engine::Ref<ui::Image> thumnail;
  // Over the built-in avatar; shown only once a fetched picture is in.
  engine::Ref<ui::RawImage> picture;
  engine::Ref<ui::Image> frames;
  engine::Ref<ui::Button> btnShowPopupSuggetLogin;
  engine::Ref<ui::Text> tvName;
  // The name's button (the edit control) and the avatar's (the picker).
  engine::Ref<ui::Button> btnEdit;
  engine::Ref<ui::Button> btnAvatar;
  engine::Ref<ui::InputField> ipfName;
  engine::Ref<ui::Button> btnConfirm;
  // Keep the frame at its placed size instead of its sprite's.
  bool wasNativeSize = false;

  std::string inputString;
  bool isInited = false;

  void Init();
  void SetUp();
  void HandleShowPopupSuggetLogin();
  // Shows the rename field and its confirm button in place of the name.
  void HandleBtnEdit();
  void InputName(const std::string& text);
  // An empty field brings the old name back; a name that cannot be used
  // gets its toast and the field stays; otherwise it becomes the player's
  // name (sent to the backend as the display name).
  void HandleButtonConfirm();
  // Opens the avatar picker.
  void HandleButtonSetAvatar();

 protected:
  void OnHidden() override;

 private:
  void HandleLocalAvatar();
  void DownloadAvatar(const std::string& link);
  void ShowRename(bool on);
  void Listen(bool on);

  engine::Subscription nameChanged_;
  // The picture fetch that may still land; others are dropped.
  int avatarRequest_ = 0;
};

// The label's look, under `parent` (which it fills); returns its object.
engine::Object* BuildLableInfo(engine::Object& parent);

}  // namespace pvp
