/*
 * Covers three ways to reach a single instance by type: a plain class made on first use, a
 * component made on demand on its own object, and a component that must be placed in a scene and
 * reads as null until then. They differ in how they treat a second copy: the on-demand component
 * lets the newest take over, while the placed one keeps the first and destroys the newcomer.
 * Instances belong to an engine, so every test holds a headless app, and a second engine starts
 * with none.
 */
#include "shell/core/singleton.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/core/singleton_class.h"
#include "shell/core/singleton_component.h"

namespace shell {
namespace {

// ---- SingletonClass ----

class CountedService : public SingletonClass<CountedService> {
 public:
  // Counts over the whole run and isn't reset, so another test that used this type could upset the
  // expected count of 1.
  static inline int constructed = 0;
  CountedService() { ++constructed; }
  int value = 0;
};

class OtherService : public SingletonClass<OtherService> {
 public:
  int value = 0;
};

TEST(SingletonClassTest, OneInstancePerTypeMadeOnFirstUse) {
  engine::HeadlessApp app;
  CountedService& first = CountedService::Instance();
  first.value = 42;
  EXPECT_EQ(&CountedService::Instance(), &first);
  EXPECT_EQ(CountedService::Instance().value, 42);
  EXPECT_EQ(CountedService::constructed, 1);
  // The two types are unrelated, so their addresses can be compared only as void pointers.
  EXPECT_NE(static_cast<void*>(&OtherService::Instance()), static_cast<void*>(&first));
}

// ---- engine fixture ----

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() {
    // Echo is a static switch shared by all tests, so the destructor turns it back on.
    engine::Log::SetEcho(false);
    app.engine().scenes().Register("Empty", [](engine::Engine&) {});
  }
  ~SceneFixture() override { engine::Log::SetEcho(true); }

  // Requests the scene and runs one step, so that on return the old scene's objects are gone and
  // the new scene is built.
  void Load(std::string_view scene) {
    app.engine().scenes().LoadScene(scene);
    app.Step();
  }

  engine::Engine& world() { return app.engine(); }

  engine::HeadlessApp app;
};

// ---- SingletonComponent ----

class SceneClock : public SingletonComponent<SceneClock> {};

namespace deeper {
// A template inside a nested namespace, so that its full type name carries both parts that the
// object's name must leave out.
template <typename T>
class Tagged : public SingletonComponent<Tagged<T>> {};
}  // namespace deeper

using SingletonComponentTest = SceneFixture;

TEST_F(SingletonComponentTest, MadeOnDemandOnAnObjectNamedAfterTheType) {
  app.Boot("Empty");
  // Exists only looks. Asking through Instance first would make the component and spoil the check.
  EXPECT_FALSE(SceneClock::Exists());
  SceneClock& made = SceneClock::Instance();
  EXPECT_TRUE(SceneClock::Exists());
  EXPECT_EQ(made.object().name(), "SceneClock");
  EXPECT_EQ(&SceneClock::Instance(), &made);
  EXPECT_EQ(world().Find("SceneClock"), &made.object());
  // Namespaces and template arguments are not part of the name.
  EXPECT_EQ(deeper::Tagged<int>::Instance().object().name(), "Tagged");
}

TEST_F(SingletonComponentTest, FindsAnActiveOneBeforeMakingOne) {
  app.Boot("Empty");
  engine::Object* hidden = world().CreateObject("Hidden");
  hidden->SetActive(false);
  hidden->AddComponent<SceneClock>();
  world().CreateObject("Shown")->AddComponent<SceneClock>();
  world().CreateObject("Newest")->AddComponent<SceneClock>();
  // The last one added has taken the instance's place, so nothing is made. Once it is destroyed, a
  // search falls back on the remaining active one, and never on the hidden one, which stays in the
  // scene throughout.
  ASSERT_EQ(SceneClock::Instance().object().name(), "Newest");

  world().Find("Newest")->Destroy();
  app.Step();
  EXPECT_EQ(SceneClock::Instance().object().name(), "Shown");

  // An inactive one is not found: a new one is made instead.
  world().Find("Shown")->Destroy();
  app.Step();
  EXPECT_EQ(SceneClock::Instance().object().name(), "SceneClock");
}

TEST_F(SingletonComponentTest, TheNewestCreatedBecomesTheInstance) {
  app.Boot("Empty");
  SceneClock& first = SceneClock::Instance();
  auto* second = world().CreateObject("Second")->AddComponent<SceneClock>();
  EXPECT_EQ(&SceneClock::Instance(), second);
  // The replaced component stays in the scene; it merely stops being the one that Instance
  // returns.
  EXPECT_FALSE(first.removed());  // no duplicate check
}

TEST_F(SingletonComponentTest, ReplacedAfterItsObjectIsGone) {
  app.Boot("Empty");
  SceneClock& first = SceneClock::Instance();
  engine::ObjectRef firstObject = first.object().ref();
  first.object().Destroy();
  app.Step();
  ASSERT_FALSE(firstObject.alive());
  EXPECT_FALSE(SceneClock::Exists());
  // Refs are compared instead of addresses, since a new object may be given the memory of the old
  // one.
  EXPECT_NE(SceneClock::Instance().object().ref(), firstObject);

  engine::ObjectRef secondObject = SceneClock::Instance().object().ref();
  // An instance made on demand doesn't outlive its scene, even when the same scene is loaded
  // again.
  Load("Empty");
  EXPECT_FALSE(secondObject.alive());
  EXPECT_FALSE(SceneClock::Exists());
  EXPECT_TRUE(SceneClock::Instance().object().ref().alive());
}

// ---- Singleton ----

class SceneRoot : public Singleton<SceneRoot> {
 public:
  // Static because a rejected copy is gone before a test could ask it anything. The SingletonTest
  // constructor resets both values, so counts start from 0 in each test.
  static inline int awakes = 0;
  static inline std::string lastAwake;

