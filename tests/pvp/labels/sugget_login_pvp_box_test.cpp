// The login suggestion and the name a player chooses in it, in the running
// game on the embedded backend: the name row offered only for a default
// name, the typed name's checks, the backend's answer, and every live label
// refreshed.
#include "pvp/labels/sugget_login_pvp_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "online/login_controller.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/core/object.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "pvp/labels/lable_info.h"
#include "pvp/labels/player_name.h"
#include "shell/core/event_dispatcher.h"
#include "shell/localization/localization.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;

// Follows a typed player name from the text check to its storing. The first test calls
// CheckPlayerName alone; the others go through the popup, where confirming sends a usable name to
// the embedded backend, and a good answer stores it, refreshes the labels and closes the popup.
// StartAs must come first, since it starts the game and sets the name that decides whether the
// name row is offered; Open then makes the popup and waits for it to open. A refusal is staged by
// queuing one failure, which the next backend call uses up.
TEST(PlayerNameTest, TypedNamesAreTrimmedAndBounded) {
  struct Case {
    const char* typed;
    NameCheck check;
    const char* name;
  };
  // Spaces at the ends go before the text is judged, so four spaces are empty rather than invalid,
  // while the space inside "Robin Hood" stays. Sixteen letters pass; seventeen are refused whole,
  // not cut. Whatever is not kOk hands back an empty name.
  const Case cases[] = {
      {"Kestrel", NameCheck::kOk, "Kestrel"},
      {"  Robin Hood  ", NameCheck::kOk, "Robin Hood"},
      {"\xE3\x83\x84\xE3\x83\x90\xE3\x83\xA1", NameCheck::kOk, "\xE3\x83\x84\xE3\x83\x90\xE3\x83\xA1"},  // three kana
      {"ABCDEFGHIJKLMNOP", NameCheck::kOk, "ABCDEFGHIJKLMNOP"},                                      // 16
      {"", NameCheck::kEmpty, ""},
      {"    ", NameCheck::kEmpty, ""},
      {"ABCDEFGHIJKLMNOPQ", NameCheck::kInvalid, ""},  // 17
      {"<color=red>x</color>", NameCheck::kInvalid, ""},
      {"two\nlines", NameCheck::kInvalid, ""},
      {"tab\there", NameCheck::kInvalid, ""},
      {"\xC3", NameCheck::kInvalid, ""},          // a cut sequence
      {"\xC0\xAF", NameCheck::kInvalid, ""},      // an overlong slash
      {"\xED\xA0\x80", NameCheck::kInvalid, ""},  // a lone surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const CheckedName checked = CheckPlayerName(c.typed);
    EXPECT_EQ(checked.check, c.check);
    EXPECT_EQ(checked.name, c.name);
  }
  // The popup test below uses these keys to know which toast to expect.
  EXPECT_EQ(NameCheckToast(NameCheck::kEmpty), "s_please_enter_name");
  EXPECT_EQ(NameCheckToast(NameCheck::kInvalid), "s_name_invalid");
}

// Has no SetUp of its own, because each test picks the name and the connection it starts with
// through StartAs.
class SuggetLoginTest : public ::testing::Test {
 protected:
  // "default" is not a name here but asks for the default one, "Bird#" and the last five
  // characters of the backend id; other text is stored as given. oldName keeps the result, so a
  // test can show that a refusal changed nothing.
  void StartAs(const std::string& name, bool online = true) {
    ASSERT_NO_FATAL_FAILURE(game.Start(12, online));
    if (online) {
      // The backend id is needed for the default name below, so the connection has to be up first.
      ASSERT_TRUE(game.WaitFor([] { return online::LoginController::IsConnected(); }, 5));
    }
    shell::UseProfile profile = game.profile();
    if (name == "default") {
      profile.SetNamePlayer("Bird#" + online::LoginController::GetLastFiveCharOfId(profile.PlayFabId()));
    } else {
      profile.SetNamePlayer(name);
    }
    oldName = profile.NamePlayer();
  }

