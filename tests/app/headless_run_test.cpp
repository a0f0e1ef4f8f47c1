// The screenshot mode shows the state saved in the data folder it is given,
// and without one leaves every saved state alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/headless_run.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/storage/prefs.h"
#include "platform/ui/text.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

namespace fs = std::filesystem;

std::string LevelCaption(engine::HeadlessApp& app) {
  engine::Object* caption = app.Find("LevelText");
  auto* text = caption ? caption->GetComponent<ui::Text>() : nullptr;
  return text ? text->text : "(no level caption)";
}

class ScreenshotRunTest : public ::testing::Test {
 protected:
  ScreenshotRunTest() {
    run.seconds = 4;
    run.resourcesDir = PERCHLINE_RESOURCES_DIR;
    run.offline = true;
  }

  // A player who has reached level 12.
  void SaveLevelTwelve() {
    auto prefs = engine::Prefs::OpenFile(folder.path());
    ASSERT_NE(prefs, nullptr);
    shell::UseProfile profile(*prefs);
    profile.SetCurrentLevel(12);
    profile.SetCurrentLevelPlay(12);
    prefs->Save();
  }
  int SavedLevel() {
    auto prefs = engine::Prefs::OpenFile(folder.path());
    return prefs ? shell::UseProfile(*prefs).CurrentLevelPlay() : -1;
  }
  // Every versioned write of the profile moves it.
  int SavedVersion() {
    auto prefs = engine::Prefs::OpenFile(folder.path());
    return prefs ? shell::UseProfile(*prefs).VersionData() : -100;
  }

  test_support::LogCapture log;
  test_support::TempFolder folder{"screenshot-run"};
  HeadlessRun run;
};

TEST_F(ScreenshotRunTest, WithADataFolderItShowsTheSavedLevelAndKeepsWhatTheRunSaved) {
  SaveLevelTwelve();
  const int versionBefore = SavedVersion();
  run.dataDir = folder.path();
  const fs::path png = folder.path() / "level12.png";
  std::string caption;
  int versionInRun = 0;
  ASSERT_EQ(RunScreenshot(run, png,
                          [&](engine::HeadlessApp& app) {
                            caption = LevelCaption(app);
                            versionInRun = shell::UseProfile(app.engine().prefs()).VersionData();
                          }),
            0);
  EXPECT_EQ(caption, "Level 12");
  EXPECT_GT(fs::file_size(png), 1000u);
  // The start-up's own writes went to the folder, beside the saved level.
  EXPECT_GT(versionInRun, versionBefore);
  EXPECT_EQ(SavedVersion(), versionInRun);
  EXPECT_EQ(SavedLevel(), 12);
}

TEST_F(ScreenshotRunTest, WithoutADataFolderItStartsFreshAndWritesNoSavedState) {
  SaveLevelTwelve();
  const int versionBefore = SavedVersion();
  const fs::path png = folder.path() / "fresh.png";
  std::string caption;
  ASSERT_EQ(RunScreenshot(run, png, [&](engine::HeadlessApp& app) { caption = LevelCaption(app); }), 0);
  EXPECT_EQ(caption, "Level 1");
  EXPECT_TRUE(fs::exists(png));
  EXPECT_EQ(SavedVersion(), versionBefore) << "a screenshot without a data folder saved into one";
  EXPECT_EQ(SavedLevel(), 12);
}

}  // namespace
}  // namespace app::testing
