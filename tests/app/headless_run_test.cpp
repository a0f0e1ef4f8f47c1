// The screenshot mode shows the state saved in the data folder it is given,
// and without one leaves every saved state alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/headless_run.h"
#include "app/preview_scenes.h"
#include "online/leaderboard/laybel_leader_board.h"
#include "online/leaderboard/leader_board_pvp_box.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/storage/prefs.h"
#include "platform/ui/text.h"
#include "pvp/lobby/home_pvp_controller.h"
#include "pvp/shop/shop_tickit_pvp_box.h"
#include "shell/popups/box_controller.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

namespace fs = std::filesystem;

// A missing object or a missing Text gives the fallback string, so a comparison fails with a
// readable message instead of following a null pointer.
std::string LevelCaption(engine::HeadlessApp& app) {
  engine::Object* caption = app.Find("LevelText");
  auto* text = caption ? caption->GetComponent<ui::Text>() : nullptr;
  return text ? text->text : "(no level caption)";
}

// Holds the run settings the tests share. dataDir is left unset here, and a test that wants saved
// state must set it itself.
class ScreenshotRunTest : public ::testing::Test {
 protected:
  ScreenshotRunTest() {
    run.seconds = 4;
    run.resourcesDir = PERCHLINE_RESOURCES_DIR;
    run.offline = true;
  }

  // A player who has reached level 12.
  void SaveLevelTwelve() {
    // The store is saved and closed before the method returns, so a run started afterwards opens a
    // file that already holds level 12.
    auto prefs = engine::Prefs::OpenFile(folder.path());
    ASSERT_NE(prefs, nullptr);
    shell::UseProfile profile(*prefs);
    profile.SetCurrentLevel(12);
    profile.SetCurrentLevelPlay(12);
    prefs->Save();
  }
  // Opens the folder afresh, so it reads what was stored rather than the state of a run. A store
  // that does not open gives -1, which cannot pass for the expected 12.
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
  // Read before the run, as the base that shows whether the run wrote to the folder.
  const int versionBefore = SavedVersion();
  run.dataDir = folder.path();
  const fs::path png = folder.path() / "level12.png";
  std::string caption;
  int versionInRun = 0;
  // The callback is where the test can reach the app, so it copies out the caption and the version
  // for the checks below.
  ASSERT_EQ(RunScreenshot(run, png,
                          [&](engine::HeadlessApp& app) {
                            caption = LevelCaption(app);
                            versionInRun = shell::UseProfile(app.engine().prefs()).VersionData();
                          }),
            0);
  EXPECT_EQ(caption, "Level 12");
  // file_size throws when the file is missing, so a run without a picture fails here too; the
  // floor of 1000 bytes also turns down an empty one.
  EXPECT_GT(fs::file_size(png), 1000u);
  // The start-up's own writes went to the folder, beside the saved level.
  EXPECT_GT(versionInRun, versionBefore);
  // Equal versions mean that the last versioned write seen in the run also reached the file.
  EXPECT_EQ(SavedVersion(), versionInRun);
  EXPECT_EQ(SavedLevel(), 12);
}

TEST_F(ScreenshotRunTest, WithoutADataFolderItStartsFreshAndWritesNoSavedState) {
  SaveLevelTwelve();
  const int versionBefore = SavedVersion();
  // The picture goes into the folder with the saved level, but dataDir stays unset. A caption of
  // "Level 1" then shows that the save was not read, and the unchanged version and level that it
  // was not written.
  const fs::path png = folder.path() / "fresh.png";
  std::string caption;
  ASSERT_EQ(RunScreenshot(run, png, [&](engine::HeadlessApp& app) { caption = LevelCaption(app); }), 0);
  EXPECT_EQ(caption, "Level 1");
  EXPECT_TRUE(fs::exists(png));
  EXPECT_EQ(SavedVersion(), versionBefore) << "a screenshot without a data folder saved into one";
  EXPECT_EQ(SavedLevel(), 12);
}

// The duel previews reach the lobby as the duel button does, after the real
// start-up, with the player's own row on its board; the second opens the
// ticket shop over it.
TEST_F(ScreenshotRunTest, TheDuelPreviewsShowTheLobbyAndItsTicketShop) {
  struct Case {
    const char* scene;
    bool shop;
  };
  for (const Case& c : {Case{"HomeScenePvPPreview", false}, Case{"ShopTickitPvPBoxPreview", true}}) {
    SCOPED_TRACE(c.scene);
    // Each pass has its own folder, so a score or ticket saved by the first preview cannot reach
    // the second.
    test_support::TempFolder own{"duel-preview"};
    run.dataDir = own.path();
    // These replace the fixture's defaults; run is reused by both passes, so whatever differs
    // between them must be set in the loop.
    run.offline = false;
    run.seconds = 8;
    run.scene = c.scene;
    run.registerExtra = RegisterPreviewScenes;
    bool lobby = false;
    std::string ownRank;
    bool shopShown = false;
    ASSERT_EQ(RunScreenshot(run, own.path() / "duel.png",
                            [&](engine::HeadlessApp&) {
                              pvp::HomePvPController* home = pvp::HomePvPController::Instance();
                              lobby = home != nullptr;
                              // Without a lobby or its board, ownRank stays empty and the
                              // comparison with "1" fails.
                              if (home && home->leaderboardpvpbox) ownRank = home->leaderboardpvpbox->laybelMe->tvRank->text;
                              const pvp::ShopTickitPvPBox* shop = pvp::ShopTickitPvPBox::instance();
                              // Existing is not enough: the shop must be active and also the top
                              // box. The tests run left to right, so Top is asked only for an
                              // active shop.
                              shopShown = shop && shop->object().activeSelf() &&
                                          shell::BoxController::Instance().Top() == shop;
                            }),
              0);
    EXPECT_TRUE(lobby);
    EXPECT_EQ(ownRank, "1") << "the only player with a duel score";
    // Checked in both directions: the plain lobby preview fails if the shop is open over it.
    EXPECT_EQ(shopShown, c.shop);
  }
}

}  // namespace
}  // namespace app::testing
