// The waiting overlay: its time-outs on real time, nested waits, the
// back-key lock, the cancel button and its two views.

#include <gtest/gtest.h>

#include "platform/engine/timing/time.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/waiting_box.h"
#include "shell/support/popup_fixture.h"

namespace shell::testing {
namespace {

class WaitingBoxTest : public PopupTest {
 protected:
  // Goes through Setup on every call, so a test needs no separate step to create the overlay. The
  // check is an EXPECT because a fatal assertion cannot be used in a function that returns a
  // value.
  WaitingBox& overlay() {
    WaitingBox* box = WaitingBox::Setup();
    EXPECT_NE(box, nullptr);
    return *box;
  }
  // Reads instance() rather than overlay(), so asking whether the overlay shows never creates one;
  // no instance counts as not shown.
  bool up() const {
    WaitingBox* box = WaitingBox::instance();
    return box && box->object().activeInHierarchy();
  }
};

TEST_F(WaitingBoxTest, ThePlainWaitHidesItselfAfterFortySecondsOfRealTime) {
  // With game time stopped, the time-out can only come from real time.
  engine().time().SetTimeScale(0);
  overlay().ShowWaiting(true, "Saving", false, false);
  EXPECT_TRUE(stack().isLockEscape);
  app.Advance(39.9);
  EXPECT_TRUE(up());
  EXPECT_FALSE(Logged("TimeOut"));
  // 39.9 + 0.2 = 40.1 seconds, so the two steps close in on the 40-second limit from both sides.
  app.Advance(0.2);
  EXPECT_FALSE(up());
  EXPECT_TRUE(Logged("TimeOut"));
  EXPECT_FALSE(stack().isLockEscape);
}

TEST_F(WaitingBoxTest, AHideBeforeTheTimeOutStopsIt) {
  int fired = 0;
  overlay().ShowWaitingFor(10, [&] { ++fired; });
  app.Advance(5);
  WaitingBox::instance()->HideWaiting(false);
  // 15 seconds have now passed since the wait began, well beyond its 10.
  app.Advance(10);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(Logged("TimeOut"));
}

TEST_F(WaitingBoxTest, ATimedWaitRunsItsActionOnceWhenTheTimeIsUp) {
  int fired = 0;
  overlay().ShowWaitingFor(10, [&] {
    ++fired;
    // The check sits inside the action because the order matters: an action that shows the overlay
    // again must not have its new wait hidden by the old time-out.
    EXPECT_FALSE(up()) << "hidden before the action runs";
  });
  app.Advance(9.9);
  EXPECT_EQ(fired, 0);
  app.Advance(0.2);
  EXPECT_EQ(fired, 1);
  // A long further stretch shows that the time-out is spent after one run and does not repeat.
  app.Advance(60);
  EXPECT_EQ(fired, 1);
}

TEST_F(WaitingBoxTest, AnEarlierCallersTimeOutActionNeverRunsForALaterWait) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing and get the
    // overlay as an argument.
    void (*laterWait)(WaitingBox&);
    double laterTimeout;
  };
  const Case cases[] = {
      {"plain wait with time-out", [](WaitingBox& w) { w.ShowWaiting(true, "", false, false); }, 40},
      {"timed wait without action", [](WaitingBox& w) { w.ShowWaitingFor(15); }, 15},
      {"after a hide", [](WaitingBox& w) {
         w.HideWaiting(false);
         w.ShowWaiting(true, "", false, false);
       }, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int earlier = 0;
    overlay().ShowWaitingFor(10, [&] { ++earlier; });
    app.Advance(2);
    c.laterWait(*WaitingBox::instance());
    // The earlier wait was due 8 seconds into this stretch, as 2 of its 10 had passed. The extra
    // second takes the later wait past its own limit, so both deadlines lie behind the checks.
    app.Advance(c.laterTimeout + 1);
    EXPECT_FALSE(up()) << "the later wait timed out";
    EXPECT_EQ(earlier, 0);
  }
}

TEST_F(WaitingBoxTest, TheLastNestedWaitLeavesTheOverlayToAWaitThatTookItWithATimeOut) {
  WaitingBox& w = overlay();
  w.ShowQueue();
  int timedOut = 0;
  w.ShowWaitingFor(3, [&] { ++timedOut; });
  // This brings the count from 1 back to 0, which would normally hide the overlay. The timed wait
  // started in between now holds it, so it stays up until the 3 seconds are over.
  w.HideQueue();
  EXPECT_TRUE(up()) << "the later wait still shows";
  app.Advance(3.1);
  EXPECT_FALSE(up());
  EXPECT_EQ(timedOut, 1) << "and its time-out still runs";
}

TEST_F(WaitingBoxTest, NestedWaitsHideWithTheLastOne) {
  WaitingBox& w = overlay();
  w.ShowQueue();
  w.ShowQueue();
  EXPECT_TRUE(Logged("Show Queue(+): 2"));
  w.HideQueue();
  EXPECT_TRUE(Logged("Show Queue(-): 1"));
  EXPECT_TRUE(up());
  // One wait is still open here (2 - 1 = 1), so neither the view nor the back-key lock may change.
  w.HideWaiting(false);
  EXPECT_TRUE(up()) << "a plain hide is refused while waits are open";
  EXPECT_TRUE(stack().isLockEscape);
  w.HideQueue();
  EXPECT_FALSE(up());
  EXPECT_FALSE(stack().isLockEscape);
  EXPECT_EQ(w.showQueue(), 0);

  // An unmatched end leaves the counter at 0, so the next wait still hides.
  w.HideQueue();
  EXPECT_EQ(w.showQueue(), 0);
  w.ShowQueue();
  w.HideQueue();
  EXPECT_FALSE(up());
}

TEST_F(WaitingBoxTest, ATimeOutDuringNestedWaitsLeavesTheOverlayButRunsItsAction) {
  int fired = 0;
  WaitingBox& w = overlay();
  w.ShowQueue();
  // The open nested wait outlives this time-out: the action still runs at 5 seconds, but with the
  // count at 1 the overlay stays.
  w.ShowWaitingFor(5, [&] { ++fired; });
  app.Advance(5.1);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(up());
  // Unlike HideWaiting, the forced hide ignores open waits. It also sets the count to 0 and
  // releases the lock, so no later HideQueue is needed.
  w.ForceHideWaiting(false);
  EXPECT_FALSE(up());
  EXPECT_EQ(w.showQueue(), 0);
  EXPECT_FALSE(stack().isLockEscape);
}

TEST_F(WaitingBoxTest, TheOverlayLocksTheBackKeyUntilItHides) {
  SampleBox* a = Open(kSampleA);
  overlay().ShowWaiting(true, "", false, false);
  app.PressBack();
  EXPECT_TRUE(Shown(a));
  // The argument true hides the overlay but leaves isLockEscape set; from then on the caller has
  // to clear it, as done below.
  WaitingBox::instance()->HideWaiting(true);
  app.PressBack();
  EXPECT_TRUE(Shown(a)) << "the caller asked to keep the lock";
  stack().isLockEscape = false;
  app.PressBack();
  EXPECT_FALSE(Shown(a));
}

TEST_F(WaitingBoxTest, TheCancelButtonRunsTheCallersActionWhenShown) {
  int cancels = 0;
  WaitingBox& w = overlay();
  w.ShowWaiting(false, "Downloading...", true, false);
  app.Step(20);  // the button's pop-in
  ASSERT_TRUE(app.Tap("WaitingBox/CancelButton"));
  EXPECT_EQ(cancels, 0) << "no action set: nothing happens";
  w.SetCancelButton([&] { ++cancels; });
  ASSERT_TRUE(app.Tap("WaitingBox/CancelButton"));
  EXPECT_EQ(cancels, 1);
  w.HideCancelButton();
  // A hidden button cannot be tapped, so Tap itself returns false and the action set before is not
  // reached.
  EXPECT_FALSE(app.Tap("WaitingBox/CancelButton"));
  EXPECT_EQ(cancels, 1);
}

TEST_F(WaitingBoxTest, TheMinimisedViewReplacesTheFullOne) {
  WaitingBox& w = overlay();
  w.ShowWaiting(false, "", false, true);
  EXPECT_TRUE(w.isMinimise());
  EXPECT_FALSE(w.main->activeSelf());
  EXPECT_TRUE(w.minimise->activeSelf());
  // Switching views needs no new ShowWaiting; the two objects swap their active state and one is
  // on at a time.
  w.ToMaximise();
  EXPECT_TRUE(w.main->activeSelf());
  EXPECT_FALSE(w.minimise->activeSelf());
  w.ToMinimise();
  EXPECT_TRUE(w.minimise->activeSelf());
}

TEST_F(WaitingBoxTest, StatusTextChangesWithoutShowingAgain) {
  WaitingBox& w = overlay();
  w.ShowWaiting(false, "Loading", false, false);
  EXPECT_EQ(w.msgText->text, "Loading");
  w.UpdateTextStatus("50%");
  EXPECT_EQ(w.msgText->text, "50%");
  w.HideWaiting(false);
  // Writing to a hidden overlay must not bring it back, as progress may still arrive after the
  // wait has ended.
  w.UpdateTextStatus("100%");
  EXPECT_FALSE(up());
}

TEST_F(WaitingBoxTest, AnOverlayRemovedWithItsSceneFreesTheBackKey) {
  overlay().ShowWaiting(true, "", false, false);
  // The overlay goes with the scene without any hide call, so its removal has to release the lock,
  // or the back key would stay dead in the next scene.
  engine().scenes().LoadScene("Other");
  app.Step();
  EXPECT_EQ(WaitingBox::instance(), nullptr);
  EXPECT_FALSE(stack().isLockEscape);
  WaitingBox* again = WaitingBox::Setup();
  ASSERT_NE(again, nullptr);
  // The new overlay must not take over a count of waits from the one that was removed.
  EXPECT_EQ(again->showQueue(), 0);
}

}  // namespace
}  // namespace shell::testing
