/*
 * Gives the animation tests one small skeleton table as text, and the parsed data for a name in
 * it. Durations are whole numbers of frames, such as 0.25 s for 15 frames, and the expected counts
 * in the component tests depend on them.
 */
#pragma once

#include <memory>
#include <string_view>

#include "platform/anim/skeleton_data.h"

namespace anim::testing {

// A small skeleton with round numbers, so frame counts at 1/60 s are exact.
inline constexpr std::string_view kTestSkeletons = R"({"skeletons": {
  "t": {
    "figure": "bird",
    "colors": {"primary": "#FF0000", "secondary": "#00FF00", "accent": "#0000FF"},
    "animations": {
      "once": {"duration": 0.5, "events": [{"name": "hit", "time": 0.25}]},
      "loop": {"duration": 0.5, "events": [{"name": "beat", "time": 0.0}, {"name": "mid", "time": 0.25}]},
      "long": {"duration": 1.0},
      "idle": {"duration": 1.0},
      "fly": {"duration": 0.5},
      "sleep": {"duration": 2.0}
    },
    "skins": {
      "skin-1": {"primary": "#112233"},
      "skin-2": {"secondary": "#445566", "mark": "stripes"},
      "skin-3": {"primary": "#778899", "accent": "#AABBCC"}
    },
    "points": {"head": [0.2, 0.3]}
  },
  "u": {"extends": "t", "colors": {"primary": "#FFFFFF"}, "animations": {"extra": {"duration": 0.25}}}
}})";

// Parsed once, on the first call; later calls look names up in the same set.
inline std::shared_ptr<const SkeletonData> TestData(std::string_view name = "t") {
  static auto set = SkeletonDataSet::Parse(kTestSkeletons);
  return set->Find(name);
}

}  // namespace anim::testing