  // The count of closings starts over at each opening. Returns null when Setup gives no popup, so
  // callers check before using it; the wait lets the popup finish opening before it is tapped.
  SuggetLoginPvPBox* Open() {
    closed = 0;
    SuggetLoginPvPBox* box = SuggetLoginPvPBox::Setup(false, [this] { ++closed; });
    if (!box) return nullptr;
    box->Show();
    game.Wait(0.6);
    return box;
  }

  // Two labels live at once, as the lobby's and the features hub's.
  void TwoLabels() {
    engine::Object* canvas = ui::CreateCanvas(game.engine(), "Labels");
    for (int i = 0; i < 2; ++i) {
      engine::Object* holder = ui::CreateUiObject(*canvas, "Holder" + std::to_string(i), {0.5f, 0.5f}, {900, 140});
      labels[i] = BuildLableInfo(*holder)->GetComponent<LableInfo>();
      labels[i]->Init();
    }
  }

  // Replaces the whole text, so tries can follow each other without clearing the field.
  void Type(SuggetLoginPvPBox& box, const std::string& text) { box.nameField->SetText(text); }

  // The backend the popup itself talks to, so a failure queued here meets the popup's own call.
  cloud::LocalCloudClient& backend() { return *game.run().cloud; }

  FeatureRun game{"suggest-login"};
  std::string oldName;
  int closed = 0;
  // Null until TwoLabels runs, which only the test about refreshing calls.
  LableInfo* labels[2] = {nullptr, nullptr};
};

TEST_F(SuggetLoginTest, TheNameRowIsOfferedOnlyForTheDefaultNameOfTheBackendId) {
  ASSERT_NO_FATAL_FAILURE(StartAs("default"));
  SuggetLoginPvPBox* box = Open();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->ipfName->activeSelf());
  // Decided once, when the popup is made.
  game.profile().SetNamePlayer("Kestrel");
  ASSERT_TRUE(game.Tap(box->btnClose));
  ASSERT_TRUE(game.WaitFor([&] { return !box->object().activeSelf(); }, 3));
  // The popup made before comes back, so the row is still offered although the name is now
  // Kestrel. A popup first made under that name hides it, as the next test shows.
  box = Open();
  EXPECT_TRUE(box->ipfName->activeSelf());
}

TEST_F(SuggetLoginTest, AnotherNameHidesTheNameRow) {
  ASSERT_NO_FATAL_FAILURE(StartAs("Kestrel"));
  SuggetLoginPvPBox* box = Open();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->ipfName->activeSelf());
}

TEST_F(SuggetLoginTest, AnEmptyOrUnusableNameGetsItsToastAndNothingIsSent) {
  ASSERT_NO_FATAL_FAILURE(StartAs("default"));
  SuggetLoginPvPBox* box = Open();
  ASSERT_NE(box, nullptr);
  // Whatever reaches the backend now fails and uses this up.
  backend().knobs().FailNextCall({static_cast<int>(cloud::ErrorCode::kServiceUnavailable), "busy"});
  // (The field itself takes at most the longest name.)
  for (const char* typed : {"", "   ", "<b>boss</b>", "tab\there"}) {
    SCOPED_TRACE(typed);
    Type(*box, typed);
    ASSERT_TRUE(game.Tap(box->btnConfirm));
    game.Wait(0.1);
    // The expected toast follows from the name check: the empty text and the spaces ask for a
    // name, the markup and the tab are invalid.
    const std::string key(NameCheckToast(CheckPlayerName(typed).check));
    // At least one and not exactly one, since two of the typed texts share each toast.
    EXPECT_GE(game.ToastsOf(key), 1);
    EXPECT_EQ(game.profile().NamePlayer(), oldName);
    EXPECT_TRUE(box->object().activeSelf());
    game.Wait(2);
  }
  // A call to the backend would have used the queued failure up, so finding it still there shows
  // that none was made.
  EXPECT_TRUE(backend().knobs().TakeNextFailure().has_value()) << "no call was made";
  EXPECT_EQ(closed, 0);
}

