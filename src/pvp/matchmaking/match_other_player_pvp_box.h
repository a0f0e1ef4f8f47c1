#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/timing/scheduler.h"
#include "shell/popups/base_box.h"

namespace anim {
class ClipPlayer;
}
namespace engine {
class Engine;
}
namespace online {
class PlayerData;
}
namespace ui {
class Button;
class Text;
}  // namespace ui

namespace pvp {

class InfoPopupMacth;

// The search for an opponent, from Fight in the duel lobby or fight again
// on a result popup: the player's panel, an empty opponent panel and the
// time waited. Once the session has both players in a room, the opponent's
// public record is read from the backend and fills his panel; the joiner
// builds the match's waves for the higher of the two rungs. A short reveal
// follows, then the duel scene.
//
// A failed read of the record gives the room up and searches again; so does
// an opponent with no record, or one that does not read.
class MatchOtherPlayerPvPBox : public shell::BaseBox {
 public:
  static constexpr std::string_view kBackPlacement = "Video_BackMatchMaking";
  static constexpr double kLoadDelay = 1.5;
  static constexpr int kRankSpan = 10;

  enum class Phase { Idle, Connecting, Searching, Fetching, Matched, Revealing, Loading };

  // ---- designer values ----
  engine::Ref<ui::Button> btnBack;
  engine::Ref<ui::Text> tvTime;
  engine::Ref<InfoPopupMacth> playerInfo;
  engine::Ref<InfoPopupMacth> otherPlayerInfo;
  engine::ObjectRef loadingDecor;
  std::vector<engine::Ref<anim::ClipPlayer>> animatorDecor;

  // ---- run time ----
  bool wasChange = false;
  bool wasClose = false;
  // Seconds waited, in game time.
  float time = 0;

  static MatchOtherPlayerPvPBox* instance();
  // Made from "UI/Popups/MatchOtherPlayerPvPBox" once per scene; every call
  // starts a new search. The caller shows it. Both arguments change nothing.
  static MatchOtherPlayerPvPBox* Setup(bool isSaveBox, std::function<void()> actionOpenBoxSave);

  // The back button and the back key; refused while the room holds both
  // players.
  void Close() override;

  Phase phase() const { return phase_; }
  // The delay drawn before the reveal, in whole seconds (1 or 2).
  int revealDelay() const { return revealDelay_; }
  // Searches started since the popup was set up (the first one included).
  int searches() const { return searches_; }

 protected:
  void OnFrame() override;
  void OnHidden() override;

 private:
  void InitState();
  void StartSearch();
  void FetchOpponent();
  void OnOpponent(uint64_t fetch, std::optional<online::PlayerData> record);
  void Reveal();
  void Off();
  void Decor(bool on);
  bool RoomFull() const;
  // The room of an opponent that could not be read goes, for good.
  void GiveUpRoom();
  void BackToLobby();

  Phase phase_ = Phase::Idle;
  bool duelMode_ = false;
  int revealDelay_ = 0;
  int searches_ = 0;
  uint64_t fetch_ = 0;
  engine::TimerHandle timer_;
};

// The popup that would confirm leaving a match; nothing opens it.
class CancelBox : public shell::BaseBox {
 public:
  engine::Ref<ui::Button> yesButton;

  static CancelBox* instance();
  static CancelBox* Setup();
  void HandleOnClickYes();
};

void RegisterMatchOtherPlayerPvPBox(engine::Engine& engine);

}  // namespace pvp
