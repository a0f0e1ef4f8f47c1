/*
 * Follows a text from its table to the screen: parsing lines into keys and values, filling
 * numbered slots, changing case, looking keys up in the module, and choosing a language at start.
 * The module belongs to the running engine, so tests that need a fresh start build a new app and
 * let go of the old one first. The service keeps a stored language if it is supported, otherwise
 * asks the system, and falls back to English; its choice is stored for the next start. Language
 * names are checked against the supported list before they are turned into table names.
 */
#include "shell/localization/localization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/resources.h"
#include "shell/localization/localize_service.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ---- table format ----

TEST(LanguageTableTest, ReadsEntriesAndSkipsCommentsBlanksAndLineEndNoise) {
  // The text opens with a UTF-8 byte order mark, which has to go before "#" can count as the first
  // character. The doubled backslashes reach the parser as single ones: backslash and n become a
  // line break inside the value, and the real tab alone separates key from value. A key with
  // nothing after its tab is still an entry, with an empty text.
  const LanguageTable table = ParseLanguageTable(
      "\xEF\xBB\xBF# header\n"
      "s_yes\tYes\r\n"
      "\n"
      "   \n"
      "s_two\tLine one\\nLine two\n"
      "s_tab\ta\\tb \\\\ c\n"
      "s_empty\t\n"
      "s_last\tno newline at the end");
  EXPECT_THAT(table.errors, IsEmpty());
  EXPECT_EQ(table.entries, (std::vector<std::pair<std::string, std::string>>{
                               {"s_yes", "Yes"},
                               {"s_two", "Line one\nLine two"},
                               {"s_tab", "a\tb \\ c"},
                               {"s_empty", ""},
                               {"s_last", "no newline at the end"},
                           }));
}

