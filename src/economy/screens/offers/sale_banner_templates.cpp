/*
 * Builds the sale packs' banner pictures in code and registers one builder for each pack box spec.
 * BuildSaleBanner makes a root with a centred row of icons, and the spec's pictures kind decides
 * what fills the row. The weekend and set kinds attach a banner component and give it references
 * to the images, which it redraws from the stored picks when shown. The None kind has no such
 * component: its icons are fixed from the pack's contents at build time.
 */
#include "economy/screens/offers/sale_banner_templates.h"

#include <vector>

#include "economy/packs/iap_pack.h"
#include "economy/rewards/gift_database.h"
#include "economy/screens/offers/pack_box.h"
#include "economy/screens/offers/sale_banner_parts.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace economy {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using Pictures = PackBoxSpec::Pictures;

constexpr Vec2 kIconSize{110, 110};

// The given size holds until sale_pictures::Show resizes the image to its sprite. With
// raycastTarget off, the picture takes no taps from the controls it shares the banner with.
ui::Image* Icon(Object& parent, std::string name, std::string sprite, Vec2 size = kIconSize) {
  Object* object = ui::CreateUiObject(parent, std::move(name), {0.5f, 0.5f}, size);
  ui::Image* image = ui::AddImage(*object, std::move(sprite), Color::White(), ui::Image::Type::kSimple);
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

Object* Row(Object& parent) {
  Object* row = ui::CreateStretched(parent, "Row");
  row->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& layout) {
    layout.spacing = 10;
    layout.childAlignment = ui::TextAnchor::kMiddleCenter;
  });
  return row;
}

// Names are numbered from zero, so "Bird" with a count of 3 gives Bird0, Bird1 and Bird2. The
// order of the result matters: image i later shows stored pick i.
std::vector<engine::Ref<ui::Image>> Icons(Object& row, const char* name, int count, const char* sprite) {
  std::vector<engine::Ref<ui::Image>> icons;
  for (int i = 0; i < count; ++i) icons.push_back(Icon(row, name + std::to_string(i), sprite)->RefAs<ui::Image>());
  return icons;
}

Object* BuildSaleBanner(engine::Engine& e, Object* parent, const PackBoxSpec& spec) {
  const std::string name = "SaleBanner" + TypePackIAPName(spec.pack);
  Object* root = nullptr;
  if (parent) {
    root = ui::CreateStretched(*parent, name);
  } else {
    // With no parent to stretch over, the root needs a size of its own.
    root = e.CreateObject(name);
    root->AddComponentWith<ui::RectTransform>([](ui::RectTransform& rt) { rt.SetSizeDelta({540, 180}); });
  }
  Object* row = Row(*root);
  switch (spec.pictures) {
    case Pictures::WeekendBirds:
      root->AddComponentWith<SaleWeekend1Banner>(
          [&](SaleWeekend1Banner& b) { b.skins = Icons(*row, "Bird", 3, "icon_bird_skin"); });
      break;
    case Pictures::WeekendBranchesThemes:
      root->AddComponentWith<SaleWeekend2Banner>([&](SaleWeekend2Banner& b) {
        b.images.themeIcons = Icons(*row, "Theme", 2, "icon_theme");
        for (int i = 0; i < 2; ++i) {
          // The branch picture is made a child of its background, and both are pushed in the same
          // pass, so index i in the two lists names one pair.
          ui::Image* background = Icon(*row, "BranchBackground" + std::to_string(i), "icon_theme");
          b.images.backgroundBranchIcons.push_back(background->RefAs<ui::Image>());
          b.images.branchIcons.push_back(
              Icon(background->object(), "Branch", "icon_branch_skin", {100, 44})->RefAs<ui::Image>());
        }
      });
      break;
    case Pictures::SetSkin:
      // Each part sits under its own parent object so that ChangeIcon can hide an owned part
      // whole, backdrop included. botParent is left unset, and SetShown skips a reference that
      // resolves to nothing.
      root->AddComponentWith<SetSkinBanner>([&](SetSkinBanner& b) {
        Object* bird = ui::CreateUiObject(*row, "BirdParent", {0.5f, 0.5f}, kIconSize);
        Object* branch = ui::CreateUiObject(*row, "BranchParent", {0.5f, 0.5f}, kIconSize);
        Object* theme = ui::CreateUiObject(*row, "ThemeParent", {0.5f, 0.5f}, kIconSize);
        b.images.birdParent = bird->ref();
        b.images.branchParent = branch->ref();
        b.images.themeParent = theme->ref();
        b.images.birdIcon = Icon(*bird, "BirdIcon", "icon_bird_skin")->RefAs<ui::Image>();
        ui::Image* backdrop = Icon(*branch, "BranchBgIcon", "icon_theme");
        b.images.branchBgIcon = backdrop->RefAs<ui::Image>();
        b.images.branchIcon = Icon(backdrop->object(), "BranchIcon", "icon_branch_skin", {100, 44})->RefAs<ui::Image>();
        b.images.themeIcon = Icon(*theme, "ThemeIcon", "icon_theme")->RefAs<ui::Image>();
      });
      break;
    case Pictures::None:
      // The contents as laid out by the designers: one picture per entry.
      if (const IAPPack* pack = IAPDatabase::Of(e).GetPack(spec.pack)) {
        for (const PackContent& item : pack->itemsResult) {
          // A type without a gift entry still gets a picture, icon_gift; a pack missing from the
          // database leaves the row empty.
          const Gift* gift = GiftDatabase::Of(e).GetGift(item.type);
          Icon(*row, GiftTypeName(item.type), gift ? gift->giftSprite : "icon_gift");
        }
      }
      break;
  }
  return root;
}

}  // namespace

std::string SaleBannerTemplate(TypePackIAP pack) { return "UI/SaleBanners/" + TypePackIAPName(pack); }

void RegisterSaleBannerTemplates(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  for (const PackBoxSpec& spec : PackBoxSpecs()) {
    // The spec is captured by copy because the builder runs after this loop has ended.
    resources.RegisterTemplate(SaleBannerTemplate(spec.pack),
                               [spec](engine::Engine& e, Object* parent) { return BuildSaleBanner(e, parent, spec); });
  }
}

}  // namespace economy
