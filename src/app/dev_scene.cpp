/*
 * Builds a demonstration screen in code: a sky with drifting clouds, a branch with four birds, and
 * panels of widgets in front. BuildDevScene runs the section builders in order and gives the HUD,
 * the widgets, the leaderboard and the bottom bar one shared parent that carries the safe-area
 * component. Two components go on working after the build: AnimationShow switches skeleton
 * animations as time passes, and Leaderboard supplies rows when the scroll list asks for them. The
 * values on show are literals or computed from a row's index, so no game state is read.
 */
#include "app/dev_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/frame.h"
#include "platform/ui/builders.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_tweens.h"

namespace app {
namespace {

using engine::Color;
using engine::Object;
using ui::Vec2;

const Color kWhite = Color::White();
const Color kGreenInk = Color::Bytes(47, 125, 44);

// Steps a skeleton through its animations so every pose of the stand-in shows.
class AnimationShow : public engine::Component {
 public:
  // Played in this order, then from the start again. A name may appear twice to hold that pose for
  // two turns.
  std::vector<std::string> animations;
  float secondsEach = 2.4f;
  // Seconds counted as already spent when the show starts. With 0.4 the first switch comes after
  // about 2.0 seconds instead of 2.4, so birds with different offsets do not all change together.
  float offset = 0;

 protected:
  void OnStarted() override {
    elapsed_ = offset;
    Next();
  }
  void OnFrame() override {
    elapsed_ += time().deltaTime();
    if (elapsed_ < secondsEach) return;
    // Starting again from zero drops any overshoot, so a long frame moves the show on by one
    // animation and never by several.
    elapsed_ = 0;
    Next();
  }

