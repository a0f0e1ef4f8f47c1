// The language picker, from the settings screen: the labels, a pick, and the
// next start.
#include "progression/settings/language_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/storage/prefs.h"
#include "platform/ui/text.h"
#include "progression/settings/setting_box.h"
#include "progression/support/feature_run.h"
#include "shell/core/event_dispatcher.h"
#include "shell/localization/localization.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/config.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace progression {
namespace {

using testing::FeatureRun;

// Opens the language picker by real taps, from the hub through the settings, and checks what a
// pick changes: the selected item, the current language, the stored preference, the texts on
// screen and the CHANGE_LANGUAGE event. The fixture's helpers reach the picker, find an item by
// its language and list the selected ones. The first test runs two games over one folder, so that
// the second starts from what the first stored; the other test goes from German back to English.
class LanguageBoxTest : public ::testing::Test {
 protected:
  // Settings, then the picker from its button, with its buttons built.
  LanguageBox* Open(FeatureRun& game) {
    FeatureBox* hub = game.OpenHub();
    // A missing hub or a failed tap gives null, so the calling test stops at its own ASSERT_NE.
    if (!hub || !game.Tap(hub->btnSetting)) return nullptr;
    game.Wait(0.6);
    SettingBox* settings = SettingBox::instance();
    if (!settings || !game.Tap(settings->languageButton)) return nullptr;
    game.Wait(0.6);
    return LanguageBox::instance();
  }
  // Gives null for a language the picker does not list. The tests dereference the result directly,
  // so they must ask for a listed name.
  static LanguageItem* Item(LanguageBox& box, std::string_view language) {
    for (LanguageItem* item : box.flagItems()) {
      if (item->language() == language) return item;
    }
    return nullptr;
  }
  // Returns every selected language, not just the first, so a comparison with a one-element list
  // also fails when two items are selected or none is.
  static std::vector<std::string> Selected(LanguageBox& box) {
    std::vector<std::string> out;
    for (LanguageItem* item : box.flagItems()) {
      if (item->selected()) out.push_back(*item->language());
    }
    return out;
  }

  test_support::LogCapture log;
  test_support::TempFolder folder{"language"};
};

TEST_F(LanguageBoxTest, APickLoadsTheLanguageStoresItRelocalisesAndTellsTheGameAndTheNextStartKeepsIt) {
  {
    // This game lives in an inner scope and is gone before the second one opens the same folder,
    // so only what reached the folder carries over.
    FeatureRun game(folder.path(), engine::Prefs::OpenFile(folder.path()));
    game.run().device->SetSystemLanguage("English");
    game.Start(5);
    LanguageBox* box = Open(game);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->flagItems().size(), shell::kSupportedLanguages.size());
    EXPECT_EQ(Selected(*box), std::vector<std::string>{"English"});
    // With English current every label is the plain English name.
    EXPECT_EQ(Item(*box, "German")->languageText->text, "German");
    EXPECT_EQ(box->flagItems()[0]->object().name(), "English");

    int posted = 0;
    // The handler writes to posted by reference; posted is declared first and so outlives the
    // subscription.
    engine::Subscription heard = shell::EventDispatcher::Instance().RegisterListener(
        shell::EventID::CHANGE_LANGUAGE, [&](const shell::EventPayload&) { ++posted; });
    SettingBox* settings = SettingBox::instance();
    ASSERT_TRUE(game.Tap(Item(*box, "French")->clickButton));
    EXPECT_EQ(Selected(*box), std::vector<std::string>{"French"});
    EXPECT_EQ(shell::Localization::Current().language(), "French");
    EXPECT_EQ(game.engine().prefs().GetString(shell::StringHelper::LANGUAGE), "French");
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(log.Has("language French", engine::Log::Level::kError));
    // Shown texts follow at once: the settings' title and its listeners.
    EXPECT_EQ(shell::Localize("s_settings"), "Paramètres");
    EXPECT_EQ(settings->object().Find("Panel/TitleBar/Title")->GetComponent<ui::Text>()->text, "Paramètres");
    EXPECT_EQ(settings->versionTxt->text, shell::LocalizeFormat("s_version", shell::Config::versionName));
    // rfind with position 0 tests for a prefix: only the translated start of the line is fixed
    // here, not the id after it.
    EXPECT_EQ(settings->userIdTXT->text.rfind("ID joueur", 0), 0u) << settings->userIdTXT->text;

    // The labels follow the language once the buttons show again.
    EXPECT_EQ(Item(*box, "German")->languageText->text, "German");
    box->Close();
    box->Show();
    game.Wait(0.6);
    EXPECT_EQ(Item(*box, "German")->languageText->text, "German  (Allemand)");
    // The language in use gets its translated name in brackets too, since "French" and "Français"
    // differ.
    EXPECT_EQ(Item(*box, "French")->languageText->text, "French  (Français)");

    // Picking the current language loads nothing and stores nothing, but
    // still refreshes and tells.
    game.engine().prefs().SetString(shell::StringHelper::LANGUAGE, "French");
    // Without this the line logged by the first French pick would still match, and the check that
    // nothing was loaded again would fail.
    log.Clear();
    ASSERT_TRUE(game.Tap(Item(*box, "French")->clickButton));
    EXPECT_EQ(posted, 2);
    EXPECT_FALSE(log.Has("language French"));
    EXPECT_EQ(Selected(*box), std::vector<std::string>{"French"});

    // The close button closes the picker.
    ASSERT_TRUE(game.Tap(box->closeButton));
    EXPECT_FALSE(game.Shown(box));
    EXPECT_EQ(game.Top(), settings);
  }
  // The next start reads the stored choice.
  FeatureRun next(folder.path(), engine::Prefs::OpenFile(folder.path()));
  // The device still says English, so French after this start can only come from the stored
  // choice.
  next.run().device->SetSystemLanguage("English");
  next.Start(5);
  EXPECT_EQ(shell::Localization::Current().language(), "French");
  EXPECT_EQ(shell::Localize("s_settings"), "Paramètres");
}

TEST_F(LanguageBoxTest, BackToEnglishTheEnglishTableReplacesTheTexts) {
  FeatureRun game;
  // Starting in German means the English texts have to replace a loaded table; they are not simply
  // the ones the game began with.
  game.run().device->SetSystemLanguage("German");
  game.Start(5);
  ASSERT_EQ(shell::Localization::Current().language(), "German");
  LanguageBox* box = Open(game);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Item(*box, "French")->languageText->text, "French  (Französisch)");
  ASSERT_TRUE(game.Tap(Item(*box, "English")->clickButton));
  EXPECT_EQ(shell::Localize("s_settings"), "Settings");
  box->Close();
  box->Show();
  // Read with no wait after Show, so the labels must be up to date by the time Show returns. In
  // English the two names are equal and the brackets are dropped.
  EXPECT_EQ(Item(*box, "French")->languageText->text, "French");
}

}  // namespace
}  // namespace progression
