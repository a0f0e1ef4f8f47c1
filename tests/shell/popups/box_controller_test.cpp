// The popup stack as a player meets it: draw orders, the back key on its
// release frame, closing a box under another, the locks, saved boxes,
// scene loads and the asynchronous load behind the waiting overlay.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/timing/time.h"
#include "platform/ui/selectable.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/waiting_box.h"
#include "shell/support/popup_fixture.h"

namespace shell::testing {
namespace {

using BoxControllerTest = PopupTest;

// A popup's order is 20 plus 40 for each popup below it, so the first draws at 20 and the second
// at 20 + 40 = 60.
TEST_F(BoxControllerTest, PopupsDrawAtTwentyPlusFortyPerStackedPopup) {
  SampleBox* a = Open(kSampleA);
  SampleBox* b = Open(kSampleB);
  app.Step();
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{a, b}));
  EXPECT_EQ(OrderOf(*a), 20);
  EXPECT_EQ(OrderOf(*b), 60);
  EXPECT_EQ(a->popupCanvas->sortingLayerName, "Popup");
  EXPECT_FLOAT_EQ(b->popupCanvas->planeDistance, 5);
  EXPECT_TRUE(stack().IsShowingPopup());

  b->Close();
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{a}));
  EXPECT_EQ(OrderOf(*a), 20);
}

// A panel is a box inside a scene canvas. It has a stack entry like the popups, but it is not
// counted for their draw orders: with the panel between them, the second popup still gets 60 and
// not 100.
TEST_F(BoxControllerTest, APanelBetweenPopupsTakesNoOrderAndComesToTheFront) {
  engine::Object* canvas = engine().Find("Canvas");
  engine::Object* panelTop = engine().resources().Instantiate(kSamplePanel, canvas);
  ASSERT_NE(panelTop, nullptr);
  // Something shown later in the same canvas, drawn over the panel so far.
  ui::CreateStretched(*canvas, "Hud");

  SampleBox* a = Open(kSampleA);
  auto* panel = panelTop->GetComponent<SampleBox>();
  panel->Show();
  SampleBox* b = Open(kSampleB);
  EXPECT_EQ(stack().BoxStack().size(), 3u);
  EXPECT_EQ(OrderOf(*a), 20);
  EXPECT_EQ(OrderOf(*b), 60);
  // Showing the panel made it the last child of the canvas, so it now comes after the Hud that was
  // created later.
  EXPECT_EQ(panelTop->siblingIndex(), static_cast<int>(canvas->children().size()) - 1);
  EXPECT_FALSE(stack().IsEmptyStackBox());
}

// Each press closes one box at most. The screen hears the key only when a press finds the stack
// empty, so the press that closes the last box leaves escapes at 0 and the next one raises it to
// 1.
TEST_F(BoxControllerTest, BackClosesTheTopBoxOnTheReleaseFrame) {
  SampleBox* a = Open(kSampleA);
  SampleBox* b = Open(kSampleB);
  app.Step();

  PressBackDown();
  EXPECT_TRUE(Shown(b)) << "the press frame belongs to the quit guard";
  ReleaseBack();
  EXPECT_FALSE(Shown(b));
  EXPECT_TRUE(Shown(a));

  app.PressBack();
  EXPECT_FALSE(Shown(a));
  EXPECT_TRUE(stack().IsEmptyStackBox());
  EXPECT_EQ(screen()->escapes, 0);

  app.PressBack();
  EXPECT_EQ(screen()->escapes, 1);
}

// Closing must take out the closing box's own entry and not simply the top one. The orders are
// then worked out again, so b drops from 60 to 20.
TEST_F(BoxControllerTest, ClosingALowerBoxRemovesItsOwnEntry) {
  SampleBox* a = Open(kSampleA);
  SampleBox* b = Open(kSampleB);
  a->Close();
  EXPECT_FALSE(Shown(a));
  EXPECT_TRUE(Shown(b));
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{b}));
  EXPECT_EQ(OrderOf(*b), 20);

  app.PressBack();
  EXPECT_FALSE(Shown(b));
  EXPECT_TRUE(stack().IsEmptyStackBox());
}

