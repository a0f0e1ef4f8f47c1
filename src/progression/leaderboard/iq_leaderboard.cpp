/*
 * Runs the IQ ranking: pages of rows are fetched, kept in lsSmartList and handed to a scroll list
 * cell by cell, while the player's own row is fetched separately. Init connects the board to the
 * list, InitState empties it and starts a delayed load, and the answer to each page decides
 * whether reaching the last row asks for another. Page, own-row and picture requests are answered
 * through callbacks, so each carries the counter value it was made under and is ignored once that
 * counter has moved on.
 */
#include "progression/leaderboard/iq_leaderboard.h"

#include <charconv>
#include <utility>

#include "online/n_connection.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/progression_support.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/firebase_config.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/localization/localization.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/context.h"

namespace progression {

namespace {

using engine::Object;

// The statistic of a row, or nothing (with one log line naming the row)
// when it is not a number.
std::optional<int> ParseScore(const online::PlayFabLeaderboardMember& row) {
  int value = 0;
  const char* begin = row.statistic.data();
  const char* end = begin + row.statistic.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text has to be one int. "120" passes; "12a" stops at the a, so ptr is not end; a
  // number too large for int sets ec; an empty text is refused as well.
  if (ec != std::errc() || ptr != end || begin == end) {
    engine::Log::Warning(engine::Log::Line("IQ leaderboard: row ", row.position, " of ", row.id,
                                           " has an unreadable score"));
    return std::nullopt;
  }
  return value;
}

// Puts the country code into the address pattern from remote config, with FLAG_API passed as the
// default. No code gives an empty link, which SetUpFlag shows as no flag.
std::string FlagLinkOf(const std::string& countryCode) {
  if (countryCode.empty()) return {};
  const std::string flags =
      shell::RemoteConfigController::GetStringConfig(shell::FirebaseConfig::FLAG_URL, shell::Config::FLAG_API);
  return shell::FormatText(flags, {countryCode});
}

}  // namespace

// ---- IQTableSubItem ----

void IQTableSubItem::InitState(const RankingItemDataIQ& row) {
  object().SetActive(true);
  // rank counts from 0, so rank 0 is shown as place 1.
  if (ui::Text* num = numText.get()) num->text = std::to_string(row.rank + 1);
  if (ui::Text* name = nameText.get()) {
    // Switched off before the text is set, so that markup in a name is shown as typed.
    name->richText = false;
    name->text = PeerText(row.name);
  }
  if (ui::Text* score = iqNumText.get()) score->text = std::to_string(row.score);
  SetUpAvatar(row.linkAvatar);
  SetUpFlag(row.linkFlag);
}

// Stops no transfer; it only makes the late answers fail their check. A picture asked for as
// request 3 finds the counter at 4 and is dropped.
void IQTableSubItem::ReleaseDownloads() {
  ++avatarRequest_;
  ++flagRequest_;
}

// Shows the built-in avatar at once and turns on the downloaded picture when it arrives. With no
// address or a failed download the built-in one stays.
void IQTableSubItem::SetUpAvatar(const std::string& address) {
  const int request = ++avatarRequest_;
  if (ui::RawImage* picture = ava.get()) {
    picture->texture = nullptr;
    picture->object().SetActive(false);
  }
  if (ui::Image* sprite = avaSprite.get()) sprite->sprite = BuiltInAvatarSprite(kDefaultAvatar);
  // Leaves only after the counter has grown and the old picture is gone, so a row without an
  // avatar can't receive the previous row's.
  if (address.empty()) return;
  // Holds a ref instead of this, because the look may be destroyed before the picture arrives.
  shell::Context::DownloadOrCache(address, true, [self = RefAs<IQTableSubItem>(), request](shell::Texture texture) {
    IQTableSubItem* look = self.get();
    if (!look || look->avatarRequest_ != request || !texture.picture) return;
    if (ui::RawImage* picture = look->ava.get()) {
      picture->texture = texture.picture;
      picture->object().SetActive(true);
    }
  });
}

// Works like SetUpAvatar but has no built-in picture to fall back on: the flag stays hidden until
// a texture arrives.
void IQTableSubItem::SetUpFlag(const std::string& address) {
  const int request = ++flagRequest_;
  ui::RawImage* image = flag.get();
  if (!image) return;
  image->texture = nullptr;
  image->object().SetActive(false);
  if (address.empty()) return;
  shell::Context::DownloadOrCache(address, false, [self = RefAs<IQTableSubItem>(), request](shell::Texture texture) {
    IQTableSubItem* look = self.get();
    ui::RawImage* live = look ? look->flag.get() : nullptr;
    if (!live || look->flagRequest_ != request || !texture.picture) return;
    live->texture = texture.picture;
    live->object().SetActive(true);
  });
}

// ---- IQTableItem ----

void IQTableItem::HideAll() {
  for (engine::Ref<IQTableSubItem>* look : {&top1Item, &top3Item, &otherItem}) {
    if (IQTableSubItem* item = look->get()) {
      // Dropped along with the hiding, so that a picture for the old row can't turn up when this
      // look is used again.
      item->ReleaseDownloads();
      item->object().SetActive(false);
    }
  }
}

void IQTableItem::InitState(const RankingItemDataIQ& row) {
  object().SetActive(true);
  // A recycled cell may still show the look of another rank.
  HideAll();
  // Rank 0 takes top1Item, 1 and 2 take top3Item, and 3 onwards takes otherItem, as would a
  // negative rank.
  IQTableSubItem* look = row.rank == 0 ? top1Item.get() : (row.rank <= 2 && row.rank > 0 ? top3Item.get() : otherItem.get());
  if (look) look->InitState(row);
}

void IQTableItem::InitStatePlayer(std::string_view leaderboardName) {
  const int request = ++ownRequest_;
  // The looks stay visible while the answer is awaited; only their pending pictures are dropped.
  for (engine::Ref<IQTableSubItem>* look : {&top1Item, &top3Item, &otherItem}) {
    if (IQTableSubItem* item = look->get()) item->ReleaseDownloads();
  }
  if (Object* spinner = loadingObj.get()) spinner->SetActive(true);
  online::NConnection::GetLeaderBoardAroundPlayer2(
      leaderboardName, kRowsAroundPlayer,
      [self = RefAs<IQTableItem>(), request](std::vector<online::PlayFabLeaderboardMember> rows) {
        IQTableItem* item = self.get();
        if (!item || item->ownRequest_ != request) return;
        shell::UseProfile profile = shell::UseProfile::Current();
        const std::string me = profile.PlayFabId();
        for (const online::PlayFabLeaderboardMember& row : rows) {
          // The answer also holds the player's neighbours, which are skipped.
          if (row.id != me) continue;
          if (std::optional<int> score = ParseScore(row)) {
            // Score and place come from the server row; name, avatar and flag come from the local
            // profile.
            RankingItemDataIQ own;
            own.playfabID = row.id;
            own.name = profile.NamePlayer();
            own.score = *score;
            own.rank = row.position;
            own.linkAvatar = profile.AvatarLink();
            own.linkFlag = profile.FlagLink();
            item->InitState(own);
          }
          // Reached even when the score can't be read; the row then keeps what it showed.
          break;
        }
        if (Object* spinner = item->loadingObj.get()) spinner->SetActive(false);
      });
}

// ---- IQLeaderboard ----

void IQLeaderboard::Init() {
  // Emptied before the list gets its data source, so the list finds 0 cells. It is given a plain
  // pointer to this board, which must stay alive while the list uses it.
  lsSmartList.clear();
  if (ui::ScrollList* list = scroller.get()) list->SetDataSource(this);
}

void IQLeaderboard::InitState() {
  // Raised first, so that pages asked for before the reset no longer match. Cancelling the timer
  // keeps two quick resets from loading twice.
  ++listEpoch_;
  loadTimer_.Cancel();
  ui::ScrollList* list = scroller.get();
  if (list) {
    if (ui::RectTransform* content = list->content.get()) content->SetAnchoredPosition({0, 0});
    list->StopMovement();
  }
  if (Object* spinner = loadingObj.get()) spinner->SetActive(true);
  if (Object* own = playerItem.get()) own->SetActive(false);
  lsSmartList.clear();
  // A request from before the reset can't clear this flag any more, as its epoch is old.
  isRequesting = false;
  if (list) {
    // Removed before the reload, so that cells changing during it can't start a page load.
    list->cellViewVisibilityChanged = nullptr;
    list->ReloadData();
  }
  _totalStartPosition = 0;
  // Nobody waits for this answer; the delay alone gives the new score time to reach the board
  // before it is read.
  online::NConnection::UpdateIQScore(shell::UseProfile::Current().IQScore(), {});
  loadTimer_ = engine().scheduler().After(kLoadDelay, [self = RefAs<IQLeaderboard>()] {
    if (IQLeaderboard* board = self.get()) board->LoadLeaderBoard();
  });
}

void IQLeaderboard::LoadLeaderBoard() {
  GetLeaderBroad(0);
  if (IQTableItem* own = playerInfo.get()) own->InitStatePlayer(kStatistic);
}

// Doesn't check isRequesting itself; the scroll callback does. When a later page fails, rows and
// start position stay as they were, so the last row coming into view again asks for the same page.
void IQLeaderboard::GetLeaderBroad(int start) {
  isRequesting = true;
  const int epoch = listEpoch_;
  online::NConnection::GetLeaderBoard(
      kStatistic, start, MAX_RESULTS_COUNT,
      [self = RefAs<IQLeaderboard>(), epoch](std::vector<online::PlayFabLeaderboardMember> rows) {
        IQLeaderboard* board = self.get();
        if (board && board->listEpoch_ == epoch) board->GetLeaderBroadSuccess(rows);
      },
      [self = RefAs<IQLeaderboard>(), epoch](const cloud::CloudError&) {
        IQLeaderboard* board = self.get();
        if (board && board->listEpoch_ == epoch) board->isRequesting = false;
      });
}

void IQLeaderboard::GetLeaderBroadSuccess(const std::vector<online::PlayFabLeaderboardMember>& rows) {
  isRequesting = false;
  ui::ScrollList* list = scroller.get();
  // Read before ReloadData, so the list can return to the row the player was looking at.
  const int firstVisible = !list || list->numberOfCells() == 0 ? 0 : std::max(0, list->firstVisibleIndex());
  for (const online::PlayFabLeaderboardMember& row : rows) {
    std::optional<int> score = ParseScore(row);
    if (!score) continue;
    RankingItemDataIQ item;
    item.playfabID = row.id;
    item.name = row.name;
    item.score = *score;
    item.rank = row.position;
    item.linkAvatar = row.linkAvatar.value_or(std::string());
    item.contryCode = row.countryCode.value_or(std::string());
    item.linkFlag = FlagLinkOf(item.contryCode);
    lsSmartList.push_back(std::move(item));
  }
  // Counts the rows as sent, including those skipped for their score, because the next start is a
  // place on the server's board. With 30 sent and 1 skipped, the list grows by 29 but the start by
  // 30.
  const int received = static_cast<int>(rows.size());
  if (list) list->ReloadData();
  // A full page means there may be more. A board of exactly 60 rows takes a third request, whose
  // empty answer ends the paging.
  if (received >= MAX_RESULTS_COUNT) {
    _totalStartPosition += received;
    if (list) {
      list->JumpToDataIndex(firstVisible);
      list->cellViewVisibilityChanged = [self = RefAs<IQLeaderboard>()](Object&, int dataIndex, bool visible) {
        if (IQLeaderboard* board = self.get()) board->ScrollerCellViewVisibilityChanged(dataIndex, visible);
      };
    }
  } else if (list) {
    list->cellViewVisibilityChanged = nullptr;
    // The row just before the first new one; -1 (a short first page) is the top.
    list->JumpToDataIndex(static_cast<int>(lsSmartList.size()) - received - 1);
  }
  if (Object* spinner = loadingObj.get()) spinner->SetActive(false);
  if (Object* own = playerItem.get()) own->SetActive(true);
}

// With 30 rows loaded, index 29 coming into view asks for the page starting at 30. isRequesting
// keeps the same page from being asked for twice.
void IQLeaderboard::ScrollerCellViewVisibilityChanged(int dataIndex, bool visible) {
  if (!visible || isRequesting) return;
  if (static_cast<int>(lsSmartList.size()) == dataIndex + 1) GetLeaderBroad(_totalStartPosition);
}

int IQLeaderboard::GetNumberOfCells(ui::ScrollList&) { return static_cast<int>(lsSmartList.size()); }

float IQLeaderboard::GetCellViewSize(ui::ScrollList&, int) { return kRowHeight; }

// Cells may be reused, so the row is filled in again on each call. An index outside the loaded
// rows returns the cell without filling it.
Object* IQLeaderboard::GetCellView(ui::ScrollList& list, int dataIndex, int) {
  Object* cell = list.GetCellView(kRowTemplate);
  if (!cell) return nullptr;
  if (IQTableItem* item = cell->GetComponent<IQTableItem>();
      item && dataIndex >= 0 && dataIndex < static_cast<int>(lsSmartList.size())) {
    item->InitState(lsSmartList[static_cast<size_t>(dataIndex)]);
  }
  return cell;
}

}  // namespace progression
