#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace shell {

class Effect;

// The six combo effects by grade, where they appear.
class EffectManager : public engine::Component {
 public:
  engine::Ref<Effect> effectCool;
  engine::Ref<Effect> effectGreat;
  engine::Ref<Effect> effectExcellent;
  engine::Ref<Effect> effectPerfect;
  engine::Ref<Effect> effectFantastic;
  engine::Ref<Effect> effectLengendary;
  engine::ObjectRef parent;
  float postY = 0;
};

}  // namespace shell
