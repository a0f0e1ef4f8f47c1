/*
 * Turns a tween's linear progress into eased progress through a table of stateless functions, one
 * per Ease value. Evaluate settles an out-of-range enum, both ends and NaN itself, then calls the
 * function at the enum's index, so reordering either the enum or the table alone would swap curves
 * silently. The functions share one signature so that they fit the table; the back and flash
 * families use the second argument, and the rest give the same result whatever it holds.
 */
#include "platform/engine/timing/ease.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/core/math.h"

namespace engine {
namespace {

// Each curve sees t strictly inside (0, 1): Evaluate answers the ends itself,
// so no formula has to land exactly on them.
using Curve = float (*)(float t, float s);

float Linear(float t, float) { return t; }

float InSine(float t, float) { return 1 - std::cos(t * kPi / 2); }
float OutSine(float t, float) { return std::sin(t * kPi / 2); }
float InOutSine(float t, float) { return -(std::cos(kPi * t) - 1) / 2; }

// Whole powers by multiplication: the default ease runs for every tween every frame.
template <int N>
float Pow(float x) {
  // The loop multiplies N - 1 times: Pow<3>(0.5f) goes 0.5, 0.25, 0.125.
  float r = x;
  for (int i = 1; i < N; ++i) r *= x;
  return r;
}
template <int N>
float InPow(float t, float) { return Pow<N>(t); }
template <int N>
float OutPow(float t, float) { return 1 - Pow<N>(1 - t); }
template <int N>
float InOutPow(float t, float) {
  // The factor 2^(N-1) makes the halves meet at 0.5: for N = 3 and t = 0.5 the left side gives 4 *
  // 0.125 = 0.5 and the right 1 - 1/2 = 0.5.
  return t < 0.5f ? static_cast<float>(1 << (N - 1)) * Pow<N>(t) : 1 - Pow<N>(-2 * t + 2) / 2;
}

// Near t = 0 this tends to 2^-10, about 0.001, so the exact 0 comes from Evaluate.
float InExpo(float t, float) { return std::pow(2.0f, 10 * t - 10); }
float OutExpo(float t, float) { return 1 - std::pow(2.0f, -10 * t); }
float InOutExpo(float t, float) {
  return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}

float InCirc(float t, float) { return 1 - std::sqrt(1 - t * t); }
float OutCirc(float t, float) { return std::sqrt(1 - (t - 1) * (t - 1)); }
float InOutCirc(float t, float) {
  return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                  : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
}

// Negative while t < s / (s + 1), about 0.63 for s = 1.70158, so callers must accept results
// outside 0..1.
float InBack(float t, float s) { return (s + 1) * t * t * t - s * t * t; }
// InBack mirrored in time and value: 1 - InBack(1 - t), written with u = t - 1. It rises above 1
// before settling.
float OutBack(float t, float s) {
  const float u = t - 1;
  return 1 + (s + 1) * u * u * u + s * u * u;
}
float InOutBack(float t, float s) {
  const float c = s * 1.525f;
  // At t = 0.5 the c terms cancel on both sides, leaving 0.5, so the halves join whatever the
  // overshoot.
  if (t < 0.5f) return (2 * t) * (2 * t) * ((c + 1) * 2 * t - c) / 2;
  const float u = 2 * t - 2;
  return (u * u * ((c + 1) * u + c) + 2) / 2;
}

// Amplitude 1, period 0.3 (0.45 for in-out), as in Penner's originals.
constexpr float kElastic = 2 * kPi / 3;
constexpr float kElasticInOut = 2 * kPi / 4.5f;
float InElastic(float t, float) { return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * kElastic); }
float OutElastic(float t, float) { return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * kElastic) + 1; }
// At t = 0.5 the sine's argument is -1.125 * 2 * pi / 4.5 = -pi / 2, so wave is -1 and both halves
// give 0.5.
float InOutElastic(float t, float) {
  const float wave = std::sin((20 * t - 11.125f) * kElasticInOut);
  return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * wave) / 2 : std::pow(2.0f, -20 * t + 10) * wave / 2 + 1;
}

