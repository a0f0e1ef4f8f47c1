// The duel board and the player's own row in the lobby's panel, over the
// embedded backend seeded with other players: how many rows it lists,
// where the own row lands, the medals by place, and a board whose backend
// keeps failing.
#include "online/leaderboard/laybel_leader_board.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "online/leaderboard/leader_board_pvp_box.h"
#include "online/player_data.h"
#include "platform/engine/data/json.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "support/failing_cloud_client.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace online {
namespace {

using app::testing::GameRun;

// The game is wired to an embedded backend wrapped in a client that can be told to fail. Both
// layers are reached later through raw pointers, since ownership goes first to the wrapper and
// then to Install. Calls made through local go past the wrapper, so seeding neither fails nor
// shows up in client's counts.
struct BoardRun {
  explicit BoardRun(const std::filesystem::path& folder) : run(folder) {
    auto embedded = std::make_unique<cloud::LocalCloudClient>(run.engine());
    // Each raw pointer has to be taken before its unique_ptr is moved on; afterwards the local
    // variable is empty.
    local = embedded.get();
    auto failing = std::make_unique<test_support::FailingCloudClient>(std::move(embedded));
    client = failing.get();
    cloud::CloudClient::Install(run.engine(), std::move(failing));
    run.cloud = local;
  }
  // Waits for the login as well as the scene, because Seed files the player's score under
  // PlayFabId and would otherwise write it to an empty id.
  bool Start() {
    run.Start();
    return run.FramesUntil([&] {
      return run.scene() == "GamePlay" && !shell::SceneFader::IsFading() &&
             !shell::UseProfile::Current().PlayFabId().empty();
    }, 15);
  }
  // `others` players above and below, with the player at `position`.
  void Seed(int others, int position) {
    // The others score 100000, 99990, 99980 and so on, ten points apart, so no two tie.
    std::vector<cloud::BackendCore::SeedPlayer> seeds;
    for (int i = 0; i < others; ++i) {
      seeds.push_back({"seed-" + std::to_string(i), "P" + std::to_string(i), {{"PvPScore", 100000 - i * 10}}});
    }
    local->core()->AddPlayers(seeds);
    // The extra 5 puts the player between two seeds. With position 10 the score is 99905: seeds 0
    // to 9 hold 99910 or more, seed 10 holds 99900, so exactly ten players are above and the shown
    // rank is 11.
    local->core()->SetStatistic(shell::UseProfile::Current().PlayFabId(), "PvPScore", 100000 - position * 10 + 5);
  }
  // Call this after seeding and arming, so that the panel's first requests already meet the
  // prepared board. It also sets box, which Done dereferences.
  LeaderBoardPvPBox* Panel() {
    engine::Object* canvas = run.engine().CreateObject("Lobby");
    box = BuildLeaderBoardPvPBox(*canvas);
    box->Init();
    return box;
  }
  // The own row and the list load independently, so both indicators have to be off. When the board
  // keeps failing this never becomes true, because the list's indicator stays on.
  bool Done() {
    LaybelInfoPlayer* me = box->laybelMe.get();
    return !me->loadingObj->activeSelf() && !box->laybelLeaderBoard->loadingObj->activeSelf();
  }
  BoardShared& board() { return BoardShared::Of(run.engine(), BoardKind::PvP); }

