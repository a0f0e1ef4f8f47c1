// The level's IQ score, the players ranked just below the player on the
// local backend's "IQ_Ranking", and the win popup's pass over them, frame by
// frame, in the real game. Badge pictures come from a loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/audio/audio.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/level_end/iq_score_controller.h"
#include "progression/level_end/iq_score_pass_controller.h"
#include "progression/level_end/iq_score_player_badge.h"
#include "progression/level_end/level_end_links.h"
#include "progression/progression_support.h"
#include "progression/support/level_end_run.h"
#include "shell/popups/path_templates.h"
#include "shell/remote_config/firebase_config.h"
#include "shell/startup/country_code.h"
#include "shell/startup/scene_fader.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/tiny_png.h"

namespace progression {
namespace {

using testing::LevelEndRun;
using testing::Net;

const std::string& kPng = test_support::TinyPng();

constexpr int kLevel = 12;
constexpr int kOwnScore = 500;

IQScoreController* IQPart() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  return root ? dynamic_cast<IQScoreController*>(root->iqScoreController.get()) : nullptr;
}

class IQPassTest : public ::testing::Test {
 protected:
  // Logged in on level kLevel with `above` players ranked over the player
  // and `below` under, then the level started again so that its IQ part
  // asks for them; waits until its answer is in.
  void BeginRanked(int above, int below, std::vector<std::string> names = {}) {
    game.Begin(kLevel, Net::kLoggedIn);
    cloud::LocalCloudClient& cloud = *game.run().cloud;
    const std::string me = cloud.playerId();
    ASSERT_FALSE(me.empty());
    ASSERT_TRUE(cloud.SetStatistic(me, "IQ_Ranking", kOwnScore));
    for (int i = 0; i < above; ++i) {
      const std::string id = cloud.AddPlayer("above-" + std::to_string(i), "Above" + std::to_string(i));
      ASSERT_TRUE(cloud.SetStatistic(id, "IQ_Ranking", kOwnScore + 100 * (above - i)));
    }
    for (int i = 0; i < below; ++i) {
      const std::string name = i < static_cast<int>(names.size()) ? names[i] : "Below" + std::to_string(i);
      const std::string id = cloud.AddPlayer("below-" + std::to_string(i), name);
      ASSERT_TRUE(cloud.SetStatistic(id, "IQ_Ranking", kOwnScore - 10 * (i + 1)));
    }
    game.run().root()->LoadScene("GamePlay");
    ASSERT_TRUE(game.WaitFor([] { return shell::SceneFader::IsFading(); }, 1));
    ASSERT_TRUE(game.WaitFor([&] { return !shell::SceneFader::IsFading() && game.WaitPlaying(); }, 5));
    const size_t expected = static_cast<size_t>(std::min(below, 3));
    if (expected > 0) {
      ASSERT_TRUE(game.WaitFor([&] { return IQPart() && IQPart()->aroundPlayers.size() == expected; }, 2));
    }
    game.Wait(0.1);
  }

  // The move that wins, then the frame the win popup is made in.
  WinBox* WinUntilPopup() {
    puzzle::Level& level = *puzzle::GamePlayController::Instance()->level.get();
    game.run().app().Tap(&level.standsInLevel.at(1)->object());
    game.run().app().Tap(&level.standsInLevel.at(0)->object());
    if (!game.WaitFor([] { return WinBox::instance() != nullptr; }, 5)) return nullptr;
    return WinBox::instance();
  }

  static engine::Vec2 At(const engine::Ref<IQScorePlayerBadge>& badge) {
    return ui::RectOf(badge->object()).anchoredPosition();
  }
  int PassSounds(const char* clip) {
    return static_cast<int>(game.engine().audio().recorder()->EventsOf(engine::AudioEvent::kOneShot, clip).size() +
                            game.engine().audio().recorder()->EventsOf(engine::AudioEvent::kPlay, clip).size());
  }
  float ContentY(WinBox* box) { return ui::RectOf(*box->completeContent.get()).anchoredPosition().y; }

