#pragma once

#include <string>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/obstacles/extral_play_controller.h"

namespace anim {
class SkeletonAnimation;
}
namespace engine {
class AudioSource;
}
namespace render {
class SpriteRenderer;
}

namespace puzzle {

// The egg around a bird: the bird is hidden, shows the egg colour and cannot
// move until a branch of the hammer colour is completed and the hammer bird
// has flown off; then the hammer flies to the egg and breaks it.
class EggLockBirdExtral : public ExtralPlayBase {
 public:
  static constexpr int kEggColour = -100;
  // Where the hammer rests: on the branch under its bird's feet.
  static constexpr engine::Vec3 kHammerOffset{0, -0.42f, 0};
  // World units per second of the hammer's flight to the egg.
  static constexpr float kHammerSpeed = 4.5f;

  // ---- designer values ----
  engine::ObjectRef hammer;  // an ExtralToken: dressed as its hammer bird
  engine::Ref<render::SpriteRenderer> hammerImg;  // the hammer's picture
  std::vector<std::string> hammerIcon;  // by the record's look
  engine::Ref<anim::SkeletonAnimation> skeEgg;
  engine::ObjectRef posLock;
  engine::ObjectRef fxEggDestroy;
  std::string eggLockClip = "eggLock";
  std::string eggOpenClip = "eggOpen";
  std::string hammerAppearClip = "hammerAppear";
  std::string getHammerClip = "getHammer";
  engine::Ref<engine::AudioSource> audioCageSource;  // the egg's fall and break
  engine::Ref<engine::AudioSource> hammerSource;     // the hammer's sounds

  // ---- run time ----
  int idBirdHasKey = 0;
  engine::Ref<BirdBase> birdHasKey;
  int remeberIDBirdParent = 0;
  // The bird shows its colour again and may move.
  bool isOpened = false;

  void Init(const ExtralPlayData& record, int index) override;
  void CheckExtralHandle(BirdBase* bird, StandingBase* stand, bool isFlyOut) override;
  void ReturnExtralHandle() override {}
  void PlayAnimAppear() override;
  void PlayAnimEnd() override;
  void ResetExtral() override;
  bool IsOpening() const override { return ending_ && !isOpened; }

 protected:
  void OnRemoved() override;

 private:
  engine::Routine Appear();
  engine::Routine Break();
  void PlayEgg(const std::string& clip) const;
  bool ending_ = false;
};

}  // namespace puzzle
