#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/tween.h"
#include "shell/startup/context.h"

namespace ui {
class Image;
class RawImage;
class Text;
}  // namespace ui

namespace progression {

struct IQPlayerBadgeData;

// A small card of one player on the IQ ladder: avatar, flag, name and IQ
// score. Names of other players are shown as plain text, cut to a few
// characters; pictures come through the picture cache only.
class IQScorePlayerBadge : public engine::Component {
 public:
  // The built-in avatar shown until (and unless) a picture arrives.
  static constexpr std::string_view kDefaultAvatar = "UI/Sprite/Avatars/Avatar0";
  static constexpr float kCountUpSeconds = 1;

  // ---- designer values ----
  engine::Ref<ui::Text> playerName;
  // The avatar: a built-in sprite, with a downloaded picture over it.
  engine::Ref<ui::Image> avaSprite;
  engine::Ref<ui::RawImage> ava;
  engine::Ref<ui::RawImage> flag;
  engine::Ref<ui::Text> iqScore;

  // ---- run time ----
  engine::Tween tween1;
  int tempPercent = 0;

  void SetUI(const IQPlayerBadgeData& data);
  // A player not known: the built-in avatar, the player's own flag, 0.
  void SetFakeUI();
  // The player: the accumulated IQ score, the own avatar and flag.
  void SetCurrPlayer();
  // The built-in avatar, then the address's picture once it is in.
  void SetUpAvatar(const std::string& address);
  // No flag, then the address's picture once it is in.
  void SetUpFlag(const std::string& address);
  // Counts the score shown from tempPercent to `value` over a second (a
  // count under way is completed first), then runs onComplete.
  void DOAnimScore(int value, std::function<void()> onComplete);
  void Scale(float t);

 private:
  void ShowAvatar(const shell::Texture& texture);

  // Only the newest request of each picture may land: an older answer that
  // comes late is dropped, as is any answer once the badge is gone.
  int avatarRequest_ = 0;
  int flagRequest_ = 0;
};

}  // namespace progression
