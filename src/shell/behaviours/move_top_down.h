#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace engine {
class Object;
}

namespace shell {

// Makes `target`'s anchored position bob: 10 units up over 0.5 s, 10 back
// down, for as long as it is shown, around wherever it stands when shown.
void StartBob(engine::Object& target);

// Bobs its own object while shown.
class MoveTopDown : public engine::Component {
 public:
  static constexpr float kHeight = 10;
  static constexpr float kSeconds = 0.5f;

 protected:
  void OnShown() override;
  void OnHidden() override;
};

}  // namespace shell