  // Declared first because the constructor body needs its engine to build and install the clients.
  GameRun run;
  cloud::LocalCloudClient* local = nullptr;
  test_support::FailingCloudClient* client = nullptr;
  LeaderBoardPvPBox* box = nullptr;
};

class LeaderBoardListTest : public ::testing::Test {
 protected:
  test_support::TempFolder folder{"pvp-board"};
  test_support::LogCapture log;
};

TEST_F(LeaderBoardListTest, RowsListedAndTheOwnRowsRankAsOneTable) {
  // Expected rows are the others plus the player, cut at 100: 30 others give 31 rows, 130 others
  // give 100. The expected start position is 100 after a full page and 0 after a shorter or failed
  // one.
  struct Case {
    const char* what;
    int others;
    int position;  // zero-based place of the player
    bool boardFails;
    size_t rows;
    int startPosition;
    std::string ownRank;
  };
  const Case cases[] = {
      {"under 100 players", 30, 10, false, 31, 0, "11"},
      {"100 and more: the top 100 only", 130, 59, false, 100, 100, "60"},
      {"the 101st: past the list", 130, 100, false, 100, 100, "101"},
      {"the 102nd: shown from its position", 130, 101, false, 100, 100, "102"},
      {"a board failed eleven times: the own position still shows", 30, 5, true, 0, 0, "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own folder and game, so players seeded for one case can't be counted in
    // the next.
    test_support::TempFolder own{"pvp-board-case"};
    BoardRun game(own.path());
    ASSERT_TRUE(game.Start());
    game.Seed(c.others, c.position);
    // With 0 the failures don't run out: all eleven requests below fail. The last test in this
    // file passes 1 and gets a single failure.
    if (c.boardFails) game.client->Arm("GetLeaderboard", 0);
    LeaderBoardPvPBox* box = game.Panel();
    if (c.boardFails) {
      // Only the own row is waited for, as the list never finishes loading here. The long limit
      // leaves time for the ten repeats.
      ASSERT_TRUE(game.run.FramesUntil([&] { return !box->laybelMe->loadingObj->activeSelf(); }, 60));
      EXPECT_EQ(game.client->count("GetLeaderboard"), 11) << "the first request and ten more";
      EXPECT_TRUE(box->laybelLeaderBoard->loadingObj->activeSelf());
      EXPECT_FALSE(game.board().isRequesting);
      // Ten more seconds without a twelfth request show that the repeats have ended and are not
      // merely pausing.
      game.run.Advance(10);
      EXPECT_EQ(game.client->count("GetLeaderboard"), 11);
    } else {
      ASSERT_TRUE(game.run.FramesUntil([&] { return game.Done(); }, 10));
      EXPECT_EQ(game.client->count("GetLeaderboard"), 1);
    }
    EXPECT_EQ(game.board().lsSmartList.size(), c.rows);
    EXPECT_EQ(box->laybelLeaderBoard->_totalStartPosition, c.startPosition);
    // The own rank is expected even when each GetLeaderboard call fails, so it can't depend on the
    // list's answer.
    EXPECT_EQ(box->laybelMe->tvRank->text, c.ownRank);
    EXPECT_EQ(box->laybelMe->tvScore->text, std::to_string(100000 - c.position * 10 + 5));
    if (c.rows > 0) {
      // Ranks in the data count from 0, while the text on a row counts from 1.
      EXPECT_EQ(game.board().lsSmartList.front().rank, 0);
      EXPECT_EQ(box->laybelLeaderBoard->scroller->firstVisibleIndex(), 0) << "the view starts at the top";
    }
    // Scrolling to the end asks for no second page.
    if (ui::ScrollList* list = box->laybelLeaderBoard->scroller.get(); list && c.rows > 0) {
      list->JumpToDataIndex(static_cast<int>(c.rows) - 1);
      game.run.Frames(5);
      EXPECT_EQ(game.client->count("GetLeaderboard"), c.boardFails ? 11 : 1);
    }
  }
}

TEST_F(LeaderBoardListTest, MedalsAndColoursByPlaceAndPlainNames) {
  BoardRun game(folder.path());
  ASSERT_TRUE(game.Start());
  LeaderBoardPvPBox* box = game.Panel();
  box->goldMedal = "medal_gold";
  LaybelInfoPlayer* row = box->laybelMe.get();
  // The panel built this as the player's own row; changing its kind makes it behave as a list row
  // for the checks below.
  row->laybelInfo = TypeLableInfoPlayer::OtherPlayer;
  struct Case {
    int rank;
    std::string medal;
    bool medalShown;
  };
  for (const Case& c : {Case{0, "medal_gold", true}, Case{1, "medal_silver", true}, Case{2, "medal_silver", true},
                        Case{3, "", false}}) {
    SCOPED_TRACE(c.rank);
    // Place 0 takes the sprite set on the box above, 1 and 2 share the silver one, and 3 gets an
    // empty sprite with zero alpha.
    row->InitState({"FR", "", "<b>Mallory</b>", "id", c.rank, 7});
    EXPECT_EQ(row->tvRank->text, std::to_string(c.rank + 1));
    EXPECT_EQ(row->medal->sprite, c.medal);
    EXPECT_EQ(row->medal->color.a > 0, c.medalShown);
    EXPECT_EQ(row->tvRank->color.b == 0, c.rank <= 2) << "podium ranks are yellow";
    EXPECT_EQ(row->tvName->text, "<b>Mallory</b>");
    // With rich text off, markup inside a player's name is displayed as typed and can't restyle
    // the row.
    EXPECT_FALSE(row->tvName->richText);
  }
  EXPECT_EQ(row->bgLableNew->color.a, 0);

  // The frame comes from the ladder's rung of the score; a score on no
  // rung (the happy score read on the duel ladder) shows none.
  auto& frames = LeaderBoardFrames::Of(game.run.engine()).frameOf;
  ASSERT_TRUE(frames) << "the app installs the lookup";
  // frames is a reference, so this replaces the lookup the rows themselves use. A score of 500
  // gets a frame and 5000 gets none.
  frames = [](int score) -> std::optional<std::string> {
    if (score > 1000) return std::nullopt;
    return std::string("frame_rank_1");
  };
  row->SetInfoRank(4, 500);
  EXPECT_TRUE(row->frames->enabled());
  EXPECT_EQ(row->frames->sprite, "frame_rank_1");
  row->SetInfoRank(4, 5000);
  EXPECT_FALSE(row->frames->enabled());
  EXPECT_TRUE(row->avatarSprite->object().activeInHierarchy()) << "the built-in avatar shows with no frame and no picture";
  row->laybelInfo = TypeLableInfoPlayer::Player;
  row->SetUpLaybel(3);
  EXPECT_EQ(row->headlabelNew->color, engine::Color::Bytes(255, 173, 17, 255));
  row->SetUpLaybel(0);
  EXPECT_EQ(row->headlabelNew->color, engine::Color::Bytes(255, 223, 17, 255));
}

TEST_F(LeaderBoardListTest, OnlyTwoCapitalLettersMakeAFlagAddress) {
  BoardRun game(folder.path());
  ASSERT_TRUE(game.Start());
  EXPECT_NE(FlagAddressOf("FR").find("FR"), std::string::npos);
  // "F/" and "%2" have the right length, so a length check alone would let them through into the
  // address.
  for (const char* bad : {"", "fr", "F", "FRA", "../", "F/", "%2"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FlagAddressOf(bad), "");
  }
}

TEST_F(LeaderBoardListTest, ARowFilledFromAnotherPlayersRecordTakesOnlyTheLastAnswerItAskedFor) {
  BoardRun game(folder.path());
  ASSERT_TRUE(game.Start());
  // Creates an account directly in the backend and stores a main record carrying the given name.
  // Starting from a default PlayerData keeps the remaining members present; the result is the
  // player id that GetOtherUserData takes.
  auto player = [&](const std::string& customId, const std::string& name) {
    cloud::Reply<cloud::LoginResult> login = game.local->core()->LoginWithCustomId({customId, true});
    EXPECT_TRUE(login.ok());
    engine::Json record = engine::Json::parse(PlayerData().ToJson());
    record.update({{"namePlayer", name}, {"linkedId", customId}});
    cloud::UpdateUserDataRequest write;
    write.data["DATA_NORMAL_PLAYER"] = record.dump();
    EXPECT_TRUE(game.local->core()->UpdateUserData(login.result->sessionTicket, write).ok());
    return login.ok() ? login.result->playerId : std::string();
  };
  const std::string alice = player("alice-device", "Alice");
  const std::string bob = player("bob-device", "<i>Bob</i>");
  engine::Object* object = game.run.engine().resources().Instantiate(kPvPRowTemplate);
  ASSERT_NE(object, nullptr);
  LaybelInfoPlayer* row = object->GetComponent<LaybelInfoPlayer>();
  ASSERT_NE(row, nullptr);

  row->GetOtherUserData(bob);
  // The id is set at once, while the name arrives some frames later.
  EXPECT_EQ(row->playFabId, bob);
  ASSERT_TRUE(game.run.FramesUntil([&] { return row->tvName->text == "<i>Bob</i>"; }, 3));
  EXPECT_FALSE(row->tvName->richText);

  // Recycled for a list row before the answer: the answer changes nothing.
  row->GetOtherUserData(alice);
  // Refilling the row while alice's answer is still due must make that answer stale, or Carol's
  // row would turn into Alice's.
  row->InitState({"", "", "Carol", "carol", 4, 10});
  game.run.Frames(5);
  EXPECT_EQ(row->tvName->text, "Carol");

  // Hidden before the answer: the same.
  row->GetOtherUserData(alice);
  // The row stays hidden while the answer arrives, and the name is checked only after it is active
  // again.
  object->SetActive(false);
  game.run.Frames(5);
  object->SetActive(true);
  EXPECT_EQ(row->tvName->text, "Carol");

  // A failed read is logged and leaves the row as it is.
  game.client->Arm("GetUserData", 1);
  row->GetOtherUserData(alice);
  game.run.Frames(3);
  EXPECT_EQ(row->tvName->text, "Carol");
  EXPECT_EQ(log.Count("noOk"), 1);

  // The same request now succeeds, which shows that the earlier answers were dropped by the row
  // and that Alice's record itself can be read.
  row->GetOtherUserData(alice);
  ASSERT_TRUE(game.run.FramesUntil([&] { return row->tvName->text == "Alice"; }, 3));
}

}  // namespace
}  // namespace online
