// The home's happy-score ranking as a player opens it: the board of
// "HappyScore" (not the duels'), the player's own row, a second opening that
// starts again from the top, and the close.
#include "home/leader_board_happy_score_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "online/leaderboard/laybel_leader_board.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/box_controller.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "support/counting_cloud_client.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace home {
namespace {

using app::testing::GameRun;
using online::BoardKind;
using online::BoardShared;

// A game run whose cloud client is a local one wrapped in a call counter. Ownership passes inward,
// from the embedded client to the counter and from the counter to the engine, so the raw pointers
// are taken before each move and are usable only while the engine keeps the installed client.
struct RankingRun {
  explicit RankingRun(const std::filesystem::path& folder) : run(folder) {
    auto embedded = std::make_unique<cloud::LocalCloudClient>(run.engine());
    local = embedded.get();
    auto counting = std::make_unique<test_support::CountingCloudClient>(std::move(embedded));
    calls = counting.get();
    cloud::CloudClient::Install(run.engine(), std::move(counting));
    // Points the run at the inner client, which holds the seeded players, rather than at the
    // counter around it.
    run.cloud = local;
  }
  // Waits for the player id as well as the scene and the end of the fade: Seed stores the player's
  // score under that id, so it has to be called after this returns true.
  bool Start() {
    run.Start();
    return run.FramesUntil([&] {
      return run.scene() == "GamePlay" && !shell::SceneFader::IsFading() &&
             !shell::UseProfile::Current().PlayFabId().empty();
    }, 15);
  }
  // `others` players on both boards, the player `position`th on the happy
  // score only.
  void Seed(int others, int position) {
    std::vector<cloud::BackendCore::SeedPlayer> seeds;
    for (int i = 0; i < others; ++i) {
      seeds.push_back({"seed-" + std::to_string(i), "P" + std::to_string(i),
                       {{"HappyScore", 5000 - i * 10}, {"PvPScore", 900 - i}}});
    }
    local->core()->AddPlayers(seeds);
    // Seeds stand 10 points apart and the extra 5 puts the player between two of them, with no
    // tie. Position 12 gives 4885, below seed 11 at 4890 and above seed 12 at 4880, so twelve
    // players are ahead and the rank shown is 13.
    local->core()->SetStatistic(shell::UseProfile::Current().PlayFabId(), "HappyScore", 5000 - position * 10 + 5);
  }
  // Null when Setup gives no popup; the test asserts on that before using the box.
  LeaderBoardHappyScoreBox* Open() {
    LeaderBoardHappyScoreBox* box = LeaderBoardHappyScoreBox::Setup();
    if (box) box->Show();
    return box;
  }
  // The own row and the list load separately, each with its own loading object, so both have to be
  // hidden before either is read.
  bool Done(LeaderBoardHappyScoreBox& box) {
    return !box.laybelInfoPlayerHappyScore->loadingObj->activeSelf() &&
           !box.laybelLeaderBoardHappyScore->loadingObj->activeSelf();
  }
  // Once the panel has scaled in, as a player would.
  bool TapClose(LeaderBoardHappyScoreBox& box) {
    run.Advance(0.6);
    return run.app().Tap(&box.closeBtn->object());
  }
  // Adds up both ways a click can be played, as a one-shot or as a started sound. The total covers
  // the whole run, so callers compare it with an earlier reading.
  int clicks() {
    engine::NullAudioBackend& sounds = *run.engine().audio().recorder();
    return static_cast<int>(sounds.EventsOf(engine::AudioEvent::kOneShot, "click").size() +
                            sounds.EventsOf(engine::AudioEvent::kPlay, "click").size());
  }