  test_support::LogCapture log;
  LevelEndRun game;
};

// The complete block as the template lays it out, before any move up.
float TemplateContentY(engine::Engine& engine) {
  engine::Object* top = engine.resources().Instantiate(shell::PathTemplates::WIN_BOX);
  const float y = ui::RectOf(*top->GetComponent<WinBox>()->completeContent.get()).anchoredPosition().y;
  top->Destroy();
  return y;
}

TEST_F(IQPassTest, ThreePlayersBelowArePassedOneAfterAnotherAndTheGoldBadgePops) {
  ASSERT_NO_FATAL_FAILURE(BeginRanked(3, 7));
  const float laidOut = TemplateContentY(game.engine());
  // Fourth of ten: the badges are rows 5, 6 and 7.
  ASSERT_EQ(IQPart()->aroundPlayers.size(), 3u);
  EXPECT_EQ(IQPart()->aroundPlayers[0].playerName, "Below0");
  EXPECT_EQ(IQPart()->aroundPlayers[2].score, kOwnScore - 30);
  const int before = game.profile().IQScore();

  WinBox* box = WinUntilPopup();
  ASSERT_NE(box, nullptr);
  IQScorePassController& pass = *box->iqScorePassController.get();
  const int total = game.profile().IQScore();
  EXPECT_EQ(total - before, IQPart()->score);
  EXPECT_EQ(pass.iqScoreText->text, std::to_string(IQPart()->score));
  EXPECT_TRUE(pass.passBar->activeSelf());
  EXPECT_EQ(ContentY(box), laidOut);
  EXPECT_EQ(pass.player1->playerName->text, "Below0");
  EXPECT_EQ(pass.player3->iqScore->text, std::to_string(kOwnScore - 30));
  const engine::Vec2 slot[] = {pass.originalPos1, pass.originalPos2, pass.originalPos3, pass.originalPos4};
  EXPECT_EQ(At(pass.player4), slot[3]);

  // The own score counts from 0 up to the new total in one second.
  game.Wait(0.5);
  const int halfway = std::stoi(pass.player4->iqScore->text);
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, total);
  EXPECT_EQ(PassSounds("iqPass1"), 0);
  game.Wait(0.5 + 0.02);
  EXPECT_EQ(pass.player4->iqScore->text, std::to_string(total));

  // Three swaps of a quarter second, each with its sound on arrival.
  const engine::Ref<IQScorePlayerBadge>* passed[] = {&pass.player3, &pass.player2, &pass.player1};
  const char* sounds[] = {"iqPass1", "iqPass2", "iqPass3"};
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(game.WaitFor([&] { return At(pass.player4) != slot[3 - step]; }, 0.1));
    const double left = game.run().now();
    EXPECT_EQ(PassSounds(sounds[step]), 0);
    EXPECT_FALSE(pass.goldBadge->object().activeSelf());
    ASSERT_TRUE(game.WaitFor([&] { return At(pass.player4) == slot[2 - step]; }, 0.5));
    EXPECT_NEAR(game.run().now() - left, IQScorePassController::kSwapSeconds, 2.5 / 60);
    EXPECT_EQ(At(*passed[step]), slot[3 - step]);
    EXPECT_EQ(PassSounds(sounds[step]), 1);
  }

  // The gold badge: up to 1.2 in 0.2 s, a pause, back to 1 in 0.12 s.
  ASSERT_TRUE(game.WaitFor([&] { return pass.goldBadge->object().activeSelf(); }, 0.1));
  game.Wait(IQScorePassController::kGoldUpSeconds);
  EXPECT_NEAR(pass.goldBadge->object().localScale().x, IQScorePassController::kGoldScale, 0.03f);
  EXPECT_EQ(pass.goldBadge->iqScore->text, std::to_string(total));
  game.Wait(IQScorePassController::kGoldDelaySeconds + IQScorePassController::kGoldDownSeconds + 0.05);
  EXPECT_FLOAT_EQ(pass.goldBadge->object().localScale().x, 1.0f);
  EXPECT_EQ(ContentY(box), laidOut);
}

