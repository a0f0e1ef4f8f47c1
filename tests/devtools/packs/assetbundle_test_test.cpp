// The content-pack test panel over the game's pack service and a loopback
// pack server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devtools/packs/assetbundle_test.h"
#include "platform/engine/core/object.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "shell/support/content_pack_fixtures.h"
#include "support/log_capture.h"

namespace devtools {
namespace {

using namespace shell::testing;
using shell::AssetBundleId;
using Level = engine::Log::Level;

// Drives the test panel against one small pack that a loopback server hands out, and checks the
// objects, pictures, files and log lines that result. The fixture gives the same record to the
// pack controller and to the panel, and the same bytes to the server, then wires the panel to a
// text field, a preview, a holder object and an image. Tests type a content name, call a panel
// method and pump the network until the result shows, since loads finish over later frames.
constexpr AssetBundleId kBasic = AssetBundleId::HomeDecorBasicPack;
const std::string kFile = "home_decor_basic.ndata";

class AssetbundleTestTest : public ContentPackTest {
 protected:
  AssetbundleTestTest() {
    packBytes = PackBytes({SpriteEntry("decor/sofa", "#5E8C4A", 120, 80), TemplateEntry("templates/corner", "decor/sofa")});
    // The corner names the sofa sprite as something it depends on, so the pack covers both a plain
    // sprite and a template that needs another entry.
    record = Record(kBasic, "home_decor_basic", packBytes,
                    {Content("Basic_Sofa", "decor/sofa"), Content("Basic_Corner", "templates/corner", {"decor/sofa"})});
    controller->Init({record});
    server.Set(kFile, packBytes);

    engine::Object* canvas = ui::CreateCanvas(app.engine(), "Canvas");
    ui::InputField* input = ui::CreateInputField(*canvas, "Field", "content");
    engine::Object* list = ui::CreateUiObject(*canvas, "Preview");
    ui::Text* text = ui::AddText(*list, "");
    engine::Object* holder = ui::CreateUiObject(*canvas, "Loaded");
    engine::Object* picture = ui::CreateUiObject(*canvas, "Img");
    ui::Image* image = ui::AddImage(*picture, "panel");
    panel = canvas->AddComponentWith<AssetbundleTest>([&](AssetbundleTest& p) {
      p.Database = {record};
      p.field = input->RefAs<ui::InputField>();
      p.preview = text->RefAs<ui::Text>();
      p.parent = holder->ref();
      p.img = image->RefAs<ui::Image>();
    });
    field = input;
    loaded = holder;
    img = image;
    // After this frame the preview must already be filled: the first test reads it without
    // stepping again.
    app.Step();
  }

  fs::path Local() const { return LocalPath(record); }
  fs::path Repacked() const { return LocalPath(record) + ".convert"; }
  fs::path Folder() const { return data.path() / "AssetBundle"; }

