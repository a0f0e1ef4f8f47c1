#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/play_fab_leaderboard_member.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/ui/scroll.h"

namespace engine {
class Engine;
}
namespace ui {
class Image;
class RawImage;
class Text;
}  // namespace ui

namespace online {

class PlayerData;

// The two world boards built from the same parts: duels over "PvPScore",
// the home's happy score over "HappyScore".
enum class BoardKind { PvP = 0, HappyScore = 1 };

// One row of a board.
struct RankingItemData {
  std::string contryCode;
  std::string linkAvatar;
  std::string name;
  std::string playfabID;
  int rank = 0;  // zero-based position
  int score = 0;
};
using RankingItemDataHappyScore = RankingItemData;

// The rank frame of a score, from the duel ladder; the app installs it, as
// this folder may not include the duels. Nothing for a score on no rung.
struct LeaderBoardFrames {
  explicit LeaderBoardFrames(engine::Engine&) {}
  static LeaderBoardFrames& Of(engine::Engine& engine);
  std::function<std::optional<std::string>(int score)> frameOf;
};

// What the rows of one board class share in an engine: whether a page
// request is under way and the rows shown. Opening a board clears the rows
// another board of the same class showed.
struct BoardShared {
  bool isRequesting = false;
  std::vector<RankingItemData> lsSmartList;
  // The medals of first place and of second and third, set by the screen
  // that shows the board.
  std::string goldMedal = "medal_gold";
  std::string sliverMedal = "medal_silver";
  static BoardShared& Of(engine::Engine& engine, BoardKind kind);
};

enum class TypeLableInfoPlayer { OtherPlayer = 0, Player = 1 };

// One player's row: rank, medal and colours by place, name (plain text),
// avatar, country flag, score and rank frame. A list row is recycled by the
// list; the own row (laybelInfo Player) sits under it and finds the
// player's own standing. A row that is recycled or hidden drops its picture
// downloads: one that lands later changes nothing.
class LaybelInfoPlayer : public engine::Component {
 public:
  static constexpr std::string_view kDefaultAvatar = "UI/Sprite/Avatars/Avatar0";

  // ---- designer values ----
  BoardKind kind = BoardKind::PvP;
  TypeLableInfoPlayer laybelInfo = TypeLableInfoPlayer::OtherPlayer;
  engine::Ref<ui::Text> tvRank;
  engine::Ref<ui::RawImage> thumnail;
  engine::Ref<ui::Image> avatarSprite;
  engine::Ref<ui::RawImage> flagImg;
  engine::Ref<ui::Image> frames;
  engine::Ref<ui::Text> tvName;
  engine::Ref<ui::Text> tvScore;
  engine::ObjectRef loadingObj;
  engine::Ref<ui::Image> medal;
  engine::Ref<ui::Image> bgLableNew;
  engine::Ref<ui::Image> headlabelNew;
  engine::Color yellow = engine::Color::Bytes(255, 236, 150, 255);
  engine::Color blu = engine::Color::Bytes(170, 220, 255, 255);

  // The player whose record GetOtherUserData asked for last.
  std::string playFabId;

  void Init() {}
  void InitState(const RankingItemData& row);
  void SetInfoRank(int rank, int score);
  void SetUpLaybel(int rank);
  void SetUpInfoPlayer(const PlayerData& record);
  void SetUpInfoPlayer(const std::string& name, const std::string& avatar, const std::string& flag);
  // The player's own standing on `boardName`.
  void InitStateProfileMe(std::string boardName);
  // Name, avatar and flag from another player's main record (the fields
  // any player may read). Only the answer for the player asked for last
  // fills the row; a failure logs "noOk" and leaves the row as it is.
  void GetOtherUserData(std::string id);
  void OnGetOtherUserDataSuccess(const std::optional<PlayerData>& record);
  // Drops the pending picture downloads and record read.
  void CancelDownloads();

 protected:
  void OnHidden() override;

 private:
  int avatarRequest_ = 0;
  int flagRequest_ = 0;
  int ownRequest_ = 0;
  int otherRequest_ = 0;
  engine::RoutineHandle ownWait_;
};
using LaybelInfoPlayerHappyScore = LaybelInfoPlayer;

// A board's list: the first page (at most 100 rows) of its statistic in a
// recycled list view with rows of height 110. A failed request is tried
// again, a little later each time, up to 10 times; after that the board
// stays empty with its loading mark.
class LaybelLeaderBoard : public engine::Component, public ui::ScrollListDataSource {
 public:
  static constexpr int MAX_RESULTS_COUNT = 100;
  static constexpr float kRowHeight = 110;
  static constexpr int kMaxRetries = 10;
  // Seconds before retry n (1-based): n times this, real time.
  static constexpr double kRetryStepSeconds = 0.5;

  // ---- designer values ----
  BoardKind kind = BoardKind::PvP;
  std::string rowTemplate;
  engine::Ref<ui::ScrollList> scroller;
  engine::ObjectRef loadingObj;

  int _totalStartPosition = 0;

  static std::string_view StatisticOf(BoardKind kind) { return kind == BoardKind::PvP ? "PvPScore" : "HappyScore"; }

  int GetNumberOfCells(ui::ScrollList& list) override;
  float GetCellViewSize(ui::ScrollList& list, int dataIndex) override;
  engine::Object* GetCellView(ui::ScrollList& list, int dataIndex, int cellIndex) override;

  void Init();
  void InitState();
  void GetLeaderBroad(int tryCount);
  void GetLeaderBroadSuccess(const std::vector<PlayFabLeaderboardMember>& rows);

  BoardShared& shared();

 private:
  // Changes with every reset, so that answers for an earlier opening drop.
  int generation_ = 0;
  engine::TimerHandle retry_;
};
using LaybelLeaderBoardHappyScore = LaybelLeaderBoard;

// The address of a country's flag, for a code of two capital letters only
// (it comes from other players); empty otherwise.
std::string FlagAddressOf(std::string_view countryCode);

// Templates of the boards' rows and lists.
inline constexpr std::string_view kPvPRowTemplate = "UI/LeaderBoard/LaybelInfoPlayer";
inline constexpr std::string_view kHappyRowTemplate = "UI/LeaderBoard/LaybelInfoPlayerHappyScore";
inline constexpr std::string_view kPvPListTemplate = "UI/LeaderBoard/LaybelLeaderBoard";
inline constexpr std::string_view kHappyListTemplate = "UI/LeaderBoard/LaybelLeaderBoardHappyScore";
void RegisterLeaderBoardTemplates(engine::Engine& engine);

}  // namespace online