 private:
  void Next() {
    auto* skeleton = GetComponent<anim::SkeletonAnimation>();
    // These checks come before next_ moves on, so a turn without a usable skeleton skips no
    // animation. The empty test also keeps the modulo below from dividing by zero.
    if (!skeleton || !skeleton->valid() || animations.empty()) return;
    skeleton->state().SetAnimation(0, animations[next_ % animations.size()], true);
    ++next_;
  }
  float elapsed_ = 0;
  // Counts up without wrapping; the modulo in Next brings it into range. With four animations, a
  // count of 4 plays the first again.
  size_t next_ = 0;
};

// 12345 -> "12,345".
std::string Grouped(int value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come, this one included, are a multiple of three:
    // in 12345 that is at i = 2, with 3 left. The i > 0 test keeps 123 from starting with a comma.
    // The value must not be negative, since a minus sign would count as a digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// 1,000 leaderboard rows for the recycled list.
class Leaderboard : public engine::Component, public ui::ScrollListDataSource {
 public:
  static constexpr int kRows = 1000;
  // Zero-based, so the player's own row shows rank 42.
  static constexpr int kMe = 41;

  int GetNumberOfCells(ui::ScrollList&) override { return kRows; }
  // The same size for every index. MakeRow leaves 8 of these units empty under the face, which
  // makes the gap between rows.
  float GetCellViewSize(ui::ScrollList&, int) override { return 118; }
  Object* GetCellView(ui::ScrollList& list, int index, int) override {
    // MakeRow serves as the factory for cells of the "row" kind. A recycled cell may have shown
    // another index before, so Fill runs on every request.
    Object* cell = list.GetCellView("row", [](Object& parent) { return MakeRow(parent); });
    Fill(*cell, index);
    return cell;
  }

 private:
  // Builds the parts of a row with empty texts. Fill finds them again by object name, so a part
  // renamed here must be renamed there too.
  static Object* MakeRow(Object& parent) {
    Object* row = ui::CreateUiObject(parent, "Row");
    engine::Object* face = ui::CreateStretched(*row, "Face");
    ui::RectOf(*face).SetOffsetMin({0, 8});
    ui::AddImage(*face, "cell_bg");
    Object* medal = ui::CreateUiObject(*face, "Medal", {0, 0.5f}, {76, 76}, {70, 2});
    ui::AddImage(*medal, "medal_gold", kWhite, ui::Image::Type::kSimple);
    Object* rank = ui::CreateUiObject(*face, "Rank", {0, 0.5f}, {120, 80}, {70, 0});
    ui::AddText(*rank, "", 40, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
    Object* avatar = ui::CreateUiObject(*face, "Avatar", {0, 0.5f}, {80, 80}, {180, 0});
    ui::AddImage(*avatar, "avatar_frame", kWhite, ui::Image::Type::kSimple);
    Object* inner = ui::CreateUiObject(*avatar, "Inner", {0.5f, 0.5f}, {64, 64});
    ui::AddImage(*inner, "disc", kWhite, ui::Image::Type::kSimple);
    inner->SetAsFirstSibling();
    Object* name = ui::CreateStretched(*face, "Name");
    ui::RectOf(*name).SetOffsetMin({240, 0});
    ui::RectOf(*name).SetOffsetMax({-260, 0});
    ui::AddText(*name, "", 42, ui::kInk, ui::TextAnchor::kMiddleLeft, true);
    Object* score = ui::CreateUiObject(*face, "Score", {1, 0.5f}, {220, 80}, {-190, 0});
    ui::AddText(*score, "", 40, kGreenInk, ui::TextAnchor::kMiddleRight, true);
    // A margin of 12 plus half the icon's width of 56, so the icon ends 12 units short of the
    // face's right edge.
    Object* icon = ui::CreateUiObject(*face, "Icon", {1, 0.5f}, {56, 56}, {-12 - 28, 0});
    ui::AddImage(*icon, "icon_trophy", kWhite, ui::Image::Type::kSimple);
    return row;
  }

  // Writes every part that depends on the index, in both directions: a recycled row that had a
  // medal must lose it and get its number back. Index 0 gives a gold medal, no number and "Robin
  // 1000"; index 3 gives rank 4 and "Lark 1111".
  static void Fill(Object& row, int index) {
    static const char* kNames[] = {"Robin", "Wren", "Finch", "Lark", "Piper", "Jay", "Kestrel", "Swift", "Heron",
                                   "Dove", "Starling", "Linnet"};
    static const Color kColors[] = {Color::Bytes(232, 74, 74), Color::Bytes(76, 185, 68), Color::Bytes(58, 140, 230),
                                    Color::Bytes(246, 201, 69), Color::Bytes(168, 110, 230), Color::Bytes(255, 140, 60)};
    Object* face = row.Find("Face");
    const bool me = index == kMe;
    // The player's row is tested first, because index 41 is odd and would otherwise get the
    // alternate stripe.
    face->GetComponent<ui::Image>()->sprite = me ? "cell_bg_me" : index % 2 ? "cell_bg_alt" : "cell_bg";
    Object* medal = face->Find("Medal");
    medal->SetActive(index < 3);
    static const char* kMedals[] = {"medal_gold", "medal_silver", "medal_bronze"};
    if (index < 3) medal->GetComponent<ui::Image>()->sprite = kMedals[index];
    auto* rank = face->Find("Rank")->GetComponent<ui::Text>();
    rank->text = index < 3 ? "" : std::to_string(index + 1);
    face->Find("Avatar/Inner")->GetComponent<ui::Image>()->color = kColors[index % 6];
    auto* name = face->Find("Name")->GetComponent<ui::Text>();
    // The number stays between 1000 and 9999. For index 250, 9250 % 9000 leaves 250, and 250 % 12
    // picks the eleventh name: "Starling 1250".
    name->text = me ? "You" : std::string(kNames[index % 12]) + " " + std::to_string(1000 + (index * 37) % 9000);
    // Scores drop by 83 a row, so they agree with the ranks and stay positive: the last row, index
    // 999, shows 15,083.
    face->Find("Score")->GetComponent<ui::Text>()->text = Grouped(98000 - index * 83);
  }
};

// A round "downloaded" avatar: a sky-blue disc with a head and shoulders.
std::shared_ptr<const ui::Picture> MakeAvatar(int size) {
  // Four bytes a pixel: red, green, blue, alpha. The cast comes first so that the whole product is
  // computed as size_t and not as int.
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
  const float r = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The pixel's centre measured from the middle of the disc, with y pointing up. For size 128,
      // pixel (0, 0) lies at (-63.5, 63.5).
      const float fx = x + 0.5f - r, fy = r - (y + 0.5f);
      // Runs from about 0 at the bottom to about 1 at the top. The blend below uses 1 - t, so the
      // lighter blue ends up at the top.
      const float t = (fy + r) / (2 * r);
      Color c = engine::Lerp(Color::Bytes(120, 200, 255), Color::Bytes(60, 130, 220), 1 - t);
      // Both shapes are tests that turn negative inside. The head is a circle of radius 0.3 r
      // centred 0.2 r above the middle; the body is an ellipse, half as wide again as it is high,
      // centred 0.75 r below it.
      const float head = std::hypot(fx, fy - r * 0.2f) - r * 0.3f;
      const float body = std::hypot(fx / 1.5f, fy + r * 0.75f) - r * 0.42f;
      if (head < 0 || body < 0) c = Color::Bytes(255, 244, 214);
      // Distance in from the rim, cut to 0..1 and used as alpha. Pixels at least one unit inside
      // are opaque, the last unit fades for a smooth edge, and the corners come out transparent.
      const float edge = std::clamp(r - std::hypot(fx, fy), 0.0f, 1.0f);
      const size_t i = (static_cast<size_t>(y) * size + x) * 4;
      px[i] = static_cast<uint8_t>(c.r * 255);
      px[i + 1] = static_cast<uint8_t>(c.g * 255);
      px[i + 2] = static_cast<uint8_t>(c.b * 255);
      px[i + 3] = static_cast<uint8_t>(edge * 255);
    }
  }
  return ui::Picture::Make(size, size, std::move(px));
}

// Returns the object rather than its text, so that callers can add an outline to it or look up the
// Text component.
Object* Label(Object& parent, std::string text, Vec2 anchor, Vec2 size, Vec2 pos, int fontSize,
              Color color = ui::kInk, ui::TextAnchor align = ui::TextAnchor::kMiddleCenter, bool bold = true) {
  Object* o = ui::CreateUiObject(parent, "Label", anchor, size, pos);
  ui::AddText(*o, std::move(text), fontSize, color, align, bold);
  return o;
}

// A cream panel with a soft shadow under it (the shadow is an earlier
// sibling, so it draws first).
Object* Panel(Object& parent, std::string name, Vec2 size, Vec2 position) {
  // The shadow sticks out 6 units on each side and sits 14 lower. It therefore shows 20 units
  // below the panel, while its top edge stays 8 units behind the panel's.
  Object* shadow = ui::CreateUiObject(parent, name + "Shadow", {0.5f, 0.5f}, {size.x + 12, size.y + 12},
                                      {position.x, position.y - 14});
  // The shadow reaches past the panel, and presses there should not land on it.
  ui::AddImage(*shadow, "shadow")->raycastTarget = false;
  Object* panel = ui::CreateUiObject(parent, std::move(name), {0.5f, 0.5f}, size, position);
  ui::AddImage(*panel, "panel");
  return panel;
}

void BuildBackdrop(engine::Engine& e) {
  // Order -100 in camera space keeps the sky behind the branch and birds, which sort at 1 and 2.
  // The widgets use a separate overlay canvas.
  Object* canvas = ui::CreateCanvas(e, "Backdrop", ui::RenderMode::kScreenSpaceCamera, "Default", -100);
  canvas->GetComponent<ui::GraphicRaycaster>()->SetEnabled(false);
  Object* sky = ui::CreateStretched(*canvas, "Sky");
  ui::AddImage(*sky, "backdrop_sky", kWhite, ui::Image::Type::kSimple);
  const Vec2 clouds[] = {{-330, 770}, {300, 640}, {-60, 500}};
  for (size_t i = 0; i < 3; ++i) {
    // The index varies the clouds: they measure 300 by 140, 260 by 122 and 220 by 104, and take 7,
    // 9 and 11 seconds for one pass. The middle one sets off to the left, the others to the right.
    Object* cloud = ui::CreateUiObject(*canvas, "Cloud", {0.5f, 0.5f}, {300 - 40.0f * i, 140 - 18.0f * i}, clouds[i]);
    ui::AddImage(*cloud, "cloud", kWhite, ui::Image::Type::kSimple);
    // Clouds drift to and fro.
    ui::UiTween::AnchorMoveX(&ui::RectOf(*cloud), clouds[i].x + (i % 2 ? -60.0f : 60.0f), 7 + 2.0f * i)
        .SetEase(engine::Ease::kInOutSine)
        .SetLoops(-1, engine::LoopType::kYoyo);
  }
}

void BuildBirds(engine::Engine& e) {
  Object* branch = e.CreateObject("Branch");
  branch->SetLocalPosition({0, 2.95f, 0});
  branch->SetLocalScale(1.15f);
  branch->AddComponentWith<anim::SkeletonAnimation>([](anim::SkeletonAnimation& s) {
    s.skeletonDataName = "branch";
    s.startingAnimation = "animGrounded_1";
    s.sortingOrder = 1;
  });
  const char* birds[] = {"bird_1", "bird_3", "bird", "bird_2"};
  // Each row belongs to the bird at the same index above, and the loop below counts on four of
  // both. A row that begins and ends with "idle" holds it for two turns when the show wraps round.
  const std::vector<std::string> poses[] = {
      {"idle", "fly", "grounding", "idle"},
      {"idle", "pre_sleep", "sleep", "wakeup"},
      {"fly", "idle", "idle", "grounding"},
      {"sleep", "wakeup", "idle", "idle"},
  };
  for (int i = 0; i < 4; ++i) {
    Object* bird = e.CreateObject(std::string("Bird") + std::to_string(i + 1));
    // Gives x positions of -1.35, -0.45, 0.45 and 1.35, centred on the branch at x = 0.
    bird->SetLocalPosition({-1.35f + 0.9f * static_cast<float>(i), 3.5f, 0});
    // The negative x scale mirrors the two birds on the right, so the pairs face opposite ways.
    bird->SetLocalScale({i < 2 ? 0.85f : -0.85f, 0.85f, 1});
    bird->AddComponentWith<anim::SkeletonAnimation>([&](anim::SkeletonAnimation& s) {
      s.skeletonDataName = birds[i];
      // The same pose AnimationShow plays first, so its start brings no visible change of
      // animation.
      s.startingAnimation = poses[i][0];
      s.startingLoop = true;
      s.sortingOrder = 2;
    });
    bird->AddComponentWith<AnimationShow>([&](AnimationShow& show) {
      show.animations = poses[i];
      show.offset = 0.4f * static_cast<float>(i);
    });
  }
}

void BuildHud(Object& canvas) {
  Object* top = ui::CreateUiObject(canvas, "TopBar", {0.5f, 1}, {1080, 150}, {0, -75});
  // Anchoring to both top corners makes the bar as wide as its parent. The size below is then
  // relative in x, 0 for no extra width, and replaces the 1080 passed above.
  ui::RectOf(*top).SetAnchors({0, 1}, {1, 1});
  ui::RectOf(*top).SetSizeDelta({0, 150});
  struct Counter {
    const char* name;
    const char* icon;
    const char* value;
    float x;
  };
  for (const Counter& c : {Counter{"Coins", "icon_coin", "12,450", 230}, Counter{"Gems", "icon_gem", "48", 590}}) {
    Object* pill = ui::CreateUiObject(*top, c.name, {0, 0.5f}, {290, 84}, {c.x, 0});
    ui::AddImage(*pill, "hud_pill");
    Object* icon = ui::CreateUiObject(*pill, "Icon", {0, 0.5f}, {100, 100}, {10, 2});
    ui::AddImage(*icon, c.icon, kWhite, ui::Image::Type::kSimple);
    Object* value = Label(*pill, c.value, {0.5f, 0.5f}, {170, 70}, {4, 0}, 42, kWhite);
    // A value too long for the 170-unit box runs past its edge instead of being wrapped.
    value->GetComponent<ui::Text>()->horizontalOverflow = ui::Text::Overflow::kOverflow;
    ui::CreateButton(*pill, "Add", "icon_plus", "", {70, 70}, {1, 0.5f}, {-8, 0});
  }
  ui::CreateButton(*top, "Settings", "icon_settings", "", {110, 110}, {1, 0.5f}, {-80, 0});
}

void BuildWidgets(Object& canvas) {
  Object* panel = Panel(canvas, "Widgets", {1000, 560}, {0, 200});
  Object* header = ui::CreateUiObject(*panel, "Header", {0.5f, 1}, {480, 110}, {0, 0});
  ui::AddImage(*header, "panel_header");
  Object* title = Label(*header, "WIDGETS", {0.5f, 0.5f}, {440, 90}, {0, 6}, 52, kWhite);
  title->AddComponentWith<ui::Outline>([](ui::Outline& o) {
    o.effectColor = Color::Bytes(184, 92, 10);
    o.effectDistance = {4, 4};
  });

  // Buttons.
  Object* row = ui::CreateUiObject(*panel, "Buttons", {0.5f, 1}, {920, 130}, {0, -140});
  // The group places the buttons, which is why they are created without a position. Three of 280
  // with two gaps of 30 take 900 of the row's 920 units.
  row->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& g) {
    g.spacing = 30;
    g.childAlignment = ui::TextAnchor::kMiddleCenter;
  });
  ui::CreateButton(*row, "Play", "button_green", "PLAY", {280, 120});
  ui::CreateButton(*row, "Shop", "button_orange", "SHOP", {280, 120});
  ui::Button* locked = ui::CreateButton(*row, "Locked", "button_grey", "LOCKED", {280, 120});
  locked->interactable = false;