TEST_F(IQPassTest, TwoPlayersBelowShowWithAPlaceholderButNoBarAndTheContentMovesUpOnce) {
  ASSERT_NO_FATAL_FAILURE(BeginRanked(7, 2));
  const float laidOut = TemplateContentY(game.engine());
  WinBox* box = WinUntilPopup();
  ASSERT_NE(box, nullptr);
  IQScorePassController& pass = *box->iqScorePassController.get();
  EXPECT_EQ(pass.player1->playerName->text, "Below0");
  EXPECT_EQ(pass.player2->playerName->text, "Below1");
  EXPECT_EQ(pass.player3->iqScore->text, "0");
  EXPECT_EQ(pass.player3->avaSprite->sprite, IQScorePlayerBadge::kDefaultAvatar);
  // The flags' server cannot be reached: no flag, and no blank in its place.
  EXPECT_FALSE(pass.player1->flag->object().activeSelf());
  EXPECT_FALSE(pass.passBar->activeSelf());
  EXPECT_EQ(ContentY(box), laidOut + WinBox::kMoveUpCompleteContent);
  // Setup again in the same scene refreshes the popup, and moves nothing more.
  EXPECT_EQ(WinBox::Setup(), box);
  game.Wait(2.5);
  EXPECT_FALSE(pass.passBar->activeSelf());
  EXPECT_EQ(ContentY(box), laidOut + WinBox::kMoveUpCompleteContent);
  EXPECT_EQ(PassSounds("iqPass1"), 0);
}

TEST_F(IQPassTest, WithNobodyBelowOrOfflineThereIsNoBarAndTheContentMovesUpOnce) {
  struct Case {
    const char* name;
    bool online;
    int below;
  };
  for (const Case c : {Case{"LastOnTheBoard", true, 0}, Case{"Offline", false, 5}}) {
    SCOPED_TRACE(c.name);
    LevelEndRun run;
    if (c.online) {
      run.Begin(kLevel, Net::kLoggedIn);
    } else {
      run.Begin(kLevel, Net::kOffline);
    }
    const float laidOut = TemplateContentY(run.engine());
    run.Win();
    WinBox* box = WinBox::instance();
    ASSERT_NE(box, nullptr);
    run.Wait(2.5);
    EXPECT_FALSE(box->iqScorePassController->passBar->activeSelf());
    EXPECT_EQ(ui::RectOf(*box->completeContent.get()).anchoredPosition().y, laidOut + WinBox::kMoveUpCompleteContent);
  }
}

TEST_F(IQPassTest, ComboScoresAddUpInTheLevelAndTheWinBooksTheirSum) {
  game.Begin(kLevel, Net::kOffline);
  IQScoreController* iq = IQPart();
  ASSERT_NE(iq, nullptr);
  EXPECT_EQ(iq->iqScoreText->text, "0");
  std::vector<std::string> shown;
  for (int combo : {2, 3, 5}) {
    iq->ShowText(combo);
    shown.push_back(iq->iqScoreText->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "5", "10"}));
  const int before = game.profile().IQScore();
  game.Win();
  // The winning move's branch scores too.
  EXPECT_GT(iq->score, 10);
  EXPECT_EQ(game.profile().IQScore() - before, iq->score);
}

TEST_F(IQPassTest, AnAnswerKeepsAtMostThreePlayersBelowAndLeavesOutAScoreThatIsNoNumber) {
  game.Begin(kLevel, Net::kOffline);
  IQScoreController* iq = IQPart();
  ASSERT_NE(iq, nullptr);
  game.profile().SetPlayFabId("ME");
  auto row = [](int position, std::string id, std::string statistic) {
    return LeaderboardRow{position, id, "P" + id, std::move(statistic), ""};
  };
  std::vector<LeaderboardRow> rows = {row(0, "A", "900"), row(1, "ME", "800"), row(2, "B", "12x"),
                                      row(3, "C", "700"), row(4, "D", "600"),  row(5, "E", "500"),
                                      row(6, "F", "400")};
  iq->OnPlayersAround(rows);
  ASSERT_EQ(iq->aroundPlayers.size(), 3u);
  EXPECT_EQ(iq->aroundPlayers[0].playerName, "PC");
  EXPECT_EQ(iq->aroundPlayers[2].score, 500);
  EXPECT_EQ(log.Count("is not a number"), 1);
  // A second answer to the same question stands for the whole list.
  iq->OnPlayersAround(rows);
  EXPECT_EQ(iq->aroundPlayers.size(), 3u);
  // Without the player in it, an answer changes nothing.
  iq->OnPlayersAround({row(0, "X", "1"), row(1, "Y", "0")});
  EXPECT_EQ(iq->aroundPlayers.size(), 3u);
  // Each badge has its own drawn flag.
  for (const IQPlayerBadgeData& badge : iq->aroundPlayers) EXPECT_NE(badge.linkFlag.find(".png"), std::string::npos);
}

