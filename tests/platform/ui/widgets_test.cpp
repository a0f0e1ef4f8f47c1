/*
 * Exercises toggles, sliders, input fields and a scroll view on a fresh canvas in a headless app.
 * Most input goes in as a player's would, as taps, drags, keys and queued text, and listeners
 * record what the widgets report. Many tests step a frame after building their widgets and before
 * the first tap. The content filter and the scroll view are driven by direct calls instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll.h"
#include "platform/ui/selectable.h"
#include "ui_fixture.h"

namespace {

using ui::Vec2;

class WidgetsTest : public UiTest {
 protected:
  void SetUp() override { canvas_ = ui::CreateCanvas(engine(), "Canvas"); }
  engine::Object* canvas_ = nullptr;
};

TEST_F(WidgetsTest, ToggleFlipsOnTapAndShowsItsMark) {
  ui::Toggle* toggle = ui::CreateToggle(*canvas_, "Sound", "Sound", false);
  std::vector<bool> changes;
  engine::Subscription heard = toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  app_.Step();
  EXPECT_FALSE(toggle->graphic->enabled());
  // The tap lands on the label, a child object, and still flips the toggle.
  app_.Tap("Canvas/Sound/Label");
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(toggle->graphic->enabled());
  app_.Tap(&toggle->object());
  // Each tap reported once, in order; the first frame reported nothing.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  toggle->SetIsOnWithoutNotify(true);
  // The silent setter adds no third entry.
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(WidgetsTest, ToggleGroupKeepsExactlyOneOn) {
  engine::Object* holder = ui::CreateUiObject(*canvas_, "Tabs");
  auto* group = holder->AddComponent<ui::ToggleGroup>();
  std::vector<ui::Toggle*> tabs;
  for (int i = 0; i < 3; ++i) {
    // The tabs are 80 high and 200 apart, so they do not overlap and a tap hits one of them.
    tabs.push_back(ui::CreateToggle(*canvas_, "Tab" + std::to_string(i), "Tab", i == 0, {300, 80}, {0.5f, 0.5f},
                                    {0, 200.0f * i}));
    tabs.back()->SetGroup(group);
  }
  app_.Step();
  app_.Tap(&tabs[2]->object());
  EXPECT_FALSE(tabs[0]->isOn());
  EXPECT_TRUE(tabs[2]->isOn());
  app_.Tap(&tabs[2]->object());  // the last one on stays on
  EXPECT_TRUE(tabs[2]->isOn());
  EXPECT_EQ(group->ActiveToggles(), (std::vector<ui::Toggle*>{tabs[2]}));
  // With this set, the same tap that was refused above switches the last toggle off.
  group->allowSwitchOff = true;
  app_.Tap(&tabs[2]->object());
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(WidgetsTest, SliderFollowsThePointerAndMovesItsFill) {
  // 600 wide, centred: the track runs from x = 240 to 840.
  ui::Slider* slider = ui::CreateSlider(*canvas_, "Volume", 0, 10, 5);
  std::vector<float> values;
  engine::Subscription heard = slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  app_.Step();
  // 5 in the range 0 to 10 is half, so the fill ends at the middle.
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.5f);
  // 150 of the track's 600 is a quarter, and a quarter of 10 is 2.5.
  app_.TapAt({240 + 150, 960});
  EXPECT_FLOAT_EQ(slider->value(), 2.5f);
  // Starts at 390, where the tap above left the value.
  Drag({390, 960}, {840 + 200, 960}, 4);  // past the end: clamped
  EXPECT_FLOAT_EQ(slider->value(), 10);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 1);
  slider->wholeNumbers = true;
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value(), 3);
  // The listener also hears the rounded 3, not the 3.4 that was passed in.
  EXPECT_FLOAT_EQ(values.back(), 3);
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextUntilTheEditEnds) {
  ui::InputField* field = ui::CreateInputField(*canvas_, "Name", "Your name");
  std::vector<std::string> changed, ended;
  engine::Subscription heardChange =
      field->onValueChanged.AddListener([&](const std::string& t) { changed.push_back(t); });
  engine::Subscription heardEnd = field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  field->characterLimit = 6;
  app_.Step();
  ui().QueueTextInput("early");  // typed before the focus: not for the field
  app_.Tap(&field->object());
  EXPECT_TRUE(field->isFocused());
  EXPECT_FALSE(field->placeholder->enabled());
  ui().QueueTextInput("Pérchline");
  app_.Step();
  // The é takes two bytes in UTF-8, so the six characters kept here are seven bytes; a limit on
  // bytes would have dropped the "l".
  EXPECT_EQ(field->text(), "Pérchl");  // six characters, not six bytes
  app_.PressKey(engine::Key::kBackspace);
  EXPECT_EQ(field->text(), "Pérch");
  app_.TapAt({20, 20});  // a tap elsewhere ends the edit
  EXPECT_FALSE(field->isFocused());
  // The edit ends once, with the text as it stood after the backspace.
  EXPECT_EQ(ended, (std::vector<std::string>{"Pérch"}));
  EXPECT_EQ(changed.back(), "Pérch");
  EXPECT_EQ(field->textComponent->text, "Pérch");
}

// One row of the filter test: a content type, the text put in and what the field keeps of it.
struct ContentCase {
  ui::InputField::ContentType type;
  const char* typed;
  const char* kept;
};

TEST_F(WidgetsTest, InputFieldFiltersByContentType) {
  using T = ui::InputField::ContentType;
  // A minus survives at the front of an integer but not inside it, and a decimal keeps its first
  // point and drops the second. Alphanumeric drops the space, the underscore and the exclamation
  // mark; the address type drops the space. Standard text is kept whole, markup included.
  const ContentCase cases[] = {
      {T::kIntegerNumber, "-12a3-4", "-1234"},
      {T::kDecimalNumber, "3.1.4x", "3.14"},
      {T::kAlphanumeric, "ab c_9!", "abc9"},
      {T::kEmailAddress, "a b@c.d", "ab@c.d"},
      {T::kStandard, "any <b>", "any <b>"},
  };
  for (const auto& c : cases) {
    ui::InputField* field = ui::CreateInputField(*canvas_, "Field", "");
    field->contentType = c.type;
    // Called without focus or a frame in between, so the filter has to act inside the insertion
    // itself.
    field->Insert(c.typed);
    EXPECT_EQ(field->text(), c.kept) << c.typed;
    // Removed at once, so that fields of the same name do not pile up on the canvas.
    field->object().DestroyNow();
  }
}

TEST_F(WidgetsTest, EnterSubmitsAndPasswordsShowDots) {
  ui::InputField* field = ui::CreateInputField(*canvas_, "Pass", "");
  field->contentType = ui::InputField::ContentType::kPassword;
  std::string submitted;
  engine::Subscription heard = field->onSubmit.AddListener([&](const std::string& t) { submitted = t; });
  app_.Step();
  // Text goes to the focused field, so the focus has to come before the queued input.
  field->ActivateInputField();
  ui().QueueTextInput("abc");
  app_.PressKey(engine::Key::kEnter);
  EXPECT_EQ(submitted, "abc");
  EXPECT_FALSE(field->isFocused());
  // One dot of three bytes for each typed letter, while the submit listener got the plain text.
  EXPECT_EQ(field->textComponent->text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
}

// A scroll view inside a popup that scales in from nothing: while its panel
// has no size there is nothing to keep the content inside, so the content
// stays where it was put (at its top) and the view clamps once it has a size.
TEST_F(WidgetsTest, AScrollViewInACollapsedPanelLeavesItsContentAlone) {
  engine::Object* panel = ui::CreateUiObject(*canvas_, "Panel", {0.5f, 0.5f}, {800, 600});
  ui::ScrollRect* view = ui::CreateScrollView(*panel, "View", {800, 600});
  view->movementType = ui::ScrollRect::MovementType::kClamped;
  engine::Object& content = view->content->object();
  content.AddComponentWith<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup&) {});
  // Gives the content the height of its rows: 10 x 100 = 1000, against a view of 600.
  content.AddComponentWith<ui::ContentSizeFitter>(
      [](ui::ContentSizeFitter& fit) { fit.verticalFit = ui::ContentSizeFitter::FitMode::kPreferredSize; });
  for (int i = 0; i < 10; ++i) ui::CreateUiObject(content, "Row", {0.5f, 1}, {800, 100});
  // A zero scale stands for the first frame of the popup's opening; three frames pass without the
  // content being moved.
  panel->SetLocalScale(0.0f);
  app_.Step(3);
  EXPECT_FLOAT_EQ(view->content->anchoredPosition().y, 0);
  panel->SetLocalScale(1.0f);
  // Far past the end on purpose: the content can scroll 1000 - 600 = 400, so the clamp has to
  // bring 2000 back to 400.
  view->content->SetAnchoredPosition({0, 2000});
  app_.Step(2);
  EXPECT_FLOAT_EQ(view->content->anchoredPosition().y, 400) << "clamped to the end once the view has a size";
}

}  // namespace