  // Toggle and slider.
  ui::CreateToggle(*panel, "Music", "Music", true, {300, 74}, {0, 1}, {190, -258});
  Label(*panel, "Volume", {0.5f, 1}, {160, 60}, {-10, -258}, 36, ui::kInk, ui::TextAnchor::kMiddleLeft);
  ui::CreateSlider(*panel, "Volume", 0, 1, 0.65f, {360, 70}, {1, 1}, {-220, -258});

  // Text entry and a progress bar.
  ui::CreateInputField(*panel, "Name", "Your name", {440, 96}, {0, 1}, {260, -366});
  Object* bar = ui::CreateUiObject(*panel, "Progress", {1, 1}, {420, 56}, {-260, -366});
  ui::AddImage(*bar, "progress_bg");
  Object* fill = ui::CreateStretched(*bar, "Fill", 6);
  ui::Image* fillImage = ui::AddImage(*fill, "progress_fill", kWhite, ui::Image::Type::kFilled);
  fillImage->fillMethod = ui::Image::FillMethod::kHorizontal;
  // The bar and its "7/10" label are set separately, so a change to one needs the same change in
  // the other.
  fillImage->SetFillAmount(0.7f);
  Label(*bar, "7/10", {0.5f, 0.5f}, {200, 50}, {0, 0}, 34, kWhite)
      ->AddComponentWith<ui::Outline>([](ui::Outline& o) {
        o.effectColor = Color::Bytes(47, 125, 44);
        o.effectDistance = {3, 3};
      });

