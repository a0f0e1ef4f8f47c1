// perchline_duel_client: the other player of the two-process duel test, one
// headless game on perchline-server with its own engine and data folder.
//   perchline_duel_client --server URL --data-dir DIR [--name N] [--score S]
//                         [--waves W]
// It logs in, enters the duel lobby by the gameplay screen's duel button and
// waits for "fight" on standard input; then taps Fight, joins the test's
// room, loads the duel and waits for "go" once it has announced its start
// (so neither side's load time-out runs while the other is held up), and
// for "play" once the match runs (while the test's game plays). It plays W
// waves by taps on the solver's moves, surrenders through the duel screen's
// button and its confirmation, and says where it ended.
//
// What it says, one fact a line on standard output: "duel-client <key>
// <value>". A step that does not come within its bound (in game time) ends
// it with exit status 1 and "duel-client failed <why>".
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "online/login_controller.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine/storage/prefs.h"
#include "platform/realtime/realtime_client.h"
#include "platform/ui/text.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/match/pvp1_gameplay_scene.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/result/lable_popup_win.h"
#include "pvp/result/lose_pvp_box.h"
#include "pvp/result/win_pvp_box.h"
#include "pvp/support/title_season.h"
#include "pvp/support/duel_by_taps.h"
#include "shell/popups/confirm_box.h"
#include "shell/startup/scene_name.h"

namespace {

using progression::testing::FeatureRun;

void Say(const std::string& key, const std::string& value) {
  std::cout << "duel-client " << key << " " << value << std::endl;
}

int Fail(const std::string& why) {
  Say("failed", why);
  return 1;
}

// The running match's marker: "set", or "empty" once it is cleared.
std::string Marker(engine::Engine& e) {
  return e.prefs().GetString(std::string(pvp::PvPConfigController::kCurrentRoomKey), "").empty() ? "empty" : "set";
}

// Blocks until the test says `word`; false when its pipe closed first.
bool Hear(const std::string& word) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == word) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"perchline_duel_client: one side of a duel, for the tests"};
  std::string server;
  std::string dataDir;
  std::string name = "Wren";
  int score = 0;
  int waves = 1;
  cli.add_option("--server", server, "perchline-server's address")->required();
  cli.add_option("--data-dir", dataDir, "This player's data folder")->required();
  cli.add_option("--name", name, "The player's name before the first login");
  cli.add_option("--score", score, "The player's duel score before the first login");
  cli.add_option("--waves", waves, "Waves to win before surrendering")->check(CLI::Range(0, 20));
  CLI11_PARSE(cli, argc, argv);

  FeatureRun game(dataDir, nullptr);
  engine::Engine& e = game.engine();
  game.profile().SetNamePlayer(name);
  game.profile().SetScorePvP(score);
  game.run().UseServer(server);
  // The season the server ships is this device's already: entering the
  // lobby keeps the starting score.
  pvp::seasons::SeasonAlreadySeen(game.run());
  game.Start(12);
  if (!game.Screen()) return Fail("the gameplay screen did not come up");
  // Logged in, with its record settled in the backend for the other side to read.
  if (!game.WaitFor([&] { return cloud::CloudClient::Of(e).isLoggedIn() && online::LoginController::isSyncingData(); },
                    60)) {
    return Fail("never logged in");
  }
  Say("account", game.profile().PlayFabId());
  Say("name", game.profile().NamePlayer());

  std::string why;
  if (!pvp::testing::EnterLobbyByTaps(game, why)) return Fail(why);
  Say("tickets-before", std::to_string(game.profile().Tickit()));
  Say("lobby", "");
  if (!Hear("fight")) return Fail("the test went before fight");
  if (!pvp::testing::FightByTap(game, why)) return Fail(why);

  // Joined, the match data built and sent, the duel scene up and the first
  // wave laid out: its start has gone to the room.
  if (!game.WaitFor([] {
        pvp::LevelPvP* level = pvp::ActiveLevelPvP();
        return pvp::PvP1Controller::Instance() && level && level->numBirdInLevel() > 0;
      }, 120)) {
    return Fail("the duel never loaded");
  }
  if (realtime::RealtimeClient::Of(e).IsMasterClient()) return Fail("opened a room instead of joining the test's");
  pvp::testing::Fence(game);
  Say("announced", "");
  if (!Hear("go")) return Fail("the test went before go");
  pvp::testing::Fence(game);
  if (!game.WaitFor([] { return pvp::PvP1Controller::State().stateMatch == pvp::StateMatch::Running; }, 20)) {
    return Fail("the match never ran");
  }
  Say("marker-running", Marker(e));
  Say("running", "");
  // Held while the test's game plays: what it sends waits on the connection.
  if (!Hear("play")) return Fail("the test went before play");
  pvp::testing::Fence(game);

  for (int i = 0; i < waves; ++i) {
    if (pvp::testing::PlayWaveByTaps(game, why) < 0) return Fail(why);
  }
  Say("total", std::to_string(pvp::PvP1Controller::State().MyScore));
  Say("opponent-total", std::to_string(pvp::PvP1Controller::State().OppScore));

  // The duel screen's surrender, and yes in its confirmation once it has
  // finished opening.
  pvp::PvP1GameplayScene* screen = pvp::PvP1Controller::Instance()->GameplayScene.get();
  if (!screen || !game.Tap(screen->btnSurrender)) return Fail("no surrender button");
  if (!game.WaitFor([] { return shell::ConfirmBox::instance() && shell::ConfirmBox::instance()->object().activeInHierarchy(); },
                    5)) {
    return Fail("the surrender asked nothing");
  }
  game.Wait(1);
  if (!game.Tap(shell::ConfirmBox::instance()->yesBtn)) return Fail("no yes in the surrender's confirmation");
  if (!game.WaitFor([] { return pvp::PvP1Controller::State().stateMatch == pvp::StateMatch::End; }, 30)) {
    return Fail("the surrender ended nothing");
  }
  // The surrender through to the room, the result popup up and the new
  // score through to the backend.
  pvp::testing::Fence(game);
  game.Wait(2);

  if (pvp::LosePvPBox* lose = pvp::LosePvPBox::instance(); lose && game.Shown(lose) && game.Top() == lose) {
    Say("popup", "LosePvPBox");
    if (pvp::LablePopupWin* label = lose->infoPlayer.get()) Say("state", label->tvState ? label->tvState->text : "");
  } else if (pvp::WinPvPBox* win = pvp::WinPvPBox::instance(); win && game.Shown(win)) {
    Say("popup", "WinPvPBox");
  } else {
    Say("popup", "none");
  }
  Say("score", std::to_string(game.profile().ScorePvP()));
  Say("tickets", std::to_string(game.profile().Tickit()));
  Say("marker", Marker(e));
  Say("done", "");
  return 0;
}
