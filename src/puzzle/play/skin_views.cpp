/*
 * Turns each visual id into templates that the engine's resources can instantiate by path: one
 * branch view per capacity and one backdrop. RegisterSkinViews only stores builders; the objects
 * are made when a template is instantiated, so registration has to come before any use of those
 * paths. BuildBranchView then looks at the parent to choose between a canvas drawing and a board
 * drawing, adds the view class for the id and fills both kinds the same way. Paths, skeletons,
 * sprites and object names all derive from VisualName, which keeps them in step.
 */
#include "puzzle/play/skin_views.h"

#include <cctype>
#include <memory>
#include <string>

#include "economy/skins/skin_types.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/anim/skeleton_data.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/branch_base.h"
#include "puzzle/play/gameplay_scene.h"

namespace puzzle {

using engine::Object;
using engine::Vec3;

namespace {

// The length of the branch figure of the skins' skeletons, in world units
// (canvas pixels / 100 on a canvas); a view stretches it over its branch.
constexpr float kFigureLength = 4.2f;
// The names of the landing animations and of the loops after them.
constexpr const char* kLanding[] = {"animGrounded_1", "animGrounded_2", "animGrounded_3"};
// BuildBranchView indexes this with capacity minus 4, so a branch of five starts in
// "animGrounded_2_1". A longer capacity would need another entry here and in kLanding.
constexpr const char* kLoop[] = {"animGrounded_1_1", "animGrounded_2_1", "animGrounded_3_1"};
// The decorations of a set, as the skeleton's skin.
constexpr const char* kLookSkin = "look";
// In a shop cell, and on a reward popup.
constexpr Vec3 kScaleInShop{0.62f, 0.62f, 1};
constexpr Vec3 kScaleInReward{0.5f, 0.5f, 1};
constexpr int kWoodOrder = 1;

// "MoonLight" -> "moon_light", "China_2" -> "china_2".
std::string Snake(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // The test on i keeps a leading capital from gaining an underscore and keeps back() off an
    // empty string. Each later capital starts a new word, so "PvP" becomes "pv_p"; a capital after
    // an underscore adds no second one. The cast matters because isupper is undefined for negative
    // char values.
    if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && out.back() != '_') out += '_';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string VisualName(int themeId) {
  return std::string(economy::ThemeTypeName(static_cast<economy::ThemeType>(themeId)));
}

// The branch view class of a visual id: the few sets whose views behave
// their own way, the plain view for the rest.
BranchBase* AddBranchView(Object& root, int themeId) {
  switch (static_cast<economy::ThemeType>(themeId)) {
    case economy::ThemeType::Cyberpunk:
      return root.AddComponent<CyberpunkBranch>();
    case economy::ThemeType::Aqua:
      return root.AddComponent<AquaBranch>();
    case economy::ThemeType::DrStrange:
      return root.AddComponent<DrStrangeBranch>();
    case economy::ThemeType::Asgard:
      return root.AddComponent<AsgardBranch>();
    case economy::ThemeType::Batman:
      return root.AddComponent<BatmanBranch>();
    case economy::ThemeType::StarkTower:
      return root.AddComponent<StarkTowerBranch>();
    case economy::ThemeType::Santa:
      return root.AddComponent<SantaBranch>();
    case economy::ThemeType::Elf:
      return root.AddComponent<ElfBranch>();
    default:
      return root.AddComponent<BranchBase>();
  }
}

bool HasLook(engine::Engine& e, const std::string& skeleton) {
  // A skeleton that cannot be found counts as one without the skin, so the caller needs no
  // separate check.
  auto data = anim::SkeletonDataSet::Load(e.resources())->Find(skeleton);
  return data && data->FindSkin(kLookSkin);
}

Object* BuildBranchView(engine::Engine& e, Object* parent, int themeId, int capacity) {
  // Capacity must be 4, 5 or 6: the result, 0 to 2, indexes kLoop, selects the stand geometry and
  // is cast to TypeStand below.
  const int kind = capacity - 4;
  const std::string skeleton = BranchSkeletonName(themeId);
  const std::string skin = HasLook(e, skeleton) ? kLookSkin : "";
  // A null parent, or one without a RectTransform, takes the board branch.
  const bool onCanvas = parent && parent->GetComponent<ui::RectTransform>();
  const std::string name = "BranchView_" + VisualName(themeId);
  anim::SkeletonAnimation* figure = nullptr;
  Object* root = nullptr;
  Object* body = nullptr;
  // Shared by both drawing classes, so canvas and board figures start alike. It captures locals by
  // reference and must not be kept beyond this call.
  auto setUp = [&](anim::SkeletonAnimation& s) {
    s.skeletonDataName = skeleton;
    s.initialSkinName = skin;
    s.startingAnimation = kLoop[kind];
    s.startingLoop = true;
    s.sortingOrder = kWoodOrder;
  };
  if (onCanvas) {
    // A shop cell: the figure measured in canvas pixels, centred.
    root = ui::CreateUiObject(*parent, name, {0.5f, 0.5f}, {kFigureLength * anim::SkeletonGraphic::kPixelsPerUnit, 60});
    body = ui::CreateUiObject(*root, "Body", {0.5f, 0.5f}, {10, 10});
    Object* drawing = ui::CreateUiObject(*root, "Figure", {0.5f, 0.5f}, {10, 10});
    figure = drawing->AddComponentWith<anim::SkeletonGraphic>(setUp);
  } else {
    // On the board: the figure lies where the branch's own wood would.
    const StandGeometry geometry = StandGeometryOf(kind);
    root = e.CreateObject(name, parent);
    body = e.CreateObject("Body", root);
    Object* drawing = e.CreateObject("Figure", root);
    // The figure is centred on the wood and only its length is scaled. Wood from 1 to 7.3 puts the
    // centre at 4.15 and gives a scale of 6.3 / 4.2 = 1.5, with the thickness unchanged.
    drawing->SetLocalPosition({(geometry.woodStart + geometry.woodEnd) * 0.5f, geometry.woodY, 0});
    drawing->SetLocalScale(Vec3{(geometry.woodEnd - geometry.woodStart) / kFigureLength, 1, 1});
    figure = drawing->AddComponentWith<anim::SkeletonAnimation>(setUp);
  }
  BranchBase* view = AddBranchView(*root, themeId);
  // StandingBase::Shake plays the view's landing animation only while this is false; otherwise it
  // falls back to the template's own clip.
  view->isShakeGrounding = false;
  view->body = body->ref();
  view->branchAnim = figure->RefAs<anim::SkeletonAnimation>();
  view->scaleInShop = kScaleInShop;
  view->scaleInReward = kScaleInReward;
  // A view placed on the board gets this overwritten with the branch's own type in
  // StandingBase::SetIcon.
  view->standType = static_cast<TypeStand>(kind);
  view->animGrounded_1 = kLanding[0];
  view->animGrounded_2 = kLanding[1];
  view->animGrounded_3 = kLanding[2];
  view->animGrounded_1_1 = kLoop[0];
  view->animGrounded_2_1 = kLoop[1];
  view->animGrounded_3_1 = kLoop[2];
  return root;
}

Object* BuildThemeView(engine::Engine& e, Object* parent, int themeId) {
  const std::string name = "Theme_" + VisualName(themeId);
  Object* root = parent ? ui::CreateStretched(*parent, name) : e.CreateObject(name);
  // ui::CreateStretched serves the parented case; a plain object from CreateObject gets its
  // RectTransform here, before the image is added.
  if (!parent) root->AddComponent<ui::RectTransform>();
  ui::AddImage(*root, ThemeBackdropSprite(themeId), engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget =
      false;
  root->AddComponent<ThemeBase>();
  return root;
}

}  // namespace

std::string BranchViewTemplate(int themeId, int capacity) {
  return "Branches/" + VisualName(themeId) + "/Slot_" + std::to_string(capacity);
}

std::string ThemeViewTemplate(int themeId) { return "Themes/" + VisualName(themeId); }

std::string BranchSkeletonName(int themeId) { return "branch_" + Snake(VisualName(themeId)); }

std::string ThemeBackdropSprite(int themeId) { return "theme_" + Snake(VisualName(themeId)); }

void RegisterSkinViews(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  for (int id = 0; id < economy::kThemeTypeCount; ++id) {
    for (int capacity = 4; capacity <= 6; ++capacity) {
      // Both numbers are captured by value because the builder runs long after these loop
      // variables are gone.
      resources.RegisterTemplate(BranchViewTemplate(id, capacity), [id, capacity](engine::Engine& e, Object* parent) {
        return BuildBranchView(e, parent, id, capacity);
      });
    }
    resources.RegisterTemplate(ThemeViewTemplate(id),
                               [id](engine::Engine& e, Object* parent) { return BuildThemeView(e, parent, id); });
  }
}

}  // namespace puzzle