  // A cool-down, a downloaded avatar and rich text.
  Object* cooldown = ui::CreateUiObject(*panel, "Cooldown", {0, 0}, {100, 100}, {100, 72});
  ui::AddImage(*cooldown, "cooldown_bg", kWhite, ui::Image::Type::kSimple);
  Object* sweep = ui::CreateStretched(*cooldown, "Sweep");
  ui::Image* sweepImage = ui::AddImage(*sweep, "cooldown_fill", kWhite, ui::Image::Type::kFilled);
  sweepImage->fillMethod = ui::Image::FillMethod::kRadial360;
  sweepImage->fillOrigin = ui::Image::kRadialTop;
  sweepImage->SetFillAmount(0.62f);
  // Runs from 0.62 down to 0.05 in four seconds at a steady pace, then back up, without end. No
  // real cool-down drives it.
  ui::UiTween::Fill(sweepImage, 0.05f, 4).SetEase(engine::Ease::kLinear).SetLoops(-1, engine::LoopType::kYoyo);
  Object* avatar = ui::CreateUiObject(*panel, "Avatar", {0, 0}, {110, 110}, {230, 72});
  // A raw image takes a picture made at run time, where the other images name a sprite.
  avatar->AddComponentWith<ui::RawImage>([](ui::RawImage& r) { r.texture = MakeAvatar(128); });
  // The negative inset lets the frame reach 4 units beyond the avatar on every side.
  Object* frame = ui::CreateStretched(*avatar, "Frame", -4);
  ui::AddImage(*frame, "avatar_frame", kWhite, ui::Image::Type::kSimple);
  Label(*panel, "Free <color=#3FA63D>Eggs</color> in: <color=#E8414F>02:15</color>", {0, 0}, {620, 80}, {630, 72},
        40, ui::kInk, ui::TextAnchor::kMiddleLeft);
}

