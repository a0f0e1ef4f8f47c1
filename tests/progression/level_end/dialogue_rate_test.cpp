// The rating popups, reached by winning their levels in the real game: which
// levels ask, by the remote settings, and what the stars lead to.
#include "progression/level_end/dialogue_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/headless_app.h"
#include "progression/level_end/review_in_app_controller.h"
#include "progression/support/level_end_run.h"
#include "shell/remote_config/config.h"
#include "support/log_capture.h"

namespace progression {
namespace {

using testing::LevelEndRun;
using testing::Net;

// Plays real levels to a win and checks which popup follows and what its buttons then do. A table
// of levels and remote values drives the first group, comparing the box that the win returns with
// the popups' instances. The second group wins level 5, taps stars and buttons, and reads the
// results from the toasts, the profile's CanShowRate and the links the device was asked to open.
// Remote values are set before Begin throughout. The last test runs the review controller alone in
// a bare engine.
enum class Shows { kWin, kRate, kRateFeature };

struct LevelCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
  // only letters, digits and underscores.
  const char* name;
  int won;
  Shows shows;
  // Remote values given to the run ("" keeps the default).
  std::string startLevel, maxLevel, reviewForFeature;
};

class RateLevelTest : public ::testing::TestWithParam<LevelCase> {
 protected:
  // As a fixture member it is built before the run in the test body and outlives it.
  test_support::LogCapture log;
};

TEST_P(RateLevelTest, ARatingLevelShowsItsPopupInPlaceOfTheWinPopup) {
  const LevelCase& c = GetParam();
  LevelEndRun game;
  auto set = [&](const char* key, const std::string& value) {
    if (!value.empty()) game.run().remote->localConfig().SetServerValue(key, value);
  };
  set("level_start_show_rate", c.startLevel);
  set("max_level_show_rate", c.maxLevel);
  set("review_for_feature", c.reviewForFeature);
  // Online, for the remote values; not logged in, so no reward is booked.
  game.Begin(c.won, Net::kOnlineNotLoggedIn);
  shell::BaseBox* box = game.Win();
  ASSERT_NE(box, nullptr);
  // The box is known not to be null here, so a popup that was never made, whose instance is null,
  // cannot match by accident.
  switch (c.shows) {
    case Shows::kWin: EXPECT_EQ(box, WinBox::instance()); break;
    case Shows::kRate: EXPECT_EQ(box, DialogueRate::instance()); break;
    case Shows::kRateFeature: EXPECT_EQ(box, DialogueRateFeature::instance()); break;
  }
}

// With the defaults 5, 11 and 31 ask, while 4, 10 and 41 do not. A start of 15 silences 11 but
// lets 15 and 21 ask, and a maximum of 20 silences 21. The last row repeats level 5 and changes
// only which popup asks.
INSTANTIATE_TEST_SUITE_P(
    Levels, RateLevelTest,
    ::testing::Values(LevelCase{"Level4", 4, Shows::kWin, "", "", ""}, LevelCase{"Level5", 5, Shows::kRate, "", "", ""},
                      LevelCase{"Level10", 10, Shows::kWin, "", "", ""}, LevelCase{"Level11", 11, Shows::kRate, "", "", ""},
                      LevelCase{"Level31", 31, Shows::kRate, "", "", ""}, LevelCase{"Level41", 41, Shows::kWin, "", "", ""},
                      LevelCase{"From15Level11", 11, Shows::kWin, "15", "", ""}, LevelCase{"From15Level15", 15, Shows::kRate, "15", "", ""},
                      LevelCase{"From15Level21", 21, Shows::kRate, "15", "", ""},
                      LevelCase{"UpTo20Level21", 21, Shows::kWin, "", "20", ""},
                      LevelCase{"FeatureVariant", 5, Shows::kRateFeature, "", "", "true"}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

class RateStarsTest : public ::testing::Test {
 protected:
  // Wins the rating level 5 and waits for its popup.
  template <typename Box>
  Box* Open(bool feature = false) {
    // The variant is chosen by a remote value, so this run goes online; the plain popup needs none
    // and stays offline.
    if (feature) game.run().remote->localConfig().SetServerValue("review_for_feature", "true");
    game.Begin(5, feature ? Net::kOnlineNotLoggedIn : Net::kOffline);
    game.Win();
    // Null when the win led to another popup, so callers assert on it first.
    return Box::instance();
  }
  // Counts over the whole run of the fixture's own game; tests that build another run must read
  // that run's device instead.
  int StorePagesOpened() {
    const std::vector<std::string>& urls = game.run().device->openedUrls();
    return static_cast<int>(std::count(urls.begin(), urls.end(), std::string(shell::Config::OPEN_LINK_RATE)));
  }
  bool Closed(const shell::BaseBox* box) { return !box->object().activeSelf(); }

  test_support::LogCapture log;
  // Declared after the log, so it is destroyed first and the capture still covers its shutdown.
  LevelEndRun game;
};

TEST_F(RateStarsTest, ConfirmWithoutAStarOnlyClicks) {
  DialogueRate* rate = Open<DialogueRate>();
  ASSERT_NE(rate, nullptr);
  engine::NullAudioBackend& sounds = *game.engine().audio().recorder();
  // Drops the sounds of the level and the win, leaving only those of the tap below.
  sounds.Clear();
  ASSERT_TRUE(game.Tap(rate->btnConfirm));
  // The click may be recorded as a one-shot or as a plain play, so both are added and must make
  // exactly one.
  EXPECT_EQ(sounds.EventsOf(engine::AudioEvent::kOneShot, "click").size() +
                sounds.EventsOf(engine::AudioEvent::kPlay, "click").size(),
            1u);
  EXPECT_EQ(game.Top(), rate);
  EXPECT_TRUE(game.profile().CanShowRate());
  EXPECT_EQ(StorePagesOpened(), 0);
}

TEST_F(RateStarsTest, FourStarsThankAndAskAgainOnTheNextRatingLevel) {
  DialogueRate* rate = Open<DialogueRate>();
  ASSERT_NE(rate, nullptr);
  // Stars are indexed from 0, so index 3 is the fourth.
  ASSERT_TRUE(game.Tap(rate->lstBtnStar[3]));
  ASSERT_TRUE(game.Tap(rate->btnConfirm));
  EXPECT_EQ(game.ToastsOf("s_thank_for_review"), 1);
  EXPECT_TRUE(Closed(rate));
  EXPECT_TRUE(game.profile().CanShowRate());
  EXPECT_EQ(StorePagesOpened(), 0);
}

// Five stars open the store page and stop the popup for good, also when the
// in-app review is switched on: this platform has no review sheet, so the
// store page stands in for it rather than nothing opening at all.
TEST_F(RateStarsTest, FiveStarsOpenTheStorePageWithOrWithoutTheInAppReview) {
  for (const bool inApp : {false, true}) {
    SCOPED_TRACE(inApp ? "in-app review on" : "in-app review off");
    // A fresh run for each pass, because five stars turn CanShowRate off in the profile.
    LevelEndRun run;
    if (inApp) run.run().remote->localConfig().SetServerValue("on_review_inapp_rate", "true");
    run.Begin(5, Net::kOnlineNotLoggedIn);
    run.Win();
    DialogueRate* rate = DialogueRate::instance();
    ASSERT_NE(rate, nullptr);
    ASSERT_TRUE(run.Tap(rate->lstBtnStar[4]));
    ASSERT_TRUE(run.Tap(rate->btnConfirm));
    const std::vector<std::string>& urls = run.run().device->openedUrls();
    EXPECT_EQ(std::count(urls.begin(), urls.end(), std::string(shell::Config::OPEN_LINK_RATE)), 1);
    EXPECT_FALSE(run.profile().CanShowRate());
    EXPECT_TRUE(!rate->object().activeSelf());
  }
}

// One star is enough here to end the asking, where the plain popup still asks after four.
TEST_F(RateStarsTest, TheFeatureVariantStopsAfterOneStarAndItsFeedbackOpensTheStorePage) {
  DialogueRateFeature* rate = Open<DialogueRateFeature>(true);
  ASSERT_NE(rate, nullptr);
  ASSERT_TRUE(game.Tap(rate->btnRate));
  EXPECT_EQ(game.Top(), rate);  // no star yet
  ASSERT_TRUE(game.Tap(rate->lstBtnStar[0]));
  ASSERT_TRUE(game.Tap(rate->btnRate));
  EXPECT_EQ(game.ToastsOf("s_thank_for_review"), 1);
  EXPECT_FALSE(game.profile().CanShowRate());
  EXPECT_TRUE(Closed(rate));
  EXPECT_EQ(StorePagesOpened(), 0);

  // The first run has already stopped asking, so the feedback button gets a run of its own, and
  // its links are read from that run's device.
  LevelEndRun other;
  other.run().remote->localConfig().SetServerValue("review_for_feature", "true");
  other.Begin(5, Net::kOnlineNotLoggedIn);
  other.Win();
  DialogueRateFeature* again = DialogueRateFeature::instance();
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(other.Tap(again->lstBtnStar[2]));
  ASSERT_TRUE(other.Tap(again->btnFeedback));
  const std::vector<std::string>& urls = other.run().device->openedUrls();
  EXPECT_EQ(std::count(urls.begin(), urls.end(), std::string(shell::Config::OPEN_LINK_RATE)), 1);
  EXPECT_FALSE(other.profile().CanShowRate());
}

TEST(ReviewInAppController, WithNoReviewSheetItsErrorActionRuns) {
  engine::HeadlessApp app;
  auto* review = app.engine().CreateObject("Review")->AddComponent<ReviewInAppController>();
  int errors = 0;
  review->ShowReview([&] { ++errors; });
  // No frame is stepped in between, so the error action must have run inside the call itself.
  EXPECT_EQ(errors, 1);
  // An empty action must be accepted as well; returning from the call is the whole check.
  review->ShowReview({});
}

}  // namespace
}  // namespace progression
