/*
 * Fills one player card and keeps late downloads from overwriting newer content. SetUI, SetFakeUI
 * and SetCurrPlayer choose the data; avatar and flag then go through a numbered request whose
 * answer counts only while its number is still the latest. DOAnimScore animates the score text and
 * remembers the shown number in tempPercent as the start of the next count.
 */
#include "progression/level_end/iq_score_player_badge.h"

#include <cmath>
#include <utility>

#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "progression/level_end/iq_score_controller.h"
#include "progression/progression_support.h"
#include "shell/profile/use_profile.h"

namespace progression {

void IQScorePlayerBadge::SetUI(const IQPlayerBadgeData& data) {
  if (ui::Text* name = playerName.get()) {
    // Switched off before the name is set, so markup typed into a name shows as plain characters.
    name->richText = false;
    name->text = PeerText(data.playerName);
  }
  SetUpAvatar(data.linkAvatar);
  SetUpFlag(data.linkFlag);
  if (ui::Text* score = iqScore.get()) score->text = std::to_string(data.score);
}

void IQScorePlayerBadge::SetFakeUI() {
  // This path skips SetUpAvatar, so it raises the number itself; otherwise a download still under
  // way could replace the placeholder.
  ++avatarRequest_;
  ShowAvatar(shell::Texture{nullptr, std::string(kDefaultAvatar)});
  SetUpFlag(shell::UseProfile::Current().FlagLink());
  if (ui::Text* score = iqScore.get()) score->text = "0";
}

// Leaves the name alone: the own badge keeps the label it was built with.
void IQScorePlayerBadge::SetCurrPlayer() {
  shell::UseProfile profile = shell::UseProfile::Current();
  if (ui::Text* score = iqScore.get()) score->text = std::to_string(profile.IQScore());
  SetUpAvatar(profile.AvatarLink());
  SetUpFlag(profile.FlagLink());
}

void IQScorePlayerBadge::SetUpAvatar(const std::string& address) {
  // If address A is request 1 and address B is request 2, a late answer for A finds 2 in
  // avatarRequest_ and is dropped.
  const int request = ++avatarRequest_;
  ShowAvatar(shell::Texture{nullptr, std::string(kDefaultAvatar)});
  if (address.empty()) return;
  shell::Context::DownloadOrCache(address, true, [self = RefAs<IQScorePlayerBadge>(), request](shell::Texture texture) {
    IQScorePlayerBadge* badge = self.get();
    if (!badge || badge->avatarRequest_ != request || texture.empty()) return;
    badge->ShowAvatar(texture);
  });
}

void IQScorePlayerBadge::SetUpFlag(const std::string& address) {
  // Raised before the early returns, so an empty address also cancels the flag asked for earlier.
  const int request = ++flagRequest_;
  ui::RawImage* image = flag.get();
  if (!image) return;
  // Shown once its picture is in: a flag that does not come leaves no blank.
  image->texture = nullptr;
  image->object().SetActive(false);
  if (address.empty()) return;
  shell::Context::DownloadOrCache(address, false, [self = RefAs<IQScorePlayerBadge>(), request](shell::Texture texture) {
    IQScorePlayerBadge* badge = self.get();
    ui::RawImage* live = badge ? badge->flag.get() : nullptr;
    if (!live || badge->flagRequest_ != request || !texture.picture) return;
    live->texture = texture.picture;
    live->object().SetActive(true);
  });
}

void IQScorePlayerBadge::ShowAvatar(const shell::Texture& texture) {
  if (ui::RawImage* picture = ava.get()) {
    picture->texture = texture.picture;
    // With no picture the overlay is hidden and the built-in sprite shows instead.
    picture->object().SetActive(texture.picture != nullptr);
  }
  if (ui::Image* sprite = avaSprite.get()) {
    if (!texture.picture) sprite->sprite = BuiltInAvatarSprite(texture.builtIn);
  }
}

void IQScorePlayerBadge::DOAnimScore(int value, std::function<void()> onComplete) {
  // Completing the old count runs its callback and leaves tempPercent at its final value, where
  // the new count starts.
  tween1.Kill(true);
  auto show = [self = RefAs<IQScorePlayerBadge>()](int shown) {
    IQScorePlayerBadge* badge = self.get();
    if (!badge) return;
    badge->tempPercent = shown;
    if (ui::Text* score = badge->iqScore.get()) score->text = std::to_string(shown);
  };
  tween1 = engine::Tween::Value(static_cast<float>(tempPercent), static_cast<float>(value), kCountUpSeconds,
                                [show](float counted) { show(static_cast<int>(std::lround(counted))); })
               .SetTarget(this)
               .OnComplete([show, value, onComplete = std::move(onComplete)] {
                 // Writes the exact integer at the end, since a float cannot hold every large int.
                 show(value);
                 if (onComplete) onComplete();
               });
}

void IQScorePlayerBadge::Scale(float t) { object().SetLocalScale(t); }

}  // namespace progression