TEST(LanguageTableTest, ReportsBadLinesWithTheirNumbersAndKeepsTheGoodOnes) {
  struct Case {
    const char* line;
    const char* problem;
  };
  const Case cases[] = {
      {"s_no_tab just spaces", "no tab"},
      {"\tvalue without a key", "key is empty"},
      {"two words\tvalue", "holds a space"},
      {"s_bad\tan \\x escape", "backslash"},
      {"s_bad\tends in a backslash \\", "backslash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const LanguageTable table = ParseLanguageTable(std::string("s_ok\tOK\n") + c.line + "\ns_after\tAfter\n");
    ASSERT_EQ(table.errors.size(), 1u);
    EXPECT_THAT(table.errors[0], HasSubstr("line 2"));
    EXPECT_THAT(table.errors[0], HasSubstr(c.problem));
    EXPECT_EQ(table.entries, (std::vector<std::pair<std::string, std::string>>{{"s_ok", "OK"}, {"s_after", "After"}}));
  }
}

TEST(LanguageTableTest, ReportsAKeyGivenTwice) {
  const LanguageTable table = ParseLanguageTable("s_a\tfirst\ns_b\tb\ns_a\tsecond\n");
  ASSERT_EQ(table.errors.size(), 1u);
  EXPECT_THAT(table.errors[0], HasSubstr("line 3"));
  EXPECT_THAT(table.errors[0], HasSubstr("\"s_a\""));
}

// ---- slots ----

TEST(FormatTextTest, FillsNumberedSlots) {
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* expected;
  };
  // A slot is a number directly between braces; anything else, such as "{ 0}" or a brace left
  // open, is copied as it stands. A slot whose argument was not passed also stays visible, so "{0}
  // {1}" with just "x" gives "x {1}".
  const Case cases[] = {
      {"Level {0}", {"5"}, "Level 5"},
      {"{0}d {1}h", {"2", "7"}, "2d 7h"},
      {"{1} before {0}", {"a", "b"}, "b before a"},
      {"{0}{0}", {"x"}, "xx"},
      {"Loading{0}", {" ..."}, "Loading ..."},
      {"slot without an argument: {0} {1}", {"x"}, "slot without an argument: x {1}"},
      {"not slots: {} {a} { 0} {0 {", {"x"}, "not slots: {} {a} { 0} {0 {"},
      {"<color=#FFFFFF>{0}</color>", {"9"}, "<color=#FFFFFF>9</color>"},
      {"{0}", {"{1}"}, "{1}"},  // an argument is not read for slots again
      {"", {"x"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatText(c.format, c.args), c.expected);
  }
}

TEST(FormatTextTest, PlaceholdersAreListedOnceInOrder) {
  // The order is by slot number, not by place in the text: {1} comes first here and the result is
  // still 0, 1, with the second {1} left out.
  EXPECT_THAT(PlaceholdersOf("{1} of {0}, {1} again"), ElementsAre(0, 1));
  EXPECT_THAT(PlaceholdersOf("{0}d {1}h"), ElementsAre(0, 1));
  EXPECT_THAT(PlaceholdersOf("no slot {x} {}"), IsEmpty());
}

// ---- case ----

TEST(TextCaseTest, ChangesCaseAcrossTheTablesScripts) {
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
    const char* firstUpper;
  };
  // A tag such as <color=#75F4FF> is copied untouched, and the first letter is the first one after
  // it, so "Eggs" keeps its capital. Angle brackets that form no tag are plain text: the B in "A <
  // B > C" is lowered like any other letter. Scripts without case, such as Chinese and Arabic,
  // come back unchanged.
  const Case cases[] = {
      {"My Birds", "MY BIRDS", "my birds", "My birds"},
      {"Meine Äste", "MEINE ÄSTE", "meine äste", "Meine äste"},
      {"ÉCHEC !", "ÉCHEC !", "échec !", "Échec !"},
      {"Мои птицы", "МОИ ПТИЦЫ", "мои птицы", "Мои птицы"},
      {"ВЁЛ ёж", "ВЁЛ ЁЖ", "вёл ёж", "Вёл ёж"},
      {"Chim của tôi", "CHIM CỦA TÔI", "chim của tôi", "Chim của tôi"},
      {"đợt ưu đãi", "ĐỢT ƯU ĐÃI", "đợt ưu đãi", "Đợt ưu đãi"},
      // Dotless and dotted i map to the plain letters, as outside Turkish.
      {"Kuşlarım İ ğ", "KUŞLARIM İ Ğ", "kuşlarım i ğ", "Kuşlarım i ğ"},
      {"ÿ Œ ł", "Ÿ Œ Ł", "ÿ œ ł", "Ÿ œ ł"},
      {"Ελληνικά", "ΕΛΛΗΝΙΚΆ", "ελληνικά", "Ελληνικά"},
      {"我的小鸟", "我的小鸟", "我的小鸟", "我的小鸟"},
      {"طيوري", "طيوري", "طيوري", "طيوري"},
      {"<color=#75F4FF>Eggs</color> in", "<color=#75F4FF>EGGS</color> IN", "<color=#75F4FF>eggs</color> in",
       "<color=#75F4FF>Eggs</color> in"},
      {"A < B > C", "A < B > C", "a < b > c", "A < b > c"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToUpperText(c.text), c.upper);
    EXPECT_EQ(ToLowerText(c.text), c.lower);
    EXPECT_EQ(FirstUpperText(c.text), c.firstUpper);
  }
}

// The rest of the text is lowered, not left alone. The Cyrillic sample has letters of two bytes
// each in UTF-8, so working byte by byte would not do.
TEST(TextCaseTest, FirstUpperLowersATextWrittenInCapitals) {
  EXPECT_EQ(FirstUpperText("CLAIM NOW"), "Claim now");
  EXPECT_EQ(FirstUpperText("ЗАБРАТЬ"), "Забрать");
}

TEST(TextCaseTest, MalformedBytesPassThroughUnchanged) {
  // The literal is built from two pieces because a hex escape takes in every hex digit that
  // follows: in "\xFFb" the b would become part of the number. The letters next to the broken
  // bytes must still change case.
  const std::string broken = std::string("a\xFF") + "b\xC3";  // a stray byte, then a cut sequence
  EXPECT_EQ(ToUpperText(broken), std::string("A\xFF") + "B\xC3");
}

// ---- the module ----

// Small tables in place of the shipped ones, so these tests read known texts.
// The last two would answer if a stored text were ever turned into a resource
// name.
constexpr const char* kEnglishTable = "s_yes\tYes\ns_level\tLevel {0}\ns_day_hour\t{0}d {1}h\n";
// Has no "s_day_hour", so the merge test can see an English text survive when this table is loaded
// on top.
constexpr const char* kGermanTable = "s_yes\tJa\ns_level\tLevel {0}\n";

// Has to run before the first lookup, since that is when the module reads its default table.
void AddFixtureTables(engine::Resources& resources) {
  resources.SetText("Localization", kEnglishTable);
  resources.SetText("Localization-German", kGermanTable);
  resources.SetText("Localization-French", "s_yes\tOui\n");
  resources.SetText("Localization-Chinese", "s_yes\tShi\n");
  resources.SetText("Localization-../x", "s_yes\tTRAP\n");
  resources.SetText("Localization-Dutch", "s_yes\tTRAP\n");
}

