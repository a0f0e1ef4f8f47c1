// The shipped quest and achievement tables: each loads whole, holds what
// the trackers rely on, and names only shipped sprites and texts.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/scene/scene_manager.h"
#include "progression/achievements/achievement_database.h"
#include "progression/quests/quest_database.h"
#include "shell/localization/localization.h"
#include "support/log_capture.h"

namespace progression {
namespace {

// A file that cannot be opened gives an empty string and no error here, so a wrong path shows up
// only in what the caller then fails to find.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Collects just the keys of the sprite table. The drawings are ignored, because the tests only ask
// whether an icon's name exists.
std::set<std::string> SpriteNames() {
  std::set<std::string> names;
  const engine::Json table = engine::Json::parse(ReadFile(PERCHLINE_RESOURCES_DIR "/sprites.json"));
  for (const auto& [name, drawing] : table.items()) names.insert(name);
  return names;
}

// Boots a headless app on the shipped resources, so the tables under test are the real ones.
// Member order matters: the log capture comes before the app, so warnings raised while the app is
// built and booted are caught too.
class ProgressionTablesTest : public ::testing::Test {
 protected:
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  // The scene needs no content for these tests. It is registered before the boot because Boot asks
  // for it by name.
  ProgressionTablesTest() : app(Options()) {
    app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Scene");
  }

  test_support::LogCapture log{engine::Log::Level::kWarning};
  engine::HeadlessApp app;
  const std::set<std::string> sprites = SpriteNames();
};

TEST_F(ProgressionTablesTest, TheQuestTableHoldsWhatTheDrawsNeed) {
  const QuestDatabase& table = QuestDatabase::Of(app.engine());
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  std::set<QuestID> ids;
  std::set<QuestTimeExpire> lifetimes;
  bool range = false;
  bool twoConditions = false;
  for (const QuestData& row : table.listQuest) {
    SCOPED_TRACE(std::string(QuestIDName(row.id)));
    ids.insert(row.id);
    lifetimes.insert(row.questTimeExpire);
    twoConditions = twoConditions || row.questConditions.size() >= 2;
    // The flag gathers over the whole table: one range condition in one row is enough, and later
    // rows cannot clear it.
    for (const QuestCondition& condition : row.questConditions) range = range || condition.isRange;
    EXPECT_TRUE(sprites.count(row.icon)) << row.icon;
    EXPECT_GT(row.TimeExpire().count(), 0);
    EXPECT_FALSE(row.questRewards.empty());
    for (std::string_view language : shell::kSupportedLanguages) {
      const std::string file = language == shell::kDefaultLanguage
                                   ? std::string("Localization.tsv")
                                   : "Localization-" + std::string(language) + ".tsv";
      const shell::LanguageTable texts = shell::ParseLanguageTable(ReadFile(PERCHLINE_RESOURCES_DIR "/" + file));
      bool found = false;
      for (const auto& [key, text] : texts.entries) {
        if (key != row.textDescription) continue;
        found = true;
        // The text must have exactly one placeholder, {0}. A translation without it, or with an
        // extra {1}, fails for its own file.
        EXPECT_EQ(shell::PlaceholdersOf(text), std::vector<int>{0}) << file << ": the text names the whole target";
      }
      EXPECT_TRUE(found) << row.textDescription << " in " << file;
    }
  }
  EXPECT_GE(ids.size(), 5u) << "five quests with distinct ids are active at a time";
  EXPECT_EQ(lifetimes.size(), 7u) << "every lifetime kind";
  EXPECT_TRUE(range);
  EXPECT_TRUE(twoConditions);
}

TEST_F(ProgressionTablesTest, TheAchievementTableHasOneRowPerId) {
  const AchievementDatabase& table = AchievementDatabase::Of(app.engine());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  ASSERT_EQ(table.allData.size(), static_cast<size_t>(kAchievementIdCount));
  for (size_t i = 0; i < table.allData.size(); ++i) {
    const AchievementData& row = table.allData[i];
    // Together with the size check above, this proves that each id has exactly one row: row i
    // holds id i, which leaves no room for a gap or a duplicate.
    EXPECT_EQ(static_cast<size_t>(row.id), i) << "in id order";
    EXPECT_TRUE(sprites.count(row.icon)) << row.icon;
    EXPECT_FALSE(row.achievementRewards.empty()) << AchievementIdName(row.id);
  }
}

}  // namespace
}  // namespace progression