// Four parabolas that touch 1 where they join: at t = 1/d the first gives n / (d * d) = 1, and the
// second gives 0.25 + 0.75 = 1. Changing one offset alone opens a jump.
float OutBounce(float t, float) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float InBounce(float t, float s) { return 1 - OutBounce(1 - t, s); }
float InOutBounce(float t, float s) {
  return t < 0.5f ? (1 - OutBounce(1 - 2 * t, s)) / 2 : (1 + OutBounce(2 * t - 1, s)) / 2;
}

// Truncates, with a floor of one leg: 3.9 gives 3, and 0 or a negative value gives 1, so the leg
// count is never zero.
int FlashLegs(float s) { return std::max(1, static_cast<int>(s)); }
// Odd legs run from 1 back to 0; `shape` eases the progress inside one leg.
float FlashWith(float t, float s, Curve shape) {
  const int legs = FlashLegs(s);
  const float scaled = t * static_cast<float>(legs);
  // The cap keeps the index at legs - 1 or below. With t = 0.6 and s = 2, scaled is 1.2, leg is 1
  // and u is 0.2, so plain flash returns 0.8 on its way back.
  const int leg = std::min(legs - 1, static_cast<int>(scaled));
  const float u = shape(scaled - static_cast<float>(leg), 0);
  return leg % 2 == 0 ? u : 1 - u;
}
float Flash(float t, float s) { return FlashWith(t, s, Linear); }
float InFlash(float t, float s) { return FlashWith(t, s, InPow<2>); }
float OutFlash(float t, float s) { return FlashWith(t, s, OutPow<2>); }
float InOutFlash(float t, float s) { return FlashWith(t, s, InOutPow<2>); }

struct Entry {
  Curve curve;
  std::string_view name;
};

// In the order of the Ease enum.
constexpr std::array<Entry, kEaseCount> kTable{{
    {Linear, "Linear"},
    {InSine, "InSine"}, {OutSine, "OutSine"}, {InOutSine, "InOutSine"},
    {InPow<2>, "InQuad"}, {OutPow<2>, "OutQuad"}, {InOutPow<2>, "InOutQuad"},
    {InPow<3>, "InCubic"}, {OutPow<3>, "OutCubic"}, {InOutPow<3>, "InOutCubic"},
    {InPow<4>, "InQuart"}, {OutPow<4>, "OutQuart"}, {InOutPow<4>, "InOutQuart"},
    {InPow<5>, "InQuint"}, {OutPow<5>, "OutQuint"}, {InOutPow<5>, "InOutQuint"},
    {InExpo, "InExpo"}, {OutExpo, "OutExpo"}, {InOutExpo, "InOutExpo"},
    {InCirc, "InCirc"}, {OutCirc, "OutCirc"}, {InOutCirc, "InOutCirc"},
    {InBack, "InBack"}, {OutBack, "OutBack"}, {InOutBack, "InOutBack"},
    {InElastic, "InElastic"}, {OutElastic, "OutElastic"}, {InOutElastic, "InOutElastic"},
    {InBounce, "InBounce"}, {OutBounce, "OutBounce"}, {InOutBounce, "InOutBounce"},
    {Flash, "Flash"}, {InFlash, "InFlash"}, {OutFlash, "OutFlash"}, {InOutFlash, "InOutFlash"},
}};

// Relies on the flash values closing the enum; a value added after them would count as flash too.
bool IsFlash(Ease ease) { return ease >= Ease::kFlash; }

}  // namespace

float Evaluate(Ease ease, float t, float overshoot) {
  const auto index = static_cast<size_t>(ease);
  // This test comes before the clamping, so an unknown ease returns t unchanged, even outside
  // 0..1.
  if (index >= kTable.size()) return t;
  if (!(t > 0)) return 0;  // NaN lands here too
  // Flash has to end where its last leg ends: 2 legs give 0 and 3 give 1.
  if (t >= 1) return IsFlash(ease) && FlashLegs(overshoot) % 2 == 0 ? 0.0f : 1.0f;
  return kTable[index].curve(t, overshoot);
}

// The view points at string literals, so it stays valid for the whole run.
std::string_view EaseName(Ease ease) {
  const auto index = static_cast<size_t>(ease);
  return index < kTable.size() ? kTable[index].name : std::string_view("?");
}

}  // namespace engine
