/*
 * Checks that the mini-game switch passes Init, ResetDay and box opening to the game chosen by
 * remote choice, and that bought turns are stored. Recording games append their name and the call
 * to one shared list, so a single comparison covers which game was reached, how often and in what
 * order.
 */
#include "minigames/mini_game_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"

namespace minigames {
namespace {

// An event game that records what the switch forwards to it.
class RecordingGame : public MiniGameRegister {
 public:
  std::vector<std::string>* calls = nullptr;
  std::string name;
  void Init() override { calls->push_back(name + ".Init"); }
  void ResetDay() override { calls->push_back(name + ".ResetDay"); }
  void OpenBox() override { calls->push_back(name + ".OpenBox"); }
};

TEST(MiniGameController, ForwardsToTheGameTheRemoteChoiceNamesAndSkipsAMissingOne) {
  engine::HeadlessApp app;
  std::vector<std::string> calls;
  engine::Object* o = app.engine().CreateObject("MiniGames");
  auto add = [&](std::string name) {
    // Sets the shared list and name while the component is being added, before the switch can
    // forward anything to it.
    return o->AddComponentWith<RecordingGame>([&](RecordingGame& g) {
      g.calls = &calls;
      g.name = std::move(name);
    });
  };
  RecordingGame* connect = add("connect");
  RecordingGame* triple = add("triple");
  auto* mini = o->AddComponent<MiniGameController>();

  // Games the scene does not wire are skipped.
  mini->Init();
  mini->ResetDay();
  mini->OpenMiniGameBox();
  EXPECT_TRUE(calls.empty());
  // Both games sit on the object, but the switch knows only those assigned to its fields.
  EXPECT_EQ(mini->GetControllerMG(), nullptr);

  // The remote choice defaults to the connect-bird game.
  mini->connectBirdMG = connect->RefAs<MiniGameRegister>();
  mini->tripleBirdMG = triple->RefAs<MiniGameRegister>();
  mini->Init();
  mini->ResetDay();
  mini->OpenMiniGameBox();
  // Naming a game reaches it for this call alone: the chosen controller is still connect
  // afterwards.
  mini->OpenMiniGameBox(TypeMiniGame::TripleBird);
  EXPECT_EQ(calls, (std::vector<std::string>{"connect.Init", "connect.ResetDay", "connect.OpenBox", "triple.OpenBox"}));
  EXPECT_EQ(mini->testConfig, 1);
  EXPECT_EQ(mini->GetControllerMG(), connect);
}

TEST(MiniGameController, BoughtTurnsAreKeptUnderTheirKey) {
  engine::HeadlessApp app;
  EXPECT_EQ(ConnectBirdTurnBuy(), 0);
  SetConnectBirdTurnBuy(4);
  EXPECT_EQ(ConnectBirdTurnBuy(), 4);
  // Reads the preference directly, with -1 as fallback, so a missing key could not pass for a
  // stored value.
  EXPECT_EQ(app.engine().prefs().GetInt("connect_bird_turn_buy", -1), 4);
}

}  // namespace
}  // namespace minigames
