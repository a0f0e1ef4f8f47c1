#pragma once

#include "platform/engine/component.h"

namespace engine {
class Object;
}

namespace economy {

// What the accumulated skin reward needs of the popup it runs beside (the
// win popup, which is built on top of the economy and so cannot be named
// here).
class AccumRewardHost {
 public:
  virtual ~AccumRewardHost() = default;
  // The plain win icon, and the panel of the accumulation bar.
  virtual engine::Object* WinIcon() = 0;
  virtual engine::Object* AccumulationPanel() = 0;
  // Keeps the next-level button hidden until the matching release; other
  // parts of the popup may hold it at the same time.
  virtual void HoldNextLevelButton() = 0;
  virtual void ReleaseNextLevelButton() = 0;
  // Hides the popup's main panel, before a popup of this part opens over it.
  virtual void DisableContent() = 0;
};

// The accumulated skin reward on the win popup: winning levels fills a bar
// towards a checkpoint whose skins can then be claimed. The checkpoints and
// their congratulation popup are not in this build yet, so the popup shows
// its plain win icon and no bar.
class AccumRewardController : public engine::Component {
 public:
  // Once per won level, when the win popup is wired and before it shows.
  void Init(AccumRewardHost& controller);
};

}  // namespace economy
