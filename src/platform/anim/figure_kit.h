#pragma once

// Shared pieces for drawing the stand-in figures (internal to anim).

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/figure.h"

namespace anim::kit {

using engine::Color;
using engine::Vec2;

inline constexpr float kTau = 2 * engine::kPi;
inline const Color kInk = Color::Bytes(40, 34, 48);
inline const Color kWhite = Color::White();

inline Color Darker(Color c, float k = 0.65f) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color Mix(Color a, Color b, float t) { return engine::Lerp(a, b, t); }

// 0..1 progress through the pose's animation (0 in the setup pose).
inline float Progress(const FigurePose& pose) {
  return !pose.animation.empty() && pose.duration > 0 ? std::clamp(pose.time / pose.duration, 0.0f, 1.0f) : 0.0f;
}
// A wave that goes round `cycles` times over the animation (keeps loops seamless).
inline float Wave(const FigurePose& pose, float cycles = 1) {
  return std::sin(kTau * cycles * Progress(pose));
}
// 0 → 1 → 0 over the animation.
inline float Hump(const FigurePose& pose) { return std::sin(engine::kPi * Progress(pose)); }

// What the animation name means for a figure: the last path segment, lower case.
inline std::string PoseWord(std::string_view animation) {
  const size_t slash = animation.rfind('/');
  std::string word(slash == std::string_view::npos ? animation : animation.substr(slash + 1));
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  return word;
}
inline bool Has(std::string_view word, std::string_view part) { return word.find(part) != std::string_view::npos; }

// Appends a part with a cartoon outline a shade darker than its fill.
inline FigurePart& Add(std::vector<FigurePart>& out, FigurePart::Kind kind, Vec2 center, Vec2 size, Color fill,
                       std::string_view slot, float rotation = 0, float outline = 0.02f) {
  FigurePart p;
  p.kind = kind;
  p.center = center;
  p.size = size;
  p.rotation = rotation;
  p.fill = fill;
  p.outline = outline > 0 ? Darker(fill, 0.45f) : Color::Clear();
  p.outlineWidth = outline;
  p.slot = slot;
  out.push_back(std::move(p));
  return out.back();
}

inline FigurePart& AddLine(std::vector<FigurePart>& out, Vec2 from, Vec2 to, float width, Color color,
                           std::string_view slot) {
  const Vec2 d = to - from;
  return Add(out, FigurePart::kLine, (from + to) * 0.5f, {d.Length(), width}, color, slot,
             std::atan2(d.y, d.x) / engine::kDeg2Rad, 0);
}

inline FigurePart& AddText(std::vector<FigurePart>& out, Vec2 center, float height, std::string text, Color color,
                           std::string_view slot) {
  FigurePart& p = Add(out, FigurePart::kText, center, {height * 0.6f * static_cast<float>(text.size()), height},
                      color, slot, 0, 0);
  p.text = std::move(text);
  return p;
}

// Moves, turns and scales parts [first, end) about the origin, as one group.
inline void Place(std::vector<FigurePart>& parts, size_t first, Vec2 offset, float degrees, Vec2 scale = {1, 1}) {
  const float c = std::cos(degrees * engine::kDeg2Rad);
  const float s = std::sin(degrees * engine::kDeg2Rad);
  for (size_t i = first; i < parts.size(); ++i) {
    FigurePart& p = parts[i];
    const Vec2 q{p.center.x * scale.x, p.center.y * scale.y};
    p.center = Vec2{q.x * c - q.y * s, q.x * s + q.y * c} + offset;
    p.size = {p.size.x * scale.x, p.size.y * scale.y};
    p.rotation += degrees;
  }
}

void Bird(const FigurePose& pose, std::vector<FigurePart>& out);
Vec2 BirdBodyOffset(const FigurePose& pose);
void Bomb(const FigurePose& pose, std::vector<FigurePart>& out);
void Cage(const FigurePose& pose, std::vector<FigurePart>& out);
void Egg(const FigurePose& pose, std::vector<FigurePart>& out);
void Clock(const FigurePose& pose, std::vector<FigurePart>& out);
void Padlock(const FigurePose& pose, std::vector<FigurePart>& out);
void Burst(const FigurePose& pose, std::vector<FigurePart>& out);
void Branch(const FigurePose& pose, std::vector<FigurePart>& out);

}  // namespace anim::kit
