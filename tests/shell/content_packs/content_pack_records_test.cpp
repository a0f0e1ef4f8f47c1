/*
 * Covers the catalogue side of content packs: the rows that describe a pack, the JSON they are
 * read from, the controller's lookup by id, and the digest functions. Parsing leaves out single
 * bad rows but refuses a text without a row list, and where a name or id repeats, the first one is
 * used. Most rows are built by hand; one test reads the shipped catalogue from the resources
 * folder.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/resources.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/content_packs/asset_bundle_database.h"
#include "shell/content_packs/md5_utilities.h"
#include "shell/support/content_pack_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace shell {
namespace {

TEST(AssetBundleData, FileNamesPathsAndAddresses) {
  AssetBundleData record;
  record.packName = "home_decor_forest";
  EXPECT_EQ(record.LocalName(), "home_decor_forest.ndata");
  EXPECT_EQ(record.LocalPath("/data/perchline"), "/data/perchline/AssetBundle/home_decor_forest.ndata");
  // Backslashes from a folder setting never reach the path.
  EXPECT_EQ(record.LocalPath("C:\\Users\\p\\data"), "C:/Users/p/data/AssetBundle/home_decor_forest.ndata");

  // The base address is static and shared by all records, so it is saved here and put back at the
  // end for the tests that follow.
  const std::string saved = AssetBundleData::BaseNetPath();
  EXPECT_TRUE(saved.ends_with("AssetBundle/"));
  EXPECT_TRUE(AssetBundleData::SetBaseNetPath("http://cdn.example/v2/AssetBundle/"));
  EXPECT_EQ(record.NetPath(), "http://cdn.example/v2/AssetBundle/home_decor_forest.ndata");
  // A base that does not end in the pack folder is refused, and the one set before stays in force.
  EXPECT_FALSE(AssetBundleData::SetBaseNetPath("http://cdn.example/v2/"));
  EXPECT_EQ(AssetBundleData::BaseNetPath(), "http://cdn.example/v2/AssetBundle/");
  AssetBundleData::SetBaseNetPath(saved);
}

TEST(AssetBundleData, ContentsAreFoundByExactNameAndTheFirstWins) {
  AssetBundleData record;
  // Two contents are named Sofa. The search stops at the first, so decor/other cannot be reached
  // by name.
  record.packContent = {testing::Content("Sofa", "decor/sofa"), testing::Content("Sofa", "decor/other"),
                        testing::Content("Lamp", "decor/lamp")};
  ASSERT_NE(record.FindContent("Sofa"), nullptr);
  EXPECT_EQ(record.FindContent("Sofa")->contentPath, "decor/sofa");
  EXPECT_EQ(record.FindContent("Lamp")->contentPath, "decor/lamp");
  EXPECT_EQ(record.FindContent("sofa"), nullptr);
  EXPECT_EQ(record.FindContent("Sofa "), nullptr);
}

TEST(AssetBundleData, PackNameRules) {
  for (const char* name : {"home_decor_basic", "Pack-2.v1", "a"}) {
    EXPECT_TRUE(AssetBundleData::IsSafePackName(name)) << name;
  }
  // The name becomes part of a file path and of a download address, so separators, leading dots,
  // blanks and non-ASCII bytes are refused.
  for (std::string name : {"", ".", "..", ".hidden", "../x", "a/b", "a\\b", "a b", "a:b", "\xC3\xA9"}) {
    EXPECT_FALSE(AssetBundleData::IsSafePackName(name)) << name;
  }
  EXPECT_FALSE(AssetBundleData::IsSafePackName(std::string(65, 'a')));
}

TEST(AssetBundleDatabase, ParseKeepsGoodRowsAndLeavesOutBadOnes) {
  test_support::LogCapture log;
  // Two of the four rows survive. The second has a name that would climb out of the folder, and
  // the third has text where the id must be a number. Id 9 is kept although it has no name of its
  // own; AssetBundleIdName then gives its digits. Fields missing from a row, such as its contents,
  // do not make it bad.
  auto database = AssetBundleDatabase::Parse(R"({"allData": [
      {"packId": 1, "packName": "home_decor_forest", "md5": "m", "sha256": "s",
       "packContent": [{"contentName": "Forest_Sofa", "contentPath": "decor/sofa", "isGiftDBParse": true}]},
      {"packId": 2, "packName": "../../etc/passwd"},
      {"packId": "three", "packName": "x"},
      {"packId": 9, "packName": "unnamed_id"}
  ]})");
  ASSERT_TRUE(database);
  ASSERT_EQ(database->allData.size(), 2u);
  const AssetBundleData& forest = database->allData[0];
  EXPECT_EQ(forest.packId, AssetBundleId::HomeDecorForest);
  EXPECT_EQ(forest.md5, "m");
  EXPECT_EQ(forest.sha256, "s");
  ASSERT_EQ(forest.packContent.size(), 1u);
  EXPECT_TRUE(forest.packContent[0].isGiftDBParse);
  EXPECT_TRUE(forest.packContent[0].dependentList.empty());
  EXPECT_EQ(static_cast<int>(database->allData[1].packId), 9);
  EXPECT_EQ(AssetBundleIdName(database->allData[1].packId), "9");
  EXPECT_TRUE(log.Has("unsafe pack name", engine::Log::Level::kError));

  // Without an allData array the whole parse fails: empty text, wrong top-level type, missing key,
  // and a number in place of the array.
  for (const char* text : {"", "[]", "{}", R"({"allData": 3})"}) {
    EXPECT_FALSE(AssetBundleDatabase::Parse(text)) << text;
  }
}

TEST(AssetBundleDatabase, ToJsonReadsBackTheSame) {
  AssetBundleDatabase database;
  database.allData.push_back(testing::Record(AssetBundleId::HomeDecorWinter, "home_decor_winter", "bytes",
                                             {testing::Content("Winter_Sofa", "decor/sofa", {"decor/a"}, true)}));
  auto back = AssetBundleDatabase::Parse(database.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToJson(), database.ToJson());
  // Equal texts would not reveal a field that ToJson leaves out both times, so one nested field is
  // also checked directly.
  EXPECT_EQ(back->allData[0].packContent[0].dependentList, std::vector<std::string>{"decor/a"});
}

// The catalogue that ships: eight packs, one per id, with names that are safe
// file names and digests in the form the service compares. (That the digests
// belong to the packs built from tools/pack/content is checked by the
// packtool_catalogue_matches_sources test.)
TEST(AssetBundleDatabase, TheShippedCatalogueHasEveryPackOnce) {
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  engine::HeadlessApp app(std::move(options));
  const AssetBundleDatabase database = AssetBundleDatabase::Load(app.engine().resources());
  ASSERT_EQ(database.allData.size(), 8u);
  // regex_match must fit the whole string, so these ask for exactly 32 and 64 hex digits in lower
  // case.
  const std::regex md5("[0-9a-f]{32}"), sha256("[0-9a-f]{64}");
  // Sets drop duplicates, so eight rows that yield eight different ids mean that each id occurs
  // once.
  std::set<int> ids;
  std::set<std::string> names;
  for (const AssetBundleData& record : database.allData) {
    SCOPED_TRACE(record.packName);
    ids.insert(static_cast<int>(record.packId));
    names.insert(record.packName);
    EXPECT_TRUE(AssetBundleData::IsSafePackName(record.packName));
    EXPECT_TRUE(std::regex_match(record.md5, md5));
    EXPECT_TRUE(std::regex_match(record.sha256, sha256));
    EXPECT_FALSE(record.packContent.empty());
    std::set<std::string> contentNames;
    for (const auto& content : record.packContent) {
      // insert reports false for a name already present. FindContent returns the first match, so a
      // second content of that name could not be reached.
      EXPECT_TRUE(contentNames.insert(content.contentName).second) << content.contentName << " twice";
      EXPECT_TRUE(ContentPackFormat::IsValidPath(content.contentPath)) << content.contentPath;
    }
  }
  EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(names.size(), 8u);

  AssetBundleController* controller =
      app.engine().CreateObject("GameController")->AddComponent<AssetBundleController>();
  controller->Init(database.allData);
  ASSERT_NE(controller->GetAssetDataFromId(AssetBundleId::HomeDecorCyberpunk), nullptr);
  EXPECT_EQ(controller->GetAssetDataFromId(AssetBundleId::HomeDecorCyberpunk)->packName, "home_decor_cyberpunk");
  // 8 is one past the last id in the catalogue, so the lookup gives null.
  EXPECT_EQ(controller->GetAssetDataFromId(static_cast<AssetBundleId>(8)), nullptr);
}

TEST(AssetBundleController, TheFirstRowOfAnIdIsTheOneUsed) {
  engine::HeadlessApp app;
  auto* controller = app.engine().CreateObject("GameController")->AddComponent<AssetBundleController>();
  controller->Init({testing::Record(AssetBundleId::HomeDecorSweet, "first", "a", {}),
                    testing::Record(AssetBundleId::HomeDecorSweet, "second", "b", {})});
  ASSERT_NE(controller->GetAssetDataFromId(AssetBundleId::HomeDecorSweet), nullptr);
  EXPECT_EQ(controller->GetAssetDataFromId(AssetBundleId::HomeDecorSweet)->packName, "first");
}

TEST(MD5Utilities, DigestsOfBytesAndFilesAgree) {
  struct Case {
    std::string bytes, md5, sha256;
  };
  // The first two inputs, nothing and "abc", have well-known digests. The long one takes its
  // expected values from the in-memory functions, so what it shows is that digests of bytes and of
  // a file agree over 200000 bytes.
  const std::vector<Case> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(200000, 'x'), MD5Utilities::CalculateMD5(std::string(200000, 'x')),
       MD5Utilities::CalculateSHA256(std::string(200000, 'x'))},
  };
  test_support::TempFolder folder("md5");
  for (const Case& c : cases) {
    EXPECT_EQ(MD5Utilities::CalculateMD5(c.bytes), c.md5);
    EXPECT_EQ(MD5Utilities::CalculateSHA256(c.bytes), c.sha256);
    const auto path = folder.path() / "file";
    // Each round writes to the same file, so the old contents must be replaced rather than added
    // to.
    testing::WriteFileBytes(path, c.bytes);
    EXPECT_EQ(MD5Utilities::CalculateMD5(path), c.md5) << c.bytes.size() << " bytes";
    EXPECT_EQ(MD5Utilities::CalculateSHA256(path), c.sha256) << c.bytes.size() << " bytes";
  }
  // A missing file gives no digest at all, which keeps it apart from an empty file, whose digest
  // is the first case above. A folder also gives none.
  EXPECT_FALSE(MD5Utilities::CalculateMD5(folder.path() / "missing"));
  EXPECT_FALSE(MD5Utilities::CalculateMD5(folder.path()));
}

}  // namespace
}  // namespace shell
