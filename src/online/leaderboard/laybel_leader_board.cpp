/*
 * Loads a world leaderboard page from the backend and paints its rows, the player's own row
 * included. LaybelLeaderBoard requests the page, parses it into the BoardShared of its kind and
 * reloads the scroll list, which calls back for cells that LaybelInfoPlayer fills. The own row
 * asks for its standing separately, then waits for isRequesting to drop so that it can take its
 * rank from the same lsSmartList. Request callbacks hold a reference to their component and a
 * request number, and change nothing once either is out of date. The templates have to be
 * registered before a list or row is instantiated by name.
 */
#include "online/leaderboard/laybel_leader_board.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <utility>

#include "online/n_connection.h"
#include "online/player_data.h"
#include "online/root_records.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/firebase_config.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/context.h"
#include "shell/startup/game_controller.h"

namespace online {
namespace {

using engine::Log;
using engine::Object;

constexpr engine::Color kPodiumRank{1, 0.972549f, 0, 1};

// The built-in avatars a picture address may name.
std::string BuiltInAvatar(const std::string& stem) {
  // Exactly seven characters ending in 0 to 3 pass: "Avatar2" gives "UI/Sprite/Avatars/Avatar2",
  // while "Avatar7" and "Avatar12" fall back to the default, so no other text becomes part of a
  // sprite path.
  if (stem.size() == 7 && stem.rfind("Avatar", 0) == 0 && stem[6] >= '0' && stem[6] <= '3') {
    return "UI/Sprite/Avatars/" + stem;
  }
  return std::string(LaybelInfoPlayer::kDefaultAvatar);
}

// The whole text has to be one int: "120" gives 120, while an empty text, "12.5" (parsing stops at
// the dot, so ptr is not end) or a number too large for int gives nothing.
std::optional<int> ParseScore(const PlayFabLeaderboardMember& row) {
  int value = 0;
  const char* begin = row.statistic.data();
  const char* end = begin + row.statistic.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (begin == end || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Both functions are taken by value because a coroutine keeps its parameters in its own frame;
// references could dangle once the caller has returned and the wait goes on.
engine::Routine WaitThen(std::function<bool()> ready, std::function<void()> done) {
  co_await engine::WaitUntil{std::move(ready)};
  done();
}

}  // namespace

LeaderBoardFrames& LeaderBoardFrames::Of(engine::Engine& engine) { return engine.Extension<LeaderBoardFrames>(); }

// The enum value is the array index, so PvP uses 0 and HappyScore 1, and a further kind needs a
// larger array. The result refers to the stored board itself, so the list and the rows see each
// other's changes.
BoardShared& BoardShared::Of(engine::Engine& engine, BoardKind kind) {
  struct Slot {
    explicit Slot(engine::Engine&) {}
    std::array<BoardShared, 2> boards;
  };
  return engine.Extension<Slot>().boards[static_cast<size_t>(kind)];
}

std::string FlagAddressOf(std::string_view countryCode) {
  // "US" passes; "us", "USA" and an empty code do not. The check comes first because the code is
  // pasted into the address below.
  const bool valid = countryCode.size() == 2 && std::all_of(countryCode.begin(), countryCode.end(), [](char c) {
    return c >= 'A' && c <= 'Z';
  });
  if (!valid) return {};
  const std::string flags =
      shell::RemoteConfigController::GetStringConfig(shell::FirebaseConfig::FLAG_URL, shell::Config::FLAG_API);
  return shell::FormatText(flags, {std::string(countryCode)});
}

// ---- row ----

void LaybelInfoPlayer::InitState(const RankingItemData& row) {
  SetInfoRank(row.rank, row.score);
  // Has to come before SetUpInfoPlayer: the other way round it would outdate the downloads just
  // started. It also drops a pending GetOtherUserData answer, which SetUpInfoPlayer alone would
  // let through to overwrite this player.
  CancelDownloads();
  SetUpInfoPlayer(row.name, row.linkAvatar, FlagAddressOf(row.contryCode));
}

// The rank is zero-based and shown one higher, so rank 0 reads "1". The frame depends on the
// score, while the medal and colours depend on the rank.
void LaybelInfoPlayer::SetInfoRank(int rank, int score) {
  if (ui::Text* text = tvRank.get()) text->text = std::to_string(rank + 1);
  if (ui::Text* text = tvScore.get()) text->text = std::to_string(score);
  if (ui::Image* frame = frames.get()) {
    // The lookup is empty until one is installed, and calling an empty std::function throws, so
    // that case is treated like a score without a frame.
    const auto& lookup = LeaderBoardFrames::Of(engine()).frameOf;
    std::optional<std::string> sprite = lookup ? lookup(score) : std::nullopt;
    // A score on no rung of the ladder shows no frame; the avatar inside
    // it stays.
    frame->SetEnabled(sprite.has_value());
    if (sprite) frame->sprite = *sprite;
  }
  SetUpLaybel(rank);
}

// Ranks 0, 1 and 2 are the podium: 0 takes the gold medal, 1 and 2 share the silver one. Other
// ranks make the medal fully transparent. Each branch sets its values anew, because a recycled row
// still carries the colours of its last player.
void LaybelInfoPlayer::SetUpLaybel(int rank) {
  const bool podium = rank >= 0 && rank <= 2;
  if (ui::Text* text = tvRank.get()) text->color = podium ? kPodiumRank : engine::Color{1, 1, 1, 1};
  if (ui::Image* image = medal.get()) {
    const BoardShared& board = BoardShared::Of(engine(), kind);
    image->sprite = rank == 0 ? board.goldMedal : podium ? board.sliverMedal : std::string();
    image->color = podium ? engine::Color{1, 1, 1, 1} : engine::Color{0, 0, 0, 0};
  }
  if (ui::Image* bg = bgLableNew.get()) {
    bg->color = rank == 0 ? yellow : podium ? blu : engine::Color::Bytes(0, 0, 0, 0);
  }
  // The podium is tested before laybelInfo, so the player's own row at rank 1 gets the podium blue
  // and takes its own colour only from rank 3 on.
  if (ui::Image* head = headlabelNew.get()) {
    if (rank == 0) {
      head->color = engine::Color::Bytes(255, 223, 17, 255);
    } else if (podium) {
      head->color = engine::Color::Bytes(86, 197, 255, 255);
    } else if (laybelInfo == TypeLableInfoPlayer::Player) {
      head->color = engine::Color::Bytes(255, 173, 17, 255);
    } else {
      head->color = engine::Color::Bytes(228, 110, 40, 255);
    }
  }
}

// The record already holds a complete flag address, unlike a list row, whose address InitState
// builds from the country code.
void LaybelInfoPlayer::SetUpInfoPlayer(const PlayerData& record) {
  SetUpInfoPlayer(record.namePlayer, record.linkAvatar, record.flagLink);
}

void LaybelInfoPlayer::SetUpInfoPlayer(const std::string& name, const std::string& avatar, const std::string& flag) {
  if (ui::Text* text = tvName.get()) {
    // Names come from other players: shown as they are, never as markup.
    text->richText = false;
    text->text = name;
  }
  // The callback keeps this number and compares it on arrival. If the row moves on from number 4
  // to 5, the answer that carries 4 is ignored, even when it lands last.
  const int avatarRequest = ++avatarRequest_;
  // The default avatar shows at once and the old picture is hidden, so a reused row does not
  // display the previous player's face while the download runs or after it fails.
  if (ui::Image* sprite = avatarSprite.get()) sprite->sprite = std::string(kDefaultAvatar);
  if (ui::RawImage* picture = thumnail.get()) {
    picture->texture = nullptr;
    picture->object().SetActive(false);
  }
  if (!avatar.empty()) {
    shell::Context::DownloadOrCache(avatar, true, [self = RefAs<LaybelInfoPlayer>(), avatarRequest](shell::Texture t) {
      LaybelInfoPlayer* row = self.get();
      if (!row || row->avatarRequest_ != avatarRequest) return;
      // An answer brings either a picture, laid over the avatar sprite, or the name of a built-in
      // avatar, which replaces the sprite. With neither, the default stays.
      if (t.picture) {
        if (ui::RawImage* picture = row->thumnail.get()) {
          picture->texture = t.picture;
          picture->object().SetActive(true);
        }
      } else if (!t.builtIn.empty()) {
        if (ui::Image* sprite = row->avatarSprite.get()) sprite->sprite = BuiltInAvatar(t.builtIn);
      }
    });
  }
  // Flags count separately from avatars, so the two downloads can finish in any order. The number
  // rises even without an address, which outdates a flag still on its way for the previous player.
  const int flagRequest = ++flagRequest_;
  if (!flag.empty()) {
    shell::Context::DownloadOrCache(flag, false, [self = RefAs<LaybelInfoPlayer>(), flagRequest](shell::Texture t) {
      LaybelInfoPlayer* row = self.get();
      if (!row || row->flagRequest_ != flagRequest || !t.picture) return;
      if (ui::RawImage* picture = row->flagImg.get()) {
        picture->texture = t.picture;
        picture->object().SetActive(true);
      }
    });
  }
}

// Nothing is aborted here: raising the numbers makes the callbacks discard their answers.
// ownRequest_ is left alone, so a lookup of the player's own standing continues.
void LaybelInfoPlayer::CancelDownloads() {
  ++avatarRequest_;
  ++flagRequest_;
  ++otherRequest_;
}

void LaybelInfoPlayer::GetOtherUserData(std::string id) {
  playFabId = id;
  CancelDownloads();
  // Read after CancelDownloads has raised it, which gives this call a number that no earlier read
  // carries.
  const int request = otherRequest_;
  // Another player's read holds only the record's public fields, never a
  // "PLAY_FAB_ID": the answer is known to be theirs by the request alone.
  NConnection::GetData(
      std::move(id),
      [self = RefAs<LaybelInfoPlayer>(), request](std::optional<PlayerData> record) {
        LaybelInfoPlayer* row = self.get();
        if (row && row->otherRequest_ == request) row->OnGetOtherUserDataSuccess(record);
      },
      [](const cloud::CloudError&) { Log::Info("noOk"); });
}

void LaybelInfoPlayer::OnGetOtherUserDataSuccess(const std::optional<PlayerData>& record) {
  if (record) SetUpInfoPlayer(*record);
}

void LaybelInfoPlayer::OnHidden() { CancelDownloads(); }

// Gets the player's position and score from the backend, then settles the rank: a position beyond
// the page is shown at once, any other waits for the list. The loading mark goes only when a rank
// is shown.
void LaybelInfoPlayer::InitStateProfileMe(std::string boardName) {
  CancelDownloads();
  // A wait left from an earlier call would otherwise finish later and paint the older standing.
  ownWait_.Stop();
  if (Object* loading = loadingObj.get()) loading->SetActive(true);
  const int request = ++ownRequest_;
  NConnection::GetLeaderBoardAroundPlayer3(
      boardName, [self = RefAs<LaybelInfoPlayer>(), request](std::optional<PlayFabLeaderboardMember> entry) {
        LaybelInfoPlayer* row = self.get();
        if (!row || row->ownRequest_ != request) return;
        // A player who never posted the statistic has no entry: the row
        // keeps its loading mark.
        if (!entry) return;
        std::optional<int> score = ParseScore(*entry);
        if (!score) {
          Log::Warning("Own leaderboard entry has an unreadable score");
          return;
        }
        const int position = entry->position;
        // Captures by value, since it may run from the waiting routine long after this callback
        // and its entry are gone.
        auto show = [self, score = *score](int rank) {
          LaybelInfoPlayer* live = self.get();
          if (!live) return;
          live->SetInfoRank(rank, score);
          if (std::shared_ptr<PlayerData> main = MainRecord()) {
            main->InitData();
            live->SetUpInfoPlayer(*main);
          }
          if (Object* loading = live->loadingObj.get()) loading->SetActive(false);
        };
        // The list holds at most 100 rows, so waiting for it could not help here: position 250 is
        // shown right away as "251".
        if (position > LaybelLeaderBoard::MAX_RESULTS_COUNT) {
          show(position);
          return;
        }
        const BoardKind kind = row->kind;
        // The list and the own standing come from two requests that may finish in either order.
        // Waiting until isRequesting drops means the rows searched below are complete.
        row->ownWait_ = row->StartRoutine(WaitThen(
            [self, kind] {
              LaybelInfoPlayer* live = self.get();
              return live && !BoardShared::Of(live->engine(), kind).isRequesting;
            },
            [self, kind, position, show] {
              LaybelInfoPlayer* live = self.get();
              if (!live) return;
              const std::string me = shell::UseProfile::Current().PlayFabId();
              // The list's rank wins over the position, so both places on screen agree even if
              // standings shifted between the two requests.
              const std::vector<RankingItemData>& rows = BoardShared::Of(live->engine(), kind).lsSmartList;
              auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const RankingItemData& r) { return r.playfabID == me; });
              // Not among the rows shown (a list that failed, or a place
              // just past it): the position the backend gave is the rank.
              show(found != rows.end() ? found->rank : position);
            }));
      });
}

// ---- list ----

BoardShared& LaybelLeaderBoard::shared() { return BoardShared::Of(engine(), kind); }

int LaybelLeaderBoard::GetNumberOfCells(ui::ScrollList&) { return static_cast<int>(shared().lsSmartList.size()); }

float LaybelLeaderBoard::GetCellViewSize(ui::ScrollList&, int) { return kRowHeight; }

Object* LaybelLeaderBoard::GetCellView(ui::ScrollList& list, int dataIndex, int) {
  Object* cell = list.GetCellView(rowTemplate);
  if (!cell) return nullptr;
  const std::vector<RankingItemData>& rows = shared().lsSmartList;
  // The index is checked against the current rows because the list is shared by kind and can be
  // cleared by another board; a cell outside it is returned unfilled.
  if (LaybelInfoPlayer* row = cell->GetComponent<LaybelInfoPlayer>();
      row && dataIndex >= 0 && dataIndex < static_cast<int>(rows.size())) {
    row->InitState(rows[static_cast<size_t>(dataIndex)]);
  }
  return cell;
}

void LaybelLeaderBoard::Init() {
  // The list asks this object for its count, heights and cells, so it has to be connected before
  // InitState calls ReloadData.
  if (ui::ScrollList* list = scroller.get()) list->SetDataSource(this);
  shared().lsSmartList.clear();
}

void LaybelLeaderBoard::InitState() {
  // Raised before the new request so that answers to earlier ones fail their generation check
  // instead of adding their rows to this list.
  ++generation_;
  retry_.Cancel();
  ui::ScrollList* list = scroller.get();
  if (list) list->SetScrollPosition(0);
  if (Object* loading = loadingObj.get()) loading->SetActive(true);
  // Cleared before the reload, so the list drops to zero cells, and before the request, because
  // GetLeaderBroadSuccess appends and would otherwise repeat the old rows.
  shared().lsSmartList.clear();
  if (list) list->ReloadData();
  GetLeaderBroad(0);
  _totalStartPosition = 0;
}

// tryCount 0 is the first request and 1 to 10 are retries, eleven requests at most. The delays
// grow from 0.5 s to 5 s, 27.5 s in total, and isRequesting stays set throughout.
void LaybelLeaderBoard::GetLeaderBroad(int tryCount) {
  if (tryCount > kMaxRetries) {
    Log::Info("Can't Get Leaderboard after 10 times try, abort...");
    // Also releases an own row waiting in InitStateProfileMe, which then falls back to the
    // backend's position.
    shared().isRequesting = false;
    return;
  }
  shared().isRequesting = true;
  const int generation = generation_;
  auto self = RefAs<LaybelLeaderBoard>();
  NConnection::GetLeaderBoard(
      StatisticOf(kind), 0, MAX_RESULTS_COUNT,
      [self, generation](std::vector<PlayFabLeaderboardMember> rows) {
        LaybelLeaderBoard* board = self.get();
        if (board && board->generation_ == generation) board->GetLeaderBroadSuccess(rows);
      },
      [self, generation, tryCount](const cloud::CloudError&) {
        LaybelLeaderBoard* board = self.get();
        if (!board || board->generation_ != generation) return;
        Log::Info(Log::Line("Retry Get Leaderboard (", tryCount, ")"));
        // After the last retry, tryCount 10, the call with 11 goes straight to the give-up branch
        // above rather than after another delay.
        if (tryCount + 1 > kMaxRetries) {
          board->GetLeaderBroad(tryCount + 1);
          return;
        }
        // A backend that failed is given a little more time each attempt.
        board->retry_ = board->engine().scheduler().After(
            kRetryStepSeconds * (tryCount + 1),
            [self, generation, tryCount] {
              LaybelLeaderBoard* live = self.get();
              if (live && live->generation_ == generation) live->GetLeaderBroad(tryCount + 1);
            },
            engine::TimeKind::kReal);
      });
}

void LaybelLeaderBoard::GetLeaderBroadSuccess(const std::vector<PlayFabLeaderboardMember>& rows) {
  Log::Info("Get Leaderboard Success");
  ui::ScrollList* list = scroller.get();
  // Taken before the reload below, which rebuilds the cells this index is read from.
  const int firstVisible = list && list->numberOfCells() > 0 ? std::max(0, list->firstVisibleIndex()) : 0;
  BoardShared& board = shared();
  for (const PlayFabLeaderboardMember& row : rows) {
    std::optional<int> score = ParseScore(row);
    if (!score) {
      Log::Warning(Log::Line("Leaderboard row ", row.position, " has an unreadable score"));
      // Skipping a row does not shift the others, since ranks come from the position: if position
      // 2 is unreadable, the list reads 1, 2, 4.
      continue;
    }
    // The values follow the field order of RankingItemData; the first four are all strings, so
    // reordering those fields would mix them up without a compile error.
    board.lsSmartList.push_back(
        {row.countryCode.value_or(""), row.linkAvatar.value_or(""), row.name, row.id, row.position, *score});
  }
  // Dropped only after the rows are in, because the own row searches lsSmartList as soon as it
  // sees the flag clear.
  board.isRequesting = false;
  if (list) list->ReloadData();
  if (static_cast<int>(rows.size()) >= MAX_RESULTS_COUNT) {
    _totalStartPosition += static_cast<int>(rows.size());
    if (list) list->JumpToDataIndex(firstVisible);
  } else if (list) {
    // Aims at the last row that was there before this answer. With 40 rows added to an empty list,
    // 40 - 40 - 1 is -1, which is raised to 0, the top.
    list->JumpToDataIndex(std::max(0, static_cast<int>(board.lsSmartList.size() - rows.size()) - 1));
  }
  if (Object* loading = loadingObj.get()) loading->SetActive(false);
}

// ---- templates ----

namespace {

// Builds the whole row in code, on a canvas of its own when there is no parent. Medal and
// background start transparent and gain colour in SetUpLaybel.
Object* BuildRow(engine::Engine& e, Object* parent, BoardKind kind, std::string_view name) {
  Object* row = parent ? ui::CreateUiObject(*parent, std::string(name), {0.5f, 0.5f}, {820, 110})
                       : ui::CreateUiObject(*ui::CreateCanvas(e, std::string(name) + "Canvas"), std::string(name),
                                            {0.5f, 0.5f}, {820, 110});
  ui::Image* bg = ui::AddImage(*row, "cell_bg", engine::Color::Bytes(0, 0, 0, 0));
  Object* headObject = ui::CreateUiObject(*row, "Head", {0, 0.5f}, {130, 100}, {70, 0});
  ui::Image* head = ui::AddImage(*headObject, "cell_bg_alt");
  Object* medalObject = ui::CreateUiObject(*headObject, "Medal", {0.5f, 0.5f}, {80, 80});
  ui::Image* medal = ui::AddImage(*medalObject, "", engine::Color{0, 0, 0, 0}, ui::Image::Type::kSimple);
  Object* rankObject = ui::CreateUiObject(*headObject, "Rank", {0.5f, 0.5f}, {120, 80});
  ui::Text* rank = ui::AddText(*rankObject, "", 40, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
  Object* frameObject = ui::CreateUiObject(*row, "Frame", {0, 0.5f}, {100, 100}, {200, 0});
  ui::Image* frame = ui::AddImage(*frameObject, "", engine::Color::White(), ui::Image::Type::kSimple);
  Object* avatarObject = ui::CreateUiObject(*frameObject, "Avatar", {0.5f, 0.5f}, {84, 84});
  ui::Image* avatarSprite =
      ui::AddImage(*avatarObject, std::string(LaybelInfoPlayer::kDefaultAvatar), engine::Color::White(),
                   ui::Image::Type::kSimple);
  // A downloaded picture covers the built-in avatar; hidden, it leaves the
  // built-in one showing.
  Object* pictureObject = ui::CreateStretched(*avatarObject, "Picture");
  ui::RawImage* thumbnail = pictureObject->AddComponent<ui::RawImage>();
  pictureObject->SetActive(false);
  Object* flagObject = ui::CreateUiObject(*row, "Flag", {0, 0.5f}, {56, 40}, {285, -25});
  ui::RawImage* flag = flagObject->AddComponent<ui::RawImage>();
  // Nothing stands in for a frame or a flag before the first one is known.
  frame->SetEnabled(false);
  flagObject->SetActive(false);
  Object* nameObject = ui::CreateUiObject(*row, "Name", {0, 0.5f}, {320, 80}, {480, 0});
  ui::Text* nameText = ui::AddText(*nameObject, "", 38, ui::kInk, ui::TextAnchor::kMiddleLeft, false);
  nameText->richText = false;
  Object* scoreObject = ui::CreateUiObject(*row, "Score", {1, 0.5f}, {160, 80}, {-100, 0});
  ui::Text* score = ui::AddText(*scoreObject, "", 40, ui::kInk, ui::TextAnchor::kMiddleRight, true);
  // Only InitStateProfileMe turns this mark on; rows filled by the list leave it hidden.
  Object* loading = shell::CreateSpinner(*row, "Loading", 70, {1, 0.5f}, {-50, 0});
  loading->SetActive(false);
  // laybelInfo keeps its OtherPlayer default here; whoever uses the row as the player's own has to
  // change it.
  row->AddComponentWith<LaybelInfoPlayer>([&](LaybelInfoPlayer& r) {
    r.kind = kind;
    r.tvRank = rank->RefAs<ui::Text>();
    r.thumnail = thumbnail->RefAs<ui::RawImage>();
    r.avatarSprite = avatarSprite->RefAs<ui::Image>();
    r.flagImg = flag->RefAs<ui::RawImage>();
    r.frames = frame->RefAs<ui::Image>();
    r.tvName = nameText->RefAs<ui::Text>();
    r.tvScore = score->RefAs<ui::Text>();
    r.loadingObj = loading->ref();
    r.medal = medal->RefAs<ui::Image>();
    r.bgLableNew = bg->RefAs<ui::Image>();
    r.headlabelNew = head->RefAs<ui::Image>();
  });
  return row;
}

// The kind has to match that of the row template: the list fills the shared rows by its kind,
// while each row looks up its medals by its own.
Object* BuildList(engine::Engine& e, Object* parent, BoardKind kind, std::string_view name, std::string_view row) {
  Object* root = parent ? ui::CreateUiObject(*parent, std::string(name), {0.5f, 0.5f}, {840, 1100})
                        : ui::CreateUiObject(*ui::CreateCanvas(e, std::string(name) + "Canvas"), std::string(name),
                                             {0.5f, 0.5f}, {840, 1100});
  ui::ScrollList* list = ui::CreateScrollList(*root, "Scroller", {840, 1100});
  Object* loading = shell::CreateSpinner(*root, "Loading", 120, {0.5f, 0.5f}, {0, 0});
  root->AddComponentWith<LaybelLeaderBoard>([&](LaybelLeaderBoard& board) {
    board.kind = kind;
    board.rowTemplate = std::string(row);
    board.scroller = list->RefAs<ui::ScrollList>();
    board.loadingObj = loading->ref();
  });
  return root;
}

}  // namespace

// Both kinds use the same two builders and differ in kind, object name and row template.
void RegisterLeaderBoardTemplates(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  resources.RegisterTemplate(std::string(kPvPRowTemplate), [](engine::Engine& e, Object* parent) {
    return BuildRow(e, parent, BoardKind::PvP, "LaybelInfoPlayer");
  });
  resources.RegisterTemplate(std::string(kHappyRowTemplate), [](engine::Engine& e, Object* parent) {
    return BuildRow(e, parent, BoardKind::HappyScore, "LaybelInfoPlayerHappyScore");
  });
  resources.RegisterTemplate(std::string(kPvPListTemplate), [](engine::Engine& e, Object* parent) {
    return BuildList(e, parent, BoardKind::PvP, "LaybelLeaderBoard", kPvPRowTemplate);
  });
  resources.RegisterTemplate(std::string(kHappyListTemplate), [](engine::Engine& e, Object* parent) {
    return BuildList(e, parent, BoardKind::HappyScore, "LaybelLeaderBoardHappyScore", kHappyRowTemplate);
  });
}

}  // namespace online
