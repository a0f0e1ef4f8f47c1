#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"
#include "shell/startup/base_scene.h"

namespace engine {
class Engine;
}
namespace ui {
class Button;
class GraphicRaycaster;
class Text;
}  // namespace ui
namespace online {
class LeaderBoardPvPBox;
}

namespace pvp {

class LableInfo;

// The duel lobby, scene "HomeScenePvP": the player's label, the duel board,
// the tickets with their shop, the season and free-ticket countdowns, and
// Fight. Reached only through the duel entry and left back to "GamePlay";
// one per visit.
class HomePvPController : public shell::BaseScene {
 public:
  static constexpr const char* kLeavePlacement = "Video_ClosePvPHomeScene";

  // ---- designer values ----
  engine::Ref<LableInfo> labelInfo;
  engine::Ref<ui::Button> btnClose;
  engine::Ref<ui::Button> btnFight;
  engine::Ref<ui::Button> btnShowBuyTickit;
  engine::Ref<ui::Text> tvTickit;
  engine::Ref<ui::Text> tvCoolDown;
  engine::Ref<ui::Text> tvTimeFreeTickit;
  engine::Ref<ui::GraphicRaycaster> Raycaster;
  engine::Ref<online::LeaderBoardPvPBox> leaderboardpvpbox;
  int cheatPvPScore = 0;
#ifndef NDEBUG
  // Development builds only: sets the duel score to cheatPvPScore.
  engine::Ref<ui::Button> btnCheatPvPScore;
#endif

  // ---- run time ----
  float timeCoolDownFreeTicket = 0;
  engine::ObjectRef handTut;

  // The live lobby, or nullptr.
  static HomePvPController* Instance();
  static HomePvPController* Singleton() { return Instance(); }
  // The free-ticket countdown runs (the profile's free-ticket setter sets
  // it too). One per engine.
  static bool& countDown();

  void HandleShowTickit();
  void HandlebtnFight();
  void HandelbtnClose();
  void OnClickBuyTickit();
#ifndef NDEBUG
  void CheatPvPScore();
#endif

  void OnEscapeWhenStackBoxEmpty() override { HandelbtnClose(); }

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnFrame() override;
  void OnHidden() override;
  void OnRemoved() override;

 private:
  void InitState();
  void RefreshTickit();
  void TickSeasonCountdown();
  void CheckShowPopupSeason();
  void ShowTut();
  void OpenMatchmaking();
  void OpenSeasonEndedPopup();

  double seasonTickAt_ = 0;
  double seasonCheckAt_ = -1;
  bool leaving_ = false;
  bool disconnectWhenInLobby_ = false;
  bool listening_ = false;
};

// Registers the scene "HomeScenePvP".
void RegisterHomeScenePvP(engine::Engine& engine);

}  // namespace pvp
