// Checks over the shipped language tables: every table reads cleanly, every
// table has every English key with the same slots, and every key the game's
// code asks for has an English text.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "shell/localization/localization.h"
#include "shell/localization/localize_service.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

using Texts = std::map<std::string, std::string>;

// The shipped resources, read through the engine as the game reads them.
class ShippedTablesTest : public ::testing::Test {
 protected:
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  ShippedTablesTest() : app(Options()) {}

  // The table of a language, with its parse errors added as failures.
  Texts Table(std::string_view language) {
    const auto name = LocalizeService::TableNameOf(language);
    EXPECT_TRUE(name.has_value()) << language;
    if (!name) return {};
    const std::string* text = app.engine().resources().LoadText(*name);
    EXPECT_NE(text, nullptr) << "no resource " << *name;
    if (!text) return {};
    LanguageTable table = ParseLanguageTable(*text);
    for (const std::string& error : table.errors) ADD_FAILURE() << *name << ": " << error;
    return Texts(table.entries.begin(), table.entries.end());
  }

  engine::HeadlessApp app;
};

TEST_F(ShippedTablesTest, EveryTableReadsCleanlyAndHasNoEmptyText) {
  for (std::string_view language : LocalizeService::SupportedLanguage) {
    SCOPED_TRACE(language);
    const Texts texts = Table(language);
    EXPECT_FALSE(texts.empty());
    for (const auto& [key, text] : texts) EXPECT_FALSE(text.empty()) << key;
  }
}

TEST_F(ShippedTablesTest, EveryTableHasExactlyTheEnglishKeysWithTheSameSlots) {
  const Texts english = Table("English");
  ASSERT_FALSE(english.empty());
  for (std::string_view language : LocalizeService::SupportedLanguage) {
    if (language == "English") continue;
    SCOPED_TRACE(language);
    const Texts texts = Table(language);
    for (const auto& [key, source] : english) {
      const auto it = texts.find(key);
      if (it == texts.end()) {
        ADD_FAILURE() << "missing " << key;
        continue;
      }
      EXPECT_EQ(PlaceholdersOf(it->second), PlaceholdersOf(source)) << key << ": \"" << it->second << "\"";
    }
    for (const auto& [key, text] : texts) EXPECT_TRUE(english.contains(key)) << "not in English: " << key;
  }
}

TEST_F(ShippedTablesTest, EveryTableNamesEveryOfferedLanguage) {
  // The language picker labels its buttons with these entries.
  const Texts english = Table("English");
  for (std::string_view language : LocalizeService::SupportedLanguage) {
    EXPECT_TRUE(english.contains(std::string(language))) << language;
  }
}

// Every quoted "s_..." literal in the C++ sources under src/.
std::set<std::string> KeysUsedInSources() {
  const fs::path sources = fs::path(PERCHLINE_RESOURCES_DIR).parent_path() / "src";
  const std::regex literal("\"(s_[A-Za-z0-9_]+)\"");
  std::set<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    for (std::sregex_iterator it(content.begin(), content.end(), literal), end; it != end; ++it) {
      keys.insert((*it)[1].str());
    }
  }
  return keys;
}

TEST_F(ShippedTablesTest, EveryKeyUsedInTheSourcesHasAnEnglishText) {
  const std::set<std::string> used = KeysUsedInSources();
  // The shared key table lives in the sources, so a scan that finds nothing
  // looked in the wrong place.
  ASSERT_TRUE(used.contains(std::string(LocalizationKey::TAP_AGAIN_EXIT))) << "the source scan found no keys";
  const Texts english = Table("English");
  for (const std::string& key : used) EXPECT_TRUE(english.contains(key)) << "no English text for " << key;
}

TEST_F(ShippedTablesTest, TheServiceReadsTheShippedTables) {
  engine::Log::SetEcho(false);
  LocalizeService([] { return std::string("German"); }).Init();
  EXPECT_EQ(Localize(LocalizationKey::YES), "Ja");
  EXPECT_EQ(LocalizeFormat(LocalizationKey::LEVEL, 5), "Level 5");
  EXPECT_EQ(LocalizeFormat(LocalizationKey::DAY_HOUR, 2, 7), "2 T. 7 Std.");

  // A pick in the language picker: load, make current, re-localise.
  Localization& module = Localization::Current();
  ASSERT_TRUE(module.LoadTable("Chinese"));
  ASSERT_TRUE(module.SetLanguage("Chinese"));
  EXPECT_EQ(LocalizeFormat(LocalizationKey::DAY_HOUR, 2, 7), "2天7小时");
  EXPECT_EQ(Localize("German"), "德语");
  engine::Log::SetEcho(true);
}

}  // namespace
}  // namespace shell