  std::string packBytes;
  shell::AssetBundleData record;
  AssetbundleTest* panel = nullptr;
  ui::InputField* field = nullptr;
  engine::Object* loaded = nullptr;
  ui::Image* img = nullptr;
  test_support::LogCapture log;
};

TEST_F(AssetbundleTestTest, ItListsTheFirstPackAndLoadsItsContentsAsObjectsAndPictures) {
  EXPECT_EQ(panel->preview->text, "Basic_Sofa\nBasic_Corner\n");
  field->SetText("Basic_Corner");
  panel->TestPrefab();
  // Loading is not finished when TestPrefab returns, so the test pumps until the object appears
  // under the holder.
  ASSERT_TRUE(PumpNetwork([&] { return loaded->children().size() == 1; }));
  field->SetText("Basic_Sofa");
  panel->TestImg();
  ASSERT_TRUE(PumpNetwork([&] { return img->sprite == "AssetBundle/home_decor_basic/decor/sofa"; }));
  // The image takes the size of the sprite as packed, 120 by 80.
  EXPECT_EQ(ui::RectOf(img->object()).sizeDelta(), (ui::Vec2{120, 80}));
  // Two contents were loaded with one request, so the second came from the pack that was already
  // there.
  EXPECT_EQ(server.hits(kFile), 1);

  panel->Clear();
  app.Step();
  EXPECT_TRUE(loaded->children().empty());
  // Clear removes the loaded objects but keeps the pack in memory; dropping the pack takes
  // ClearCache.
  ASSERT_NE(controller->LoadedPack(kBasic), nullptr);
  panel->ClearCache();
  EXPECT_EQ(controller->LoadedPack(kBasic), nullptr);
}

TEST_F(AssetbundleTestTest, ANameOutsideTheCatalogueIsNeverAskedFor) {
  // "decor/sofa" is the path of an entry inside the pack, not the name of a content, so it is
  // refused like the others.
  for (const char* typed : {"Basic_Lamp", "../../prefs", "decor/sofa", ""}) {
    SCOPED_TRACE(typed);
    field->SetText(typed);
    panel->TestPrefab();
    panel->TestImg();
    app.Step(3);
    EXPECT_EQ(box.count(), 0);
    // One error from TestPrefab and one from TestImg. The log is cleared after each name so that
    // the count stays 2.
    EXPECT_EQ(log.Count("is no content of HomeDecorBasicPack", Level::kError), 2);
    log.Clear();
  }
  EXPECT_EQ(server.hits(kFile), 0);
  // A refused name does not even create the pack folder.
  EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(AssetbundleTestTest, AFailedLoadListsThePackFilesAndNamesTheError) {
  // The listing takes in whatever lies in the folder, so a file that is no pack must show up too.
  WriteFileBytes(Folder() / "notes.txt", "x");
  server.Set(kFile, packBytes, Serve::kMissing);
  field->SetText("Basic_Sofa");
  panel->TestImg();
  ASSERT_TRUE(PumpNetwork([&] { return log.Has("DownloadFail", Level::kError); }));
  EXPECT_TRUE(log.Has((Folder() / "notes.txt").string() + "\n", Level::kInfo));
}

TEST_F(AssetbundleTestTest, DeletingWaitsForNoDownloadAndTakesOnlyThePacksOwnFiles) {
  test_support::TempFolder outside("outside");
  WriteFileBytes(outside.path() / "keep.txt", "keep");
  WriteFileBytes(Folder() / "old.ndata", "old");
  WriteFileBytes(Folder() / "sub" / "inner.txt", "inner");
  // A link inside the folder to a file outside it shows whether deleting touches the link or
  // reaches through to its target.
  fs::create_symlink(outside.path() / "keep.txt", Folder() / "link.txt");

  // The stalled reply keeps the download under way, so the calls below meet a busy pack.
  server.Set(kFile, packBytes, Serve::kStall);
  field->SetText("Basic_Sofa");
  panel->TestImg();
  ASSERT_TRUE(controller->DownloadStatusOf(kBasic));
  panel->ClearDownload();
  panel->Convert();
  EXPECT_TRUE(fs::exists(Folder() / "old.ndata"));
  // One error from ClearDownload and one from Convert: both refuse at once instead of waiting, and
  // old.ndata stays.
  EXPECT_EQ(log.Count(" is downloading", Level::kError), 2);
  EXPECT_FALSE(panel->converting());

  // Closing the server ends the stalled download, after which the same ClearDownload call goes
  // through.
  server.Close();
  ASSERT_TRUE(PumpNetwork([&] { return !controller->DownloadStatusOf(kBasic); }));
  panel->ClearDownload();
  EXPECT_FALSE(fs::exists(Folder() / "old.ndata"));
  // Only the plain file directly in the folder goes; the subfolder's file, the link and the link's
  // target all stay.
  EXPECT_TRUE(fs::exists(Folder() / "sub" / "inner.txt"));
  EXPECT_TRUE(fs::is_symlink(Folder() / "link.txt"));
  EXPECT_EQ(ReadFileBytes(outside.path() / "keep.txt"), "keep");
}

TEST_F(AssetbundleTestTest, RepackingWritesTheSamePackBesideTheFirstOne) {
  panel->Convert();
  ASSERT_TRUE(PumpNetwork([&] { return !panel->converting(); }));
  // With no pack on disk the run still finishes, and it logs False.
  EXPECT_TRUE(log.Has("RUN + False", Level::kInfo)) << "no file yet";

  // The file is written straight to its place, so repacking is tested without a download.
  WriteFileBytes(Local(), packBytes);
  panel->Convert();
  ASSERT_TRUE(PumpNetwork([&] { return !panel->converting(); }));
  EXPECT_TRUE(log.Has("RUN + True", Level::kInfo));
  EXPECT_EQ(ReadFileBytes(Repacked()), packBytes);
  // The result goes to a separate file with ".convert" added to the name; the source must keep its
  // bytes.
  EXPECT_EQ(ReadFileBytes(Local()), packBytes);
}

}  // namespace
}  // namespace devtools
