// The duel screen's players and tug-of-war bar, built as the duel scene
// builds them, driven through the calls the session makes as totals arrive.
#include "pvp/match/score_match_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "online/n_connection.h"
#include "online/player_data.h"
#include "platform/anim/clip_player.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/ranking/rank_controller.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;

// Puts the score view through changes of total and reads back its two fills, its texts and the two
// player panels. The fixture starts the game and then builds the view on a holder and canvas of
// its own, so totals change only where a test calls the view. The fills move over game time, so a
// test must Wait before it reads a settled value, while texts and counters are read straight after
// the call.
class ScoreMatchUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(game.Start(12));
    engine::Object* canvas = ui::CreateCanvas(game.engine(), "DuelCanvas");
    engine::Object* holder = game.engine().CreateObject("PvP1Controller");
    view = AddScoreMatchUI(*holder, *canvas);
    ASSERT_NE(view, nullptr);
  }

  float Own() { return view->scoreMeBar->fillAmount(); }
  float Opp() { return view->scoreEnemyBar->fillAmount(); }

  FeatureRun game{"score-bar"};
  ScoreMatchUI* view = nullptr;
};

// The rows share one view, so each fill starts where the row before it ended. In each row the two
// fills add up to 1: a lead of 150 gives 0.65 and 0.35, and a lead of 600 or more stays at 1 and
// 0.
TEST_F(ScoreMatchUITest, TheBarLeansTowardsTheLeaderWithinHalfASecond) {
  struct Row {
    const char* what;
    bool own;  // the own total changed (else the opponent's)
    int me;
    int opp;
    float ownFill;
    float oppFill;
  };
  const Row rows[] = {
      {"equal totals", true, 40, 40, 0.5f, 0.5f},
      {"own 150, opponent 0", true, 150, 0, 0.65f, 0.35f},
      {"own 0, opponent 500", false, 0, 500, 0.075f, 0.925f},
      {"a difference of 600: one half full", false, 0, 600, 0.0f, 1.0f},
      {"a larger difference does not turn back", false, 0, 900, 0.0f, 1.0f},
      {"the other way round", true, 5000, 0, 1.0f, 0.0f},
      {"both reset when the match starts", true, 0, 0, 0.5f, 0.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int meChanges = view->addScoreMe;
    const int oppChanges = view->addScoreEnemy;
    if (row.own) {
      // Each call takes the total of the side that changed first, so the argument orders are
      // mirrored; mixing them up would lean the bar the wrong way.
      view->AddScoreMe(row.me, row.opp);
    } else {
      view->AddScoreEnemy(row.opp, row.me);
    }
    EXPECT_EQ(view->scoreMeTxt->text, std::to_string(row.me));
    EXPECT_EQ(view->scoreEnemyTxt->text, std::to_string(row.opp));
    // Either call rewrites both texts, but only the counter of the side that changed goes up.
    EXPECT_EQ(view->addScoreMe, meChanges + (row.own ? 1 : 0));
    EXPECT_EQ(view->addScoreEnemy, oppChanges + (row.own ? 0 : 1));
    game.Wait(ScoreMatchUI::kFillSeconds + 0.05);
    EXPECT_NEAR(Own(), row.ownFill, 1e-4);
    EXPECT_NEAR(Opp(), row.oppFill, 1e-4);
  }
}

TEST_F(ScoreMatchUITest, ANewTotalTakesOverAFillStillRunningAndPopsItsText) {
  view->AddScoreMe(300, 0);
  game.Wait(0.2);
  const float midway = Own();
  EXPECT_GT(midway, 0.5f);
  EXPECT_LT(midway, 0.825f) << "still filling";
  auto* clips = view->scoreEnemyTxt->object().GetComponent<anim::ClipPlayer>();
  ASSERT_NE(clips, nullptr);
  view->AddScoreEnemy(300, 300);
  EXPECT_TRUE(clips->IsPlaying(ScoreMatchUI::kAddScoreTrigger));
  // The first fill began 0.75 seconds before the end of this wait, so if it were still in charge
  // it would have pulled the bar off one half by then.
  game.Wait(0.55);
  EXPECT_NEAR(Own(), 0.5f, 1e-4) << "the older fill does not finish over the new one";
  EXPECT_NEAR(Opp(), 0.5f, 1e-4);
}

TEST_F(ScoreMatchUITest, ThePlayersShowTheProfileAndTheOpponentsRecord) {
  game.profile().SetScorePvP(700);
  auto record = std::make_shared<online::PlayerData>();
  record->namePlayer = "<b>Rival</b>";
  record->scorePVP = 1300;
  record->idAvatarLocal = 2;
  online::NConnection::SetOtherPlayer(record);
  // Nonzero totals go in first, so the zeros read at the end prove that InitState resets the
  // texts.
  view->AddScoreMe(50, 20);
  view->InitState();
  const RankController* ranks = RankController::Instance();
  ASSERT_NE(ranks, nullptr);
  UIAvatarPlayer* own = view->uIAvatarPlayer.get();
  UIAvatarPlayer* other = view->uIAvatarOtherPlayer.get();
  EXPECT_EQ(own->tvName->text, game.profile().NamePlayer());
  EXPECT_EQ(own->frame->sprite, ranks->GetRankData(700)->frames);
  EXPECT_EQ(other->tvName->text, "<b>Rival</b>");
  EXPECT_FALSE(other->tvName->richText) << "another player's name is plain text";
  EXPECT_EQ(other->frame->sprite, ranks->GetRankData(1300)->frames);
  // The record holds avatar 2, so this sprite cannot have come from it.
  EXPECT_EQ(other->thumnail->sprite, "UI/Sprite/Avatars/Avatar0") << "the duel screen starts on the first avatar";
  EXPECT_EQ(view->scoreMeTxt->text, "0");
  EXPECT_EQ(view->scoreEnemyTxt->text, "0");
}

}  // namespace
}  // namespace pvp
