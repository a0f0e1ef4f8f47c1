/*
 * Paints a duel player's avatar, frame and name, and builds the object tree that holds them. Show
 * draws what it already has at once, then hands a non-empty address to DownloadOrCache, whose
 * callback goes through ShowFetchedAvatar. The request_ counter ties the two together: Show and
 * CancelDownload both raise it, so a callback carrying an older number changes nothing.
 * BuildUIAvatarPlayer fills the references that Show reads, and Show skips those that are unset.
 */
#include "pvp/labels/ui_avatar_player.h"

#include <cstdlib>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "pvp/labels/lable_info.h"
#include "pvp/ranking/rank_controller.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/context.h"

namespace pvp {

std::string AvatarSprite(int index) {
  const std::string fallback = std::string(LableInfo::kAvatarPrefix) + "0";
  // Current() below needs an engine, so this test has to come first. A negative index takes the
  // same way out.
  if (index < 0 || !engine::Engine::HasCurrent()) return fallback;
  std::string sprite = std::string(LableInfo::kAvatarPrefix) + std::to_string(index);
  return ui::UiSystem::Of(engine::Engine::Current()).sprites().Has(sprite) ? sprite : fallback;
}

void ShowFetchedAvatar(const shell::Texture& fetched, ui::Image* thumbnail, ui::RawImage* picture) {
  // A picture ends the matter even when there is no `picture` to hold it; the built-in name is
  // then not looked at.
  if (fetched.picture) {
    if (picture) {
      picture->texture = fetched.picture;
      picture->object().SetActive(true);
    }
    return;
  }
  // A built-in avatar named by its address.
  const std::string prefix = "Avatar";
  // The prefix must stand at the very start and be followed by something: "Avatar12" gives index
  // 12, while "Avatar" alone is ignored. A tail that is not a number makes atoi return 0, which is
  // the fallback avatar.
  if (thumbnail && fetched.builtIn.rfind(prefix, 0) == 0 && fetched.builtIn.size() > prefix.size()) {
    thumbnail->SetSprite(AvatarSprite(std::atoi(fetched.builtIn.c_str() + prefix.size())));
  }
}

void UIAvatarPlayer::Show(const std::string& name, int avatarIndex, const std::string& avatarLink, int rankScore) {
  const int request = ++request_;
  if (ui::Text* text = tvName.get()) {
    text->richText = false;
    text->text = name;
  }
  if (ui::Image* avatar = thumnail.get()) avatar->SetSprite(AvatarSprite(avatarIndex));
  if (ui::RawImage* fetched = picture.get()) {
    // A view can be shown again for another player, and the last one's picture would otherwise
    // cover the new built-in avatar.
    fetched->texture = nullptr;
    fetched->object().SetActive(false);
  }
  if (ui::Image* rim = frame.get()) {
    const RankController* ranks = RankController::Instance();
    // Without a controller or a matching rung the frame keeps the sprite it had.
    if (const RankData* rung = ranks ? ranks->GetRankData(rankScore) : nullptr) rim->SetSprite(rung->frames);
  }
  if (avatarLink.empty()) return;
  // Holds a handle and not `this`, because the view may be gone by the time the picture arrives.
  shell::Context::DownloadOrCache(avatarLink, true, [self = RefAs<UIAvatarPlayer>(), request](shell::Texture t) {
    UIAvatarPlayer* view = self.get();
    if (!view || view->request_ != request) return;
    ShowFetchedAvatar(t, view->thumnail.get(), view->picture.get());
  });
}

void UIAvatarPlayer::ShowOwn() {
  shell::UseProfile profile = shell::UseProfile::Current();
  Show(profile.NamePlayer(), profile.AvatarIDLocal(), profile.AvatarLink(), profile.ScorePvP());
}

UIAvatarPlayer* BuildUIAvatarPlayer(engine::Object& parent, const std::string& name, ui::Vec2 anchor,
                                    ui::Vec2 position, float avatarSize) {
  engine::Object* root = ui::CreateUiObject(parent, name, anchor, {avatarSize + 120, avatarSize + 80}, position);
  engine::Object* avatarObject = ui::CreateUiObject(*root, "Avatar", {0.5f, 1}, {avatarSize, avatarSize},
                                                    {0, -avatarSize * 0.5f});
  ui::Image* avatar = ui::AddImage(*avatarObject, AvatarSprite(0), engine::Color::White(), ui::Image::Type::kSimple);
  avatar->raycastTarget = false;
  engine::Object* pictureObject = ui::CreateStretched(*avatarObject, "Picture");
  ui::RawImage* fetched = pictureObject->AddComponent<ui::RawImage>();
  fetched->raycastTarget = false;
  pictureObject->SetActive(false);
  engine::Object* rimObject = ui::CreateStretched(*avatarObject, "Frame", -8);
  ui::Image* rim = ui::AddImage(*rimObject, "avatar_frame", engine::Color::White(), ui::Image::Type::kSimple);
  rim->raycastTarget = false;
  engine::Object* nameObject = ui::CreateUiObject(*root, "Name", {0.5f, 0}, {avatarSize + 120, 60}, {0, 30});
  ui::Text* text = ui::AddText(*nameObject, "", 36, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  text->raycastTarget = false;
  text->richText = false;
  // The references are set in the setup callback, so the returned view is ready for Show.
  return root->AddComponentWith<UIAvatarPlayer>([&](UIAvatarPlayer& view) {
    view.thumnail = avatar->RefAs<ui::Image>();
    view.picture = fetched->RefAs<ui::RawImage>();
    view.frame = rim->RefAs<ui::Image>();
    view.tvName = text->RefAs<ui::Text>();
  });
}

}  // namespace pvp