TEST_F(BoxControllerTest, EitherLockKeepsTheBackKeyFromClosingAnything) {
  struct Case {
    const char* name;
    // A pointer to member lets the same steps run against either lock.
    bool BoxController::*flag;
  };
  for (const Case& c : {Case{"isLockEscape", &BoxController::isLockEscape},
                        Case{"isLoadingShow", &BoxController::isLoadingShow}}) {
    SCOPED_TRACE(c.name);
    SampleBox* a = Open(kSampleA);
    stack().*c.flag = true;
    app.PressBack();
    EXPECT_TRUE(Shown(a));
    // The press made under the lock is not kept for later; it takes a new press to close the box.
    stack().*c.flag = false;
    app.PressBack();
    EXPECT_FALSE(Shown(a));
    stack().*c.flag = true;
    app.PressBack();  // nothing open: the screen does not hear it either
    EXPECT_EQ(screen()->escapes, 0);
    // Cleared again so that the next round starts with only its own lock set.
    stack().*c.flag = false;
  }
}

TEST_F(BoxControllerTest, AnUnstackedBoxShowsAndHidesWithoutTouchingTheStack) {
  SampleBox* a = Open(kSampleA);
  engine::Object* top = engine().resources().Instantiate(kSampleB);
  auto* loose = top->GetComponent<SampleBox>();
  // The flag has to be set before Show, which is where a box would join the stack.
  loose->isNotStack = true;
  loose->Show();
  EXPECT_TRUE(Shown(loose));
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{a}));
  loose->Close();
  EXPECT_FALSE(Shown(loose));
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{a}));
  EXPECT_EQ(OrderOf(*a), 20);
}

// The stack holds a box once. Showing a again moves its old entry from the bottom to the top
// instead of adding a second, so the order goes from {a, b} to {b, a} and a draws at 60. The start
// step runs on each show, hence 2.
TEST_F(BoxControllerTest, ShowingAStackedBoxAgainMovesItToTheTop) {
  SampleBox* a = Open(kSampleA);
  SampleBox* b = Open(kSampleB);
  // Hidden by other means than Close: its entry stays until the next Close.
  a->object().SetActive(false);
  a->Show();
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{b, a}));
  EXPECT_EQ(OrderOf(*a), 60);
  EXPECT_EQ(a->starts, 2);
}

TEST_F(BoxControllerTest, ABackgroundTapClosesOnlyWhenTheBoxAllowsIt) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    // Designer values are read when the box is created; set them as a template would.
    engine().resources().RegisterTemplate("UI/Popups/Test/Background", [allowed](engine::Engine& e, engine::Object* p) {
      engine::Object* root = BuildSample(e, p, "Background");
      root->GetComponent<SampleBox>()->isCloseBackground = allowed;
      return root;
    });
    // Open builds from the template registered just above, so the flag is already in place when
    // the box is created.
    SampleBox* box = Open("UI/Popups/Test/Background");
    // Waits out the scale-in, which takes up to 30 frames, before the tap.
    app.Step(31);
    app.TapAt({30, 30});  // the dim, well away from the panel
    EXPECT_EQ(Shown(box), !allowed);
    // Both rounds use the same path, so the box is removed, and the next round has to build its
    // own from the new template.
    box->object().Destroy();
    app.Step();
  }
}

TEST_F(BoxControllerTest, TheCloseButtonClosesTheBox) {
  SampleBox* a = Open(kSampleA);
  app.Step(31);
  ASSERT_TRUE(app.Tap("SampleA/Panel/CloseButton"));
  EXPECT_FALSE(Shown(a));
  EXPECT_TRUE(stack().IsEmptyStackBox());
}