TEST_F(IQPassTest, TheScenesAnswerAndTheWinPopupsArrivingTogetherKeepThree) {
  ASSERT_NO_FATAL_FAILURE(BeginRanked(0, 5));
  // Both answers are slow now: the popup asks again while the list is empty.
  IQPart()->aroundPlayers.clear();
  game.run().cloud->knobs().SetLatency(1);
  IQPart()->GetPlayersAround();
  WinBox* box = WinUntilPopup();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(game.WaitFor([] { return !IQPart()->aroundPlayers.empty(); }, 3));
  game.Wait(1.5);
  EXPECT_EQ(IQPart()->aroundPlayers.size(), 3u);
}

TEST(IQRecount, AddsABranchWithBirdsOfEveryLevelBeforeTheOneToPlay) {
  LevelEndRun game;
  engine::Resources& resources = game.engine().resources();
  // Level 1: two branches with birds and an empty one; level 2 unreadable;
  // level 3: one with birds.
  resources.SetText(puzzle::LevelResourceName(false, 1),
                    puzzle::WriteLevelConfig(puzzle::testing::MakeLevel({{{0, 0}}, {{1}}, {{}}})));
  resources.SetText(puzzle::LevelResourceName(false, 2), "{not a level");
  resources.SetText(puzzle::LevelResourceName(false, 3), puzzle::WriteLevelConfig(puzzle::testing::MakeLevel({{{2}}})));
  shell::UseProfile profile = game.profile();
  profile.SetCurrentLevel(4);
  profile.SetCurrentLevelPlay(4);
  profile.SetIQScore(7);
  IQScoreController::LoadIQScore();
  EXPECT_EQ(profile.IQScore(), 7 + 2 + 1);
  // Past the last level it counts nothing.
  profile.SetCurrentLevel(4401);
  IQScoreController::LoadIQScore();
  EXPECT_EQ(profile.IQScore(), 10);
}

TEST(IQCountryCodes, DrawsComeFromTheIsoTableOnly) {
  LevelEndRun game;
  std::set<std::string> seen;
  for (int i = 0; i < 3000; ++i) {
    const std::string code = IQScoreController::RandomCountryCode();
    ASSERT_EQ(code.size(), 2u);
    ASSERT_TRUE(std::isupper(static_cast<unsigned char>(code[0])) && std::isupper(static_cast<unsigned char>(code[1])));
    ASSERT_TRUE(shell::ParseCountryCode(code).has_value()) << code;
    seen.insert(code);
  }
  EXPECT_GT(seen.size(), 200u);
  EXPECT_TRUE(seen.count("AD") && seen.count("ZW"));
}

TEST(PeerText, NamesOfOtherPlayersArePlainAndShort) {
  EXPECT_EQ(PeerText("Robin"), "Robin");
  EXPECT_EQ(PeerText("Ro\nbin\t\x07"), "Robin");
  EXPECT_EQ(PeerText("ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMN\u2026");
  EXPECT_EQ(PeerText("\xff\xfeok"), "\ufffd\ufffdok");
  EXPECT_EQ(PeerText("\u00e9t\u00e9 \u8449\u5b50"), "\u00e9t\u00e9 \u8449\u5b50");
  EXPECT_EQ(PeerText("a\u202eb"), "ab");
}

// Flags and avatars come through the picture cache from a server on this
// machine; other players' names stay plain text.
class IQBadgePicturesTest : public IQPassTest {
 protected:
  IQBadgePicturesTest() {
    server.routes().Get(R"(/flags/([A-Z]{2})\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        flags.insert(req.matches[1]);
      }
      res.set_content(kPng, "image/png");
    });
    server.routes().Get("/me.png", [this](const httplib::Request&, httplib::Response& res) {
      if (holdAvatar) server.WaitForRelease();
      ++avatars;
      res.set_content(kPng, "image/png");
    });
    // One request per connection: the server stops without waiting out
    // kept-alive ones.
    server.routes().set_keep_alive_max_count(1);
    server.Start();
    game.run().remote->localConfig().SetServerValue(std::string(shell::FirebaseConfig::FLAG_URL),
                                                    server.Url("/flags/{0}.png"));
  }

  std::mutex mutex;
  std::set<std::string> flags;
  std::atomic<int> avatars{0};
  std::atomic<bool> holdAvatar{false};
  test_support::LoopbackServer server;
};

