// Scene changes asked for while a fade runs: one asked before the load for
// the same scene is covered by that load; any other runs once the fade ends,
// so a reload asked for after the load (a login that lands mid-fade) still
// shows what it changed.
#include "shell/startup/scene_fader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/scene/scene_manager.h"
#include "support/log_capture.h"

namespace shell {
namespace {

constexpr float kSpeed = 2;  // half a second in, half a second out

class SceneFaderTest : public ::testing::Test {
 protected:
  SceneFaderTest() {
    for (const char* name : {"Start", "GamePlay", "Home"}) app.engine().scenes().Register(name, [](engine::Engine&) {});
    loading = app.engine().scenes().sceneLoaded.Subscribe([this](const std::string& name) { loads.push_back(name); });
    app.engine().scenes().LoadScene("Start");
    app.Step();
    loads.clear();
  }
  bool Fade(const char* scene) { return SceneFader::Fade(scene, engine::Color::Black(), kSpeed); }
  // Steps until no fade runs; false when one still runs after 5 s.
  bool Settle() { return app.StepUntil([] { return !SceneFader::IsFading(); }, 5); }

  engine::HeadlessApp app;
  test_support::LogCapture log;
  std::vector<std::string> loads;
  engine::Subscription loading;
};

TEST_F(SceneFaderTest, TheSameSceneAskedBeforeTheLoadIsCoveredByIt) {
  ASSERT_TRUE(Fade("GamePlay"));
  app.Step(10);
  EXPECT_FALSE(Fade("GamePlay"));
  EXPECT_EQ(log.Count("Already Fading", engine::Log::Level::kInfo), 1);
  ASSERT_TRUE(Settle());
  app.Advance(2);
  EXPECT_EQ(loads, std::vector<std::string>{"GamePlay"});
}

TEST_F(SceneFaderTest, ALoadAskedAfterTheLoadOrForAnotherSceneRunsWhenTheFadeEnds) {
  struct Case {
    const char* what;
    int framesBefore;  // into the fade when the second request comes
    std::vector<const char*> asked;
    std::vector<std::string> loads;
  };
  const Case cases[] = {
      {"a reload while fading out", 40, {"GamePlay"}, {"GamePlay", "GamePlay"}},
      {"another scene while fading in", 10, {"Home"}, {"GamePlay", "Home"}},
      {"the latest of two wins", 40, {"Home", "GamePlay"}, {"GamePlay", "GamePlay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loads.clear();
    ASSERT_TRUE(Fade("GamePlay"));
    app.Step(c.framesBefore);
    for (const char* scene : c.asked) EXPECT_FALSE(Fade(scene));
    ASSERT_TRUE(app.StepUntil([&] { return loads.size() >= c.loads.size() && !SceneFader::IsFading(); }, 5));
    app.Advance(2);
    EXPECT_EQ(loads, c.loads);
    EXPECT_FALSE(SceneFader::IsFading());
    EXPECT_EQ(SceneFader::Opacity(), 0);
  }
  EXPECT_EQ(log.Count("Already Fading", engine::Log::Level::kInfo), 4);
}

}  // namespace
}  // namespace shell