// With the time scale at 0 only unscaled time moves on, so a panel that still grows to full size
// proves which clock the animation uses.
TEST_F(BoxControllerTest, PopupsScaleInWithOutBackOnUnscaledTime) {
  engine().time().SetTimeScale(0);
  SampleBox* a = Open(kSampleA);
  engine::Object* panel = a->mainPanel.get();
  EXPECT_FLOAT_EQ(panel->localScale().x, 0);
  float peak = 0;
  for (int frame = 0; frame < 30; ++frame) {
    app.Step();
    // The overshoot lies somewhere between the first and last frame, so the largest scale is
    // recorded on every step instead of being read at a fixed one.
    peak = std::max(peak, panel->localScale().x);
  }
  EXPECT_GT(peak, 1.05f) << "out-back overshoots before settling";
  EXPECT_FLOAT_EQ(panel->localScale().x, 1);
  EXPECT_FLOAT_EQ(panel->localScale().y, 1);
}

// Closing and destroying both have to run the action, and only once. The action is dropped after
// it has run, so a later show and close of the same box leaves the count at 1.
TEST_F(BoxControllerTest, OnCloseBoxRunsOnceWhenTheBoxHides) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    SampleBox* a = Open(kSampleA);
    int runs = 0;
    a->OnCloseBox = [&] { ++runs; };
    if (destroy) {
      a->DestroyBox();
    } else {
      a->Close();
    }
    app.Step();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(stack().IsEmptyStackBox());
    // After DestroyBox and a step the pointer can't be used any more, so only the closed box is
    // shown again.
    if (!destroy) {
      a->Show();
      a->Close();
      EXPECT_EQ(runs, 1) << "one-shot";
      a->object().Destroy();
      app.Step();
    }
  }
}

// Destroying a box without closing it must drop its entry too; otherwise the next back press would
// go to a box that no longer exists instead of closing a.
TEST_F(BoxControllerTest, ABoxDestroyedWhileStackedLeavesTheStack) {
  SampleBox* a = Open(kSampleA);
  SampleBox* b = Open(kSampleB);
  b->object().Destroy();
  app.Step();
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{a}));
  app.PressBack();
  EXPECT_FALSE(Shown(a));
}

// The count goes 0, then 1 for the back press with nothing open, 2 for the scene load, and stays
// at 2 once the entry is removed. The rejected second registration would have added 100, so the
// number also shows which action was kept.
TEST_F(BoxControllerTest, SavedBoxesReopenOnBackWithNothingOpenAndAtSceneLoads) {
  int reopened = 0;
  SampleBox* a = Open(kSampleA);
  a->InitBoxSave(true, [&] { ++reopened; });
  a->SaveBox();
  stack().AddBoxSave(a->GetIDPopup(), [&] { reopened += 100; });  // already registered: ignored
  a->Close();

  app.PressBack();
  EXPECT_EQ(reopened, 1);
  EXPECT_EQ(screen()->escapes, 0) << "a reopened box takes the press";

  engine().scenes().LoadScene("Other");
  app.Step();
  EXPECT_EQ(reopened, 2);

  // The box went away with its scene, so the pointer is dropped and the saved entry is removed by
  // its id.
  a = nullptr;
  stack().RemoveBoxSave("SampleBox");
  app.PressBack();
  EXPECT_EQ(reopened, 2);
  EXPECT_EQ(screen()->escapes, 1);
}

// The shared box lives only as long as its scene. Within one scene Setup hands back the same
// instance, and after a load instance() is null until Setup builds a new one.
TEST_F(BoxControllerTest, ASceneLoadEmptiesTheStackAndBoxesLoadAgainInTheNextScene) {
  ConfirmBox* first = ConfirmBox::Setup();
  ASSERT_NE(first, nullptr);
  first->AddMessageYes("T", "M", nullptr);
  first->Close();
  EXPECT_EQ(ConfirmBox::Setup(), first) << "shown twice in one scene, made once";
  Open(kSampleA);
  EXPECT_EQ(stack().BoxStack().size(), 2u);

  engine().scenes().LoadScene("Other");
  app.Step();
  EXPECT_TRUE(stack().IsEmptyStackBox());
  EXPECT_EQ(ConfirmBox::instance(), nullptr);
  ConfirmBox* fresh = ConfirmBox::Setup();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(stack().BoxStack(), (std::vector<BaseBox*>{fresh}));
  // The old scene's screen is gone; the new one hears the back key.
  fresh->Close();
  app.PressBack();
  EXPECT_EQ(screen()->escapes, 1);
}

