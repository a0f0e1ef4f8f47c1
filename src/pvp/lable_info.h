#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace engine {
class Object;
}
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace pvp {

// The player's own label: the avatar in the frame of his duel rung, his
// name and the login-suggestion button. Placed in the features hub (and
// later the duel lobby and the home scene). Init sets it up, and again
// whenever a name or avatar changes (UPDATE_NAME_AVATAR) while it shows.
//
// So far it shows the built-in avatar and the name; renaming in place, the
// avatar picker, picture downloads and the rung frames come with the duels.
class LableInfo : public engine::Component {
 public:
  static constexpr const char* kAvatarPrefix = "UI/Sprite/Avatars/Avatar";

  // ---- designer values ----
  engine::Ref<ui::Image> thumnail;
  engine::Ref<ui::Image> frames;
  engine::Ref<ui::Button> btnShowPopupSuggetLogin;
  engine::Ref<ui::Text> tvName;

  bool isInited = false;

  void Init();
  void SetUp();
  void HandleShowPopupSuggetLogin();

 protected:
  void OnHidden() override;

 private:
  void HandleLocalAvatar();
  void Listen(bool on);

  engine::Subscription nameChanged_;
};

// The label's look, under `parent` (which it fills); returns its object.
engine::Object* BuildLableInfo(engine::Object& parent);

}  // namespace pvp
