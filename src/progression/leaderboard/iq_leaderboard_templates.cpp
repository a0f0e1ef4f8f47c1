/*
 * Builds the IQ list and its rows from UI objects and registers both builders as templates. A row
 * carries three looks stacked in the same place, for first, for second and third, and for the
 * rest; they start hidden and IQTableItem later shows one by rank. The list builder instantiates
 * the row template for the player's own row, so that template has to be registered before a list
 * is built.
 */
#include <string>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll.h"
#include "platform/ui/text.h"
#include "progression/leaderboard/iq_leaderboard.h"
#include "shell/popups/popup_builders.h"

namespace progression {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

constexpr Vec2 kRowSize{820, 104};

// A UI object under `parent`, or a scene root of its own when there is none.
Object* CreateTop(engine::Engine& e, Object* parent, std::string name, Vec2 size) {
  // The two branches differ in more than the parent: a bare object from CreateObject is given its
  // RectTransform here, since the callers go on to lay out UI children inside it.
  if (parent) return ui::CreateUiObject(*parent, std::move(name), {0.5f, 0.5f}, size);
  Object* top = e.CreateObject(std::move(name));
  top->AddComponent<ui::RectTransform>()->SetSizeDelta(size);
  return top;
}

// One look of a row: its plate, medal (places 1 to 3), place, avatar with
// flag, name and IQ.
IQTableSubItem* AddLook(Object& row, std::string name, std::string plate, std::string medal) {
  // Stretched over the row, so the three looks cover the same area and only one should be active
  // at a time.
  Object* look = ui::CreateStretched(row, std::move(name));
  ui::AddImage(*look, std::move(plate))->raycastTarget = false;
  // An empty medal name means no badge, as in the look for fourth place and below.
  if (!medal.empty()) {
    Object* badge = ui::CreateUiObject(*look, "Medal", {0, 0.5f}, {80, 80}, {60, 0});
    ui::AddImage(*badge, std::move(medal), Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  }
  // Same spot as the medal and made after it: on the first three places the number belongs on the
  // badge.
  Object* num = ui::CreateUiObject(*look, "Num", {0, 0.5f}, {100, 80}, {60, 0});
  ui::Text* numText = ui::AddText(*num, "", 38, ui::kInk, ui::TextAnchor::kMiddleCenter, false);
  Object* avatar = ui::CreateUiObject(*look, "Avatar", {0, 0.5f}, {80, 80}, {170, 0});
  // The avatar is built in layers: the built-in sprite, the downloaded picture inset by 4, then
  // the frame.
  ui::Image* sprite = ui::AddImage(*avatar, std::string(IQTableSubItem::kDefaultAvatar), Color::White(),
                                   ui::Image::Type::kSimple);
  sprite->raycastTarget = false;
  Object* picture = ui::CreateStretched(*avatar, "Picture", 4);
  auto* raw = picture->AddComponent<ui::RawImage>();
  raw->raycastTarget = false;
  // Hidden until SetUpAvatar has a texture, so the sprite beneath shows meanwhile. The flag below
  // starts hidden for the same reason.
  picture->SetActive(false);
  Object* frame = ui::CreateStretched(*avatar, "Frame");
  ui::AddImage(*frame, "avatar_frame", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  Object* flagObject = ui::CreateUiObject(*look, "Flag", {0, 0.5f}, {40, 27}, {205, -30});
  auto* flag = flagObject->AddComponent<ui::RawImage>();
  flag->raycastTarget = false;
  flagObject->SetActive(false);
  Object* nameObject = ui::CreateStretched(*look, "Name");
  // Keeps the name between the avatar and the IQ column: in a row 820 wide it gets 820 - 240 - 220
  // = 360.
  ui::RectOf(*nameObject).SetOffsetMin({240, 0});
  ui::RectOf(*nameObject).SetOffsetMax({-220, 0});
  ui::Text* nameText = ui::AddText(*nameObject, "", 40, ui::kInk, ui::TextAnchor::kMiddleLeft, false);
  nameText->richText = false;
  Object* iq = ui::CreateUiObject(*look, "IQ", {1, 0.5f}, {200, 80}, {-120, 0});
  ui::Text* iqText = ui::AddText(*iq, "", 40, ui::kInk, ui::TextAnchor::kMiddleRight, false);
  // These refs are how InitState reaches the parts. It checks each one before use, so a look
  // lacking a part still works.
  return look->AddComponentWith<IQTableSubItem>([&](IQTableSubItem& item) {
    item.numText = numText->RefAs<ui::Text>();
    item.avaSprite = sprite->RefAs<ui::Image>();
    item.ava = raw->RefAs<ui::RawImage>();
    item.flag = flag->RefAs<ui::RawImage>();
    item.nameText = nameText->RefAs<ui::Text>();
    item.iqNumText = iqText->RefAs<ui::Text>();
  });
}

// Leaves loadingObj unset: cells of the list have no spinner, and BuildList adds one to the
// player's own row.
Object* BuildRow(engine::Engine& e, Object* parent) {
  Object* row = CreateTop(e, parent, "IQTableItem", kRowSize);
  IQTableSubItem* top1 = AddLook(*row, "Top1", "cell_bg_me", "medal_gold");
  IQTableSubItem* top3 = AddLook(*row, "Top3", "cell_bg_alt", "medal_silver");
  IQTableSubItem* other = AddLook(*row, "Other", "cell_bg", "");
  row->AddComponentWith<IQTableItem>([&](IQTableItem& item) {
    item.top1Item = top1->RefAs<IQTableSubItem>();
    item.top3Item = top3->RefAs<IQTableSubItem>();
    item.otherItem = other->RefAs<IQTableSubItem>();
  });
  // Needs the refs set just above. Until InitState picks a look, the row shows none of them,
  // rather than three at once with blank texts.
  row->GetComponent<IQTableItem>()->HideAll();
  return row;
}

Object* BuildList(engine::Engine& e, Object* parent) {
  Object* root = CreateTop(e, parent, "IQLeaderboard", {840, 1180});
  // Takes 1000 of the root's 1180 units of height, leaving 180 at the bottom for the player's own
  // row, which is 104 high.
  ui::ScrollList* list = ui::CreateScrollList(*root, "Scroller", {840, 1000}, {0.5f, 1}, {0, -500});
  list->spacing = 6;
  Object* spinner = shell::CreateSpinner(*root, "Loading", 120, {0.5f, 1}, {0, -400});
  Object* own = e.resources().Instantiate(IQLeaderboard::kRowTemplate, root);
  // The anchors move to the bottom edge first, because the position set next is measured from
  // them.
  ui::RectOf(*own).SetAnchors({0.5f, 0}, {0.5f, 0});
  ui::RectOf(*own).SetAnchoredPosition({0, 70});
  own->SetName("PlayerItem");
  // A child of the row itself, beside the looks, so HideAll doesn't touch it and it can turn while
  // no look is shown.
  Object* ownSpinner = shell::CreateSpinner(*own, "Loading", 70, {1, 0.5f}, {-50, 0});
  IQTableItem* ownRow = own->GetComponent<IQTableItem>();
  ownRow->loadingObj = ownSpinner->ref();
  // playerInfo and playerItem point at the same row: the board fills it through the first and
  // shows or hides it through the second.
  root->AddComponentWith<IQLeaderboard>([&](IQLeaderboard& board) {
    board.scroller = list->RefAs<ui::ScrollList>();
    board.loadingObj = spinner->ref();
    board.playerInfo = ownRow->RefAs<IQTableItem>();
    board.playerItem = own->ref();
  });
  return root;
}

}  // namespace

void RegisterLeaderboardTemplates(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(IQLeaderboard::kRowTemplate), BuildRow);
  engine.resources().RegisterTemplate(std::string(online::IQLeaderboardBase::kTemplate), BuildList);
}

}  // namespace progression