  GameRun run;
  cloud::LocalCloudClient* local = nullptr;
  test_support::CountingCloudClient* calls = nullptr;
};

class HappyScoreRankingTest : public ::testing::Test {
 protected:
  test_support::TempFolder folder{"happy-ranking"};
  test_support::LogCapture log;
};

TEST_F(HappyScoreRankingTest, EachOpeningListsTheHappyScoreFromTheTopWithTheOwnRow) {
  RankingRun game(folder.path());
  ASSERT_TRUE(game.Start());
  game.Seed(40, 12);
  LeaderBoardHappyScoreBox* box = game.Open();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(game.run.FramesUntil([&] { return game.Done(*box); }, 10));

  // Held by reference through the second opening, so later checks see the same shared list after
  // it has been refilled.
  const BoardShared& happy = BoardShared::Of(game.run.engine(), BoardKind::HappyScore);
  // The 40 seeded players and the player.
  ASSERT_EQ(happy.lsSmartList.size(), 41u);
  EXPECT_EQ(happy.lsSmartList.front().name, "P0");
  EXPECT_EQ(happy.lsSmartList.front().score, 5000);
  EXPECT_TRUE(BoardShared::Of(game.run.engine(), BoardKind::PvP).lsSmartList.empty()) << "the duel board is not asked";
  online::LaybelInfoPlayer* me = box->laybelInfoPlayerHappyScore.get();
  EXPECT_EQ(me->tvRank->text, "13");
  EXPECT_EQ(me->tvScore->text, std::to_string(5000 - 12 * 10 + 5));
  EXPECT_EQ(me->laybelInfo, online::TypeLableInfoPlayer::Player);

  // The list's rows take the popup's medals.
  online::LaybelInfoPlayer* top = nullptr;
  // Only the cells now active are searched, and the row is picked by its rank text rather than by
  // its place among them.
  for (engine::Object* cell : box->laybelLeaderBoardHappyScore->scroller->ActiveCells()) {
    online::LaybelInfoPlayer* row = cell->GetComponent<online::LaybelInfoPlayer>();
    if (row && row->tvRank->text == "1") top = row;
  }
  // Without this stop, a missing first row would be a null dereference below.
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->medal->sprite, box->goldMedal);
  EXPECT_EQ(top->tvName->text, "P0");

  // Closing takes it off the stack with the click sound.
  const int clicksBefore = game.clicks();
  ASSERT_TRUE(game.TapClose(*box));
  ASSERT_TRUE(game.run.FramesUntil([&] { return !box->object().activeInHierarchy(); }, 2));
  EXPECT_TRUE(shell::BoxController::Instance().IsEmptyStackBox());
  EXPECT_EQ(game.clicks(), clicksBefore + 1);

  // Opened again after the player climbed: the same popup, from the top,
  // asked again, with the own row's new place.
  box->laybelLeaderBoardHappyScore->scroller->JumpToDataIndex(30);
  // Above the best seed's 5000, so the player moves from 13th to first.
  game.local->core()->SetStatistic(shell::UseProfile::Current().PlayFabId(), "HappyScore", 6000);
  const int reads = game.calls->count("GetLeaderboard");
  EXPECT_EQ(game.Open(), box);
  // Checked before any frame runs. It also means the wait below cannot pass at once on the first
  // opening's finished state.
  EXPECT_TRUE(box->laybelInfoPlayerHappyScore->loadingObj->activeSelf()) << "the own row waits for its place";
  ASSERT_TRUE(game.run.FramesUntil([&] { return game.Done(*box); }, 10));
  // Exactly one more board read for the whole opening, the own row included.
  EXPECT_EQ(game.calls->count("GetLeaderboard"), reads + 1);
  // Appending to the old rows would give 82.
  EXPECT_EQ(happy.lsSmartList.size(), 41u) << "the earlier rows cleared";
  // Means something only because the list was moved to row 30 before reopening.
  EXPECT_EQ(box->laybelLeaderBoardHappyScore->scroller->firstVisibleIndex(), 0);
  // The row pointer from the first opening still serves, as the same popup came back.
  EXPECT_EQ(me->tvRank->text, "1");
  EXPECT_EQ(me->tvScore->text, "6000");

  // One close listener however often it opened.
  const int clicksAgain = game.clicks();
  ASSERT_TRUE(game.TapClose(*box));
  ASSERT_TRUE(game.run.FramesUntil([&] { return !box->object().activeInHierarchy(); }, 2));
  // A listener added on each opening would make this tap click twice.
  EXPECT_EQ(game.clicks(), clicksAgain + 1);
}

}  // namespace
}  // namespace home
