/*
 * Checks how scenes replace one another, how text resources are found by name, and how templates
 * build object trees. A requested scene takes effect during a later step, and recorders on the
 * scene roots show the order of callbacks. The resource tests write their files first, then build
 * an app whose options point at that folder. A name that cannot be served is reported by null or
 * false.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "support/recorder.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::Record;

class SceneTest : public ::testing::Test {
 protected:
  // Declared before app and so destroyed after it, as the recorders on its objects are given this
  // log.
  std::vector<std::string> log;
  HeadlessApp app;
  Engine& engine = app.engine();

  void SetUp() override {
    // Registering only stores the builder; the root object appears when the scene is loaded.
    engine.scenes().Register("First", [this](Engine& e) {
      Record(e.CreateObject("FirstRoot"), log, "first");
    });
    engine.scenes().Register("Second", [this](Engine& e) {
      Record(e.CreateObject("SecondRoot"), log, "second");
    });
  }
};

TEST_F(SceneTest, LoadReplacesSceneObjectsAtTheEndOfTheFrameAndKeepsPersistentOnes) {
  std::vector<std::string> events;
  auto loaded = engine.scenes().sceneLoaded.Subscribe([&](const std::string& s) { events.push_back("loaded " + s); });
  auto unloaded =
      engine.scenes().sceneUnloaded.Subscribe([&](const std::string& s) { events.push_back("unloaded " + s); });
  app.Boot("First");
  Object* keeper = engine.CreateObject("Keeper");
  keeper->DontDestroyOnLoad();
  Object* child = engine.CreateObject("Child", keeper);
  child->DontDestroyOnLoad();  // ignored with a warning: only roots persist
  // Drops the callbacks from booting, so that the log holds just the switch.
  log.clear();

  ASSERT_TRUE(engine.scenes().LoadScene("Second"));
  EXPECT_NE(app.Find("FirstRoot"), nullptr) << "nothing changes before the structural step";
  // The old scene still gets its frame in this step; then it is hidden and removed, and only after
  // that is the new root created. No second.Frame follows, because the switch comes after the
  // frame callbacks.
  app.Step();
  EXPECT_EQ(app.Find("FirstRoot"), nullptr);
  EXPECT_NE(app.Find("SecondRoot"), nullptr);
  EXPECT_NE(app.Find("Keeper/Child"), nullptr);
  EXPECT_EQ(app.activeScene(), "Second");
  EXPECT_THAT(events, ElementsAre("loaded First", "unloaded First", "loaded Second"));
  EXPECT_THAT(log, ElementsAre("first.Frame", "first.Hidden", "first.Removed", "second.Created", "second.Shown"));
}

TEST_F(SceneTest, UnknownSceneIsRefusedAndChangesNothing) {
  app.Boot("First");
  EXPECT_FALSE(engine.scenes().LoadScene("Nowhere"));
  app.Step();
  EXPECT_EQ(app.activeScene(), "First");
}

TEST_F(SceneTest, AsyncLoadReportsProgressAndWaitsForActivation) {
  app.Boot("First");
  auto op = engine.scenes().LoadSceneAsync("Second");
  // With activation held back, ten steps leave progress at 0.9 and the old scene active; once it
  // is allowed, a single step finishes the load.
  op->allowSceneActivation = false;
  app.Step(10);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(app.activeScene(), "First");
  op->allowSceneActivation = true;
  app.Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(app.activeScene(), "Second");
}

class ResourcesTest : public ::testing::Test {
 protected:
  test_support::TempFolder folder{"perchline-res"};
  const std::filesystem::path dir = folder.path();
  void Write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir / rel).parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // an app reads it. The folders are made first because ofstream does not create them.
    std::ofstream(dir / rel) << text;
  }
};

TEST_F(ResourcesTest, TextByNameWithoutExtensionAndFoldersInNaturalOrder) {
  Write("Levels/Level_1.json", "one");
  Write("Levels/Level_2.json", "two");
  Write("Levels/Level_10.json", "ten");
  Write("Localization.txt", "hello");
  HeadlessOptions options;
  options.resourcesDir = dir.string();
  HeadlessApp app(std::move(options));
  Resources& res = app.engine().resources();
  ASSERT_NE(res.LoadText("Levels/Level_10"), nullptr);
  EXPECT_EQ(*res.LoadText("Levels/Level_10"), "ten");
  EXPECT_EQ(*res.LoadText("Localization"), "hello");
  EXPECT_EQ(res.LoadText("Levels/Level_3"), nullptr);
  // Natural order compares digit runs as numbers, where plain text order would put Level_10 before
  // Level_2. The names come back without extension, in the form LoadText takes.
  EXPECT_THAT(res.ListFolder("Levels"), ElementsAre("Levels/Level_1", "Levels/Level_2", "Levels/Level_10"));
}

TEST_F(ResourcesTest, ANameSharedByTwoFilesTakesTheFirstInPathOrderAndFoldersStayApart) {
  Write("Levels/Level_2.json", "json");
  Write("Levels/Level_2.bytes", "bytes");
  Write("Levels/Hard/Level_2.json", "hard");
  HeadlessOptions options;
  options.resourcesDir = dir.string();
  HeadlessApp app(std::move(options));
  Resources& res = app.engine().resources();
  ASSERT_NE(res.LoadText("Levels/Level_2"), nullptr);
  // The .bytes file sorts before the .json one, so it wins although it was written second.
  EXPECT_EQ(*res.LoadText("Levels/Level_2"), "bytes");
  ASSERT_NE(res.LoadText("Levels/Hard/Level_2"), nullptr);
  EXPECT_EQ(*res.LoadText("Levels/Hard/Level_2"), "hard");
  EXPECT_EQ(res.LoadText("Levels/Hard"), nullptr) << "a folder is not a text";
}

TEST_F(ResourcesTest, NamesThatCouldLeaveTheFolderAreRefused) {
  Write("inside.txt", "ok");
  // Puts a real file beside the folder, so that null below means the name was refused and not
  // merely that nothing was there.
  Write("../perchline-outside.txt", "secret");
  HeadlessOptions options;
  options.resourcesDir = dir.string();
  HeadlessApp app(std::move(options));
  Resources& res = app.engine().resources();
  for (const char* name : {"../perchline-outside", "/etc/passwd", "a/../inside", "", "a//b", "a\\b"}) {
    EXPECT_EQ(res.LoadText(name), nullptr) << name;
  }
  EXPECT_NE(res.LoadText("inside"), nullptr);
  // This file lies outside the temporary folder, so it is removed separately.
  std::filesystem::remove(dir.parent_path() / "perchline-outside.txt");
}

TEST(Templates, InstantiateBuildsTheTreeAndRecordsItsPath) {
  std::vector<std::string> log;
  HeadlessApp app;
  Resources& res = app.engine().resources();
  res.RegisterTemplate("UI/Popups/Box", [&](Engine& e, Object* parent) {
    Object* top = e.CreateObject("Box", parent);
    // The hook is set after the recorder is attached, and Title is added later still. Both are in
    // place in time only because Created is held back until the builder has returned the tree.
    Record(top, log, "box")->onCreated = [&](testing::Recorder& r) {
      log.push_back(r.object().Find("Title") ? "title there" : "title missing");
    };
    e.CreateObject("Title", top);
    return top;
  });
  Object* canvas = app.engine().CreateObject("Canvas");
  Object* box = res.Instantiate("UI/Popups/Box", canvas);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parent(), canvas);
  EXPECT_EQ(box->templatePath(), "UI/Popups/Box");
  EXPECT_THAT(log, ElementsAre("box.Created", "title there", "box.Shown"));
  EXPECT_EQ(res.Instantiate("UI/Popups/Missing"), nullptr);

  // Two flags tell a callback that reports failure from one that has not come.
  bool found = false, called = false;
  res.LoadTemplateAsync("UI/Popups/Box", [&](bool ok) {
    called = true;
    found = ok;
  });
  EXPECT_FALSE(called) << "completes on a later frame";
  app.Step();
  EXPECT_TRUE(called);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace engine
