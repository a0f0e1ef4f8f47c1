// The window's faces of the local services, met as a player meets them: the
// consent form as the confirm popup, each full-screen ad as a popup over
// everything, the banner as a strip at the bottom.
#include "app/service_popups.h"

#include <gtest/gtest.h>

#include <string>

#include "app/support/game_run.h"
#include "economy/rewards/gift_database.h"
#include "platform/ads/local_app_open_network.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/social/local_social_network.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/localization/localization.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_fader.h"
#include "support/temp_folder.h"

namespace app {
namespace {

using engine::Object;
using testing::GameRun;

// Drives the consent form, the full-screen ads, the banner and the social login as a player would:
// objects are found by their path, their text is read and their buttons tapped. Each test builds a
// GameRun on the shared temp folder, connects the service to its popup, asks the service for
// something and steps frames until the object appears. It then checks both the screen and what the
// service was told. Popups shown during start-up have to be connected before Start; the social
// dialog is connected later, since its network is installed by the test.
class ServicePopupsTest : public ::testing::Test {
 protected:
  // Every sprite of the tree looked up, as drawing it would.
  static void ResolveSprites(engine::Engine& e, const Object& object) {
    // The sprites themselves are dropped. The lookup matters because a name that cannot be
    // resolved is noted in engine::MissingNames, which the rewarded video test expects to be
    // empty.
    for (const auto& component : object.components()) {
      if (auto* image = dynamic_cast<const ui::Image*>(component.get()); image && !image->sprite.empty()) {
        ui::UiSystem::Of(e).sprites().Get(image->sprite);
      }
    }
    for (const Object* child : object.children()) ResolveSprites(e, *child);
  }
  static std::string TextAt(engine::Engine& e, const std::string& path) {
    const Object* object = e.Find(path);
    const ui::Text* text = object ? object->GetComponent<ui::Text>() : nullptr;
    return text ? text->text : "<none>";
  }
  // Started with the ads' popups, until the level plays and the ads are in.
  void StartPlaying(GameRun& run) {
    ShowAdsInPopups(run.engine());
    // Without fill the app-open network has no ad to show, so an AdScreen found later comes from
    // the video the test asked for.
    ads::LocalAppOpenNetwork::Find(run.engine())->SetFill(false);
    shell::UseProfile(run.engine().prefs()).SetCurrentLevel(8);
    run.Start();
    ASSERT_TRUE(run.FramesUntil(
        [&] { return run.scene() == "GamePlay" && !shell::SceneFader::IsFading() && run.ads->IsRewardedVideoAvailable(); },
        10));
  }
  ads_analytics::AdmobAds& Ads(GameRun& run) { return *run.root()->services.Find<ads_analytics::AdmobAds>(); }