void BuildLeaderboard(Object& canvas) {
  // Spans -750 to -110 around the middle of the screen. That leaves 30 units below the widgets
  // panel, which ends at 200 - 280 = -80, so moving or growing either one needs a look at both.
  Object* panel = Panel(canvas, "Leaderboard", {1000, 640}, {0, -430});
  Object* header = ui::CreateUiObject(*panel, "Header", {0.5f, 1}, {560, 110}, {0, 0});
  ui::AddImage(*header, "panel_header");
  Object* title = Label(*header, "LEADERBOARD", {0.5f, 0.5f}, {520, 90}, {0, 6}, 50, kWhite);
  title->AddComponentWith<ui::Outline>([](ui::Outline& o) {
    o.effectColor = Color::Bytes(184, 92, 10);
    o.effectDistance = {4, 4};
  });
  ui::ScrollList* list = ui::CreateScrollList(*panel, "List", {940, 500}, {0.5f, 0}, {0, 272});
  list->padding = {0, 0, 6, 6};
  // The data source is a component of the panel that also holds the list, so the two belong to the
  // same object tree.
  auto* rows = panel->AddComponent<Leaderboard>();
  list->SetDataSource(rows);
}

void BuildBottomBar(Object& canvas) {
  Object* bar = ui::CreateUiObject(canvas, "BottomBar", {0.5f, 0}, {1000, 170}, {0, 105});
  // Five buttons of 130 and four gaps of 70 take 930 of the bar's 1000 units, so a sixth would not
  // fit at this spacing.
  bar->AddComponentWith<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& g) {
    g.spacing = 70;
    g.childAlignment = ui::TextAnchor::kMiddleCenter;
  });
  struct Item {
    const char* name;
    const char* sprite;
  };
  for (const Item& item : {Item{"Home", "icon_home"}, Item{"Undo", "icon_undo"}, Item{"AddBranch", "icon_add_branch"},
                           Item{"Shop", "icon_shop"}, Item{"Back", "icon_back"}}) {
    ui::Button* b = ui::CreateButton(*bar, item.name, std::string(item.sprite), "", {130, 130});
    // The name is a char pointer; making a string of it compares the text and not the addresses.
    if (std::string(item.name) == "Shop") {
      // The shop icon has no disc of its own: give it one.
      Object& o = b->object();
      o.GetComponent<ui::Image>()->sprite = "button_round_blue";
      Object* icon = ui::CreateUiObject(o, "Icon", {0.5f, 0.5f}, {80, 80}, {0, 6});
      // The icon lies over the button's own image and must let presses through to it.
      ui::AddImage(*icon, item.sprite, kWhite, ui::Image::Type::kSimple)->raycastTarget = false;
    }
    if (std::string(item.name) == "AddBranch") {
      Object* badge = ui::CreateUiObject(b->object(), "Badge", {1, 1}, {46, 46}, {-12, -12});
      ui::AddImage(*badge, "badge_red", kWhite, ui::Image::Type::kSimple);
      Label(*badge, "3", {0.5f, 0.5f}, {46, 46}, {0, 1}, 28, kWhite);
    }
  }
}

void BuildDevScene(engine::Engine& e) {
  render::SettingsOf(e).background = Color::Bytes(124, 198, 242);
  BuildBackdrop(e);
  BuildBirds(e);
  Object* canvas = ui::CreateCanvas(e, "Canvas", ui::RenderMode::kScreenSpaceOverlay, "Default", 0);
  Object* safe = ui::CreateStretched(*canvas, "SafeArea");
  // All four interface sections hang under this object, so one component fits them together, while
  // the backdrop still fills the whole screen.
  safe->AddComponent<ui::SafeArea>();
  BuildHud(*safe);
  BuildWidgets(*safe);
  BuildLeaderboard(*safe);
  BuildBottomBar(*safe);
}

}  // namespace

// Passes the builder itself without calling it. A run picks the scene by this exact name.
void RegisterDevScene(engine::Engine& engine) { engine.scenes().Register("DevScene", BuildDevScene); }

}  // namespace app