class LocalizationTest : public ::testing::Test {
 protected:
  LocalizationTest() { AddFixtureTables(resources()); }
  engine::Resources& resources() { return app.engine().resources(); }
  engine::Prefs& prefs() { return app.engine().prefs(); }
  Localization& module() { return Localization::Current(); }

  // Warnings and errors: a lookup that works says nothing worse than info.
  test_support::LogCapture log{engine::Log::Level::kWarning};
  // Declared after the log capture, so the app is built once capturing has begun and is destroyed
  // before it ends.
  engine::HeadlessApp app;
};

// One run of the app after another, each with the fixture tables and a
// preference store that starts with `stored` as the language.
std::unique_ptr<engine::HeadlessApp> StartApp(const std::optional<std::string>& stored) {
  auto app = std::make_unique<engine::HeadlessApp>();
  AddFixtureTables(app->engine().resources());
  // Without a stored value the key is left unset. That differs from storing an empty text, which
  // the cases below try separately.
  if (stored) app->engine().prefs().SetString(StringHelper::LANGUAGE, *stored);
  return app;
}

TEST_F(LocalizationTest, FirstLookupLoadsTheDefaultTable) {
  // The module starts empty and reads its table at the first lookup, not when the app is created.
  EXPECT_EQ(module().size(), 0u);
  EXPECT_EQ(Localize("s_yes"), "Yes");
  EXPECT_EQ(module().language(), "English");
}

TEST_F(LocalizationTest, FormatsWithOneAndTwoSlots) {
  EXPECT_EQ(LocalizeFormat("s_level", 5), "Level 5");
  EXPECT_EQ(module().Format("s_day_hour", 2, 7), "2d 7h");
  EXPECT_EQ(module().Format("s_level", std::string("12")), "Level 12");
  // A float is written without trailing zeros: 12.5, not 12.500000.
  EXPECT_EQ(module().Format("s_level", 12.5f), "Level 12.5");
}

TEST_F(LocalizationTest, UnknownKeyShowsItselfAndIsLoggedOncePerKey) {
  EXPECT_EQ(Localize("s_not_there"), "s_not_there");
  EXPECT_EQ(Localize("s_not_there"), "s_not_there");
  EXPECT_EQ(LocalizeFormat("s_not_there", 3), "s_not_there");
  // Three lookups, one of them through the formatting call, share a single warning. The quotes are
  // part of the search text, so the key must appear quoted in the log.
  EXPECT_EQ(log.Count("\"s_not_there\""), 1);

  EXPECT_EQ(Localize("s_other_missing"), "s_other_missing");
  EXPECT_EQ(log.Count("\"s_other_missing\""), 1);
  // Showing a missing key as its own text does not add it to the table.
  EXPECT_FALSE(module().Has("s_not_there"));
}