  test_support::TempFolder folder{"service-popups"};
};

TEST_F(ServicePopupsTest, TheConsentFormIsAQuestionOverTheLoadingScreenAndItsAnswerIsThePlayers) {
  for (const bool agree : {true, false}) {
    SCOPED_TRACE(agree ? "yes" : "no");
    GameRun run(folder.path());
    // Both rounds share one folder, so the answer stored by the "yes" round must not be there when
    // the "no" round starts.
    run.consent->Reset();
    ShowConsentFormsInPopups(run.engine());
    run.Start();
    ASSERT_TRUE(run.FramesUntil([&] { return run.engine().Find("ConsentForm") != nullptr; }, 5));
    EXPECT_EQ(TextAt(run.engine(), "ConsentForm/Panel/TitleBar/Title"), shell::LocalizedText("s_privacy"));
    EXPECT_FALSE(run.root()->consentDecided());
    run.app().PressBack();  // reaches nothing under the form
    // Half a second gives a back press that slipped past the form time to take effect before
    // consent is checked again.
    run.Advance(0.5);
    EXPECT_FALSE(run.root()->consentDecided());
    ASSERT_TRUE(run.app().Tap(run.engine().Find(agree ? "ConsentForm/Panel/Buttons/YesButton"
                                                       : "ConsentForm/Panel/Buttons/NoButton")));
    ASSERT_TRUE(run.FramesUntil([&] { return run.root()->consentDecided(); }, 1));
    // One tap has to reach three places with the same value: the profile, the consent platform's
    // own store and the ads.
    EXPECT_EQ(shell::UseProfile::GDPRContentValue(), agree);
    EXPECT_EQ(run.consent->storedChoice(), agree);
    EXPECT_EQ(run.ads->consent(), agree);  // what the ads start with
    run.Frames(2);
    EXPECT_EQ(run.engine().Find("ConsentForm"), nullptr);
  }
}

TEST_F(ServicePopupsTest, ARewardedVideoCountsDownOverEverythingAndClosedEarlyEarnsNothing) {
  GameRun run(folder.path());
  StartPlaying(run);
  int rewards = 0;
  int notLoaded = 0;
  // Both counters are captured by reference and keep counting over the two asks below, so the
  // later expectations are totals, not counts per ad.
  auto ask = [&] {
    Ads(run).ShowVideoReward([&] { ++rewards; }, [&] { ++notLoaded; }, nullptr, ads_analytics::ActionWatchVideo::Return,
                             "", "Video_Return");
    run.Frames(2);
  };
  ask();
  const Object* screen = run.engine().Find("AdScreen");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(TextAt(run.engine(), "AdScreen/Placement"), "Video_Return");
  EXPECT_EQ(TextAt(run.engine(), "AdScreen/Countdown/Seconds"), "5");
  EXPECT_EQ(TextAt(run.engine(), "AdScreen/Status"), shell::FormatText(shell::LocalizedText("s_ad_reward_in"), {"5"}));
  ResolveSprites(run.engine(), *screen);
  EXPECT_TRUE(engine::MissingNames::Of(run.engine()).empty()) << engine::MissingNames::Of(run.engine()).Describe();
  // The back key reaches nothing under the ad.
  run.app().PressBack();
  run.Frames(3);
  EXPECT_NE(run.engine().Find("AdScreen"), nullptr);
  ASSERT_TRUE(run.app().Tap(run.engine().Find("AdScreen/CloseButton")));
  // Six seconds outlast the five of the countdown, so a reward timer still running after the close
  // would show up in the count.
  run.Advance(6);
  EXPECT_EQ(run.engine().Find("AdScreen"), nullptr);
  EXPECT_EQ(rewards, 0);

  // Watched to the end: the reward, then the player closes it.
  ASSERT_TRUE(run.FramesUntil([&] { return run.ads->IsRewardedVideoAvailable(); }, 2));
  ask();
  // The extra 0.1 s carries the countdown past its end. The reward is due at that moment, while
  // the screen stays open until the player taps close.
  run.Advance(kAdSeconds + 0.1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(TextAt(run.engine(), "AdScreen/Status"), shell::LocalizedText("s_ad_reward_earned"));
  ASSERT_TRUE(run.app().Tap(run.engine().Find("AdScreen/CloseButton")));
  run.Frames(3);
  EXPECT_EQ(run.engine().Find("AdScreen"), nullptr);
  // Still 1: closing a finished ad must not pay a second time.
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(notLoaded, 0);
  // An escape lock left behind by the ad would outlive its screen.
  EXPECT_FALSE(shell::BoxController::Instance().isLockEscape);
}

TEST_F(ServicePopupsTest, TheBannerIsAStripAtTheBottomUntilAdsAreRemoved) {
  GameRun run(folder.path());
  StartPlaying(run);
  ASSERT_TRUE(run.FramesUntil([&] { return run.ads->bannerVisible(); }, 2));
  const Object* strip = run.engine().Find("BannerAd");
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->activeInHierarchy());
  // The strip found above is read again after this claim, so removing the ads has to deactivate
  // the banner's object, not destroy it.
  economy::GiftDatabase::Of(run.engine()).Claim(economy::GiftType::RemoveAds, 1, economy::Reason::none, false);
  run.Frames(2);
  EXPECT_FALSE(strip->activeInHierarchy());
}

TEST_F(ServicePopupsTest, TheSocialLoginDialogOffersEachIdentityAndItsCloseCancels) {
  GameRun run(folder.path());
  StartPlaying(run);
  social::LocalSocialNetwork& network = social::LocalSocialNetwork::InstallOn(run.engine());
  // The network shares the game's own cloud core, so the identities added to that core are the
  // ones the dialog lists.
  network.SetBackend(run.cloud->sharedCore());
  run.cloud->core()->AddSocialIdentity({"501", "Ana", "https://pictures.example/a.png"});
  run.cloud->core()->AddSocialIdentity({"502", "Ben", "https://pictures.example/b.png"});
  ShowSocialLoginInPopups(run.engine());
  for (const bool pick : {true, false}) {
    SCOPED_TRACE(pick ? "pick Ben" : "close");
    std::optional<social::Result> answer;
    network.LogInWithReadPermissions({"public_profile"}, [&](const social::Result& r) { answer = r; });
    ASSERT_TRUE(run.FramesUntil([&] { return run.engine().Find("SocialLogin") != nullptr; }, 2));
    // Identities are numbered from zero in the order they were added: Ben, the second, is
    // Identity1.
    EXPECT_EQ(TextAt(run.engine(), "SocialLogin/Panel/Body/Identity1/Label"), "Ben");
    run.app().PressBack();  // reaches nothing under the dialog
    run.Frames(2);
    EXPECT_FALSE(answer);
    ASSERT_TRUE(run.app().Tap(run.engine().Find(pick ? "SocialLogin/Panel/Body/Identity1" : "SocialLogin/Panel/CloseButton")));
    ASSERT_TRUE(run.FramesUntil([&] { return answer.has_value(); }, 1));
    // Closing also answers the caller, with cancelled set, so a login request does not stay open.
    EXPECT_EQ(answer->cancelled, !pick);
    // Checked after a pick only: nothing logs Ben out between the rounds, so a token in the
    // "close" round would prove nothing.
    if (pick) {
      EXPECT_EQ(network.CurrentAccessToken()->userId, "502");
    }
    run.Frames(2);
    EXPECT_EQ(run.engine().Find("SocialLogin"), nullptr);
  }
}

}  // namespace
}  // namespace app
