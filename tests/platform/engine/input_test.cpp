/*
 * Drives pointer, key and camera code through a HeadlessApp with no window. Input is queued or
 * tapped, app.Step() delivers it to components, and each handler appends "<object>.<event>" to one
 * shared log, so a single ElementsAre checks which object was hit and in what order. Objects must
 * see one Step before a tap can find them. The last two tests need no engine: one maps key names
 * to keys, the other checks the camera arithmetic.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/engine/scene/camera.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/input/input.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class Tappable : public Component, public PointerHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(const PointerEvent&) override { log->push_back(object().name() + ".down"); }
  void OnPointerUp(const PointerEvent&) override { log->push_back(object().name() + ".up"); }
  void OnPointerClick(const PointerEvent&) override { log->push_back(object().name() + ".click"); }
  void OnBeginDrag(const PointerEvent&) override { log->push_back(object().name() + ".begin-drag"); }
  void OnEndDrag(const PointerEvent&) override { log->push_back(object().name() + ".end-drag"); }
};

class InputTest : public ::testing::Test {
 protected:
  // Declared before app so that it is destroyed after it: each Tappable keeps a raw pointer to
  // this vector.
  std::vector<std::string> log;
  HeadlessApp app;
  Engine& engine = app.engine();

  Object* MakeTappable(const std::string& name, Vec3 at, int order = 0, Object* parent = nullptr) {
    Object* o = engine.CreateObject(name, parent);
    o->SetPosition(at);
    o->AddComponentWith<HitArea>([&](HitArea& h) { h.sortingOrder = order; });
    o->AddComponentWith<Tappable>([&](Tappable& t) { t.log = &log; });
    return o;
  }
};

TEST_F(InputTest, TapClicksTheTopmostObjectUnderThePointer) {
  MakeTappable("Back", {0, 0, 0}, 0);
  MakeTappable("Front", {0, 0, 0}, 5);
  MakeTappable("Elsewhere", {3, 3, 0}, 9);
  app.Step();
  EXPECT_TRUE(app.Tap("Back"));  // taps its point, where Front is on top
  EXPECT_THAT(log, ElementsAre("Front.down", "Front.up", "Front.click"));
}

TEST_F(InputTest, EventsGoUpToTheFirstParentWithAHandler) {
  Object* parent = MakeTappable("Branch", {1, 1, 0});
  Object* child = engine.CreateObject("Perch", parent);
  // The child has a hit area but no PointerHandler. Its order of 10 beats the parent's 0, so the
  // child is what gets hit and the event has to climb to "Branch".
  child->AddComponentWith<HitArea>([](HitArea& h) { h.sortingOrder = 10; });
  app.Step();
  app.Tap(child);
  EXPECT_THAT(log, ElementsAre("Branch.down", "Branch.up", "Branch.click"));
}

TEST_F(InputTest, ReleaseOffTheObjectOrAfterADragIsNoClick) {
  Object* a = MakeTappable("A", {0, 0, 0});
  app.Step();
  const Vec2 at = *engine.input().ScreenPointOf(a);
  engine.input().QueuePointerDown(at);
  app.Step();
  // 200 pixels sideways is enough to begin a drag. The release below is back on A's own point, so
  // the drag alone is what rules out the click.
  engine.input().QueuePointerMove(at + Vec2{200, 0});
  app.Step();
  engine.input().QueuePointerUp(at);
  app.Step();
  EXPECT_THAT(log, ElementsAre("A.down", "A.begin-drag", "A.up", "A.end-drag"));
}

TEST_F(InputTest, InactiveOrDisabledInputIsNotHit) {
  Object* a = MakeTappable("A", {0, 0, 0});
  app.Step();
  a->SetActive(false);
  EXPECT_FALSE(app.Tap(a)) << "a hidden object cannot be tapped";
  a->SetActive(true);
  engine.input().enabled = false;
  app.Tap(a);
  EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, PressAndReleaseQueuedTogetherLandInSeparateFrames) {
  Input& input = engine.input();
  input.QueueKeyDown(Key::kBack);
  input.QueueKeyUp(Key::kBack);
  input.QueueKeyDown(Key::kSpace);
  app.Step();
  EXPECT_TRUE(input.backPressed());
  EXPECT_FALSE(input.backReleased());
  // The release of kBack cannot share a frame with its press, so it is held, and the later kSpace
  // press is held behind it to keep the queue in order.
  EXPECT_TRUE(input.GetKeyDown(Key::kSpace) == false) << "events after a held one wait their turn";
  app.Step();
  EXPECT_FALSE(input.backPressed());
  EXPECT_TRUE(input.backReleased());
  EXPECT_TRUE(input.GetKeyDown(Key::kSpace));
  app.Step();
  EXPECT_FALSE(input.backReleased());
  EXPECT_TRUE(input.GetKey(Key::kSpace));
}

TEST_F(InputTest, PressBackGivesPressThenReleaseFrames) {
  struct Watcher : Component {
    std::vector<std::string>* log;
    void OnFrame() override {
      if (engine().input().backPressed()) log->push_back("pressed@" + std::to_string(time().frameCount()));
      if (engine().input().backReleased()) log->push_back("released@" + std::to_string(time().frameCount()));
    }
  };
  engine.CreateObject("W")->AddComponentWith<Watcher>([&](Watcher& w) { w.log = &log; });
  app.Step();
  app.PressBack();
  // The Step above was frame 1, so PressBack itself has to run frames 2 and 3.
  EXPECT_THAT(log, ElementsAre("pressed@2", "released@3"));
}

TEST(KeyNames, MapToKeys) {
  // Letters match in either case, and a name with no key, such as "F13", gives kCount.
  const std::pair<const char*, Key> cases[] = {
      {"Q", Key::kQ}, {"c", Key::kC}, {"1", Key::k1}, {"8", Key::k8}, {"Escape", Key::kBack},
      {"Back", Key::kBack}, {"Space", Key::kSpace}, {"F12", Key::kF12}, {"F13", Key::kCount}, {"??", Key::kCount},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(KeyFromName(name), key) << name;
}

TEST(CameraMapping, WorldAndScreenRoundTrip) {
  Camera camera;
  camera.orthographicSize = 5;
  camera.screenWidth = 1080;
  camera.screenHeight = 1920;
  // A size of 5 is half the visible height, so 1920 pixels cover 10 units, 192 pixels each. The
  // origin is the screen centre, and y = 5 lands at 960 + 5 * 192 = 1920, so screen y grows
  // upwards.
  EXPECT_EQ(camera.WorldToScreen({0, 0, 0}), (Vec2{540, 960}));
  EXPECT_EQ(camera.WorldToScreen({0, 5, 0}), (Vec2{540, 1920}));
  const Vec3 back = camera.ScreenToWorld(camera.WorldToScreen({1.5f, -2.25f, 0}));
  EXPECT_NEAR(back.x, 1.5f, 1e-4);
  EXPECT_NEAR(back.y, -2.25f, 1e-4);
}

}  // namespace
}  // namespace engine