// The first callback runs only when a box was really loaded, the second on every request. While
// the load is pending the waiting overlay holds the escape lock, so the back key can't act before
// the box is there.
TEST_F(BoxControllerTest, GetBoxAsyncLoadsBehindTheWaitingOverlayOnALaterFrame) {
  std::vector<std::string> calls;
  SampleBox* loaded = nullptr;
  auto first = [&](SampleBox* box) {
    calls.push_back("first");
    loaded = box;
  };
  auto every = [&](SampleBox* box) {
    calls.push_back("loaded");
    box->Show();
  };
  stack().GetBoxAsync<SampleBox>(nullptr, first, every, std::string(kSampleA));
  EXPECT_TRUE(calls.empty()) << "the load completes on a later frame";
  ASSERT_NE(WaitingBox::instance(), nullptr);
  EXPECT_TRUE(WaitingBox::instance()->object().activeSelf());
  EXPECT_TRUE(stack().isLockEscape);

  app.Step(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "loaded"}));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(Shown(loaded));
  EXPECT_FALSE(WaitingBox::instance()->object().activeSelf());
  EXPECT_FALSE(stack().isLockEscape);

  // Live: at once, no overlay, no new copy.
  calls.clear();
  // Passing the box that is already live skips the load, so only the second callback runs, and it
  // does so before GetBoxAsync returns.
  stack().GetBoxAsync<SampleBox>(loaded, first, every, std::string(kSampleA));
  EXPECT_EQ(calls, (std::vector<std::string>{"loaded"}));
  EXPECT_FALSE(WaitingBox::instance()->object().activeSelf());
}

// A request belongs to the scene it was made in. If that scene goes first, neither the callback
// runs nor a copy of the box appears in the new scene.
TEST_F(BoxControllerTest, GetBoxAsyncDropsALoadThatOutlivesItsScene) {
  int calls = 0;
  stack().GetBoxAsync<SampleBox>(nullptr, nullptr, [&](SampleBox*) { ++calls; }, std::string(kSampleA));
  engine().scenes().LoadScene("Other");
  engine().ApplyStructuralChanges();  // the scene changes before the load reports
  app.Step(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine().Find("SampleA"), nullptr);
  EXPECT_FALSE(stack().isLockEscape) << "the overlay went with its scene and took its lock along";
}

// The counterpart of the dropped load: a request made inside the scene's builder counts as the new
// scene's own, although the switch is still under way, so it must complete.
TEST_F(BoxControllerTest, GetBoxAsyncAskedForWhileASceneBuildsBelongsToThatScene) {
  int calls = 0;
  // A scene whose root asks for a popup while it is built (a scene root's
  // creation does this when the application root wants a popup open).
  engine().scenes().Register("Asking", [&](engine::Engine& e) {
    e.CreateObject("Main Camera");
    stack().GetBoxAsync<SampleBox>(nullptr, nullptr, [&](SampleBox* box) {
      ++calls;
      box->Show();
    }, std::string(kSampleA));
  });
  engine().scenes().LoadScene("Asking");
  engine().ApplyStructuralChanges();
  app.Step(3);
  EXPECT_EQ(calls, 1);
  ASSERT_NE(engine().Find("SampleA"), nullptr);
  EXPECT_EQ(stack().Top(), engine().Find("SampleA")->GetComponent<SampleBox>());
}

// The space key writes one line for each box, with the bottom box first. The log is cleared
// beforehand so that lines written while opening the boxes don't count.
TEST_F(BoxControllerTest, DebugStackNamesEveryBoxFromTheBottom) {
  Open(kSampleA);
  Open(kSampleB);
  log.Clear();
  app.PressKey(engine::Key::kSpace);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{" =============== SampleA ===============",
                                                " =============== SampleB ==============="}));
}

}  // namespace
}  // namespace shell::testing
