#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/core/random.h"
#include "platform/engine/timing/routine.h"

namespace engine {
class Object;
}

namespace shell {

// Small shared operations with no state: timed routines, the vector maths of
// flying birds, in-place shuffles and random picks, and screen-aspect tests.
//
// The routines are only built here; the caller starts them on one of its own
// components, so they end with that component (removed or hidden):
//
//   StartRoutine(Helper::StartAction([this] { ShowWinBox(); }, 0.5f));
//   StartRoutine(Helper::StartAction([this] { Open(); }, [this] { return ready_; }));
class Helper {
 public:
  using Action = std::function<void()>;
  using Condition = std::function<bool()>;
  // Negative when the first goes before the second.
  template <typename T>
  using Compare = std::function<int(const T&, const T&)>;

  Helper() = delete;

  // ---- timed routines ----

  // Waits `time` seconds of game time (stopped by a time scale of 0), then
  // calls the action. A time of 0 calls it on the next frame, never at once.
  static engine::Routine StartAction(Action action, float time);
  // Tests the condition once per frame from the next frame on; calls the
  // action in the first frame it holds.
  static engine::Routine StartAction(Action action, Condition condition);
  // After this frame is drawn, calls the action when one is given.
  static engine::Routine StartOnNextFrame(Action action = {});
  // As StartAction with a time, in real time: the time scale is ignored.
  static engine::Routine StartActionRealTime(Action action, float time);
  // Every `time` real seconds: when conditionStop holds, calls actionStop (when
  // given) and ends; otherwise calls the action.
  static engine::Routine StartThread(Action action, Condition conditionStop, Action actionStop, float time);
  // Every 0.02 s of game time, counted on a float timer: once the timer
  // reaches timeToStop - 1, calls actionStop (when given) and ends; before
  // that calls the action. It ends a second before timeToStop, and because the
  // timer is a float sum a 3 s run stops on the 101st step, not the 100th.
  static engine::Routine StartThread(Action action, float timeToStop, Action actionStop);
  // Turns the object's local rotation towards `endDegrees` by a share of
  // (last frame's real duration x speedRotate) each frame, until it is within
  // 8 degrees; then calls actionComplete. Ends quietly if the object is gone.
  static engine::Routine DOLocalRotateQuaternion(float endDegrees, float speedRotate, engine::ObjectRef objLookAt,
                                                 Action actionComplete);

  // ---- vectors and rotation (the game plays in the x-y plane) ----

  // fromPoint + direction + (distance - 1) x normalised direction: for a unit
  // direction, `distance` along it.
  static engine::Vec3 GetPointDistanceFromObject(float distance, engine::Vec3 direction, engine::Vec3 fromPoint);
  // fromPoint + distance x normalised direction.
  static engine::Vec3 GetPointDistanceFromObject_new(float distance, engine::Vec3 direction, engine::Vec3 fromPoint);
  // A unit direction turned from vectorP by `angle` degrees. Between 90 and
  // 270 degrees the base vector is reversed first; 0 and 180 return vectorP and
  // -vectorP unnormalised.
  static engine::Vec3 GetDirectionFromAngle_2(engine::Vec3 vectorP, float angle, engine::Vec3 positionStart);
  // As GetDirectionFromAngle_2 without reversing the base vector.
  static engine::Vec3 GetDirectionFromAngle(engine::Vec3 vectorP, float angle, engine::Vec3 positionStart);
  // Whether turning from the y Euler angle of `from` to that of `to` is no
  // longer clockwise than the other way round.
  static bool GetRotateDirection(engine::Vec3 fromEuler, engine::Vec3 toEuler);
  // One step of turning the object's rotation towards the direction's angle
  // (+90 degrees, + angleDelta), by a share of deltaTime x speed.
  static void LookAtToDirection(engine::Vec3 direction, engine::Object& objLookAt, float speedLookAt);
  static void LookAtToDirectionAngleDetal(engine::Vec3 direction, engine::Object& objLookAt, float angleDelta,
                                          float speedLookAt);
  static void LookAtToPosition(engine::Vec3 position, engine::Object& objLookAt, float speedRotate);
  static void LookAtToPositionAngleDetal(engine::Vec3 position, engine::Object& objLookAt, float angleDelta,
                                         float speedRotate);

  // ---- lists and random picks (engine::Random; ranges exclude their end) ----

