#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/ui/geometry.h"

namespace engine {
class Object;
}
namespace ui {
class Image;
class RawImage;
class Text;
}  // namespace ui
namespace shell {
struct Texture;
}

namespace pvp {

// The built-in avatar of an index, "UI/Sprite/Avatars/Avatar0" when the game
// has no picture of that index.
std::string AvatarSprite(int index);

// What the picture cache delivered for an avatar address: a picture shows
// in `picture` over the built-in one; an address naming a built-in avatar
// sets `thumbnail` to it.
void ShowFetchedAvatar(const shell::Texture& fetched, ui::Image* thumbnail, ui::RawImage* picture);

// A duel player's avatar, rung frame and name, as the duel screen, the
// matchmaking panels and the result cards show them. The built-in picture
// shows at once; a picture address goes through the picture cache and
// replaces it when it arrives. Names are drawn as plain text.
class UIAvatarPlayer : public engine::Component {
 public:
  // ---- designer values ----
  engine::Ref<ui::Image> thumnail;
  // Over the built-in picture; shown only once a fetched picture is in.
  engine::Ref<ui::RawImage> picture;
  engine::Ref<ui::Image> frame;
  engine::Ref<ui::Text> tvName;

  // The frame is the one of the rung holding `rankScore`.
  void Show(const std::string& name, int avatarIndex, const std::string& avatarLink, int rankScore);
  // The player himself: his name, built-in avatar, link and duel score.
  void ShowOwn();
  // A fetch still on its way is dropped when it lands.
  void CancelDownload() { ++request_; }

 protected:
  void OnHidden() override { CancelDownload(); }

 private:
  int request_ = 0;
};

// The view's look under `parent`: a framed avatar of `avatarSize` with the
// name below it.
UIAvatarPlayer* BuildUIAvatarPlayer(engine::Object& parent, const std::string& name, ui::Vec2 anchor,
                                    ui::Vec2 position, float avatarSize = 140);

}  // namespace pvp
