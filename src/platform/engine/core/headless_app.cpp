/*
 * Drives an engine without a display by queueing input and running frames on a clock that moves
 * only when told to. Taps, keys, waits and booting all end in Step, the one place that ticks the
 * clock and runs a frame. Each of these calls therefore moves game time forward before it returns.
 */
#include "platform/engine/core/headless_app.h"

#include <cmath>
#include <sstream>

#include "platform/engine/input/input.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/scene_manager.h"

namespace engine {

HeadlessApp::HeadlessApp(HeadlessOptions options) {
  EngineConfig config;
  config.clock = &clock_;
  config.prefs = options.prefs ? std::move(options.prefs) : Prefs::InMemory();
  config.resourcesDir = std::move(options.resourcesDir);
  config.screenWidth = options.screenWidth;
  config.screenHeight = options.screenHeight;
  engine_ = std::make_unique<Engine>(std::move(config));
  Random::Seed(options.seed);
}

// Members go in reverse order of declaration, so the engine is destroyed while the clock it points
// to still exists.
HeadlessApp::~HeadlessApp() = default;

void HeadlessApp::Boot(std::string_view scene) {
  engine_->scenes().LoadScene(scene);
  // Carries out the requested load now. Left to the end of the first frame, it would come after
  // that frame's start phase, and Boot would return with the scene's components not yet started.
  engine_->ApplyStructuralChanges();
  Step();
}

void HeadlessApp::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    // The tick comes first because Frame reads the clock as it begins.
    clock_.Tick();
    engine_->Frame();
  }
}

void HeadlessApp::Advance(double seconds) {
  // Rounds up to whole frames: 0.51 s is 30.6 steps, so 31 run. The small subtraction keeps a
  // product that rounding left just above a whole number from costing an extra frame.
  Step(static_cast<int>(std::ceil(seconds * kStepsPerSecond - 1e-9)));
}

Object* HeadlessApp::Find(std::string_view path) const { return engine_->Find(path); }

bool HeadlessApp::Tap(Object* object) {
  if (!object || object->removed() || !object->activeInHierarchy()) {
    Log::Warning(Log::Line("Tap: \"", object ? object->Path() : std::string("(none)"), "\" is not there to tap"));
    return false;
  }
  auto point = engine_->input().ScreenPointOf(object);
  if (!point) return false;
  // True means the events were sent; hit testing may still give them to another object at that
  // point.
  TapAt(*point);
  return true;
}

bool HeadlessApp::Tap(std::string_view path) {
  Object* object = Find(path);
  if (!object) {
    Log::Warning(Log::Line("Tap: no object \"", path, "\""));
    return false;
  }
  return Tap(object);
}

void HeadlessApp::TapAt(Vec2 screen) {
  engine_->input().QueuePointerDown(screen);
  // The frame between down and up lets the press be handled before the release is queued.
  Step();
  engine_->input().QueuePointerUp(screen);
  Step();
}

void HeadlessApp::PressBack() { PressKey(Key::kBack); }

void HeadlessApp::PressKey(Key key) {
  engine_->input().QueueKeyDown(key);
  Step();
  engine_->input().QueueKeyUp(key);
  Step();
}

const std::string& HeadlessApp::activeScene() const { return engine_->scenes().activeScene(); }

std::string HeadlessApp::DescribeScene() const {
  std::ostringstream out;
  out << "scene: " << engine_->scenes().activeScene() << '\n';
  for (Object* root : engine_->roots()) {
    if (root->removed()) continue;
    out << "  " << root->name() << (root->activeSelf() ? "" : " (inactive)")
        << (root->persistent() ? " (persistent)" : "") << '\n';
  }
  return out.str();
}

}  // namespace engine
