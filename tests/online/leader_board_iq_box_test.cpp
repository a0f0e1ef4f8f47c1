// The IQ ranking popup as a player opens it from the features hub: each
// opening on the world tab with the list asked again, the tabs, the way
// back to the hub, and an opening without network.
#include "online/leader_board_iq_box.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/support/game_run.h"
#include "platform/device/device.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/features/feature_box.h"
#include "shell/startup/scene_fader.h"
#include "support/counting_cloud_client.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace online {
namespace {

using app::testing::GameRun;

struct IQBoxRun {
  explicit IQBoxRun(const std::filesystem::path& folder) : run(folder) {
    auto counting = std::make_unique<test_support::CountingCloudClient>(
        std::make_unique<cloud::LocalCloudClient>(run.engine()));
    calls = counting.get();
    cloud::CloudClient::Install(run.engine(), std::move(counting));
  }
  bool Start() {
    run.Start();
    return run.FramesUntil([&] { return run.scene() == "GamePlay" && !shell::SceneFader::IsFading(); }, 15);
  }
  LeaderBoardIQBox* Open() {
    LeaderBoardIQBox* box = LeaderBoardIQBox::Setup();
    if (box) box->Show();
    run.Frames(2);
    return box;
  }
  int boardReads() { return calls->count("GetLeaderboard"); }
  int clicks() {
    engine::NullAudioBackend& sounds = *run.engine().audio().recorder();
    return static_cast<int>(sounds.EventsOf(engine::AudioEvent::kOneShot, "click").size() +
                            sounds.EventsOf(engine::AudioEvent::kPlay, "click").size());
  }
  bool Shown(const engine::ObjectRef& object) { return object.get() && object->activeInHierarchy(); }

  GameRun run;
  test_support::CountingCloudClient* calls = nullptr;
};

class LeaderBoardIQBoxTest : public ::testing::Test {
 protected:
  test_support::TempFolder folder{"iq-box"};
  test_support::LogCapture log;
};

TEST_F(LeaderBoardIQBoxTest, EveryOpeningShowsTheWorldTabAndAsksForTheListAgain) {
  IQBoxRun game(folder.path());
  ASSERT_TRUE(game.Start());
  LeaderBoardIQBox* box = game.Open();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(game.run.FramesUntil([&] { return game.boardReads() >= 1; }, 5));
  const int first = game.boardReads();
  EXPECT_EQ(box->typeRankIQ, TypeRankIQ::World);
  EXPECT_TRUE(game.Shown(box->scrollContent));
  EXPECT_FALSE(box->comingSoonText->object().activeSelf());
  EXPECT_EQ(box->worldTabIcon->sprite, box->activateTabIcon);
  EXPECT_EQ(box->localTabIcon->sprite, box->deactivateTabIcon);

  // The world tab tapped while selected only clicks.
  const int clicks = game.clicks();
  ASSERT_TRUE(game.run.app().Tap(&box->worldBtn->object()));
  game.run.Frames(10);
  EXPECT_EQ(game.clicks(), clicks + 1);
  EXPECT_EQ(game.boardReads(), first);

  // The local tab only says it is coming; tapping it again changes nothing.
  ASSERT_TRUE(game.run.app().Tap(&box->localBtn->object()));
  EXPECT_EQ(box->typeRankIQ, TypeRankIQ::Local);
  EXPECT_TRUE(box->comingSoonText->object().activeSelf());
  EXPECT_FALSE(game.Shown(box->scrollContent));
  EXPECT_EQ(box->localTabIcon->sprite, box->activateTabIcon);
  ASSERT_TRUE(game.run.app().Tap(&box->localBtn->object()));
  EXPECT_EQ(box->typeRankIQ, TypeRankIQ::Local);
  game.run.Frames(10);
  EXPECT_EQ(game.boardReads(), first);

  // Back on the world tab the list is asked again.
  ASSERT_TRUE(game.run.app().Tap(&box->worldBtn->object()));
  ASSERT_TRUE(game.run.FramesUntil([&] { return game.boardReads() > first; }, 5));
  EXPECT_FALSE(box->comingSoonText->object().activeSelf());

  // Closing goes back to the hub.
  ASSERT_TRUE(game.run.app().Tap(&box->closeBtn->object()));
  ASSERT_TRUE(game.run.FramesUntil([] {
    progression::FeatureBox* hub = progression::FeatureBox::instance();
    return hub && hub->object().activeInHierarchy();
  }, 5));
  EXPECT_FALSE(box->object().activeInHierarchy());

  // A second opening, after leaving it on the local tab: the same popup,
  // back on the world tab, asking again.
  box->ShowLocal();
  const int before = game.boardReads();
  EXPECT_EQ(game.Open(), box);
  EXPECT_EQ(box->typeRankIQ, TypeRankIQ::World);
  EXPECT_FALSE(box->comingSoonText->object().activeSelf());
  ASSERT_TRUE(game.run.FramesUntil([&] { return game.boardReads() > before; }, 5));
}

TEST_F(LeaderBoardIQBoxTest, OfflineTheWorldTabStaysEmptyAndTheLocalTabAndBackTriesAgain) {
  IQBoxRun game(folder.path());
  ASSERT_TRUE(game.Start());
  game.run.device->SetOnline(false);
  LeaderBoardIQBox* box = game.Open();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->typeRankIQ, TypeRankIQ::World);
  EXPECT_FALSE(game.Shown(box->scrollContent));
  game.run.Frames(10);
  const int offlineReads = game.boardReads();

  game.run.device->SetOnline(true);
  ASSERT_TRUE(game.run.app().Tap(&box->localBtn->object()));
  ASSERT_TRUE(game.run.app().Tap(&box->worldBtn->object()));
  EXPECT_TRUE(game.Shown(box->scrollContent));
  ASSERT_TRUE(game.run.FramesUntil([&] { return game.boardReads() > offlineReads; }, 5));
}

}  // namespace
}  // namespace online
