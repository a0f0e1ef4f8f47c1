#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "online/leader_board_iq_box.h"
#include "online/play_fab_leaderboard_member.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/ui/scroll.h"

namespace ui {
class Image;
class RawImage;
class Text;
}  // namespace ui

namespace engine {
class Engine;
}

namespace progression {

// One loaded row of the IQ board.
struct RankingItemDataIQ {
  std::string playfabID;
  std::string name;
  int score = 0;
  int rank = 0;  // 0-based position on the board
  std::string linkAvatar;
  std::string linkFlag;
  std::string contryCode;
};

// One look of a row (first place, second and third, the rest). Names come
// from other players: plain text, capped. Only the newest picture request
// of a look may land, so a recycled cell never shows its old row's picture.
class IQTableSubItem : public engine::Component {
 public:
  static constexpr std::string_view kDefaultAvatar = "UI/Sprite/Avatars/Avatar0";

  // ---- designer values ----
  engine::Ref<ui::Text> numText;
  engine::Ref<ui::Image> avaSprite;
  engine::Ref<ui::RawImage> ava;
  engine::Ref<ui::RawImage> flag;
  engine::Ref<ui::Text> nameText;
  engine::Ref<ui::Text> iqNumText;

  void InitState(const RankingItemDataIQ& row);
  void SetUpAvatar(const std::string& address);
  void SetUpFlag(const std::string& address);
  // Drops the pictures still on their way.
  void ReleaseDownloads();

 private:
  int avatarRequest_ = 0;
  int flagRequest_ = 0;
};

// A cell of the list (or the player's own row under it).
class IQTableItem : public engine::Component {
 public:
  static constexpr int kRowsAroundPlayer = 5;

  // ---- designer values ----
  engine::Ref<IQTableSubItem> top1Item;
  engine::Ref<IQTableSubItem> top3Item;
  engine::Ref<IQTableSubItem> otherItem;
  engine::ObjectRef loadingObj;

  // Shows one look by rank: 0, 1 to 2, the rest.
  void InitState(const RankingItemDataIQ& row);
  void HideAll();
  // The player's own standing, from the rows around the player; without
  // the player among them the row keeps what it showed.
  void InitStatePlayer(std::string_view leaderboardName);

 private:
  int ownRequest_ = 0;
};

// The world list of "IQ_Ranking": pages of 30 loaded as the last loaded row
// comes into view, one page at a time, and the player's own row. A reset
// sends the player's score first and loads half a second later; a page that
// answers after a reset belongs to the old list and is dropped.
class IQLeaderboard : public online::IQLeaderboardBase, public ui::ScrollListDataSource {
 public:
  static constexpr std::string_view kStatistic = "IQ_Ranking";
  static constexpr std::string_view kRowTemplate = "UI/Popups/LeaderBoardIQBox/IQTableItem";
  static constexpr int MAX_RESULTS_COUNT = 30;
  static constexpr float kRowHeight = 110;
  static constexpr double kLoadDelay = 0.5;

  // ---- designer values ----
  engine::Ref<IQTableItem> playerInfo;
  engine::Ref<ui::ScrollList> scroller;
  engine::ObjectRef loadingObj;
  engine::ObjectRef playerItem;

  // ---- run time ----
  int _totalStartPosition = 0;
  bool isRequesting = false;
  std::vector<RankingItemDataIQ> lsSmartList;

  void Init() override;
  void InitState() override;
  void LoadLeaderBoard();
  void GetLeaderBroad(int start);
  void GetLeaderBroadSuccess(const std::vector<online::PlayFabLeaderboardMember>& rows);
  void ScrollerCellViewVisibilityChanged(int dataIndex, bool visible);

  int GetNumberOfCells(ui::ScrollList& list) override;
  float GetCellViewSize(ui::ScrollList& list, int dataIndex) override;
  engine::Object* GetCellView(ui::ScrollList& list, int dataIndex, int cellIndex) override;

 private:
  // Grows at every reset; answers carry the value they were asked under.
  int listEpoch_ = 0;
  engine::TimerHandle loadTimer_;
};

// The templates of the list and its rows.
void RegisterLeaderboardTemplates(engine::Engine& engine);

}  // namespace progression
