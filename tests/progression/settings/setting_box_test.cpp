// The settings screen, reached from the features hub as a player reaches it.
#include "progression/settings/setting_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/consent/local_consent_information.h"
#include "platform/engine/audio/audio.h"
#include "platform/ui/graphic.h"
#include "progression/settings/credit_box.h"
#include "progression/settings/language_box.h"
#include "progression/support/feature_run.h"
#include "pvp/labels/sugget_login_pvp_box.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/versioned_prefs.h"
#include "shell/remote_config/config.h"
#include "support/ads_stand_in.h"
#include "support/log_capture.h"

namespace progression {
namespace {

using ads_analytics::AdmobAds;
using testing::FeatureRun;

class SettingBoxTest : public ::testing::Test {
 protected:
  // The game at `level`, the hub, then the settings from its button.
  SettingBox* Open(FeatureRun& game, int level, bool adReady, bool online = true) {
    // Set before Start, so the whole run has an ad ready or has none.
    test_support::SetInterstitialFill(adReady);
    game.Start(level, online);
    FeatureBox* hub = game.OpenHub();
    // Null here makes the test fail at its ASSERT_NE on the box.
    if (!hub || !game.Tap(hub->btnSetting)) return nullptr;
    game.Wait(0.6);
    return SettingBox::instance();
  }
  // The click sounds heard so far, by their volume after the mixer.
  static std::vector<float> Clicks(FeatureRun& game) {
    // A muted click is still recorded, with volume 0, so the list's size counts presses while its
    // values tell whether they were audible.
    std::vector<float> out;
    for (const engine::AudioEvent& e : game.engine().audio().recorder()->events()) {
      if ((e.kind == engine::AudioEvent::kPlay || e.kind == engine::AudioEvent::kOneShot) && e.clip == "click") {
        out.push_back(e.volume);
      }
    }
    return out;
  }