  // Shuffles in place: Count times, swaps the items at two indices drawn
  // independently (they may be equal). Returns the same list.
  template <typename T>
  static std::vector<T>& DisruptiveList(std::vector<T>& list);
  template <typename T>
  static std::vector<T>& DisruptiveListObject(std::vector<T>& list) { return DisruptiveList(list); }
  template <typename T>
  static std::vector<T>& DisruptiveListSelf(std::vector<T>& list) { return DisruptiveList(list); }

  // The first item of a shuffled copy of `diff` that differs from oldValue;
  // oldValue when there is none.
  static int RandomUnduplicated(int oldValue, const std::vector<int>& diff);
  // The first item of a shuffled copy of `diff` not in oldValues; 0 when there is none.
  static int RandomUnduplicated(const std::vector<int>& diff, const std::vector<int>& oldValues);
  // Draws in [first, last) until the value is neither in `diff` nor negative.
  // When no such value exists, logs an error and returns -1 instead of
  // drawing for ever.
  static int RandomCustom(int first, int last, const std::vector<int>& diff);

  // Selection sort in place (stable choice among equals: the first found).
  template <typename T>
  static std::vector<T>& SelectionSortList(std::vector<T>& list, const Compare<T>& compare);

  // The sizes of the rows that `numCount` items are laid out in.
  static std::vector<int> SetPos(int numCount, int maxERow);
  // Rows of growing size (1, 2, 3, ...) capped at maxERow (no cap when it is
  // below 1), the last row taking what is left.
  static std::vector<int> PosHandle(int numCount, int maxERow);

  // ---- numbers and screen ----

  // Cut towards zero to `round` decimal places.
  static double DecimalRounding(double num, int round);
  static int gcd(int a, int b);
  // A 3:4 or 9:16 portrait screen (the engine's screen size).
  static bool IsFourThreeAspect();
  static bool IsSixteenNineAspect();

  // ---- dates ----

  // A date in the forms the invariant culture reads: "M/d/yyyy" or
  // "yyyy-M-d" (also "yyyy/M/d"), optionally followed (after a blank or 'T')
  // by "H:mm", "H:mm:ss" or "H:mm:ss.fffffff", an optional AM/PM, and an
  // optional "Z" or "+hh:mm"/"-hh:mm". A value with a zone reads as the local
  // time of that moment (kind local); one without is unspecified.
  // Text that is not a date gives the unbiased clock's local now when the text
  // is empty or the default is the minimum date, otherwise the default.
  static device::DateTime ParseTime(std::string_view time, const device::DateTime& defaultValue);
  // The same into `result`; true when the text was a date.
  static bool ParseTime(std::string_view time, device::DateTime& result, const device::DateTime& defaultValue);

  // ---- country ----

  // Looks the player's country up by network address (the lookup service
  // of CountryLookupUrl) and sets the profile's flag address to the flag
  // picture of that country. Not awaited: any failure (offline, an answer
  // that names no known country) changes nothing and is only logged.
  static void GetCountryByIP();
  // The lookup service's address for the engine (https, or http to this
  // machine); DefaultCountryLookupUrl unless set.
  static std::string CountryLookupUrl(engine::Engine& engine);
  // Config::IP_INFO_URL, or the environment's "PERCHLINE_COUNTRY_LOOKUP_URL"
  // when set; set and empty, it turns every country lookup off (test runs
  // do, to stay off the network).
  static std::string DefaultCountryLookupUrl();
  static void SetCountryLookupUrl(engine::Engine& engine, std::string url);
};

template <typename T>
std::vector<T>& Helper::DisruptiveList(std::vector<T>& list) {
  const int count = static_cast<int>(list.size());
  for (int n = 0; n < count; ++n) {
    const int a = engine::Random::Range(0, count);
    const int b = engine::Random::Range(0, count);
    using std::swap;
    swap(list[static_cast<size_t>(a)], list[static_cast<size_t>(b)]);
  }
  return list;
}

template <typename T>
std::vector<T>& Helper::SelectionSortList(std::vector<T>& list, const Compare<T>& compare) {
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (compare(list[j], list[smallest]) < 0) smallest = j;
    }
    if (smallest != i) {
      using std::swap;
      swap(list[i], list[smallest]);
    }
  }
  return list;
}

}  // namespace shell
