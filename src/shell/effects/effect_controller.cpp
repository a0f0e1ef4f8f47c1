/*
 * Spawns a burst of pooled hearts and gives each its own tween sequence with random delays and
 * drift, so they spread out instead of moving as one. Everything after launch happens in the
 * sequence's completion callback: sound, icon pulse and return to the pool. Init must run before
 * the first pulse for the icon to settle at its own scale.
 */
#include "shell/effects/effect_controller.h"

#include <memory>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/random.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/canvas.h"
#include "shell/popups/popup_builders.h"
#include "shell/core/simple_pool2.h"

namespace shell {

using engine::Sequence;
using engine::Tween;

namespace {

void SetLayer(engine::Object& heart, const char* layer) {
  if (auto* canvas = heart.GetComponentInChildren<ui::Canvas>(true)) canvas->sortingLayerName = layer;
}

}  // namespace

void EffectController::Init() {
  if (engine::Object* icon = scoreHappyPos.get()) orginalScaleScoreHappy = icon->localScale();
}

void EffectController::PlayCollectHeartEffect(engine::Vec3 start, int quantity) {
  // Shared by the callbacks of one burst, which run after this function has returned; whichever
  // heart lands first sets it.
  auto soundPlayed = std::make_shared<bool>(false);
  for (int i = 0; i < quantity; ++i) {
    engine::Object* heart = SimplePool2::Spawn(heartTemplate, {start.x, start.y + 0.4f, start.z}, 0);
    if (!heart) return;
    SetLayer(*heart, "FX");
    // A reused heart still has the scale its last flight ended with.
    heart->SetLocalScale(0.0f);
    const float firstDelay = engine::Random::Range(0.1f, 0.3f);
    const float secondDelay = engine::Random::Range(0.0f, 0.3f);
    const engine::Vec3 drift{engine::Random::Range(-0.4f, 0.4f), engine::Random::Range(-0.2f, 0.3f), 0};
    // Read once at launch, so a heart doesn't track an icon that moves later; without an icon it
    // flies back to the start point.
    const engine::Vec3 target = scoreHappyPos ? scoreHappyPos->position() : start;
    // With delays of 0.2 and 0.1, the drift runs from 0.2 to 0.8 and the flight from 0.9 to 1.4
    // seconds.
    const float driftEnd = firstDelay + 0.6f;
    const float flyStart = driftEnd + secondDelay;

    Sequence::Make()
        .SetTarget(heart)
        .Insert(firstDelay, Tween::Scale(heart, 0.25f, 1.0f))
        .Insert(firstDelay, Tween::Move(heart, drift, 0.6f).SetRelative().SetEase(engine::Ease::kOutCubic))
        .Insert(flyStart, Tween::Scale(heart, 0.2f, 0.5f))
        .Insert(flyStart, Tween::Move(heart, target, 0.5f))
        .OnComplete([self = RefAs<EffectController>(), ref = heart->ref(), soundPlayed] {
          EffectController* controller = self.get();
          engine::Object* h = ref.get();
          if (!controller || !h) return;
          if (!*soundPlayed) {
            *soundPlayed = true;
            PlayEffectSound(controller->collectSound);
          }
          SetLayer(*h, "FXUI");
          if (engine::Object* icon = controller->scoreHappyPos.get()) {
            const engine::Vec3 rest = controller->orginalScaleScoreHappy;
            // Hearts can land during an earlier pulse. Stopping that one and returning to the
            // recorded scale, not the current one, keeps the icon from growing with each landing.
            controller->engine().tweens().KillTarget(icon);
            Sequence::Make()
                .SetTarget(icon)
                .Append(Tween::Scale(icon, rest * 1.2f, 0.1f))
                .Append(Tween::Scale(icon, rest, 0.07f));
          }
          SimplePool2::Despawn(*h);
        });
  }
}

}  // namespace shell
