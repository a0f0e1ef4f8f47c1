// The IQ ranking's world list in the real game, opened from the features
// hub, over the local backend seeded with other players.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/leader_board_iq_box.h"
#include "online/login_controller.h"
#include "platform/ui/scroll.h"
#include "platform/ui/text.h"
#include "progression/leaderboard/iq_leaderboard.h"
#include "progression/support/feature_run.h"

namespace progression {
namespace {

using testing::FeatureRun;

constexpr int kOwnScore = 45;

class IQLeaderboardTest : public ::testing::Test {
 protected:
  // Logged in with `players` on the board in all, the player last.
  void Begin(int players) {
    game.Start(5);
    ASSERT_TRUE(game.WaitFor([] { return online::LoginController::IsConnected(); }, 5));
    game.profile().SetIQScore(kOwnScore);
    game.profile().SetNamePlayer("Me");
    cloud::LocalCloudClient& cloud = *game.run().cloud;
    for (int i = 0; i + 1 < players; ++i) {
      const std::string id = cloud.AddPlayer("other-" + std::to_string(i), "Other" + std::to_string(i));
      ASSERT_TRUE(cloud.SetStatistic(id, "IQ_Ranking", 2000 - 10 * i));
    }
  }

  // The hub's ranking door; the popup with its list.
  IQLeaderboard* Open() {
    FeatureBox* hub = game.OpenHub();
    if (!hub || !game.Tap(hub->btnIqRanking)) return nullptr;
    if (!game.WaitFor([] { return online::LeaderBoardIQBox::instance() != nullptr; }, 2)) return nullptr;
    box = online::LeaderBoardIQBox::instance();
    return dynamic_cast<IQLeaderboard*>(box->leaderBoard.get());
  }

  // Scrolls to the end of what is loaded, as far as a fling would.
  void ScrollToEnd(IQLeaderboard& board) {
    ui::ScrollList& list = *board.scroller;
    list.SetScrollPosition(list.scrollSize());
    game.Wait(0.1);
  }

  // The row cell showing a data index, if it is live.
  static IQTableItem* CellOf(IQLeaderboard& board, int dataIndex) {
    for (engine::Object* cell : board.scroller->ActiveCells()) {
      ui::ScrollListCell* tag = cell->GetComponent<ui::ScrollListCell>();
      if (tag && tag->dataIndex == dataIndex) return cell->GetComponent<IQTableItem>();
    }
    return nullptr;
  }
  // The one look a row shows, with its place text.
  static std::string LookOf(IQTableItem& row) {
    std::string out;
    auto add = [&](const engine::Ref<IQTableSubItem>& look, const char* name) {
      if (look->object().activeSelf()) out += std::string(name) + " " + look->numText->text;
    };
    add(row.top1Item, "top1");
    add(row.top3Item, "top3");
    add(row.otherItem, "other");
    return out;
  }

  FeatureRun game;
  online::LeaderBoardIQBox* box = nullptr;
};

TEST_F(IQLeaderboardTest, SeventyFivePlayersLoadInPagesOfThirtyAsTheLastRowShows) {
  Begin(75);
  IQLeaderboard* board = Open();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->loadingObj->activeSelf());
  EXPECT_FALSE(board->playerItem->activeSelf());
  game.Wait(0.4);
  EXPECT_TRUE(board->lsSmartList.empty()) << "the list loads half a second after the score is sent";
  ASSERT_TRUE(game.WaitFor([&] { return board->lsSmartList.size() == 30; }, 2));
  EXPECT_FALSE(board->loadingObj->activeSelf());
  EXPECT_TRUE(board->playerItem->activeSelf());
  EXPECT_TRUE(board->scroller->cellViewVisibilityChanged);
  game.Wait(0.5);
  EXPECT_EQ(board->lsSmartList.size(), 30u) << "nothing more until the last row shows";

  // Places 1, 2-3 and the rest, shown as position + 1.
  ASSERT_NE(CellOf(*board, 0), nullptr);
  EXPECT_EQ(LookOf(*CellOf(*board, 0)), "top1 1");
  EXPECT_EQ(LookOf(*CellOf(*board, 1)), "top3 2");
  EXPECT_EQ(LookOf(*CellOf(*board, 2)), "top3 3");
  EXPECT_EQ(LookOf(*CellOf(*board, 3)), "other 4");
  EXPECT_EQ(CellOf(*board, 3)->otherItem->nameText->text, "Other3");
  EXPECT_EQ(CellOf(*board, 3)->otherItem->iqNumText->text, "1970");

