#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/skin.h"
#include "platform/engine/core/math.h"

namespace engine {
class Resources;
}

namespace anim {

// A named moment inside an animation ("flap" at 0.1 s).
struct EventKey {
  std::string name;
  float time = 0;
};

struct AnimationData {
  std::string name;
  float duration = 0;
  std::vector<EventKey> events;  // sorted by time
};

// What one skeleton asset holds: its animations with durations and event
// times, its skins, its attachment points and how its stand-in figure looks.
// Shared and immutable once loaded, apart from the once-only warning record.
class SkeletonData {
 public:
  std::string name;
  std::string figure = "box";  // drawing used by the stand-in figure
  std::string label;           // caption for the generic box
  engine::Vec2 size{1, 1};     // nominal extent in local units
  engine::Color primary = engine::Color::White();
  engine::Color secondary = engine::Color::White();
  engine::Color accent = engine::Color::White();
  std::vector<AnimationData> animations;
  std::vector<Skin> skins;
  std::map<std::string, engine::Vec2, std::less<>> points;
  float defaultMix = 0;
  std::map<std::pair<std::string, std::string>, float> mixes;

  const AnimationData* FindAnimation(std::string_view animation) const;
  const Skin* FindSkin(std::string_view skin) const;
  std::optional<engine::Vec2> FindPoint(std::string_view point) const;
  // Mix time from one animation to the next (pairs first, then the default).
  float Mix(std::string_view from, std::string_view to) const;

  // True the first time a missing animation name is asked for on this data,
  // so a typo in a loop logs one line rather than one per frame.
  bool FirstMiss(std::string_view animation) const;

 private:
  mutable std::set<std::string, std::less<>> missed_;
};

// Every skeleton of a skeletons table, by name.
class SkeletonDataSet {
 public:
  // Parses a skeletons table (see resources/skeletons.json). An entry may name
  // another with "extends" to take its animations, skins and points and
  // override some fields. On a malformed table: nullptr and `error` set.
  static std::shared_ptr<const SkeletonDataSet> Parse(std::string_view text, std::string* error = nullptr);
  // The table "skeletons" of the resources, parsed once per distinct text.
  // An empty set (and an error line) when it is missing or malformed.
  static std::shared_ptr<const SkeletonDataSet> Load(engine::Resources& resources);

  std::shared_ptr<const SkeletonData> Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, std::shared_ptr<const SkeletonData>, std::less<>> skeletons_;
};

}  // namespace anim
