/*
 * Checks that two view components fill the picture or skeleton component beside them from a
 * downloaded content pack. The fixture publishes one pack, to the controller as a record and to
 * the server as a file, and creates the canvas that the views sit under. A test then adds a view,
 * pumps the network until some condition holds and reads the neighbouring component. The tests of
 * picture views share the view pointer, which ImageView sets, so ImageView has to run before it is
 * used.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/skeleton_animation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"
#include "shell/content_packs/ab_image_parse.h"
#include "shell/content_packs/ab_skeleton_graphic_parse.h"
#include "shell/support/content_pack_fixtures.h"
#include "support/log_capture.h"

namespace shell {
namespace {

using namespace shell::testing;
using Level = engine::Log::Level;

constexpr AssetBundleId kWinter = AssetBundleId::HomeDecorWinter;
const std::string kFile = "home_decor_winter.ndata";

class ContentPackViewsTest : public ContentPackTest {
 protected:
  ContentPackViewsTest() {
    // One pack holds a sprite and a skeleton, so a picture view can also be pointed at content of
    // the wrong type. The record and the server get the same bytes.
    const std::string bytes = PackBytes({SpriteEntry("decor/sofa", "#5B8DB8", 200, 90), SkeletonEntry("birds/xenos")});
    controller->Init({Record(kWinter, "home_decor_winter", bytes,
                             {Content("Winter_Sofa", "decor/sofa"), Content("Bird_Xenos", "birds/xenos")})});
    server.Set(kFile, bytes);
    canvas = app.engine().CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
  }

  ui::Image* ImageView(const std::string& contentName, bool parseOnLoad) {
    engine::Object* object = app.engine().CreateObject("Picture", canvas);
    auto* image = object->AddComponent<ui::Image>();
    // The fields are set in the callback so that they are in place before the view is created.
    view = object->AddComponentWith<AB_ImageParse>([&](AB_ImageParse& v) {
      v.content = {kWinter, contentName};
      v.isParseOnLoad = parseOnLoad;
    });
    return image;
  }

  engine::Object* canvas = nullptr;
  AB_ImageParse* view = nullptr;
  test_support::LogCapture log;
};

TEST_F(ContentPackViewsTest, AnImageViewLoadsItsPictureOnItsFirstFrame) {
  ui::Image* image = ImageView("Winter_Sofa", true);
  ASSERT_TRUE(PumpNetwork([&] { return !image->sprite.empty(); }));
  EXPECT_EQ(image->sprite, "AssetBundle/home_decor_winter/decor/sofa");
  const ui::SpriteDef* drawing = ui::UiSystem::Of(app.engine()).sprites().Find(image->sprite);
  ASSERT_NE(drawing, nullptr);
  EXPECT_FLOAT_EQ(drawing->size.x, 200);
  // The height comes first in this line: the sprite is 200 wide and 90 high.
  EXPECT_TRUE(log.Has("ImageCheck: 90 200"));
  EXPECT_EQ(box.CountEvent("ToMinimise"), 1) << "views wait behind the small box";
  EXPECT_EQ(box.count(), 0);
}

TEST_F(ContentPackViewsTest, AnImageViewThatDoesNotLoadOnItsOwnWaitsForInit) {
  ui::Image* image = ImageView("Winter_Sofa", false);
  app.Step(30);
  EXPECT_TRUE(image->sprite.empty());
  // No request was made at all, so the empty sprite does not just mean a download still under way.
  EXPECT_EQ(server.hits(kFile), 0);

  int successes = 0;
  view->Init([&] { ++successes; });
  ASSERT_TRUE(PumpNetwork([&] { return successes > 0; }));
  // Further frames would bring out a second success call.
  app.Step(10);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(image->sprite, "AssetBundle/home_decor_winter/decor/sofa");
}

TEST_F(ContentPackViewsTest, AViewPassesAFailureOnAndLogsIt) {
  ImageView("Bird_Xenos", false);
  std::optional<AssetBundleController::ErrorCode> code;
  view->Init({}, [&](AssetBundleController::ErrorCode c) { code = c; });
  ASSERT_TRUE(PumpNetwork([&] { return code.has_value(); }));
  // The name exists in the pack but belongs to a skeleton, so the lookup works and the conversion
  // to a picture fails.
  EXPECT_EQ(code, ErrorCode::CantConvertType);
  EXPECT_TRUE(log.Has("AB_ImageParse: CantConvertType", Level::kError));
}

TEST_F(ContentPackViewsTest, AViewGoneBeforeItsContentArrivesIsLeftAlone) {
  ImageView("Winter_Sofa", false);
  bool called = false;
  view->Init([&] { called = true; }, [&](AssetBundleController::ErrorCode) { called = true; });
  // Nothing has been pumped since Init, so the view goes before any answer. Neither callback is
  // expected, which is why the wait below watches the box instead.
  view->object().Destroy();
  ASSERT_TRUE(PumpNetwork([&] { return box.count() == 0; }));
  app.Step(10);
  EXPECT_FALSE(called);
  EXPECT_EQ(server.hits(kFile), 1);
}

TEST_F(ContentPackViewsTest, ASkeletonViewTakesItsDataWithItsMixes) {
  engine::Object* object = app.engine().CreateObject("Bird", canvas);
  auto* graphic = object->AddComponent<anim::SkeletonGraphic>();
  object->AddComponentWith<AB_SkeletonGraphicParse>([](AB_SkeletonGraphicParse& v) {
    v.content = {kWinter, "Bird_Xenos"};
  });
  EXPECT_FALSE(graphic->valid());
  ASSERT_TRUE(PumpNetwork([&] { return graphic->valid(); }));
  EXPECT_EQ(graphic->skeletonDataName, "AssetBundle/home_decor_winter/birds/xenos");
  // Mixes have a direction: idle to walk is 0.25 and walk to idle 0.1, so a swapped pair would
  // fail here.
  EXPECT_FLOAT_EQ(graphic->state().data().Mix("idle", "walk"), 0.25f);
  EXPECT_FLOAT_EQ(graphic->state().data().Mix("walk", "idle"), 0.1f);
  graphic->state().SetAnimation(0, "idle", true);
  EXPECT_TRUE(graphic->state().GetCurrent(0)->known());
}

}  // namespace
}  // namespace shell
