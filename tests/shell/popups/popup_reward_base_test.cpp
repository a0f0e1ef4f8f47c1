// The shared reward popup: the claim action runs exactly once per show,
// whichever way the popup goes; cells, grid and draw order.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/scene/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/gift_catalog.h"
#include "shell/popups/popup_reward_base.h"
#include "shell/popups/reward_element.h"
#include "shell/support/popup_fixture.h"

namespace shell::testing {
namespace {

constexpr auto kCoin = static_cast<economy::GiftType>(1);
constexpr auto kGem = static_cast<economy::GiftType>(2);
constexpr auto kCharacter = static_cast<economy::GiftType>(3);
// Has no entry in the test catalogue, so it stands for a reward without an icon.
constexpr auto kNoRow = static_cast<economy::GiftType>(300);

// A reward table of three rows; kind 3 draws as a character.
class TestCatalog : public GiftCatalog {
 public:
  // An empty result means the kind has no row, and the cell then hides its icon.
  std::optional<std::string> IconOf(economy::GiftType type) const override {
    auto it = icons.find(type);
    if (it == icons.end()) return std::nullopt;
    return it->second;
  }
  std::string AnimOf(economy::GiftType) const override { return ""; }
  bool IsCharacterKind(economy::GiftType type) const override { return type == kCharacter; }
  std::map<economy::GiftType, std::string> icons{{kCoin, "icon_coin"}, {kGem, "icon_gem"}, {kCharacter, "icon_gift"}};
};

// A line that names its own icon overrides the catalogue's; left out, the kind decides.
GiftRewardShow Line(economy::GiftType type, int amount, std::string icon = "") {
  GiftRewardShow line;
  line.type = type;
  line.amountSingle = amount;
  line.icon = std::move(icon);
  return line;
}

class PopupRewardBaseTest : public PopupTest {
 protected:
  // The base fixture is constructed first, so the engine already exists here. The catalogue must
  // be installed before the first show, when the cells ask it for icons.
  PopupRewardBaseTest() { GiftCatalog::Install(engine(), std::make_shared<TestCatalog>()); }

