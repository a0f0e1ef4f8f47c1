/*
 * Drives the controller from a pack file on disk to the object a caller receives. A request names
 * a content; the controller finds its row, opens the pack, loads the dependencies and then the
 * content, converts the result to the asked type and answers through a success or failure action.
 * Requests are answered while frames are pumped, so the tests ask first, then pump, then look at
 * the outcome. The fixture gives each test its own controller, pack and log capture.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/anim/skeleton_data.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/support/content_pack_fixtures.h"
#include "support/log_capture.h"

namespace shell {
namespace {

using namespace shell::testing;
using Level = engine::Log::Level;

constexpr AssetBundleId kForest = AssetBundleId::HomeDecorForest;
const std::string kFile = "home_decor_forest.ndata";

// A reward table that knows some contents by name.
class FakeGiftTable final : public GiftIconTable {
 public:
  // Returns the address of the stored slot, so the caller can fill in the icon in place. Null
  // means the reward is unknown; a slot without a value means it is known but has no icon yet.
  std::optional<Sprite>* ParseFromAssetBundle(AssetBundleId packId, std::string_view contentName) override {
    auto it = icons.find(std::string(contentName));
    return packId == kForest && it != icons.end() ? &it->second : nullptr;
  }
  std::map<std::string, std::optional<Sprite>> icons;
};

// The forest pack already on disk with its digests, so every test here
// exercises opening and loading without the network.
class ContentPackLoadingTest : public ContentPackTest {
 protected:
  // The order is needed: the record is made from the finished bytes so that its digests match
  // them, and LocalPath needs the record.
  ContentPackLoadingTest() {
    packBytes = PackBytes({SpriteEntry("decor/sofa", "#5E8C4A", 120, 80), SpriteEntry("decor/lamp"),
                           SkeletonEntry("birds/grus"), TemplateEntry("templates/corner", "decor/sofa", "birds/grus")});
    // Forest_Ghost points at an entry the pack does not hold. Forest_Broken points at a good
    // template but lists that same missing entry as a dependency. The lamp and the bird carry the
    // flag that asks for a reward icon.
    record = Record(kForest, "home_decor_forest", packBytes,
                    {Content("Forest_Sofa", "decor/sofa"), Content("Forest_Lamp", "decor/lamp", {}, true),
                     Content("Bird_Grus", "birds/grus", {}, true), Content("Forest_Ghost", "decor/ghost"),
                     Content("Forest_Corner", "templates/corner", {"decor/sofa", "birds/grus"}),
                     Content("Forest_Broken", "templates/corner", {"decor/sofa", "decor/ghost"})});
    controller->Init({record});
    WriteFileBytes(LocalPath(record), packBytes);
  }

  // Asks for one content and pumps until it is answered, by success or by failure. Running out of
  // time is a non-fatal failure, so the outcome is returned even then and its value may be empty.
  template <typename T>
  std::shared_ptr<Outcome<T>> Load(const std::string& contentName) {
    auto outcome = Request<T>(contentName, kForest);
    EXPECT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; })) << contentName;
    return outcome;
  }

  std::string packBytes;
  AssetBundleData record;
  test_support::LogCapture log;
};

TEST_F(ContentPackLoadingTest, RequestsInOneFrameOpenThePackOnce) {
  auto sofa = Request<Sprite>("Forest_Sofa", kForest);
  auto grus = Request<std::shared_ptr<const anim::SkeletonData>>("Bird_Grus", kForest);
  // The pack's entry exists from the first request on, before its bundle does. The second request
  // joins the opening already under way, which is why the loading line is logged once.
  ASSERT_NE(controller->LoadedPack(kForest), nullptr);
  EXPECT_FALSE(controller->LoadedPack(kForest)->assetBundle) << "opening";
  ASSERT_TRUE(PumpNetwork([&] { return sofa->calls() && grus->calls(); }));
  EXPECT_EQ(sofa->successes, 1);
  EXPECT_EQ(grus->successes, 1);
  EXPECT_EQ(log.Count("Loading... HomeDecorForest"), 1);
  ASSERT_TRUE(controller->LoadedPack(kForest)->assetBundle);
  EXPECT_EQ(controller->LoadedPack(kForest)->assetBundle->name(), "home_decor_forest");
  EXPECT_NE((*grus->value)->FindAnimation("idle"), nullptr);
}

TEST_F(ContentPackLoadingTest, OneContentIsLoadedOnceAndShared) {
  auto a = Request<std::shared_ptr<const TemplateAsset>>("Forest_Corner", kForest);
  auto b = Request<std::shared_ptr<const TemplateAsset>>("Forest_Corner", kForest);
  auto s1 = Request<Sprite>("Forest_Sofa", kForest);
  auto s2 = Request<Sprite>("Forest_Sofa", kForest);
  ASSERT_TRUE(PumpNetwork([&] { return a->calls() && b->calls() && s1->calls() && s2->calls(); }));
  ASSERT_TRUE(a->value && b->value && s1->value && s2->value);
  EXPECT_EQ(*a->value, *b->value);
  // Each sprite request gets its own sprite, made from the one picture.
  EXPECT_EQ(s1->value->texture, s2->value->texture);
  // The dependencies were loaded into the pack's table first.
  const auto& loaded = controller->LoadedPack(kForest)->loadedObject;
  for (const char* path : {"templates/corner", "decor/sofa", "birds/grus"}) {
    ASSERT_TRUE(loaded.count(path)) << path;
    EXPECT_TRUE(loaded.at(path)) << path;
  }
  // Being in an open pack is not enough: an object is loaded when it is asked for or when
  // something asked for depends on it.
  EXPECT_FALSE(loaded.count("decor/lamp"));
}

TEST_F(ContentPackLoadingTest, FailuresOfOpeningAndLoading) {
  struct Case {
    const char* content;
    ErrorCode code;
    const char* logged;
  };
  // Both cases miss the same entry, but the code tells them apart: NotFoundContent for the content
  // itself, LoadDependencyFail for something it depends on.
  const std::vector<Case> cases = {
      {"Forest_Ghost", ErrorCode::NotFoundContent, "not found: decor/ghost"},
      {"Forest_Broken", ErrorCode::LoadDependencyFail, "not found: decor/ghost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // The cases share their logged text, so the count is compared with its earlier value: 0 to 1
    // in the first case, 1 to 2 in the second.
    const int before = log.Count(c.logged, Level::kError);
    auto outcome = Load<std::shared_ptr<const PackAsset>>(c.content);
    // Steps on after the answer, so that a second call of either action would show up in calls().
    app.Step(60);
    EXPECT_EQ(outcome->calls(), 1);
    EXPECT_EQ(outcome->code, c.code);
    EXPECT_EQ(log.Count(c.logged, Level::kError), before + 1);
    EXPECT_TRUE(log.Has(AssetBundleController::ErrorCodeName(c.code), Level::kError));
    EXPECT_EQ(box.count(), 0);
  }
  // Neither left anything half loaded behind: the good contents still load.
  EXPECT_EQ(Load<Sprite>("Forest_Sofa")->successes, 1);
  EXPECT_EQ(Load<std::shared_ptr<const TemplateAsset>>("Forest_Corner")->successes, 1);
}

TEST_F(ContentPackLoadingTest, APackThatPassesItsDigestsButNotItsChecksIsRefusedForEveryone) {
  // Dropping the last byte breaks the container, but the row is made from the shortened bytes, so
  // its digests still match. The refusal is thereby left to the opening step.
  const std::string broken = packBytes.substr(0, packBytes.size() - 1);
  AssetBundleData row = Record(kForest, "home_decor_forest", broken, record.packContent);
  controller->Init({row});
  // The file written by the fixture holds the full bytes and does not fit the new digests, so the
  // broken pack has to come from the server. That is the one hit counted at the end.
  server.Set(kFile, broken);
  auto first = Request<Sprite>("Forest_Sofa", kForest);
  auto second = Request<Sprite>("Forest_Lamp", kForest);
  ASSERT_TRUE(PumpNetwork([&] { return first->calls() && second->calls(); }));
  EXPECT_EQ(first->code, ErrorCode::LoadContentFail);
  EXPECT_EQ(second->code, ErrorCode::LoadContentFail);
  EXPECT_TRUE(log.Has("Cannot open pack HomeDecorForest", Level::kError));
  EXPECT_EQ(controller->LoadedPack(kForest), nullptr) << "no entry left to wait on";
  EXPECT_EQ(box.count(), 0);

  // The file is what the catalogue pins, so it stays; a later request tries
  // again, and hears the same answer rather than waiting for ever.
  EXPECT_EQ(ReadFileBytes(LocalPath(row)), broken);
  auto later = Request<Sprite>("Forest_Sofa", kForest);
  ASSERT_TRUE(PumpNetwork([&] { return later->calls() > 0; }));
  EXPECT_EQ(later->code, ErrorCode::LoadContentFail);
  // Still one hit after three requests: the retry opens the file on disk again instead of fetching
  // it.
  EXPECT_EQ(server.hits(kFile), 1);
}

TEST_F(ContentPackLoadingTest, LoadingFromAPackThatIsNotOpenIsPackNotLoaded) {
  std::optional<ErrorCode> direct;
  // Takes an entry path, not a content name, and fails before the call returns: no frame is
  // stepped before the check.
  controller->LoadContentAsync(
      kForest, "decor/sofa", [](const std::shared_ptr<const PackAsset>&) { ADD_FAILURE() << "loaded"; },
      [&](ErrorCode code) { direct = code; });
  EXPECT_EQ(direct, ErrorCode::PackNotLoaded);

  // A request whose pack is closed between its opening and its load.
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  // Stops when the bundle is open but the request is not yet answered. ClearCache then takes the
  // pack away in that gap, and the request must still get exactly one answer.
  ASSERT_TRUE(app.StepUntil(
      [&] {
        const auto* pack = controller->LoadedPack(kForest);
        return pack && pack->assetBundle;
      },
      1));
  EXPECT_EQ(outcome->calls(), 0);
  controller->ClearCache();
  app.Step(5);
  EXPECT_EQ(outcome->calls(), 1);
  EXPECT_EQ(outcome->code, ErrorCode::PackNotLoaded);
  EXPECT_EQ(box.count(), 0);
}

TEST_F(ContentPackLoadingTest, AnObjectOfAnotherKindIsCantConvertTypeAfterTheBoxIsDown) {
  // Starts at -1, so the 0 expected below proves that the failure action ran and read the count
  // itself.
  int boxCountAtFailure = -1;
  std::optional<ErrorCode> code;
  controller->DownloadOrCache<Sprite>(
      "Forest_Corner", kForest, [](Sprite) { ADD_FAILURE() << "a template became a sprite"; },
      [&](ErrorCode c) {
        code = c;
        boxCountAtFailure = box.count();
      });
  ASSERT_TRUE(PumpNetwork([&] { return code.has_value(); }));
  EXPECT_EQ(code, ErrorCode::CantConvertType);
  EXPECT_EQ(boxCountAtFailure, 0);
  EXPECT_FALSE(log.Has("CantConvertType")) << "logged only for a caller without a failure action";

  // Without a failure action the code is logged.
  controller->DownloadOrCache<std::shared_ptr<const SkeletonAsset>>("Forest_Sofa", kForest, {});
  ASSERT_TRUE(PumpNetwork([&] { return log.Has("CantConvertType"); }));
  EXPECT_TRUE(log.Has("CantConvertType", Level::kError));

  // Asked as any object, anything is fine.
  auto any = Load<std::shared_ptr<const PackAsset>>("Forest_Corner");
  EXPECT_EQ(any->successes, 1);
  EXPECT_EQ((*any->value)->kind(), PackEntryKind::kTemplate);
}

TEST_F(ContentPackLoadingTest, AFlaggedPictureBecomesItsRewardsIconBeforeTheCallerHearsOfIt) {
  FakeGiftTable gifts;
  // Indexing creates the key with an empty optional: a known reward that has no icon yet.
  gifts.icons["Forest_Lamp"];
  controller->SetGiftTable(&gifts);
  bool iconSetFirst = false;
  bool done = false;
  controller->DownloadOrCache<Sprite>("Forest_Lamp", kForest, [&](Sprite) {
    // Read inside the success action, because a look after the pump would not show which came
    // first.
    iconSetFirst = gifts.icons["Forest_Lamp"].has_value();
    done = true;
  });
  ASSERT_TRUE(PumpNetwork([&] { return done; }));
  EXPECT_TRUE(iconSetFirst);
  const Sprite& icon = *gifts.icons["Forest_Lamp"];
  EXPECT_EQ(icon.name(), "AssetBundle/home_decor_forest/decor/lamp");
  EXPECT_FLOAT_EQ(icon.pivot.x, 0.5f);
  EXPECT_TRUE(ui::UiSystem::Of(app.engine()).sprites().Has(icon.name()));
  // `gifts` is local to this test and is destroyed before the fixture's controller, so the pointer
  // is taken back first.
  controller->SetGiftTable(nullptr);
}

TEST_F(ContentPackLoadingTest, AFlaggedContentWithoutAPictureOrRewardStillSucceeds) {
  FakeGiftTable gifts;
  // The reward is known, but a skeleton has no picture to give it. The slot stays empty and an
  // error is logged, yet the load itself succeeds.
  gifts.icons["Bird_Grus"];
  controller->SetGiftTable(&gifts);
  auto grus = Load<std::shared_ptr<const anim::SkeletonData>>("Bird_Grus");
  EXPECT_EQ(grus->successes, 1);
  EXPECT_TRUE(log.Has("Parse Fail| Bird_Grus", Level::kError));
  EXPECT_FALSE(gifts.icons["Bird_Grus"].has_value());

  gifts.icons.clear();
  auto lamp = Load<Sprite>("Forest_Lamp");
  EXPECT_EQ(lamp->successes, 1);
  EXPECT_TRUE(log.Has("Not found Gift| Forest_Lamp", Level::kError));
  controller->SetGiftTable(nullptr);
}

TEST_F(ContentPackLoadingTest, GetLoadedObjectReadsOnlyWhatIsLoaded) {
  // The pack is closed for both calls, yet the messages differ: Forest_Sofa has a row but no open
  // pack, while Forest_Bench is not in the catalogue at all.
  EXPECT_FALSE(controller->GetLoadedObject<Sprite>(kForest, "Forest_Sofa"));
  EXPECT_TRUE(log.Has("Pack Not Loaded| Pack: HomeDecorForest\nForest_Sofa", Level::kError));
  EXPECT_FALSE(controller->GetLoadedObject<Sprite>(kForest, "Forest_Bench"));
  EXPECT_TRUE(log.Has("Not Found Content in Database| Content: Forest_Bench", Level::kError));

  Load<Sprite>("Forest_Sofa");
  auto sprite = controller->GetLoadedObject<Sprite>(kForest, "Forest_Sofa");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect, (ui::Rect{0, 0, 120, 80}));
  EXPECT_TRUE(controller->GetLoadedObject<std::shared_ptr<const TextureAsset>>(kForest, "Forest_Sofa"));
  // The lamp's pack is open by now, but the lamp was never requested. Comparing the error count
  // shows that this miss stays quiet, unlike the wrong type asked for after it.
  const int errors = log.Count("", Level::kError);
  EXPECT_FALSE(controller->GetLoadedObject<Sprite>(kForest, "Forest_Lamp")) << "not loaded yet";
  EXPECT_EQ(log.Count("", Level::kError), errors) << "and that is not an error";
  EXPECT_FALSE(controller->GetLoadedObject<std::shared_ptr<const TemplateAsset>>(kForest, "Forest_Sofa"));
  EXPECT_TRUE(log.Has("Parse Fail| Type: std::shared_ptr<shell::TemplateAsset const>", Level::kError));
}

TEST_F(ContentPackLoadingTest, ClearCacheClosesPacksAndKeepsTheirFiles) {
  auto sofa = Load<Sprite>("Forest_Sofa");
  ASSERT_EQ(sofa->successes, 1);
  controller->ClearCache();
  EXPECT_EQ(controller->LoadedPack(kForest), nullptr);
  EXPECT_TRUE(fs::exists(LocalPath(record)));
  EXPECT_FLOAT_EQ(sofa->value->texture->width(), 120) << "what a caller holds stays valid";
  auto again = Load<Sprite>("Forest_Sofa");
  EXPECT_EQ(again->successes, 1);
  // `sofa` still holds the first texture, so a new one cannot reuse its address, and unequal
  // pointers really mean a new object.
  EXPECT_NE(again->value->texture, sofa->value->texture) << "opened afresh";
  EXPECT_EQ(server.hits(kFile), 0);
}

TEST_F(ContentPackLoadingTest, ATemplateBuildsItsObjectsWithThePacksPicturesAndSkeletons) {
  auto corner = Load<std::shared_ptr<const TemplateAsset>>("Forest_Corner");
  ASSERT_TRUE(corner->value);
  engine::Object* canvas = app.engine().CreateObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  engine::Object* item = (*corner->value)->Instantiate(app.engine(), canvas);
  app.Step();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->name(), "Item");
  auto* picture = app.FindComponent<ui::Image>("Canvas/Item/Picture");
  ASSERT_NE(picture, nullptr);
  // The image refers to its picture by name, so that name must also be registered with the UI
  // sprites, as the next check shows.
  EXPECT_EQ(picture->sprite, "AssetBundle/home_decor_forest/decor/sofa");
  EXPECT_TRUE(ui::UiSystem::Of(app.engine()).sprites().Has(picture->sprite));
  auto* bird = app.FindComponent<anim::SkeletonGraphic>("Canvas/Item/Bird");
  ASSERT_NE(bird, nullptr);
  EXPECT_TRUE(bird->valid());
  ASSERT_TRUE(bird->state().GetCurrent(0));
  EXPECT_EQ(bird->state().GetCurrent(0)->animationName(), "idle");
}

}  // namespace
}  // namespace shell
