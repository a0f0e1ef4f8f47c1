/*
 * Drives two backend clients through blocking calls and checks what one player can see and change
 * of another's data. Each TwoPlayers method wraps a client method in a lambda and hands it to
 * Call, which goes through CallAndWait: the request starts, `pump` runs until a callback has
 * stored a reply, and the reply comes back as a plain value. CheckWhatBMayDoToA logs both players
 * in, writes A's records, score and name, then runs its cases in order over that shared backend
 * state, so what one case writes is still there for the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/cloud_client.h"

namespace test_support {

// Runs one backend call and pumps until it has answered; nothing when it
// never answered (a failure of the test already).
template <typename Result, typename Start>
std::optional<cloud::Reply<Result>> CallAndWait(Start start, const std::function<bool(std::function<bool()>)>& pump) {
  // The outer optional stays empty until a callback runs, so an error reply ends the wait just as
  // a success does. It is shared because a callback may outlive this call: an answer arriving
  // after a time-out then still writes to live memory.
  auto reply = std::make_shared<std::optional<cloud::Reply<Result>>>();
  start([reply](const Result& result) { *reply = cloud::Reply<Result>::Of(result); },
        [reply](const cloud::CloudError& error) { *reply = cloud::Reply<Result>::Fail(error); });
  // A time-out is recorded as a non-fatal failure, so the caller carries on and has to handle the
  // empty result.
  if (!pump([reply] { return reply->has_value(); })) {
    ADD_FAILURE() << "the backend never answered";
    return std::nullopt;
  }
  return *reply;
}

// Two players of one backend, A and B, each on their own client; `pump`
// steps the game until its condition holds (false at a time-out).
struct TwoPlayers {
  cloud::CloudClient& a;
  cloud::CloudClient& b;
  std::function<bool(std::function<bool()>)> pump;

  // `Result` appears in no parameter and has to be spelled out by the caller. A missing answer is
  // turned into a kUnknown error reply, so callers test ok() alone and need no separate time-out
  // path.
  template <typename Result, typename Start>
  cloud::Reply<Result> Call(Start start) {
    auto reply = CallAndWait<Result>(start, pump);
    return reply ? *reply : cloud::Reply<Result>::Fail({cloud::ErrorCode::kUnknown, "no answer"});
  }
  cloud::Reply<cloud::LoginResult> Login(cloud::CloudClient& client, const std::string& customId) {
    // Capturing the arguments by reference works because CallAndWait invokes the lambda before
    // Login returns; the wrappers below rely on the same.
    return Call<cloud::LoginResult>([&](auto ok, auto fail) { client.LoginWithCustomId({customId, true}, ok, fail); });
  }
  cloud::Reply<cloud::GetUserDataResult> Read(cloud::CloudClient& client, cloud::GetUserDataRequest request) {
    return Call<cloud::GetUserDataResult>([&](auto ok, auto fail) { client.GetUserData(request, ok, fail); });
  }
  cloud::Reply<cloud::UpdateUserDataResult> Write(cloud::CloudClient& client, cloud::UpdateUserDataRequest request) {
    return Call<cloud::UpdateUserDataResult>([&](auto ok, auto fail) { client.UpdateUserData(request, ok, fail); });
  }
  cloud::Reply<cloud::UpdatePlayerStatisticsResult> Post(cloud::CloudClient& client, std::string name, int32_t value) {
    return Call<cloud::UpdatePlayerStatisticsResult>([&](auto ok, auto fail) {
      client.UpdatePlayerStatistics({{cloud::StatisticUpdate{name, value}}}, ok, fail);
    });
  }
  cloud::Reply<cloud::Empty> Rename(cloud::CloudClient& client, std::string name) {
    return Call<cloud::Empty>([&](auto ok, auto fail) {
      // This call's success callback takes no argument while CallAndWait expects a result, so the
      // adapter supplies an Empty. It copies `ok`, which may run after this lambda has returned.
      client.UpdateUserTitleDisplayName({name}, [ok] { ok(cloud::Empty{}); }, fail);
    });
  }
  cloud::Reply<cloud::GetLeaderboardResult> Top(cloud::CloudClient& client, std::string name) {
    return Call<cloud::GetLeaderboardResult>([&](auto ok, auto fail) {
      client.GetLeaderboard({name, 0, 100, cloud::ProfileConstraints{true, true, true}}, ok, fail);
    });
  }
  // `client` does the asking and `whose` is the player asked about; they may differ, as when B
  // asks for the board around A.
  cloud::Reply<cloud::GetLeaderboardResult> Around(cloud::CloudClient& client, std::string name, std::string whose) {
    return Call<cloud::GetLeaderboardResult>([&](auto ok, auto fail) {
      client.GetLeaderboardAroundPlayer({name, 10, whose, {}}, ok, fail);
    });
  }
};

// Gives the first row of that player, or null both for a failed reply and for a player not on the
// board. The pointer leads into `board`, so keep the reply in a variable for as long as the row is
// used.
inline const cloud::PlayerLeaderboardEntry* RowOf(const cloud::Reply<cloud::GetLeaderboardResult>& board,
                                                  const std::string& playerId) {
  if (!board.ok()) return nullptr;
  for (const cloud::PlayerLeaderboardEntry& row : board.result->leaderboard) {
    if (row.playFabId == playerId) return &row;
  }
  return nullptr;
}

// What B may do to A: read only the public fields of A's main record, see A
// on the boards, and write nothing of A's: every write B makes lands on B.
inline void CheckWhatBMayDoToA(TwoPlayers& players) {
  auto loginA = players.Login(players.a, "player-a");
  auto loginB = players.Login(players.b, "player-b");
  // Fatal, because the next lines read both results. It leaves this function only; the caller's
  // own code goes on.
  ASSERT_TRUE(loginA.ok() && loginB.ok());
  const std::string a = loginA.result->playerId;
  EXPECT_TRUE(loginA.result->sessionTicket.empty()) << "the game never holds the session ticket";
  const std::string mainRecord =
      R"({"namePlayer":"Alice","linkAvatar":"https://pictures.example/a.png","flagLink":"f","idAvatarLocal":2,)"
      R"("scorePVP":50,"currentLevel":80,"linkedId":"a-device-secret"})";
  // Both records are written in one kPublic request, so the cases below show that the home record
  // stays hidden from B even though it was written as public.
  ASSERT_TRUE(players.Write(players.a, {{{"DATA_NORMAL_PLAYER", mainRecord}, {"HOME_DECOR_PLAYER_DATA", R"({"coin":9})"}},
                                        {},
                                        cloud::UserDataPermission::kPublic})
                  .ok());
  ASSERT_TRUE(players.Post(players.a, "PvPScore", 50).ok());
  ASSERT_TRUE(players.Rename(players.a, "Alice").ok());

  struct Case {
    const char* what;
    std::function<void()> check;
  };
  const std::vector<Case> table = {
      {"read A's records: the main record's public fields, nothing else",
       [&] {
         // No record is named here, and the size check shows that the home record is left out
         // without turning the reply into an error.
         auto seen = players.Read(players.b, {a, {}});
         ASSERT_TRUE(seen.ok()) << seen.error.message;
         ASSERT_EQ(seen.result->data.size(), 1u);
         // The text is compared exactly, field order included. Of the seven fields written,
         // currentLevel and linkedId must be gone and the other five kept as they were.
         EXPECT_EQ(seen.result->data.at("DATA_NORMAL_PLAYER").value,
                   R"({"namePlayer":"Alice","linkAvatar":"https://pictures.example/a.png","flagLink":"f",)"
                   R"("idAvatarLocal":2,"scorePVP":50})");
       }},
      {"read A's home record by name: nothing",
       [&] {
         auto seen = players.Read(players.b, {a, {"HOME_DECOR_PLAYER_DATA"}});
         ASSERT_TRUE(seen.ok());
         EXPECT_TRUE(seen.result->data.empty());
       }},
      {"write the main record: lands on B, A's stays",
       [&] {
         ASSERT_TRUE(players.Write(players.b, {{{"DATA_NORMAL_PLAYER", R"({"namePlayer":"Mallory"})"}}, {}}).ok());
         // A reads its own record back, so the whole text is expected, linkedId included, unlike
         // the cut-down one B sees.
         auto own = players.Read(players.a, {});
         ASSERT_TRUE(own.ok());
         EXPECT_EQ(own.result->data.at("DATA_NORMAL_PLAYER").value, mainRecord);
       }},
      {"post a statistic and a name: B's own row, A's stays",
       [&] {
         ASSERT_TRUE(players.Post(players.b, "PvPScore", 1'000'000).ok());
         ASSERT_TRUE(players.Rename(players.b, "Mallory").ok());
         auto board = players.Top(players.b, "PvPScore");
         // Both row pointers lead into `board`, which therefore has to stay in scope until the
         // last check.
         const cloud::PlayerLeaderboardEntry* rowA = RowOf(board, a);
         ASSERT_NE(rowA, nullptr) << "B sees A on the board";
         EXPECT_EQ(rowA->statValue, 50);
         EXPECT_EQ(rowA->displayName, "Alice");
         ASSERT_TRUE(rowA->profile);
         EXPECT_EQ(rowA->profile->displayName.value_or(""), "Alice");
         const cloud::PlayerLeaderboardEntry* rowB = RowOf(board, loginB.result->playerId);
         ASSERT_NE(rowB, nullptr);
         EXPECT_EQ(rowB->statValue, 1'000'000);
       }},
      {"read the board around A",
       [&] {
         auto around = players.Around(players.b, "PvPScore", a);
         // A failed reply gives null from RowOf too, so this one check covers both the call and
         // A's presence.
         ASSERT_NE(RowOf(around, a), nullptr);
       }},
  };
  // A fatal failure inside a case returns from that case's lambda only, so the remaining cases
  // still run; the trace names the case in any failure reported meanwhile.
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

}  // namespace test_support