 protected:
  void OnAwake() override {
    ++awakes;
    lastAwake = object().name();
  }
};

class SingletonTest : public SceneFixture {
 protected:
  SingletonTest() {
    SceneRoot::awakes = 0;
    SceneRoot::lastAwake.clear();
  }

  // Registers a scene with one SceneRoot on an object of that name, under a
  // parent when asked, with the given persistence flag.
  void RegisterScene(const std::string& scene, const std::string& name, bool persist, bool underParent = false) {
    // Captures by value because the builder runs later, when the scene loads, after this
    // function's arguments are gone.
    world().scenes().Register(scene, [=](engine::Engine& e) {
      engine::Object* parent = underParent ? e.CreateObject("Parent") : nullptr;
      // The flag is set in the callback as part of adding the component, not afterwards, since
      // whether the object persists is settled by the time the scene is up.
      e.CreateObject(name, parent)->AddComponentWith<SceneRoot>([&](SceneRoot& r) { r.m_DontDestroyOnLoad = persist; });
    });
  }
};

TEST_F(SingletonTest, NeverMadeOnDemand) {
  app.Boot("Empty");
  EXPECT_EQ(SceneRoot::Instance(), nullptr);
  EXPECT_EQ(world().Find("SceneRoot"), nullptr);
}

TEST_F(SingletonTest, SecondCopyInOneSceneIsDestroyedAtOnceWithoutAwake) {
  world().scenes().Register("Two", [](engine::Engine& e) {
    e.CreateObject("First")->AddComponent<SceneRoot>();
    engine::Object* second = e.CreateObject("Second");
    second->AddComponent<SceneRoot>();
    // The child is attached after its parent has received the duplicate component, and must
    // disappear along with it. Neither is left once Boot returns, and the single awake shows that
    // the rejected copy never ran its own.
    e.CreateObject("Child", second);
  });
  app.Boot("Two");
  ASSERT_NE(SceneRoot::Instance(), nullptr);
  EXPECT_EQ(SceneRoot::Instance()->object().name(), "First");
  EXPECT_EQ(SceneRoot::awakes, 1);
  EXPECT_EQ(world().Find("Second"), nullptr);
  EXPECT_EQ(world().Find("Child"), nullptr);
}

TEST_F(SingletonTest, DuplicateOutsideABuildIsRemovedBeforeTheCallReturns) {
  RegisterScene("One", "First", true);
  app.Boot("One");
  engine::Object* copy = world().CreateObject("Copy");
  copy->AddComponent<SceneRoot>();
  // The pointer may still be read here, with no step in between, to see that the object already
  // counts as removed.
  EXPECT_TRUE(copy->removed());  // not at the end of the frame: now
  EXPECT_EQ(SceneRoot::Instance()->object().name(), "First");
  EXPECT_EQ(SceneRoot::awakes, 1);
}

// One row of the persistence table: the label becomes the test's name, the next two fields are the
// setup, and the last is the expected outcome.
struct PersistCase {
  const char* label;
  bool flag;
  bool underParent;
  bool persists;
};

class SingletonPersistTest : public SingletonTest, public ::testing::WithParamInterface<PersistCase> {};

TEST_P(SingletonPersistTest, AcrossASceneLoad) {
  const PersistCase& c = GetParam();
  RegisterScene("First", "Root1", c.flag, c.underParent);
  RegisterScene("Second", "Root2", c.flag, c.underParent);
  app.Boot("First");
  SceneRoot* first = SceneRoot::Instance();
  ASSERT_NE(first, nullptr);
  engine::ObjectRef firstObject = first->object().ref();
  // Persistence is already settled after the boot, before any other scene is loaded.
  EXPECT_EQ(first->object().persistent(), c.persists);

  Load("Second");
  ASSERT_NE(SceneRoot::Instance(), nullptr);
  if (c.persists) {
    // The kept one wins; the next scene's copy destroyed itself.
    EXPECT_TRUE(firstObject.alive());
    EXPECT_EQ(SceneRoot::Instance(), first);
    EXPECT_EQ(world().Find("Root2"), nullptr);
    // The count tells the outcomes apart: 1 when the kept instance rejected Root2 before its
    // awake, 2 when Root1 went with its scene and Root2 took over.
    EXPECT_EQ(SceneRoot::awakes, 1);
  } else {
    EXPECT_FALSE(firstObject.alive());
    EXPECT_EQ(SceneRoot::Instance()->object().name(), "Root2");
    EXPECT_EQ(SceneRoot::awakes, 2);
  }
}

// All four combinations of flag and parent. Only a flagged object at the root persists; under a
// parent the flag has no effect, so the instance goes with its scene.
INSTANTIATE_TEST_SUITE_P(Cases, SingletonPersistTest,
                         ::testing::Values(PersistCase{"RootWithFlag", true, false, true},
                                           PersistCase{"RootWithoutFlag", false, false, false},
                                           PersistCase{"ChildWithFlag", true, true, false},
                                           PersistCase{"ChildWithoutFlag", false, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SingletonTest, ReadsAsNoneOnceItsSceneUnloads) {
  RegisterScene("Bound", "Root", false);
  app.Boot("Bound");
  ASSERT_NE(SceneRoot::Instance(), nullptr);
  Load("Empty");
  EXPECT_EQ(SceneRoot::Instance(), nullptr);
}

TEST_F(SingletonTest, DestroyedInstanceLetsTheNextCopyWin) {
  RegisterScene("One", "First", false);
  app.Boot("One");
  SceneRoot::Instance()->object().Destroy();
  // The step completes the destruction. After it the place is free, so the next copy is accepted
  // and awakes instead of being removed as a duplicate.
  app.Step();
  EXPECT_EQ(SceneRoot::Instance(), nullptr);
  world().CreateObject("Next")->AddComponent<SceneRoot>();
  ASSERT_NE(SceneRoot::Instance(), nullptr);
  EXPECT_EQ(SceneRoot::lastAwake, "Next");
}

// ---- one engine's instances are its own ----

TEST_F(SingletonTest, AnotherEngineSharesNoInstanceAndGivesTheFirstBack) {
  RegisterScene("One", "First", true);
  app.Boot("One");
  SceneRoot* root = SceneRoot::Instance();
  ASSERT_NE(root, nullptr);
  SceneClock& clock = SceneClock::Instance();
  OtherService::Instance().value = 7;
  {
    // Constructing a second engine makes it the one that the static calls answer for, and leaving
    // the block gives that role back. The values 7 and 8 show that each engine has its own
    // service: the 8 written here must not replace the 7.
    engine::HeadlessApp other;
    EXPECT_EQ(SceneRoot::Instance(), nullptr);
    EXPECT_FALSE(SceneClock::Exists());
    EXPECT_EQ(&SceneClock::Instance().object().engine(), &other.engine());
    EXPECT_EQ(OtherService::Instance().value, 0);
    OtherService::Instance().value = 8;
    other.engine().CreateObject("Second")->AddComponent<SceneRoot>();
    ASSERT_NE(SceneRoot::Instance(), nullptr);
    EXPECT_EQ(&SceneRoot::Instance()->object().engine(), &other.engine()) << "not a copy of the first engine's";
  }
  EXPECT_EQ(SceneRoot::Instance(), root);
  EXPECT_EQ(&SceneClock::Instance(), &clock);
  EXPECT_EQ(OtherService::Instance().value, 7);

  // A new engine starts with none, whatever the engines before it held.
  engine::HeadlessApp fresh;
  // The first engine is still alive and still holds its root and its 7, yet neither shows through
  // the new one.
  EXPECT_EQ(SceneRoot::Instance(), nullptr);
  EXPECT_EQ(OtherService::Instance().value, 0);
}

}  // namespace
}  // namespace shell