  test_support::LogCapture log;
};

enum class Switch { kSound, kMusic, kVibration };

struct SwitchCase {
  const char* name;
  Switch which;
  bool adReady;
};

// Takes WithParamInterface and not TestWithParam, because SettingBoxTest already derives from
// ::testing::Test and a second Test base would be ambiguous.
class SwitchTest : public SettingBoxTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  // The reference points into the box, so it is good only while the box lives. The return after
  // the switch covers a value outside the enumerators.
  static const engine::Ref<ui::Button>& ButtonOf(SettingBox& box, Switch which) {
    switch (which) {
      case Switch::kSound: return box.soundBtn;
      case Switch::kMusic: return box.musicBtn;
      case Switch::kVibration: return box.vibrationBtn;
    }
    return box.soundBtn;
  }
  static ui::Image& ImageOf(SettingBox& box, Switch which) {
    switch (which) {
      case Switch::kSound: return *box.soundImg;
      case Switch::kMusic: return *box.musicImg;
      case Switch::kVibration: return *box.vibrationImg;
    }
    return *box.soundImg;
  }
  // Reads the profile and not the sprite, so the tests check the setting and its picture
  // separately.
  static bool On(FeatureRun& game, Switch which) {
    const shell::UseProfile p = game.profile();
    switch (which) {
      case Switch::kSound: return p.OnSound();
      case Switch::kMusic: return p.OnMusic();
      case Switch::kVibration: return p.OnVibration();
    }
    return false;
  }
};

// Every switch flips in its interstitial's close action: at once when no ad
// is due, after the ad otherwise; a second press within the ad gap flips at
// once. The sound's click comes after its flip, so off is silent.
TEST_P(SwitchTest, TheSwitchFlipsWhenItsInterstitialCloses) {
  const SwitchCase& c = GetParam();
  FeatureRun game;
  SettingBox* box = Open(game, 10, c.adReady);
  ASSERT_NE(box, nullptr);
  engine::Audio& audio = game.engine().audio();
  EXPECT_TRUE(On(game, c.which));
  EXPECT_EQ(ImageOf(*box, c.which).sprite, "switch_on");
  // Counted after the screen is open, so the clicks made on the way in do not enter the
  // comparison.
  const size_t clicksBefore = Clicks(game).size();
  const size_t pulsesBefore = game.run().device->vibrations().size();

  ASSERT_TRUE(game.Tap(ButtonOf(*box, c.which)));
  // With an ad the press alone changes nothing; the wait outlasts the ad, and its close action
  // then does the flip.
  if (c.adReady) {
    EXPECT_TRUE(On(game, c.which)) << "flipped before the ad closed";
    game.Wait(test_support::kAdSeconds + 0.1);
  }
  EXPECT_FALSE(On(game, c.which));
  EXPECT_EQ(ImageOf(*box, c.which).sprite, "switch_off");
  const std::vector<float> clicks = Clicks(game);
  // One press makes one click, whether or not an ad came between.
  ASSERT_EQ(clicks.size(), clicksBefore + 1);
  switch (c.which) {
    case Switch::kSound:
      EXPECT_EQ(audio.sfxVolume(), 0.0f);
      // With an ad the click comes before the flip.
      EXPECT_EQ(clicks.back(), c.adReady ? 1.0f : 0.0f);
      break;
    case Switch::kMusic:
      EXPECT_EQ(audio.musicVolume(), 0.0f);
      // Turning the music off leaves the sound effects audible, so the click still has volume.
      EXPECT_GT(clicks.back(), 0.0f);
      break;
    case Switch::kVibration:
      EXPECT_FALSE(game.run().device->hapticsEnabled());
      // Switching vibration off gives no pulse; switching it on again further down gives exactly
      // one.
      EXPECT_EQ(game.run().device->vibrations().size(), pulsesBefore);
      break;
  }

  // Back on, within the gap of the ad just shown: at once either way.
  ASSERT_TRUE(game.Tap(ButtonOf(*box, c.which)));
  EXPECT_TRUE(On(game, c.which));
  EXPECT_EQ(ImageOf(*box, c.which).sprite, "switch_on");
  // Still one interstitial after two presses in the ad cases, which shows that the second press
  // flipped without showing another.
  EXPECT_EQ(game.Interstitials(), c.adReady ? 1 : 0);
  switch (c.which) {
    case Switch::kSound:
      EXPECT_EQ(audio.sfxVolume(), 1.0f);
      // The flip comes first this time, so the click is already heard at full volume.
      EXPECT_EQ(Clicks(game).back(), 1.0f);
      break;
    case Switch::kMusic:
      // Music that is on plays at 0.7 and not at 1 like the effects.
      EXPECT_FLOAT_EQ(audio.musicVolume(), 0.7f);
      break;
    case Switch::kVibration:
      EXPECT_TRUE(game.run().device->hapticsEnabled());
      ASSERT_EQ(game.run().device->vibrations().size(), pulsesBefore + 1);
      EXPECT_EQ(game.run().device->vibrations().back(), device::HapticType::kSuccess);
      break;
  }
}

// Runs each switch with and without an ad. The names become part of the test names, so they must
// be unique and made of letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Switches, SwitchTest,
                         ::testing::Values(SwitchCase{"Sound", Switch::kSound, false},
                                           SwitchCase{"SoundAfterAd", Switch::kSound, true},
                                           SwitchCase{"Music", Switch::kMusic, false},
                                           SwitchCase{"MusicAfterAd", Switch::kMusic, true},
                                           SwitchCase{"Vibration", Switch::kVibration, false},
                                           SwitchCase{"VibrationAfterAd", Switch::kVibration, true}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(SettingBoxTest, AnInterstitialShownAndNeverClosedLeavesTheSwitch) {
  FeatureRun game;
  SettingBox* box = Open(game, 10, true);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(game.Tap(box->musicBtn));
  // The ad never reports its close (its service went away).
  game.run().root()->services.Find<AdmobAds>()->Destroy();
  game.Wait(2);
  // The flip happens in the ad's close action; with no close reported, the music setting keeps its
  // old value.
  EXPECT_TRUE(game.profile().OnMusic());
}

TEST_F(SettingBoxTest, TheCloseButtonClosesAfterItsInterstitial) {
  for (const bool adReady : {false, true}) {
    SCOPED_TRACE(adReady);
    FeatureRun game;
    SettingBox* box = Open(game, 10, adReady);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(game.Tap(box->CloseBtn));
    // Straight after the tap the box is still up only if an ad is running: with no ad ready the
    // close action has already run.
    EXPECT_EQ(game.Shown(box), adReady);
    game.Wait(test_support::kAdSeconds + 0.1);
    EXPECT_FALSE(game.Shown(box));
    // Closing the settings uncovers the hub they were opened from.
    EXPECT_EQ(game.Top(), FeatureBox::instance());
    EXPECT_EQ(game.Interstitials(), adReady ? 1 : 0);
  }
}

TEST_F(SettingBoxTest, TheIdLineShowsOnlyWithABackendIdUntilTheLanguageChanges) {
  FeatureRun game;
  SettingBox* box = Open(game, 5, false, false);  // offline: no backend account yet
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->userIdTXT->text, "");
  EXPECT_EQ(box->versionTxt->text, shell::LocalizeFormat("s_version", shell::Config::versionName));
  EXPECT_TRUE(box->accountBtn->IsInteractable());
  // The event is posted without changing the language, so any change in the texts comes from the
  // box's listener alone.
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::CHANGE_LANGUAGE);
  // On opening, an empty id leaves the line blank; the listener formats s_userid even when the id
  // is empty.
  EXPECT_EQ(box->userIdTXT->text, shell::LocalizeFormat("s_userid", ""));
}

