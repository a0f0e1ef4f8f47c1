// The free drag panel, fed pointer paths frame by frame on a screen 1080
// pixels high, where 100 pixels of finger travel are one unit of its
// 10.8-unit screen.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/object.h"
#include "platform/ui/rect_transform.h"
#include "progression/leaderboard/scroll.h"

namespace progression {
namespace {

// What happens before one frame: a pointer event at a pixel height, a
// change of the finger count, or nothing.
struct Step {
  enum Kind { kIdle, kDown, kMove, kUp, kFingers, kPause } kind = kIdle;
  float y = 0;
  int fingers = 0;
};
Step Down(float y) { return {Step::kDown, y}; }
Step Move(float y) { return {Step::kMove, y}; }
Step Up(float y) { return {Step::kUp, y}; }
Step Fingers(int count) { return {Step::kFingers, 0, count}; }
Step Idle() { return {}; }
// The app paused and resumed: the next frame has no time; the finger moves
// in it.
Step PauseThenMove(float y) { return {Step::kPause, y}; }

struct PathCase {
  const char* name = "";
  float startY = 0;  // anchored
  float limitTopp = -1000;
  float limitBott = 1000;
  bool block = false;
  std::vector<Step> path = {};
  float anchoredY = 0;
  float speed = 0;
};

engine::HeadlessOptions Screen() {
  engine::HeadlessOptions options;
  options.screenWidth = 608;
  options.screenHeight = 1080;
  return options;
}

// One engine per path.
class PathRun {
 public:

  // The panel sits in a holder at half scale, so a world unit of movement
  // is two anchored units: the limits are anchored, the moves world.
  Scroll& Make(const PathCase& c) {
    engine::Object* holder = app.engine().CreateObject("Holder");
    holder->SetLocalScale({0.5f, 0.5f, 1});
    engine::Object* panel = app.engine().CreateObject("Panel", holder);
    auto* rect = panel->AddComponent<ui::RectTransform>();
    rect->SetAnchoredPosition({0, c.startY});
    return *app.engine().CreateObject("Scroller")->AddComponentWith<Scroll>([&](Scroll& s) {
      s.scrollMain = rect->RefAs<ui::RectTransform>();
      s.limitTopp = c.limitTopp;
      s.limitBott = c.limitBott;
      s.block = c.block;
    });
  }

  void Play(const std::vector<Step>& path) {
    engine::Input& input = app.engine().input();
    for (const Step& step : path) {
      switch (step.kind) {
        case Step::kDown: input.QueuePointerDown({300, step.y}); break;
        case Step::kMove: input.QueuePointerMove({300, step.y}); break;
        case Step::kUp: input.QueuePointerUp({300, step.y}); break;
        case Step::kFingers: input.QueueTouchCount(step.fingers); break;
        case Step::kPause:
          app.engine().SetPaused(true);
          app.engine().SetPaused(false);
          input.QueuePointerMove({300, step.y});
          break;
        case Step::kIdle: break;
      }
      app.Step();
    }
  }

  engine::HeadlessApp app{Screen()};
};

TEST(ScrollTest, PointerPathsMoveGlideAndHoldThePanel) {
  // Frames are 1/60 s; the glide loses 100/60 units a second each frame.
  const PathCase cases[] = {
      {.name = "the first held frame only takes the finger; then the panel follows it",
       .path = {Down(500), Move(600), Move(700), Idle()},
       .anchoredY = 4,  // 2 world units up
       .speed = 0},     // the still frame at the end
      {.name = "a drag down moves the panel down, at the finger's speed",
       .path = {Down(500), Move(450)},
       .anchoredY = -1,
       .speed = 30},
      {.name = "a release glides on, slowing to a stop",
       // -6 a second at the release, then -4.333, -2.667, -1 and 0:
       // 0.1 dragged plus 8/60 glided.
       .path = {Down(500), Move(510), Up(510), Idle(), Idle(), Idle(), Idle()},
       .anchoredY = 2 * (0.1f + 8.0f / 60),
       .speed = 0},
      {.name = "a second finger freezes the panel and its speed",
       .path = {Down(500), Move(510), Fingers(2), Move(700), Up(700), Idle()},
       .anchoredY = 0.2f,
       .speed = -6},
      {.name = "blocked: no move and no limits",
       .startY = 50, .limitTopp = -10, .limitBott = 10, .block = true,
       .path = {Idle(), Down(500), Move(600), Up(600)},
       .anchoredY = 50},
      {.name = "above the top limit: brought back before the next move",
       .startY = 50, .limitBott = 10,
       .path = {Idle(), Down(500), Move(600)},
       .anchoredY = 12,  // 10, then 2 more: clamped again at the next frame
       .speed = -60},
      {.name = "and clamped once the finger stops",
       .startY = 50, .limitBott = 10,
       .path = {Idle(), Down(500), Move(600), Idle()},
       .anchoredY = 10},
      {.name = "below the bottom limit",
       .startY = -50, .limitTopp = -10,
       .path = {Idle()},
       .anchoredY = -10},
      {.name = "a frame of no time after a pause keeps the drag's speed",
       .path = {Down(500), Move(510), PauseThenMove(520)},
       .anchoredY = 0.4f,
       .speed = -6},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    PathRun run;
    Scroll& scroll = run.Make(c);
    run.Play(c.path);
    EXPECT_NEAR(scroll.scrollMain->anchoredPosition().y, c.anchoredY, 1e-3);
    EXPECT_NEAR(scroll._cameraSpeed, c.speed, 1e-2);
  }
}

TEST(ScrollTest, TheScreenScaleComesFromTheScreenHeight) {
  PathRun run;
  Scroll& scroll = run.Make({});
  run.Play({Idle()});
  EXPECT_FLOAT_EQ(scroll.sScreenHeight, 10.8f);
  EXPECT_NEAR(scroll.sTouchScale, 10.8f / 1080, 1e-7);
  EXPECT_NEAR(scroll.sScreenWidth, 10.8f * 608 / 1080, 1e-5);
}

}  // namespace
}  // namespace progression
