#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/timing/time.h"

namespace engine {

class Prefs;

struct HeadlessOptions {
  // Preference store; nullptr: a fresh in-memory one.
  std::unique_ptr<Prefs> prefs;
  // Resources folder; empty: the engine's default.
  std::string resourcesDir;
  int screenWidth = 1080;
  int screenHeight = 1920;
  // Seed of engine::Random, so runs repeat.
  uint64_t seed = 1;
};

// The engine driven as a player would, for tests and tools: a manual clock
// that steps exactly 1/60 s per frame, taps, the back key, and lookups.
//
//   HeadlessApp app;
//   RegisterMyScenes(app.engine());
//   app.Boot("GamePlay");
//   app.Tap("Canvas/PlayButton");
//   app.Step(54);  // 0.9 s
class HeadlessApp {
 public:
  static constexpr int kStepsPerSecond = 60;

  explicit HeadlessApp(HeadlessOptions options = {});
  ~HeadlessApp();

  Engine& engine() { return *engine_; }
  ManualClock& clock() { return clock_; }

  // Loads the first scene and runs one frame, so its objects are created,
  // shown and started.
  void Boot(std::string_view scene);
  void Step(int frames = 1);
  // Steps whole frames until at least `seconds` of clock time have passed.
  void Advance(double seconds);
  // Steps until `condition` holds or `maxSeconds` pass; true when it held.
  template <typename Pred>
  bool StepUntil(Pred condition, double maxSeconds = 10);

  // A live object by name or slash path, or nullptr.
  Object* Find(std::string_view path) const;
  template <typename T>
  T* FindComponent(std::string_view path) const {
    Object* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Pointer down on one frame and up on the next, at the object's screen
  // point. False (and nothing sent) when the object is missing or inactive.
  bool Tap(Object* object);
  bool Tap(std::string_view path);
  // Pointer down and up at a screen point (pixels, origin bottom-left).
  void TapAt(Vec2 screen);
  // Back key pressed on one frame and released on the next.
  void PressBack();
  void PressKey(Key key);

  const std::string& activeScene() const;
  // The active scene and its root objects, one per line (tools print this).
  std::string DescribeScene() const;

 private:
  ManualClock clock_{kStepsPerSecond};
  std::unique_ptr<Engine> engine_;
};

template <typename Pred>
bool HeadlessApp::StepUntil(Pred condition, double maxSeconds) {
  const int64_t frames = static_cast<int64_t>(maxSeconds * kStepsPerSecond);
  for (int64_t i = 0; i < frames; ++i) {
    if (condition()) return true;
    Step();
  }
  return condition();
}

}  // namespace engine
