/*
 * Checks how text labels pick up their translation and follow a language change, in a headless
 * engine that is given two small tables of its own. The fixture sets both tables, registers a
 * scene with one object per labelling case and boots it, and the tests then read the labels back
 * by object name. A language change takes three steps on the current Localization module: load the
 * table, make its language current, re-localise the labels.
 */
#include "shell/localization/ui_localize.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"

namespace shell {
namespace {

// A label with a localising component of type T beside it.
template <typename T>
void Label(engine::Engine& engine, const char* name, std::string key, std::string text = "") {
  engine::Object* object = engine.CreateObject(name);
  // The callbacks capture the parameters by reference and move out of them, so this relies on
  // AddComponentWith running its callback before Label returns.
  object->AddComponentWith<ui::Text>([&](ui::Text& label) { label.text = std::move(text); });
  object->AddComponentWith<T>([&](T& localize) { localize.key = std::move(key); });
}

void NumberLabel(engine::Engine& engine, const char* name, std::string key, int number) {
  engine::Object* object = engine.CreateObject(name);
  ui::Text* text = object->AddComponent<ui::Text>();
  object->AddComponentWith<UILocalizeWithNumber>([&](UILocalizeWithNumber& localize) {
    localize.key = std::move(key);
    localize.number = number;
    // This component is handed its text element explicitly, where Label leaves the component to
    // work with the one beside it.
    localize.txtText = text->RefAs<ui::Text>();
  });
}

class UILocalizeTest : public ::testing::Test {
 protected:
  UILocalizeTest() {
    engine::Log::SetEcho(false);
    engine::Engine& engine = app.engine();
    // Both tables go in before the boot, since the labels must already be translated when a test
    // body starts. The English s_caps is all capitals so that the first-upper label has letters to
    // lower.
    engine.resources().SetText("Localization",
                               "s_claimnow\tClaim Now\ns_caps\tCLAIM NOW\ns_level\tLevel {0}\ns_wave\tWave\n");
    engine.resources().SetText("Localization-German",
                               "s_claimnow\tJetzt abholen\ns_caps\tJETZT ABHOLEN\ns_level\tLevel {0}\ns_wave\tWelle\n");
    engine.scenes().Register("Main", [](engine::Engine& e) {
      Label<UILocalize>(e, "Plain", "s_claimnow");
      Label<UILocalizeToUpper>(e, "Upper", "s_claimnow");
      Label<UILocalizeFirstUpper>(e, "FirstUpper", "s_caps");
      Label<UILocalize>(e, "KeyInText", "", "s_claimnow");
      Label<UILocalize>(e, "Missing", "s_not_in_tables");
      NumberLabel(e, "Level", "s_level", 5);
      NumberLabel(e, "Wave", "s_wave", 3);
    });
    app.Boot("Main");
  }
  // Echo is a static switch on the log, so it is turned back on for the tests that follow.
  ~UILocalizeTest() override { engine::Log::SetEcho(true); }

  std::string TextOf(const char* name) { return app.FindComponent<ui::Text>(name)->text; }

  // A failed ASSERT here leaves only this helper; the calling test goes on and its own text checks
  // then fail.
  void SwitchToGerman() {
    Localization& module = Localization::Current();
    ASSERT_TRUE(module.LoadTable("Localization-German"));
    ASSERT_TRUE(module.SetLanguage("German"));
    module.LocalizeAll();
  }

  engine::HeadlessApp app;
};

// An empty key makes the component take the label's own text as its key, and a key found in no
// table is shown as it stands.
TEST_F(UILocalizeTest, LabelsShowTheirTranslationOnceShown) {
  EXPECT_EQ(TextOf("Plain"), "Claim Now");
  EXPECT_EQ(TextOf("Upper"), "CLAIM NOW");
  EXPECT_EQ(TextOf("FirstUpper"), "Claim now");
  EXPECT_EQ(TextOf("KeyInText"), "Claim Now");
  EXPECT_EQ(TextOf("Missing"), "s_not_in_tables");
}

TEST_F(UILocalizeTest, ShownLabelsFollowALanguageChange) {
  SwitchToGerman();
  EXPECT_EQ(TextOf("Plain"), "Jetzt abholen");
  EXPECT_EQ(TextOf("Upper"), "JETZT ABHOLEN");
  EXPECT_EQ(TextOf("FirstUpper"), "Jetzt abholen");
  // The key first read from the label is kept, not the translation shown since.
  EXPECT_EQ(TextOf("KeyInText"), "Jetzt abholen");
}

// A re-localise skips a hidden label, so showing it again has to look the text up afresh.
TEST_F(UILocalizeTest, AHiddenLabelCatchesUpWhenShownAgain) {
  engine::Object* plain = app.Find("Plain");
  plain->SetActive(false);
  SwitchToGerman();
  EXPECT_EQ(TextOf("Plain"), "Claim Now");
  plain->SetActive(true);
  EXPECT_EQ(TextOf("Plain"), "Jetzt abholen");
}

TEST_F(UILocalizeTest, ARemovedLabelNoLongerListens) {
  app.Find("Upper")->Destroy();
  app.Step();
  SwitchToGerman();  // would reach a removed component if it still listened
  EXPECT_EQ(TextOf("Plain"), "Jetzt abholen");
}

TEST_F(UILocalizeTest, NumberLabelsFillTheSlotOrAppendTheNumber) {
  EXPECT_EQ(TextOf("Level"), "Level 5");
  EXPECT_EQ(TextOf("Wave"), "Wave 3");
}

// Unlike the plain labels, a number label keeps its old text through LocalizeAll and is only
// composed again when it is next shown.
TEST_F(UILocalizeTest, NumberLabelsAreRewrittenWhenShownNotOnARelocalise) {
  SwitchToGerman();
  EXPECT_EQ(TextOf("Wave"), "Wave 3");
  engine::Object* wave = app.Find("Wave");
  wave->SetActive(false);
  wave->SetActive(true);
  EXPECT_EQ(TextOf("Wave"), "Welle 3");
}

TEST_F(UILocalizeTest, ALabelWithoutAKeyOrTextElementIsLeftAlone) {
  engine::Object* bare = app.engine().CreateObject("Bare");
  bare->AddComponent<UILocalizeToUpper>();  // no text element beside it
  engine::Object* empty = app.engine().CreateObject("Empty");
  ui::Text* text = empty->AddComponent<ui::Text>();
  empty->AddComponent<UILocalize>();
  app.Step();
  SwitchToGerman();
  // With neither key nor text there is nothing to look up, so the label must stay empty. The check
  // on Plain shows that the re-localise still reached the other labels.
  EXPECT_EQ(text->text, "");
  EXPECT_EQ(TextOf("Plain"), "Jetzt abholen");
}

}  // namespace
}  // namespace shell
