/*
 * Pins down when component hooks run, by attaching Recorders that append "<label>.<hook>" to a
 * shared log and comparing that log after each step. Creation, activation and DestroyNow call
 * their hooks inside the call itself, while Started, Frame and the removal after Destroy wait for
 * app.Step(). Most tests clear the log after setup so that only the hooks under test remain. Later
 * tests cover time, transforms, lookup by name or type, and subscriptions that a component keeps.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "support/recorder.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Record;
using testing::Recorder;

class LifecycleTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // outlives the app: teardown still records
  HeadlessApp app;
  Engine& engine = app.engine();
};

TEST_F(LifecycleTest, HooksRunInTheDocumentedOrder) {
  Object* a = engine.CreateObject("A");
  // Outside a build scope, both Created and Shown have run by the time Record returns.
  Record(a, log, "a");
  EXPECT_THAT(log, ElementsAre("a.Created", "a.Shown"));
  log.clear();
  app.Step();
  EXPECT_THAT(log, ElementsAre("a.Started", "a.Frame"));
  log.clear();
  app.Step();
  EXPECT_THAT(log, ElementsAre("a.Frame"));
  log.clear();
  a->Destroy();
  EXPECT_THAT(log, IsEmpty()) << "destroy waits for the end of the frame";
  app.Step();
  EXPECT_THAT(log, ElementsAre("a.Hidden", "a.Removed")) << "no frame for an object being destroyed";
}

TEST_F(LifecycleTest, BuildScopeHoldsCreationUntilTheWholeTreeExists) {
  Recorder* parentRecorder = nullptr;
  Object* childSeen = nullptr;
  {
    // The pending creation hooks run when this scope closes, so the braces around it decide when
    // the log fills.
    Engine::BuildScope scope(engine);
    Object* parent = engine.CreateObject("Parent");
    parentRecorder = Record(parent, log, "parent");
    // Setting the callback after Record works only because the scope still holds OnCreated back.
    // Without the scope the hook would already have run and childSeen would stay null.
    parentRecorder->onCreated = [&](Recorder& r) { childSeen = r.object().Find("Child"); };
    Object* child = engine.CreateObject("Child", parent);
    Record(child, log, "child");
    EXPECT_THAT(log, IsEmpty());
  }
  EXPECT_THAT(log, ElementsAre("parent.Created", "parent.Shown", "child.Created", "child.Shown"));
  EXPECT_NE(childSeen, nullptr) << "OnCreated sees the children built after it";
}

TEST_F(LifecycleTest, DeactivatingAParentHidesTheSubtreeAndReactivatingShowsIt) {
  Object* parent = engine.CreateObject("Parent");
  Object* child = engine.CreateObject("Child", parent);
  Object* grandchild = engine.CreateObject("Grandchild", child);
  Record(parent, log, "p");
  Record(child, log, "c");
  Record(grandchild, log, "g");
  // Switched off before the first Step, so c and g have been shown but not started, while p starts
  // in the Step below. That is why only c and g report Started at the end.
  child->SetActive(false);
  app.Step();
  log.clear();

  parent->SetActive(false);
  EXPECT_THAT(log, ElementsAre("p.Hidden")) << "an already inactive child is not hidden twice";
  log.clear();
  child->SetActive(true);
  EXPECT_THAT(log, IsEmpty()) << "still under an inactive parent";
  parent->SetActive(true);
  EXPECT_THAT(log, ElementsAre("p.Shown", "c.Shown", "g.Shown"));
  log.clear();
  app.Step();
  // Every pending Started runs before the first Frame of the step, even though p comes first in
  // the tree.
  EXPECT_THAT(log, ElementsAre("c.Started", "g.Started", "p.Frame", "c.Frame", "g.Frame"));
}

TEST_F(LifecycleTest, ComponentAddedToAnInactiveObjectIsCreatedNowAndShownOnActivation) {
  Object* object = engine.CreateObject("Sleeper");
  object->SetActive(false);
  Record(object, log, "s");
  EXPECT_THAT(log, ElementsAre("s.Created"));
  app.Step(3);
  EXPECT_THAT(log, ElementsAre("s.Created")) << "no start or frame while inactive";
  log.clear();
  object->SetActive(true);
  app.Step();
  EXPECT_THAT(log, ElementsAre("s.Shown", "s.Started", "s.Frame"));
}

TEST_F(LifecycleTest, ObjectCreatedInsideAHookJoinsFromTheNextFrame) {
  Object* spawner = engine.CreateObject("Spawner");
  Recorder* r = Record(spawner, log, "spawner");
  bool spawned = false;
  r->onFrame = [&](Recorder&) {
    // Without this guard each frame would spawn another object.
    if (spawned) return;
    spawned = true;
    Record(engine.CreateObject("Spawned"), log, "new");
  };
  app.Step();
  EXPECT_THAT(log, ElementsAre("spawner.Created", "spawner.Shown", "spawner.Started", "spawner.Frame",
                               "new.Created", "new.Shown"));
  log.clear();
  app.Step();
  // The new object starts ahead of the older spawner's frame, because starts come before frames.
  // Its own frame follows in creation order.
  EXPECT_THAT(log, ElementsAre("new.Started", "spawner.Frame", "new.Frame"));
}

TEST_F(LifecycleTest, DestroyInsideAHookIsDeferredAndSkipsLaterFrames) {
  Object* a = engine.CreateObject("A");
  Object* b = engine.CreateObject("B");
  Recorder* ra = Record(a, log, "a");
  Record(b, log, "b");
  app.Step();
  log.clear();
  ObjectRef bRef = b->ref();
  // A's frame runs before B's, so B is already marked when its turn comes and gets no Frame. Its
  // removal still happens at the end of the same step.
  ra->onFrame = [&](Recorder&) { b->Destroy(); };
  app.Step();
  EXPECT_THAT(log, ElementsAre("a.Frame", "b.Hidden", "b.Removed"));
  EXPECT_FALSE(bRef.alive());
  EXPECT_EQ(engine.Find("B"), nullptr);
}

TEST_F(LifecycleTest, DestroyRemovesParentsBeforeChildrenAndKeepsThemReachableDuringHooks) {
  Object* parent = engine.CreateObject("Parent");
  Object* child = engine.CreateObject("Child", parent);
  Recorder* rp = Record(parent, log, "p");
  Record(child, log, "c");
  bool childReachable = false;
  rp->onRemoved = [&](Recorder& r) { childReachable = r.object().Find("Child") != nullptr; };
  app.Step();
  log.clear();
  parent->Destroy();
  app.Step();
  // Each object finishes Hidden and Removed before its child begins, so a parent's OnRemoved can
  // still find the child.
  EXPECT_THAT(log, ElementsAre("p.Hidden", "p.Removed", "c.Hidden", "c.Removed"));
  EXPECT_TRUE(childReachable);
}

TEST_F(LifecycleTest, DestroyInsideOnRemovedIsHandledInTheSameStructuralStep) {
  Object* a = engine.CreateObject("A");
  Object* b = engine.CreateObject("B");
  Recorder* ra = Record(a, log, "a");
  Record(b, log, "b");
  ra->onRemoved = [&](Recorder&) { b->Destroy(); };
  app.Step();
  log.clear();
  a->Destroy();
  app.Step();
  // B still gets its frame, because it is marked only while A is being removed at the end of the
  // step. The removal work then goes on until nothing is left to destroy.
  EXPECT_THAT(log, ElementsAre("b.Frame", "a.Hidden", "a.Removed", "b.Hidden", "b.Removed"));
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(LifecycleTest, ReentrantActivationSettlesOnTheLastState) {
  Object* o = engine.CreateObject("Flicker");
  Recorder* r = Record(o, log, "f");
  // Assigned after Record, so the first Shown does not trigger it. On reactivation it switches the
  // object off from inside its own Shown hook, and the log must still pair that Shown with exactly
  // one Hidden.
  r->onShown = [&](Recorder& self) {
    if (self.object().activeSelf()) self.object().SetActive(false);
  };
  o->SetActive(false);
  log.clear();
  o->SetActive(true);
  EXPECT_THAT(log, ElementsAre("f.Shown", "f.Hidden"));
  EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(LifecycleTest, DisablingAComponentHidesOnlyIt) {
  Object* o = engine.CreateObject("O");
  Recorder* first = Record(o, log, "1");
  Record(o, log, "2");
  app.Step();
  log.clear();
  first->SetEnabled(false);
  app.Step();
  EXPECT_THAT(log, ElementsAre("1.Hidden", "2.Frame"));
}

TEST_F(LifecycleTest, DestroyNowRunsHooksAtOnceAndKeepsMemoryForTheFrame) {
  Object* o = engine.CreateObject("O");
  Record(o, log, "o");
  ObjectRef ref = o->ref();
  log.clear();
  o->DestroyNow();
  EXPECT_THAT(log, ElementsAre("o.Hidden", "o.Removed"));
  EXPECT_FALSE(ref.alive());
  // Nothing has stepped since DestroyNow, so the memory is still there although the handle already
  // reads as dead. After the next Step this pointer must not be used.
  EXPECT_TRUE(o->removed()) << "the pointer stays valid to ask until the frame ends";
  EXPECT_EQ(engine.Find("O"), nullptr);
}

TEST_F(LifecycleTest, PauseAndQuitReachEveryComponent) {
  Record(engine.CreateObject("A"), log, "a");
  Object* hidden = engine.CreateObject("B");
  hidden->SetActive(false);
  Record(hidden, log, "b");
  log.clear();
  engine.SetPaused(true);
  // Pausing when already paused tells nobody: the log holds one Pause for each component. The
  // inactive B is told as well.
  engine.SetPaused(true);
  engine.SetPaused(false);
  engine.Quit();
  EXPECT_THAT(log, ElementsAre("a.Pause", "b.Pause", "a.Resume", "b.Resume", "a.Quit", "b.Quit"));
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(LifecycleTest, FirstFrameAfterResumeHasZeroDelta) {
  app.Step();
  EXPECT_FLOAT_EQ(engine.time().deltaTime(), 1.0f / 60);
  engine.SetPaused(true);
  // Ticks the clock without running a frame. If resuming did not drop this gap, the next delta
  // would be about 10 s instead of 0.
  app.clock().Tick(600);  // ten seconds in the background
  engine.SetPaused(false);
  app.Step();
  EXPECT_EQ(engine.time().deltaTime(), 0.0f);
  EXPECT_EQ(engine.time().unscaledDeltaTime(), 0.0f);
  app.Step();
  EXPECT_FLOAT_EQ(engine.time().deltaTime(), 1.0f / 60);
}

TEST_F(LifecycleTest, TimeScaleScalesGameTimeOnly) {
  engine.time().SetTimeScale(0.5f);
  app.Step(60);
  // 60 frames of 1/60 s at scale 0.5 give 0.5 s of game time, while unscaled time reaches 1 s.
  EXPECT_NEAR(engine.time().time(), 0.5, 1e-5);
  EXPECT_NEAR(engine.time().unscaledTime(), 1.0, 1e-5);
  EXPECT_EQ(engine.time().frameCount(), 60);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPlacementWhenAsked) {
  Object* a = engine.CreateObject("A");
  a->SetLocalPosition({10, 0, 0});
  a->SetLocalScale(2);
  a->SetLocalRotation(90);
  Object* b = engine.CreateObject("B");
  b->SetLocalPosition({1, 1, 0});
  // Keeping world (1, 1) under a parent at (10, 0), turned 90 degrees and scaled by 2, means a
  // local position of (0.5, 4.5) and a local scale of 0.5: doubling gives (1, 9), turning gives
  // (-9, 1), and adding 10 to x gives (1, 1).
  b->SetParent(a, true);
  EXPECT_NEAR(b->position().x, 1, 1e-4);
  EXPECT_NEAR(b->position().y, 1, 1e-4);
  EXPECT_NEAR(b->lossyScale().x, 1, 1e-4);
  b->SetParent(nullptr, false);
  EXPECT_EQ(b->parent(), nullptr);
  Object* c = engine.CreateObject("C", a);
  c->SetLocalPosition({1, 0, 0});
  // Scaled by 2 and turned a quarter: (1,0) lands at (10, 2).
  EXPECT_NEAR(c->position().x, 10, 1e-4);
  EXPECT_NEAR(c->position().y, 2, 1e-4);
  // C is already a child of A, so this would close a loop. The call is refused and A stays at the
  // root.
  a->SetParent(c);
  EXPECT_EQ(a->parent(), nullptr) << "an object cannot go under its own child";
}

TEST_F(LifecycleTest, SiblingOrderAndPaths) {
  Object* root = engine.CreateObject("Canvas");
  Object* a = engine.CreateObject("A", root);
  Object* b = engine.CreateObject("B", root);
  Object* title = engine.CreateObject("Title", b);
  a->SetAsLastSibling();
  EXPECT_EQ(b->siblingIndex(), 0);
  EXPECT_EQ(a->siblingIndex(), 1);
  EXPECT_EQ(engine.Find("Canvas/B/Title"), title);
  EXPECT_EQ(engine.Find("Title"), title);
  // A path has to name every level, and Title sits under B. A bare name, as in the line above, is
  // found at any depth.
  EXPECT_EQ(engine.Find("Canvas/Title"), nullptr);
  EXPECT_EQ(title->Path(), "Canvas/B/Title");
}

class Counter : public Component {
 public:
  int frames = 0;

 protected:
  void OnFrame() override { ++frames; }
};

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveUnlessAsked) {
  Object* o = engine.CreateObject("O");
  Counter* c = o->AddComponent<Counter>();
  o->SetActive(false);
  EXPECT_EQ(engine.FindObjectOfType<Counter>(), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Counter>(true), c);
  o->SetActive(true);
  EXPECT_EQ(engine.FindObjectOfType<Counter>(), c);
}

TEST_F(LifecycleTest, RemovingAComponentAloneKeepsItsObject) {
  Object* o = engine.CreateObject("O");
  Counter* counter = o->AddComponent<Counter>();
  Recorder* r = Record(o, log, "r");
  auto ref = counter->RefAs<Counter>();
  app.Step();
  counter->Destroy();
  app.Step();
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(o->GetComponent<Counter>(), nullptr);
  EXPECT_EQ(o->GetComponent<Recorder>(), r);
  EXPECT_EQ(o->components().size(), 1u);
}

// Tells its stream once, when it is removed.
class TellOnRemoval : public Component {
 public:
  // Must be set before the component is removed, since OnRemoved uses it without a null check.
  Subject<int>* stream = nullptr;

 protected:
  void OnRemoved() override { stream->OnNext(2); }
};

// What a component keeps ends right after its OnRemoved, before the next
// component of its object is told, long before its memory goes; one kept
// after that ends at once.
TEST_F(LifecycleTest, KeptSubscriptionsEndWhenTheComponentIsRemoved) {
  Subject<int> stream;
  std::vector<int> heard;
  Object* o = engine.CreateObject("O");
  // Added before TellOnRemoval so that it is removed first. Its subscription has then ended when
  // the 2 is sent, and heard keeps only the 1.
  Counter* listener = o->AddComponent<Counter>();
  listener->Keep(stream.Subscribe([&](int v) { heard.push_back(v); }));
  o->AddComponent<TellOnRemoval>()->stream = &stream;
  stream.OnNext(1);
  o->Destroy();
  // The removal has to happen inside the test body: stream is a local and is gone before the
  // fixture tears down app.
  app.Step();
  stream.OnNext(3);
  EXPECT_THAT(heard, ElementsAre(1));
  EXPECT_EQ(stream.observerCount(), 0u);

  Object* later = engine.CreateObject("Later");
  Counter* gone = later->AddComponent<Counter>();
  later->DestroyNow();
  // gone is still readable because no frame has ended since DestroyNow. Keep on a removed
  // component drops the subscription at once, so the 4 is not heard.
  gone->Keep(stream.Subscribe([&](int v) { heard.push_back(v); }));
  stream.OnNext(4);
  EXPECT_THAT(heard, ElementsAre(1));
}

}  // namespace
}  // namespace engine
