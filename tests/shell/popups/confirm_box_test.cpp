// The shared confirm popup: its button sets, labels, and the order of close
// and action.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/confirm_box.h"
#include "shell/support/popup_fixture.h"

namespace shell::testing {
namespace {

class ConfirmBoxTest : public PopupTest {
 protected:
  // Setup both fetches the shared box and shows it, so a call to this helper is also what puts the
  // box on the stack.
  ConfirmBox& box() {
    ConfirmBox* b = ConfirmBox::Setup();
    EXPECT_NE(b, nullptr);
    return *b;
  }
  // The reference may be empty, so it is tested before it is followed. activeInHierarchy also
  // counts a button as hidden when one of its parents is.
  static bool Visible(const engine::Ref<ui::Button>& button) {
    return button && button->object().activeInHierarchy();
  }
  // Waits out the scale-in, then taps.
  bool TapWhenSettled(std::string_view path) {
    app.Step(31);
    return app.Tap(path);
  }
};

TEST_F(ConfirmBoxTest, YesOnlyClosesFirstThenRunsTheAction) {
  std::vector<std::string> seen;
  ConfirmBox& b = box();
  b.AddMessageYes("Notification", "Can't connect", [&] {
    // The state is read while the action runs, so "closed" proves that the close came before the
    // action.
    seen.push_back(Shown(&b) ? "shown" : "closed");
  });
  EXPECT_EQ(b.titleText->text, "Notification");
  EXPECT_EQ(b.messegerText->text, "Can't connect");
  EXPECT_TRUE(Visible(b.yesBtn));
  EXPECT_FALSE(Visible(b.noBtn));
  EXPECT_FALSE(Visible(b.closeBtn));
  ASSERT_TRUE(TapWhenSettled("ConfirmBox/Panel/Buttons/YesButton"));
  EXPECT_EQ(seen, (std::vector<std::string>{"closed"}));
  EXPECT_TRUE(stack().IsEmptyStackBox());
}

// This works because the box closes before it runs the action. In the other order, the close would
// hide the second message that the action has just put up on the same instance.
TEST_F(ConfirmBoxTest, AYesActionMayAskAgainWithTheSameInstance) {
  ConfirmBox& b = box();
  int second = 0;
  b.AddMessageYes("First", "one", [&] {
    ConfirmBox* again = ConfirmBox::Setup();
    EXPECT_EQ(again, &b);
    again->AddMessageYes("Second", "two", [&] { ++second; });
  });
  ASSERT_TRUE(TapWhenSettled("ConfirmBox/Panel/Buttons/YesButton"));
  EXPECT_TRUE(Shown(&b));
  EXPECT_EQ(b.titleText->text, "Second");
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{&b}));
  ASSERT_TRUE(TapWhenSettled("ConfirmBox/Panel/Buttons/YesButton"));
  EXPECT_EQ(second, 1) << "the first action was replaced";
  EXPECT_FALSE(Shown(&b));
}

TEST_F(ConfirmBoxTest, YesNoLabelsDefaultToTheLocalisedWords) {
  struct Case {
    std::string yes, no, shownYes, shownNo;
  };
  // An empty label falls back to the localised word. The box is not closed between rounds, so each
  // message must also replace the labels of the one before.
  const Case cases[] = {{"", "", "Yes", "No"}, {"Surrender", "", "Surrender", "No"}, {"Device", "Server", "Device", "Server"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownYes + "/" + c.shownNo);
    ConfirmBox& b = box();
    b.AddMessageYesNo("Q", "?", nullptr, nullptr, c.yes, c.no);
    EXPECT_EQ(b.textYes->text, c.shownYes);
    EXPECT_EQ(b.textNo->text, c.shownNo);
    EXPECT_TRUE(Visible(b.noBtn));
    EXPECT_TRUE(Visible(b.closeBtn));
  }
  // The last round left "Device" on the yes button, so this message has to set the label back
  // itself.
  box().AddMessageYes("Q", "?", nullptr);
  EXPECT_EQ(box().textYes->text, "Yes") << "a yes-only message is not left with a question's label";
}

// The close button counts as neither answer: the box goes away and both counters stay at 0.
TEST_F(ConfirmBoxTest, EachButtonClosesAndRunsOnlyItsOwnAction) {
  struct Case {
    const char* path;
    int yes, no;
  };
  for (const Case& c : {Case{"ConfirmBox/Panel/Buttons/YesButton", 1, 0}, Case{"ConfirmBox/Panel/Buttons/NoButton", 0, 1},
                        Case{"ConfirmBox/Panel/CloseButton", 0, 0}}) {
    SCOPED_TRACE(c.path);
    int yes = 0, no = 0;
    ConfirmBox& b = box();
    b.AddMessageYesNo("Q", "?", [&] { ++yes; }, [&] { ++no; });
    ASSERT_TRUE(TapWhenSettled(c.path));
    EXPECT_FALSE(Shown(&b));
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(no, c.no);
    EXPECT_TRUE(stack().IsEmptyStackBox());
  }
}

// Setup on a box that is already shown leaves its entry where it is. It is not added twice and
// does not rise above the sample box, so it keeps order 20.
TEST_F(ConfirmBoxTest, SetupWhileShownStacksItOnce) {
  ConfirmBox& b = box();
  Open(kSampleA);
  EXPECT_EQ(ConfirmBox::Setup(), &b);
  EXPECT_EQ(stack().BoxStack().size(), 2u);
  EXPECT_EQ(OrderOf(b), 20);
}

// The box counts as closed at once, while its panel goes on shrinking over the next frames. Time
// is stopped only after the scale-in, so the shrink has to run on unscaled time.
TEST_F(ConfirmBoxTest, BackClosesItAndThePanelShrinksAwayOnUnscaledTime) {
  ConfirmBox& b = box();
  b.AddMessageYesHasCloseBtn("T", "M", nullptr);
  EXPECT_TRUE(Visible(b.closeBtn));
  app.Step(31);
  engine().time().SetTimeScale(0);
  app.PressBack();
  EXPECT_FALSE(Shown(&b));
  app.Step(31);
  EXPECT_FLOAT_EQ(b.mainPanel->localScale().x, 0);
  // The next show scales in from 0 again, the shrink no longer running.
  box();
  app.Step(31);
  EXPECT_FLOAT_EQ(b.mainPanel->localScale().x, 1);
}

}  // namespace
}  // namespace shell::testing