TEST_F(SuggetLoginTest, AChosenNameIsTakenByTheBackendAndEveryLabelRefreshes) {
  ASSERT_NO_FATAL_FAILURE(StartAs("default"));
  TwoLabels();
  EXPECT_EQ(labels[0]->tvName->text, oldName);
  SuggetLoginPvPBox* box = Open();
  ASSERT_NE(box, nullptr);
  // Declared before the subscription, so that it outlives the listener writing to it.
  int refreshes = 0;
  engine::Subscription heard = shell::EventDispatcher::Instance().RegisterListener(
      shell::EventID::UPDATE_NAME_AVATAR, [&](const shell::EventPayload&) { ++refreshes; });
  Type(*box, "  Kestrel ");
  ASSERT_TRUE(game.Tap(box->btnConfirm));
  ASSERT_TRUE(game.WaitFor([&] { return !box->object().activeSelf(); }, 3));
  EXPECT_EQ(game.profile().NamePlayer(), "Kestrel");
  EXPECT_EQ(closed, 1);
  // One name change posts one event, and both labels follow it without the test calling their
  // SetUp.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(labels[0]->tvName->text, "Kestrel");
  EXPECT_EQ(labels[1]->tvName->text, "Kestrel");
  // activeSelf looks at the row alone, not at the closed popup around it: a name taken here
  // withdraws the row, whereas one written straight to the profile leaves it.
  EXPECT_FALSE(box->ipfName->activeSelf());
}

TEST_F(SuggetLoginTest, ARefusedNameKeepsTheOldOneAndTheConfirmCanBeTriedAgain) {
  ASSERT_NO_FATAL_FAILURE(StartAs("default"));
  SuggetLoginPvPBox* box = Open();
  ASSERT_NE(box, nullptr);
  // One failure is queued, so the first confirm is refused and the second, with the same text
  // still in the field, goes through.
  backend().knobs().FailNextCall({static_cast<int>(cloud::ErrorCode::kInvalidParams), "taken"});
  Type(*box, "Kestrel");
  ASSERT_TRUE(game.Tap(box->btnConfirm));
  game.Wait(0.5);
  EXPECT_EQ(game.ToastsOf("s_name_taken"), 1);
  EXPECT_EQ(game.profile().NamePlayer(), oldName);
  EXPECT_TRUE(box->object().activeSelf());
  // The button has to work again after the answer, or a refused player could not try once more.
  EXPECT_TRUE(box->btnConfirm->interactable);
  EXPECT_EQ(closed, 0);
  ASSERT_TRUE(game.Tap(box->btnConfirm));
  ASSERT_TRUE(game.WaitFor([&] { return !box->object().activeSelf(); }, 3));
  EXPECT_EQ(game.profile().NamePlayer(), "Kestrel");
}

TEST_F(SuggetLoginTest, WithNoBackendTheNameWaitsForAConnection) {
  ASSERT_NO_FATAL_FAILURE(StartAs("Bird#00000", false));
  SuggetLoginPvPBox* box = Open();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->ipfName->activeSelf()) << "no backend id: the default name of 00000";
  Type(*box, "Kestrel");
  ASSERT_TRUE(game.Tap(box->btnConfirm));
  ASSERT_TRUE(game.WaitFor([&] { return game.ToastsOf("s_please_connect_internet") == 1; }, 12));
  EXPECT_EQ(game.profile().NamePlayer(), oldName);
  EXPECT_TRUE(box->object().activeSelf());
}

TEST_F(SuggetLoginTest, ASocialLoginClosesThePopupByItself) {
  ASSERT_NO_FATAL_FAILURE(StartAs("default"));
  SuggetLoginPvPBox* box = Open();
  ASSERT_NE(box, nullptr);
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::ON_LOGIN_GG_OR_FB_COMPLETE);
  ASSERT_TRUE(game.WaitFor([&] { return !box->object().activeSelf(); }, 3));
  EXPECT_EQ(closed, 1);
  // Closing hides the popup but keeps it for reuse, so a listener left registered would hear this
  // second event and report another closing.
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::ON_LOGIN_GG_OR_FB_COMPLETE);
  game.Wait(0.2);
  EXPECT_EQ(closed, 1) << "it stopped listening";
}

}  // namespace
}  // namespace pvp