  // The own row comes from the rows around the player: the score the
  // ranking sent on opening, last of 75.
  ASSERT_TRUE(game.WaitFor([&] { return board->playerInfo->otherItem->object().activeSelf(); }, 1));
  EXPECT_EQ(LookOf(*board->playerInfo), "other 75");
  EXPECT_EQ(board->playerInfo->otherItem->nameText->text, "Me");
  EXPECT_EQ(board->playerInfo->otherItem->iqNumText->text, std::to_string(kOwnScore));
  EXPECT_FALSE(board->playerInfo->loadingObj->activeSelf());

  ScrollToEnd(*board);
  ASSERT_TRUE(game.WaitFor([&] { return board->lsSmartList.size() == 60; }, 1));
  ScrollToEnd(*board);
  ASSERT_TRUE(game.WaitFor([&] { return board->lsSmartList.size() == 75; }, 1));
  EXPECT_FALSE(board->scroller->cellViewVisibilityChanged) << "the short page is the last";
  EXPECT_EQ(board->lsSmartList.back().rank, 74);
  EXPECT_EQ(board->lsSmartList.back().playfabID, game.run().cloud->playerId());
  ScrollToEnd(*board);
  game.Wait(0.5);
  EXPECT_EQ(board->lsSmartList.size(), 75u);
  EXPECT_FALSE(board->isRequesting);
}

TEST_F(IQLeaderboardTest, AnEmptyThirdPageEndsTheListAndAShortFirstPageStaysAtTheTop) {
  Begin(60);
  IQLeaderboard* board = Open();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(game.WaitFor([&] { return board->lsSmartList.size() == 30; }, 2));
  ScrollToEnd(*board);
  ASSERT_TRUE(game.WaitFor([&] { return board->lsSmartList.size() == 60; }, 1));
  ScrollToEnd(*board);
  ASSERT_TRUE(game.WaitFor([&] { return !board->scroller->cellViewVisibilityChanged; }, 1));
  EXPECT_EQ(board->lsSmartList.size(), 60u);
  // Jumped to row 59, the last: the view is at the end.
  EXPECT_EQ(board->scroller->lastVisibleIndex(), 59);
}

TEST_F(IQLeaderboardTest, TwelvePlayersMakeOneShortPageShownFromTheTop) {
  Begin(12);
  IQLeaderboard* board = Open();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(game.WaitFor([&] { return board->lsSmartList.size() == 12; }, 2));
  game.Wait(0.1);
  EXPECT_FALSE(board->scroller->cellViewVisibilityChanged);
  EXPECT_EQ(board->scroller->firstVisibleIndex(), 0);
  EXPECT_FLOAT_EQ(board->scroller->scrollPosition(), 0);
}

TEST_F(IQLeaderboardTest, APageAnsweringAfterAResetIsDropped) {
  Begin(75);
  IQLeaderboard* board = Open();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(game.WaitFor([&] { return board->lsSmartList.size() == 30; }, 2));
  game.run().cloud->knobs().SetLatency(2);
  ScrollToEnd(*board);
  ASSERT_TRUE(board->isRequesting) << "the second page is on its way";

  // The player goes to the local tab and back: the list starts over while
  // the old second page is still out.
  game.Wait(0.3);
  ASSERT_TRUE(game.Tap(box->localBtn));
  ASSERT_TRUE(game.Tap(box->worldBtn));
  EXPECT_TRUE(board->lsSmartList.empty());
  EXPECT_TRUE(board->loadingObj->activeSelf());
  game.Wait(2);
  EXPECT_TRUE(board->lsSmartList.empty()) << "the old page belongs to the old list";
  ASSERT_TRUE(game.WaitFor([&] { return !board->lsSmartList.empty(); }, 3));
  game.Wait(3);
  ASSERT_EQ(board->lsSmartList.size(), 30u);
  EXPECT_EQ(board->lsSmartList.front().rank, 0);
  EXPECT_EQ(board->lsSmartList.back().rank, 29);
}

TEST_F(IQLeaderboardTest, OfflineTheWorldTabShowsTheToastAndNoList) {
  Begin(5);
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(game.Tap(hub->btnIqRanking));
  ASSERT_TRUE(game.WaitFor([] { return online::LeaderBoardIQBox::instance() != nullptr; }, 2));
  box = online::LeaderBoardIQBox::instance();
  game.Wait(0.6);
  ASSERT_TRUE(game.Tap(box->localBtn));
  EXPECT_TRUE(box->comingSoonText->object().activeSelf());
  EXPECT_FALSE(box->scrollContent->activeSelf());
  game.run().device->SetOnline(false);
  ASSERT_TRUE(game.Tap(box->worldBtn));
  EXPECT_EQ(game.ToastsOf("s_please_connect_internet"), 1);
  EXPECT_FALSE(box->scrollContent->activeSelf());
  EXPECT_FALSE(box->comingSoonText->object().activeSelf());
}

}  // namespace
}  // namespace progression
