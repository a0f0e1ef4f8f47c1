// The player's own label in the running game: its name and rename field,
// the frame of the duel rung, and the built-in avatar picker it opens.
#include "pvp/labels/lable_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/object.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "shell/profile/use_profile.h"
#include "pvp/labels/popup_select_avatar.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/tiny_png.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;

// Drives one label on a bare canvas in a headless game started offline, and reads the outcome back
// from the profile and the widgets. SetUp stores the name Kestrel before the label is built and
// Init runs, so each test begins from that name. The tests then either change the profile and call
// label->SetUp() to make the label read it again, or tap its buttons and let game time pass. The
// picture test alone puts the device online and starts the loopback server.
class LableInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(game.Start(12, false));
    game.profile().SetNamePlayer("Kestrel");
    engine::Object* canvas = ui::CreateCanvas(game.engine(), "Labels");
    engine::Object* holder = ui::CreateUiObject(*canvas, "Holder", {0.5f, 0.5f}, {900, 140});
    label = BuildLableInfo(*holder)->GetComponent<LableInfo>();
    label->Init();
  }

  // Opens the field, types and confirms, by taps.
  void Rename(const std::string& typed) {
    // An ASSERT returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop too. The field has to be closed on entry, because the first tap is meant to open it.
    ASSERT_TRUE(game.Tap(label->btnEdit));
    ASSERT_TRUE(label->ipfName->object().activeSelf());
    EXPECT_FALSE(label->tvName->object().activeSelf());
    label->ipfName->SetText(typed);
    ASSERT_TRUE(game.Tap(label->btnConfirm));
    game.Wait(0.1);
  }

  // Before the game, so that the game's client closes its connections
  // first and the server stops at once. Started by the tests that serve.
  test_support::LoopbackServer pictures;
  FeatureRun game{"lable-info"};
  // Borrowed from the engine object under the holder. It stays null if the game fails to start,
  // but then SetUp has failed fatally and no test body runs.
  LableInfo* label = nullptr;
};

const std::string& kPng = test_support::TinyPng();

TEST_F(LableInfoTest, RenamingInPlaceKeepsTheOldNameForAnEmptyOrUnusableName) {
  // Has to exist before the tap, so that it catches what the empty try logs.
  test_support::LogCapture log;
  ASSERT_NO_FATAL_FAILURE(Rename(""));
  EXPECT_EQ(game.profile().NamePlayer(), "Kestrel");
  EXPECT_EQ(label->tvName->text, "Kestrel");
  EXPECT_FALSE(label->ipfName->object().activeSelf()) << "the field closes";
  EXPECT_TRUE(log.Has("HandleNull"));

  ASSERT_NO_FATAL_FAILURE(Rename("<size=90>Big</size>"));
  EXPECT_EQ(game.ToastsOf("s_name_invalid"), 1);
  EXPECT_EQ(game.profile().NamePlayer(), "Kestrel");
  EXPECT_TRUE(label->ipfName->object().activeSelf()) << "the field stays for another try";

  // The field is still open from the refused try, so the text goes straight in; Rename would tap
  // btnEdit first. The outer spaces are trimmed: " Robin " is stored as "Robin".
  label->ipfName->SetText(" Robin ");
  ASSERT_TRUE(game.Tap(label->btnConfirm));
  game.Wait(0.1);
  EXPECT_EQ(game.profile().NamePlayer(), "Robin");
  EXPECT_EQ(label->tvName->text, "Robin");
  EXPECT_TRUE(label->tvName->object().activeSelf());
  EXPECT_FALSE(label->btnConfirm->object().activeSelf());
}

TEST_F(LableInfoTest, TheFrameFollowsTheDuelRung) {
  struct Case {
    int score;
    const char* frame;
  };
  // 299 and 300 pin the edge: the Iron frame begins at 300 itself. A score below zero gets the
  // same frame as 0, and a very large one still finds a frame.
  for (const Case& c : {Case{0, "rank_frame_Egg"}, Case{299, "rank_frame_Egg"}, Case{300, "rank_frame_Iron"},
                        Case{-40, "rank_frame_Egg"}, Case{99999, "rank_frame_Diamon"}}) {
    SCOPED_TRACE(c.score);
    game.profile().SetScorePvP(c.score);
    // Storing the score is followed by an explicit re-read, and the frame is checked with no game
    // time between, so SetUp has to pick it at once.
    label->SetUp();
    EXPECT_EQ(label->frames->sprite, c.frame);
  }
}

