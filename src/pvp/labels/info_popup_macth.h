#pragma once

#include <functional>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/ui/geometry.h"

namespace anim {
class SkeletonGraphic;
}
namespace engine {
class Object;
}

namespace pvp {

class UIAvatarPlayer;

enum class InfoType { BlueBird = 0, RedBird = 1 };

// A player's panel on the matchmaking popup, with a bird beside it: the
// player's own bird waits at its post; the opponent's flies off and comes
// back with the opponent once he is found.
class InfoPopupMacth : public engine::Component {
 public:
  static constexpr float kFlySeconds = 1;
  static constexpr float kAwayOffset = 600;

  // ---- designer values ----
  InfoType infoType = InfoType::BlueBird;
  engine::Ref<UIAvatarPlayer> avatar;
  engine::Ref<anim::SkeletonGraphic> birdDecor;
  // Where the bird rests.
  engine::ObjectRef endPost;
  engine::ObjectRef bg;

  // Back to waiting: the opponent's panel empty and its bird away.
  void Init();
  // The bird flies to its post; then the panel shows and `arrived` runs.
  void MoveBirdToEndPost(std::function<void()> arrived);
  // The bird's last move before the duel starts.
  void HandleActionEnd();

 private:
  float PostX() const;
  uint64_t flight_ = 0;
};

// The panel's look under `parent`: the player's view with the bird's post
// beside it at `birdSide` (-1 left, 1 right).
InfoPopupMacth* BuildInfoPopupMacth(engine::Object& parent, const char* name, InfoType type, ui::Vec2 position,
                                    float birdSide);

}  // namespace pvp