  // Within a scene this returns the same popup each time, and calling it during a show leaves the
  // cells as they are, which ShownCells relies on.
  PopupRewardBase& popup() {
    PopupRewardBase* p = PopupRewardBase::Setup();
    EXPECT_NE(p, nullptr);
    return *p;
  }
  std::vector<RewardElement*> ShownCells() {
    std::vector<RewardElement*> out;
    for (RewardElement* cell : popup().cells()) {
      // cells() also holds the hidden cells kept from earlier shows, so only active ones count as
      // shown.
      if (cell->object().activeSelf()) out.push_back(cell);
    }
    return out;
  }
};

// Each case ends the popup in its own way, some with a second claim on top, and the count must
// come to 1. The popup is mostly reused from round to round, so this also checks that a new show
// can be claimed again.
TEST_F(PopupRewardBaseTest, EveryKindOfCloseClaimsExactlyOnce) {
  struct Case {
    const char* name;
    std::function<void(PopupRewardBaseTest&, PopupRewardBase&)> close;
  };
  const Case cases[] = {
      {"claim button", [](PopupRewardBaseTest& t, PopupRewardBase&) {
         t.app.Step(31);
         ASSERT_TRUE(t.app.Tap("PopupRewardBase/Panel/Buttons/ClaimButton"));
       }},
      {"claim button twice", [](PopupRewardBaseTest& t, PopupRewardBase& p) {
         // Clicking the button directly needs no settled panel, so both clicks and the call to
         // Claim fall in the same frame.
         p.claimBtn->Click();
         p.claimBtn->Click();
         p.Claim();
         t.app.Step();
       }},
      {"back key", [](PopupRewardBaseTest& t, PopupRewardBase&) { t.app.PressBack(); }},
      {"back key, then the button", [](PopupRewardBaseTest& t, PopupRewardBase& p) {
         t.app.PressBack();
         p.Claim();
       }},
      {"closed from code", [](PopupRewardBaseTest&, PopupRewardBase& p) { p.Close(); }},
      {"background tap", [](PopupRewardBaseTest& t, PopupRewardBase& p) {
         // A template that lets its dim close the popup.
         p.isCloseBackground = true;
         // The flag is set after the popup was created, so the button and its listener are wired
         // up by hand. The popup stays changed, but the scene change in the next round replaces
         // it.
         p.backgroundButton = t.app.FindComponent<ui::Button>("PopupRewardBase/Background")->RefAs<ui::Button>();
         p.Keep(p.backgroundButton->onClick.AddListener([&p] { p.Close(); }));
         t.app.Step(31);
         t.app.TapAt({30, 30});
       }},
      {"scene change", [](PopupRewardBaseTest& t, PopupRewardBase&) {
         t.engine().scenes().LoadScene("Other");
         t.app.Step();
       }},
      {"delayed claim", [](PopupRewardBaseTest& t, PopupRewardBase& p) {
         p.ClaimWithDelay();
         t.app.Advance(0.9);
         // Together, the delayed claim and this direct one may run the action only once.
         p.Claim();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int claims = 0;
    PopupRewardBase& p = popup();
    p.Show({Line(kCoin, 100)}, [&] { ++claims; });
    app.Step();
    c.close(*this, p);
    app.Step(2);
    EXPECT_EQ(claims, 1);
    // After the scene change p points to a popup that is gone, so the live instance is asked for
    // instead, and there may be none.
    if (PopupRewardBase* live = PopupRewardBase::instance()) {
      EXPECT_FALSE(Shown(live));
    }
    EXPECT_TRUE(stack().IsEmptyStackBox());
  }
}

// With no cells to show, the popup still opens and the claim action still runs when it closes.
TEST_F(PopupRewardBaseTest, AnEmptyListStillClaimsOnce) {
  int claims = 0;
  popup().Show({}, [&] { ++claims; });
  EXPECT_TRUE(ShownCells().empty());
  app.PressBack();
  EXPECT_EQ(claims, 1);
}

TEST_F(PopupRewardBaseTest, CellsShowTheirIconAndAmountAndAreReusedAcrossShows) {
  // One line per rule: a plain amount, an amount of 0, a kind without a row, and a line with its
  // own icon.
  popup().Show({Line(kCoin, 250), Line(kGem, 0), Line(kNoRow, 5), Line(kGem, 3, "icon_star")}, nullptr);
  std::vector<RewardElement*> cells = ShownCells();
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0]->valueTxt->text, "250");
  EXPECT_EQ(cells[0]->iconImg->sprite, "icon_coin");
  EXPECT_TRUE(cells[0]->iconImg->object().activeSelf());
  EXPECT_EQ(cells[1]->valueTxt->text, "") << "an amount of 0 shows no number";
  EXPECT_FALSE(cells[2]->iconImg->object().activeSelf()) << "no row, no icon";
  EXPECT_EQ(cells[3]->iconImg->sprite, "icon_star") << "a line's own icon wins";
  EXPECT_FALSE(cells[0]->smallRewardElement);

  popup().Close();
  popup().Show({Line(kGem, 1), Line(kGem, 2)}, nullptr);
  EXPECT_EQ(ShownCells().size(), 2u);
  // The first show made four cells. The second uses two of them again and leaves the other two
  // hidden.
  EXPECT_EQ(popup().cells().size(), 4u) << "no new cell for a shorter list";
}

// Views as the skin subsystems make them: a bird preview that stands on its
// feet, a branch skin, and a view of neither kind.
class BirdPreview : public engine::Component, public RewardCellView {
 public:
  Kind rewardViewKind() const override { return Kind::kBirdSkin; }
  float rewardViewHalfHeight() const override { return 0.8f; }
};
class BranchPreview : public engine::Component, public RewardCellView {
 public:
  Kind rewardViewKind() const override { return Kind::kBranchSkin; }
};

// A bird is set to scale 1 and moved down by its half height, 0.8, to y -0.8. A branch is scaled
// to 0.7 and centred. A view of neither kind is centred but keeps the scale of its template, 2.5.
TEST_F(PopupRewardBaseTest, AnimatedViewsArePlacedByTheirKind) {
  engine::Resources& resources = engine().resources();
  const auto view = [&](const char* path, std::function<void(engine::Object&)> add) {
    // The template runs long after this helper has returned, so the callback is captured by value.
    resources.RegisterTemplate(path, [add](engine::Engine& e, engine::Object* parent) {
      engine::Object* o = e.CreateObject("View", parent);
      // Scale and position are set to values no cell would choose, so a view that was not placed
      // stands out.
      o->SetLocalScale(2.5f);
      o->SetLocalPosition({3, 4, 0});
      add(*o);
      return o;
    });
  };
  view("Test/Bird", [](engine::Object& o) { o.AddComponent<BirdPreview>(); });
  view("Test/Branch", [](engine::Object& o) { o.AddComponent<BranchPreview>(); });
  view("Test/Other", [](engine::Object&) {});
  struct Case {
    const char* view;
    float scale;
    engine::Vec3 position;
  };
  const Case cases[] = {{"Test/Bird", 1.0f, {0, -0.8f, 0}},
                        {"Test/Branch", 0.7f, {0, 0, 0}},
                        {"Test/Other", 2.5f, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    GiftRewardShow line = Line(kCoin, 1);
    line.rewardAnim = c.view;
    popup().Show({line}, nullptr);
    std::vector<RewardElement*> cells = ShownCells();
    ASSERT_EQ(cells.size(), 1u);
    std::vector<const engine::Object*> views;  // the last show's go back to the pool, hidden
    for (const engine::Object* child : cells[0]->animParent->children()) {
      if (child->activeSelf()) views.push_back(child);
    }
    ASSERT_EQ(views.size(), 1u);
    const engine::Object& shown = *views.front();
    EXPECT_FLOAT_EQ(shown.localScale().x, c.scale);
    EXPECT_FLOAT_EQ(shown.localPosition().x, c.position.x);
    EXPECT_FLOAT_EQ(shown.localPosition().y, c.position.y);
    EXPECT_FALSE(cells[0]->iconImg->object().activeSelf()) << "a view shows instead of the icon";
    popup().Close();
    app.Step();
  }
  // The small cells would give a branch 0.4.
  EXPECT_FLOAT_EQ(BranchScaleInRewardCell(RewardSize::Small), 0.4f);
}

// A small cell is never taken from the normal ones. The two normal cells stay hidden and a third,
// small one is made, so cells() holds 2 + 1 = 3.
TEST_F(PopupRewardBaseTest, SmallCellsAreAPoolOfTheirOwn) {
  popup().Show({Line(kCoin, 1), Line(kGem, 1)}, nullptr);
  popup().Close();
  PopupRewardBase& p = *PopupRewardBase::Setup(true);
  p.Show({Line(kCoin, 1)}, nullptr);
  std::vector<RewardElement*> cells = ShownCells();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_TRUE(cells[0]->smallRewardElement);
  EXPECT_EQ(p.cells().size(), 3u);
}

// The catalogue's IsCharacterKind decides the icon scale: 4 for a character, 1.5 for the rest.
TEST_F(PopupRewardBaseTest, CharactersDrawLargerThanOtherIcons) {
  popup().Show({Line(kCoin, 1), Line(kCharacter, 1)}, nullptr);
  std::vector<RewardElement*> cells = ShownCells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_FLOAT_EQ(cells[0]->iconImg->object().localScale().x, 1.5f);
  EXPECT_FLOAT_EQ(cells[1]->iconImg->object().localScale().x, 4.0f);
}

TEST_F(PopupRewardBaseTest, MoreThanNineLinesPackTighterCells) {
  auto* grid = popup().contentPool->GetComponent<ui::GridLayoutGroup>();
  // Read before any show, so the roomy layout is whatever the popup was built with and only the
  // tight one is spelled out.
  const ui::Vec2 roomy = grid->cellSize;
  const ui::Vec2 roomySpacing = grid->spacing;
  // Nine is the last count with the roomy layout and ten the first with the tight one. The second
  // nine checks that the tight layout does not stay behind on the reused popup.
  for (size_t count : {9u, 10u, 9u}) {
    SCOPED_TRACE(count);
    popup().Show(std::vector<GiftRewardShow>(count, Line(kCoin, 1)), nullptr);
    if (count > 9) {
      EXPECT_EQ(grid->cellSize, (ui::Vec2{240, 240}));
      EXPECT_EQ(grid->spacing, (ui::Vec2{20, 80}));
    } else {
      EXPECT_EQ(grid->cellSize, roomy);
      EXPECT_EQ(grid->spacing, roomySpacing);
    }
    popup().Close();
  }
}

// The popup is second on the stack and draws at 60, its sparkles one above at 61 and the canvas
// holding the cells at 62.
TEST_F(PopupRewardBaseTest, AboveAnotherPopupItsCellsDrawOverItsSparklesOverItself) {
  Open(kSampleA);
  PopupRewardBase& p = popup();
  p.Show({Line(kCoin, 1)}, nullptr);
  EXPECT_EQ(OrderOf(p), 60);
  EXPECT_EQ(p.parslayer.at(0)->sortingOrder, 61);
  EXPECT_EQ(p.canvasRewardContent->sortingOrder, 62);
  EXPECT_EQ(p.canvasRewardContent->sortingLayerName, "Popup");
}

// Time is stopped, so the pop-in has to run on unscaled time. The sparkle stays off while the cell
// is at scale 0 and is on once it has reached full size.
TEST_F(PopupRewardBaseTest, CellsPopInOnUnscaledTimeAndShowTheirSparkleAfter) {
  engine().time().SetTimeScale(0);
  popup().Show({Line(kCoin, 1)}, nullptr);
  RewardElement* cell = ShownCells().at(0);
  EXPECT_FLOAT_EQ(cell->object().localScale().x, 0);
  EXPECT_FALSE(cell->rotateObj->activeSelf());
  app.Step(20);
  EXPECT_FLOAT_EQ(cell->object().localScale().x, 1);
  EXPECT_TRUE(cell->rotateObj->activeSelf());
}

// Doubling changes only the text on show. The text ends at 200 while value stays at 100, so code
// that reads value still gets the single amount.
TEST_F(PopupRewardBaseTest, DoublingCountsUpInTenStepsAndLeavesTheValue) {
  popup().Show({Line(kCoin, 100)}, nullptr);
  RewardElement* cell = ShownCells().at(0);
  std::vector<std::string> shown;
  cell->MakeX2();
  for (int frame = 0; frame < 60; ++frame) {
    // A text is recorded only when it differs from the last one, so the list counts steps and not
    // frames. The text showing right after MakeX2 is the first of the ten.
    if (shown.empty() || shown.back() != cell->valueTxt->text) shown.push_back(cell->valueTxt->text);
    app.Step();
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "200");
  EXPECT_EQ(shown.size(), 10u);
  EXPECT_EQ(cell->value, 100);
}

}  // namespace
}  // namespace shell::testing