TEST_F(LableInfoTest, TheAvatarOpensThePickerWhoseCellsSetTheAvatar) {
  EXPECT_EQ(label->thumnail->sprite, "UI/Sprite/Avatars/Avatar0");
  game.profile().SetScorePvP(345);
  ASSERT_TRUE(game.Tap(label->btnAvatar));
  ASSERT_TRUE(game.WaitFor([] { return PopupSelectAvatar::instance() && PopupSelectAvatar::instance()->object().activeSelf(); }, 2));
  game.Wait(0.6);
  PopupSelectAvatar& picker = *PopupSelectAvatar::instance();
  EXPECT_EQ(picker.tvPvPScore->text, "345");
  LableSelect& grid = *picker.grid;
  // Stops the test on a wrong count, since cell 2 is indexed below. A cell's index, its id and the
  // number in its sprite name agree, which is why tapping cell 2 stores avatar 2.
  ASSERT_EQ(grid.lsSelectAvatar.size(), 4u) << "one cell per built-in picture";
  for (size_t i = 0; i < grid.lsSelectAvatar.size(); ++i) {
    EXPECT_EQ(grid.lsSelectAvatar[i]->id, static_cast<int>(i));
    EXPECT_EQ(grid.lsSelectAvatar[i]->thumnail->sprite, "UI/Sprite/Avatars/Avatar" + std::to_string(i));
  }
  ASSERT_TRUE(game.Tap(grid.lsSelectAvatar[2]->btnAvatar));
  ASSERT_TRUE(game.WaitFor([&] { return !picker.object().activeSelf(); }, 2));
  EXPECT_EQ(game.profile().AvatarIDLocal(), 2);
  label->SetUp();
  EXPECT_EQ(label->thumnail->sprite, "UI/Sprite/Avatars/Avatar2");

  // Made once per scene: a second opening keeps its four cells.
  PopupSelectAvatar* again = PopupSelectAvatar::Setup(false, nullptr);
  EXPECT_EQ(again, &picker);
  // A grid filled a second time would hold eight.
  EXPECT_EQ(again->grid->lsSelectAvatar.size(), 4u);
}

// Logged in with a social account, the account's picture covers the
// built-in avatar once it is in, fetched only through the picture cache;
// anything else leaves the built-in avatar.
TEST_F(LableInfoTest, TheSocialPictureCoversTheBuiltInAvatarOnceItIsIn) {
  // Raised on the server's thread and read on the test's, hence atomic.
  std::atomic<int> hits{0};
  pictures.routes().Get(R"(/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    ++hits;
    // The match is the path after the slash. The junk answer is still a successful response, so
    // the transfer works and it is the decoding that must turn it down.
    if (req.matches[1] == "junk.png") {
      res.set_content("<html>not a picture</html>", "text/html");
    } else {
      res.set_content(kPng, "image/png");
    }
  });
  pictures.Start();
  game.run().device->SetOnline(true);
  shell::UseProfile profile = game.profile();
  auto settle = [&] {
    EXPECT_TRUE(device::testing::Settle(game.run().app()));
    game.Wait(0.1);
  };
  // An active picture object with no texture does not count as shown.
  auto pictureShown = [&] { return label->picture->object().activeSelf() && label->picture->texture != nullptr; };

  struct Case {
    const char* what;
    bool social;
    std::string link;
    int fetches;
    bool shown;
  };
  // Each served link differs from the others, so no case can be answered by a picture an earlier
  // one left in the cache, which would spoil the fetch count.
  const Case cases[] = {
      {"a social account's picture", true, pictures.Url("/me.png"), 1, true},
      {"no social login: the built-in avatar only", false, pictures.Url("/other.png"), 0, false},
      {"not a picture", true, pictures.Url("/junk.png"), 1, false},
      {"an address the cache may not fetch", true, "http://192.0.2.7/me.png", 0, false},
      {"no address", true, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile.SetIsLoggedIn(c.social);
    profile.SetAvatarLink(c.link);
    // Hits add up over the cases, so each is measured from here: the first takes the count from 0
    // to 1, the second leaves it, the third takes it to 2 and the last two leave it there.
    const int before = hits;
    label->SetUp();
    // Looked at before any game time passes: SetUp itself must take down the previous case's
    // picture, or the second case would begin with the first one's still up.
    EXPECT_FALSE(label->picture->object().activeSelf()) << "the built-in avatar until the picture is in";
    EXPECT_EQ(label->thumnail->sprite, "UI/Sprite/Avatars/Avatar0");
    settle();
    EXPECT_EQ(hits - before, c.fetches);
    EXPECT_EQ(pictureShown(), c.shown);
    EXPECT_EQ(label->thumnail->sprite, "UI/Sprite/Avatars/Avatar0");
  }

  // Hidden before the picture lands: it is dropped.
  profile.SetIsLoggedIn(true);
  profile.SetAvatarLink(pictures.Url("/late.png"));
  label->SetUp();
  // No game time passes between SetUp and the hiding, so the picture can only land on a hidden
  // label. Showing the label again does not call SetUp, so nothing asks for the picture a second
  // time.
  label->object().SetActive(false);
  settle();
  label->object().SetActive(true);
  EXPECT_FALSE(pictureShown());
}

}  // namespace
}  // namespace pvp