TEST_F(LocalizationTest, EmptyKeyGivesEmptyTextWithoutALogLine) {
  EXPECT_EQ(Localize(""), "");
  // An empty key is not treated as an unknown one, so no warning is written for it.
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(LocalizationTest, AMergedTableReplacesItsKeysAndKeepsTheOthers) {
  // This lookup is needed for more than its result: it brings in the default table. If the German
  // one were loaded first, that would count as the first load and the English "s_day_hour" would
  // be absent below.
  ASSERT_EQ(Localize("s_yes"), "Yes");
  ASSERT_TRUE(module().LoadTable("Localization-German"));
  EXPECT_EQ(Localize("s_yes"), "Ja");
  EXPECT_EQ(LocalizeFormat("s_day_hour", 1, 2), "1d 2h");  // not in the German fixture
}

TEST_F(LocalizationTest, AMissingTableLoadsNothingAndSaysSo) {
  EXPECT_FALSE(module().LoadTable("Localization-Klingon"));
  EXPECT_EQ(log.Count("Localization-Klingon"), 1);
  // An explicit load counts as the first one: the default table is not read behind it.
  EXPECT_EQ(Localize("s_yes"), "s_yes");
}

TEST(LocalizationLanguageTest, TheStoredLanguageIsCurrentOnlyWhenSupported) {
  test_support::LogCapture log;
  struct Case {
    std::optional<std::string> stored;
    const char* current;
  };
  // What counts is the list of supported names, not which tables exist: Vietnamese is accepted
  // although the fixture has no table for it, and Dutch is refused although it has one. Names must
  // match in case too, so "german" falls back to English.
  const Case cases[] = {
      {std::nullopt, "English"}, {"German", "German"}, {"Vietnamese", "Vietnamese"},
      {"../x", "English"},       {"german", "English"}, {"Dutch", "English"},
      {"", "English"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    // The app has to live until the check is done, as Current() refers to the module of the
    // running engine.
    auto app = StartApp(c.stored);
    EXPECT_EQ(Localization::Current().language(), c.current);
  }
}

TEST_F(LocalizationTest, SettingALanguageStoresItAndRefusesOthers) {
  EXPECT_TRUE(module().SetLanguage("German"));
  EXPECT_EQ(module().language(), "German");
  EXPECT_EQ(prefs().GetString(StringHelper::LANGUAGE), "German");

  // "Localization-French" is an existing table but not a language name, so it is refused like the
  // rest. A refused call must leave both the current language and the stored preference at
  // "German".
  for (const char* bad : {"../x", "Localization-French", "Dutch", "german", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(module().SetLanguage(bad));
    EXPECT_EQ(module().language(), "German");
    EXPECT_EQ(prefs().GetString(StringHelper::LANGUAGE), "German");
  }
}

TEST_F(LocalizationTest, LocalizeAllReachesEveryLiveSubscriber) {
  int first = 0, second = 0;
  engine::Subscription a = module().OnLocalize([&] { ++first; });
  {
    // A handler stays registered for as long as its subscription object lives. This one ends with
    // the block, so it hears the first call and misses the second, while the outer one hears both.
    engine::Subscription b = module().OnLocalize([&] { ++second; });
    module().LocalizeAll();
  }
  module().LocalizeAll();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
}

TEST(LocalizationLanguageTest, EachEngineHasItsOwnModule) {
  test_support::LogCapture log;
  auto first = StartApp(std::nullopt);
  ASSERT_TRUE(Localization::Current().LoadTable("Localization-German"));
  ASSERT_EQ(Localize("s_yes"), "Ja");
  // The first app is destroyed before the second is built, so just one engine exists at a time. A
  // module that outlived its engine would show up as a size above 0 or as "Ja".
  first.reset();

  auto second = StartApp(std::nullopt);
  EXPECT_EQ(Localization::Current().size(), 0u);
  EXPECT_EQ(Localize("s_yes"), "Yes");
}

// ---- the language service ----

// A system-language source that counts how often it is asked.
struct FakeSystem {
  std::string language;
  int calls = 0;
  // The returned function keeps a pointer to this object, so the FakeSystem has to outlive the
  // service that calls it. The tests declare it before the service for that reason.
  LocalizeService::SystemLanguageSource Source() {
    return [this] {
      ++calls;
      return language;
    };
  }
};

TEST(LocalizeServiceTest, PicksTheStoredThenTheSystemLanguageThenEnglish) {
  test_support::LogCapture log;
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::string system;
    const char* language;  // chosen and stored afterwards
    const char* yes;       // what the texts read
    bool asksSystem;
  };
  // A stored name wins only if it is supported; path-like, unknown, wrongly cased or empty texts
  // count as no choice, and the system is asked. Its answer must match a supported name in full,
  // so "ChineseSimplified" is not taken for "Chinese" and ends in English.
  const Case cases[] = {
      {"first start, system has a table", std::nullopt, "German", "German", "Ja", true},
      {"first start, system has none", std::nullopt, "Dutch", "English", "Yes", true},
      {"first start, system unknown", std::nullopt, "Unknown", "English", "Yes", true},
      {"simplified Chinese is not Chinese", std::nullopt, "ChineseSimplified", "English", "Yes", true},
      {"plain Chinese", std::nullopt, "Chinese", "Chinese", "Shi", true},
      {"stored supported language wins", "French", "German", "French", "Oui", false},
      {"stored English wins", "English", "German", "English", "Yes", false},
      {"stored path-like text is ignored", "../x", "German", "German", "Ja", true},
      {"stored path-like text, system has none", "../x", "Dutch", "English", "Yes", true},
      {"stored unsupported language is ignored", "Dutch", "French", "French", "Oui", true},
      {"stored name in the wrong case is ignored", "german", "Unknown", "English", "Yes", true},
      {"stored empty text is ignored", "", "German", "German", "Ja", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = StartApp(c.stored);

    FakeSystem system{c.system};
    LocalizeService service(system.Source());
    service.Init();

    EXPECT_EQ(Localize("s_yes"), c.yes);
    EXPECT_EQ(Localization::Current().language(), c.language);
    // Init writes its choice back even when a bad value was stored: "../x" with a German system is
    // replaced by "German".
    EXPECT_EQ(app->engine().prefs().GetString(StringHelper::LANGUAGE), c.language);
    // Checks whether the system was asked at all, not how many times.
    EXPECT_EQ(system.calls > 0, c.asksSystem);
  }
}

TEST(LocalizeServiceTest, TheNextStartKeepsTheFirstChoiceWithoutAskingTheSystem) {
  test_support::LogCapture log;
  auto first = StartApp(std::nullopt);
  FakeSystem german{"German"};
  // The service is a temporary and is gone after this statement. Its work stays behind in the
  // module's texts and in the stored preference.
  LocalizeService(german.Source()).Init();
  ASSERT_EQ(Localize("s_yes"), "Ja");
  // Copied out before the reset, because the preference store goes away with its engine; StartApp
  // then hands the value to the next run.
  const std::string stored = first->engine().prefs().GetString(StringHelper::LANGUAGE);
  ASSERT_EQ(stored, "German");
  first.reset();

  auto next = StartApp(stored);
  // The system now reports another language, so a service that asked again would show "Oui" in
  // place of "Ja".
  FakeSystem french{"French"};
  LocalizeService(french.Source()).Init();
  EXPECT_EQ(Localize("s_yes"), "Ja");
  EXPECT_EQ(Localization::Current().language(), "German");
  EXPECT_EQ(french.calls, 0);
}

TEST_F(LocalizationTest, LoadFunctionOnlyOpensTablesOfSupportedLanguages) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> bytes;
  };
  // The loader takes a supported language name, or "Localization" for whatever language is stored.
  // It gives nothing for other names, even when a table could be reached through them, as with
  // "Localization-French" or "Dutch".
  const Case cases[] = {
      {"English", std::nullopt, kEnglishTable},
      {"German", std::nullopt, kGermanTable},
      {"Localization", "French", "s_yes\tOui\n"},  // the module's default means the stored language
      {"Localization", std::nullopt, kEnglishTable},
      {"Localization", "../x", kEnglishTable},  // a bad stored text falls back to English
      {"Localization", "Dutch", kEnglishTable},
      {"../x", std::nullopt, std::nullopt},
      {"Dutch", std::nullopt, std::nullopt},
      {"french", std::nullopt, std::nullopt},
      {"Localization-French", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.stored.value_or("(none)"));
    // One app serves all rows, so a row without a stored language has to delete the key. Otherwise
    // "Localization" would still find the "French" of the row before it and return the wrong
    // table.
    if (c.stored) {
      prefs().SetString(StringHelper::LANGUAGE, *c.stored);
    } else {
      prefs().DeleteKey(StringHelper::LANGUAGE);
    }
    EXPECT_EQ(LocalizeService::LoadFunction(c.name), c.bytes);
  }
}

TEST(LocalizeServiceTableNameTest, NamesTheTableOfEachSupportedLanguage) {
  EXPECT_EQ(LocalizeService::TableNameOf("English"), "Localization");
  for (std::string_view language : LocalizeService::SupportedLanguage) {
    // English is the one exception to the naming rule: its table is the default and carries no
    // language suffix.
    if (language == "English") continue;
    EXPECT_EQ(LocalizeService::TableNameOf(language), "Localization-" + std::string(language));
  }
  EXPECT_EQ(LocalizeService::TableNameOf("../x"), std::nullopt);
  // Unlike LoadFunction, this takes language names alone, so the default table's own name has no
  // answer here.
  EXPECT_EQ(LocalizeService::TableNameOf("Localization"), std::nullopt);
}

TEST(LocalizeServiceTest, ByDefaultAsksTheDeviceForTheSystemLanguage) {
  test_support::LogCapture log;
  struct Case {
    const char* system;
    const char* language;
  };
  for (const Case& c : {Case{"French", "French"}, Case{"Dutch", "English"}}) {
    SCOPED_TRACE(c.system);
    auto app = StartApp(std::nullopt);
    // The device must be installed and given its language before Init, since a service built
    // without a source asks it at that point.
    device::LocalDevice::InstallOn(app->engine()).SetSystemLanguage(c.system);
    LocalizeService().Init();
    EXPECT_EQ(Localization::Current().language(), c.language);
  }
}

}  // namespace
}  // namespace shell
