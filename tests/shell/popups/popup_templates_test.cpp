// Every registered popup template, built headless: a well-formed tree that a
// player can close.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/engine/scene/resources.h"
#include "platform/ui/canvas.h"
#include "shell/popups/base_box.h"
#include "shell/popups/waiting_box.h"
#include "shell/support/popup_fixture.h"

namespace shell::testing {
namespace {

using PopupTemplatesTest = PopupTest;

// Names are unique among the children of every object of the tree, so a
// path names one object.
void ExpectUniqueNames(const engine::Object& object) {
  // The set is new for every call, so names are compared between siblings only and may recur
  // elsewhere in the tree.
  std::set<std::string> seen;
  for (const engine::Object* child : object.children()) {
    EXPECT_TRUE(seen.insert(child->name()).second) << "two \"" << child->name() << "\" under " << object.Path();
    ExpectUniqueNames(*child);
  }
}

TEST_F(PopupTemplatesTest, EveryPopupTemplateBuildsAClosableTreeOnThePopupLayer) {
  int checked = 0;
  for (const std::string& path : engine().resources().TemplatePaths()) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (path.rfind("UI/Popups/", 0) != 0) continue;
    SCOPED_TRACE(path);
    ++checked;
    engine::Object* top = engine().resources().Instantiate(path);
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(top->activeSelf()) << "a popup shows only when its box shows it";
    auto* canvas = top->GetComponent<ui::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingLayerName, "Popup");
    ExpectUniqueNames(*top);

    if (auto* box = top->GetComponent<BaseBox>()) {
      // The fatal assertions leave the whole test, so the templates after a failing one are not
      // checked; the SCOPED_TRACE above says which path it was.
      ASSERT_TRUE(box->mainPanel) << "a box scales its panel in";
      EXPECT_TRUE(box->mainPanel->IsChildOf(top));
      box->Show();
      app.Step(31);
      EXPECT_TRUE(top->activeInHierarchy());
      // A close button that is absent or hidden sends the test to the back key. Either way the box
      // has to hide and leave the stack empty, which the next template relies on.
      if (engine::Object* close = box->mainPanel->Find("CloseButton"); close && close->activeInHierarchy()) {
        ASSERT_TRUE(app.Tap(close));
      } else {
        app.PressBack();
      }
      EXPECT_FALSE(top->activeInHierarchy()) << "closed by its close button or the back key";
      EXPECT_TRUE(stack().IsEmptyStackBox());
    } else {
      auto* overlay = top->GetComponent<WaitingBox>();
      ASSERT_NE(overlay, nullptr) << "a popup template is a box or the waiting overlay";
      top->SetActive(true);
      // The overlay is no box and never enters the stack here, so it is shown and hidden directly.
      overlay->ShowWaiting(false, "", true, false);
      overlay->HideWaiting(false);
      EXPECT_FALSE(top->activeInHierarchy());
    }
    top->Destroy();
    app.Step();
  }
  // Without this floor the test would pass with no template under the prefix, as the loop would
  // check nothing.
  EXPECT_GE(checked, 3) << "the shell's own popups are registered";
}

}  // namespace
}  // namespace shell::testing