TEST_F(IQBadgePicturesTest, FlagsAndTheOwnAvatarArriveFromTheServerAndNamesStayPlain) {
  game.profile().SetAvatarLink(server.Url("/me.png"));
  game.profile().SetFlagLink(server.Url("/flags/VN.png"));
  ASSERT_NO_FATAL_FAILURE(BeginRanked(0, 3, {"<color=red>Eve</color>", "Mallory the Magnificent", "Bob"}));
  WinBox* box = WinUntilPopup();
  ASSERT_NE(box, nullptr);
  IQScorePassController& pass = *box->iqScorePassController.get();
  ASSERT_TRUE(game.WaitFor(
      [&] {
        return pass.player1->flag->texture && pass.player2->flag->texture && pass.player3->flag->texture &&
               pass.player4->ava->texture && pass.player4->flag->texture;
      },
      3));
  EXPECT_TRUE(pass.player4->ava->object().activeSelf());
  EXPECT_TRUE(pass.player1->flag->object().activeSelf());
  EXPECT_GE(avatars.load(), 1);
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(flags.count("VN"));
  }
  // The rows carry no avatar: the others keep the built-in one.
  EXPECT_FALSE(pass.player1->ava->object().activeSelf());
  EXPECT_EQ(pass.player1->avaSprite->sprite, IQScorePlayerBadge::kDefaultAvatar);
  EXPECT_EQ(pass.player1->playerName->text, "<color=red>Eve\u2026");
  EXPECT_FALSE(pass.player1->playerName->richText);
  EXPECT_EQ(pass.player2->playerName->text, "Mallory the Ma\u2026");
}

TEST_F(IQBadgePicturesTest, APictureThatArrivesAfterItsBadgeIsGoneIsDropped) {
  holdAvatar = true;
  game.profile().SetAvatarLink(server.Url("/me.png"));
  ASSERT_NO_FATAL_FAILURE(BeginRanked(0, 3));
  WinBox* box = WinUntilPopup();
  ASSERT_NE(box, nullptr);
  // Frames go on while the avatar is still on its way (the server holds
  // it), and the player leads on to the next level.
  engine::HeadlessApp& app = game.run().app();
  app.Step(40);
  app.Tap(&box->nextLevelBtn->object());
  ASSERT_TRUE(app.StepUntil([&] { return WinBox::instance() == nullptr; }, 3));
  EXPECT_EQ(avatars.load(), 0);
  server.Release();
  ASSERT_TRUE(game.WaitFor([&] { return avatars.load() >= 1; }, 5));
  game.Wait(0.5);
  EXPECT_TRUE(game.WaitPlaying());
}

TEST_F(IQBadgePicturesTest, AnAvatarAddressThatIsNotHttpsIsNeverFetched) {
  game.profile().SetAvatarLink("http://pictures.example/me.png");
  ASSERT_NO_FATAL_FAILURE(BeginRanked(0, 3));
  WinBox* box = WinUntilPopup();
  ASSERT_NE(box, nullptr);
  game.Wait(1);
  IQScorePassController& pass = *box->iqScorePassController.get();
  EXPECT_FALSE(pass.player4->ava->object().activeSelf());
  EXPECT_EQ(pass.player4->avaSprite->sprite, IQScorePlayerBadge::kDefaultAvatar);
  EXPECT_TRUE(log.Has("not https was refused"));
}

}  // namespace
}  // namespace progression