TEST_F(SettingBoxTest, TheIdLineShowsTheBackendIdAndTheAccountButtonWaitsForASocialLogin) {
  FeatureRun game;
  // Set before Start, so the game already starts with a social login.
  game.profile().SetIsLoggedIn(true);
  test_support::SetInterstitialFill(false);
  game.Start(5);
  // Open is not used here, because the backend id has to arrive between the start and the opening
  // of the box, which fills in its id line when it opens.
  ASSERT_TRUE(game.WaitFor([&] { return !game.profile().PlayFabId().empty(); }, 5));
  FeatureBox* hub = game.OpenHub();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(game.Tap(hub->btnSetting));
  SettingBox* box = SettingBox::instance();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->userIdTXT->text, shell::LocalizeFormat("s_userid", game.profile().PlayFabId()));
  // With a social login already made the button is disabled; the offline test above finds it
  // enabled without one.
  EXPECT_FALSE(box->accountBtn->IsInteractable());
}

TEST_F(SettingBoxTest, TheAccountButtonOpensTheLoginSuggestion) {
  FeatureRun game;
  SettingBox* box = Open(game, 5, false);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(game.Tap(box->accountBtn));
  ASSERT_NE(pvp::SuggetLoginPvPBox::instance(), nullptr);
  EXPECT_EQ(game.Top(), pvp::SuggetLoginPvPBox::instance());
}

TEST_F(SettingBoxTest, TheLinksOpenTheirAddresses) {
  FeatureRun game;
  SettingBox* box = Open(game, 5, false);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(game.Tap(box->policyBtn));
  ASSERT_TRUE(game.Tap(box->termOfServiceBtn));
  ASSERT_TRUE(game.Tap(box->moreGameButton));
  ASSERT_TRUE(game.Tap(box->fanpageBtn));
  // The fan page button tries the app link first and opens the web page only after a delay, if the
  // game still has the focus. This wait covers that delay, so four taps give five addresses.
  game.Wait(1.1);
  const std::string page(shell::Config::IdFanPage);
  const std::vector<std::string> expected = {
      std::string(shell::Config::LinkPolicy), std::string(shell::Config::LinkTermOfSerice),
      std::string(shell::Config::LinkMoreGame), std::string(shell::Config::LinkAppPagePrefix) + page,
      // The page's app link went nowhere (the game kept the focus).
      std::string(shell::Config::LinkWebPagePrefix) + page};
  // Compares the whole list, so a wrong order or an extra address fails as well.
  EXPECT_EQ(game.run().device->openedUrls(), expected);
}

TEST_F(SettingBoxTest, PrivacyOptionsOpenTheConsentFormOnlineAndOfflineAToast) {
  FeatureRun game;
  SettingBox* box = Open(game, 5, false);
  ASSERT_NE(box, nullptr);
  const size_t clicks = Clicks(game).size();
  // The connection is cut only after the box has opened, so the check for it must be made at the
  // press.
  game.run().device->SetOnline(false);
  ASSERT_TRUE(game.Tap(box->privacyOptionBtn));
  EXPECT_EQ(game.ToastsOf("s_please_connect_internet"), 1);
  // The offline press ends at the toast and never reaches the consent service.
  EXPECT_EQ(game.run().consent->privacyOptionsRequests(), 0);

  game.run().device->SetOnline(true);
  ASSERT_TRUE(game.Tap(box->privacyOptionBtn));
  EXPECT_EQ(game.run().consent->privacyOptionsRequests(), 1);
  EXPECT_EQ(Clicks(game).size(), clicks);  // this button makes no click

  // A form that cannot show is only logged.
  game.run().consent->knobs().FailNextCall({consent::error_code::kInternal, "broken form"});
  ASSERT_TRUE(game.Tap(box->privacyOptionBtn));
  game.Wait(0.1);
  EXPECT_TRUE(log.Has("VantrelUMP > ShowPrivacyOptionsForm === Error: broken form"));
  // The failure opens no popup: the settings are still on top.
  EXPECT_EQ(game.Top(), box);
}

TEST_F(SettingBoxTest, TheCreditsOpenFromTheAboutButtonAndOnePopupIsReused) {
  FeatureRun game;
  SettingBox* box = Open(game, 5, false);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(game.Tap(box->aboutUsBtn));
  CreditBox* credits = CreditBox::instance();
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(game.Top(), credits);
  game.Wait(0.6);
  // Counted once the credits are up, so the click that opened them is left out and closing must
  // add exactly one.
  const size_t clicks = Clicks(game).size();
  ASSERT_TRUE(game.Tap(credits->closeBtn));
  EXPECT_EQ(Clicks(game).size(), clicks + 1);
  EXPECT_FALSE(game.Shown(credits));
  EXPECT_EQ(game.Top(), box);
  ASSERT_TRUE(game.Tap(box->aboutUsBtn));
  // Closing only hides the popup. The same pointer comes back, so one instance serves every
  // opening.
  EXPECT_EQ(CreditBox::instance(), credits);
  EXPECT_TRUE(game.Shown(credits));
}

}  // namespace
}  // namespace progression
