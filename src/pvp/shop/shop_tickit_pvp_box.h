#pragma once

#include <functional>
#include <optional>
#include <string>

#include "economy/packs/pack_types.h"
#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
}
namespace ui {
class Button;
class Text;
}  // namespace ui

namespace pvp {

// The duel ticket shop: one ticket for each rewarded video watched (no daily
// limit) and two store packs of tickets. Opened from the lobby's shop and
// Fight buttons and from the result popups' fight-again buttons; closing it
// passes an interstitial and returns to whatever popup lies below.
class ShopTickitPvPBox : public shell::BaseBox {
 public:
  static constexpr economy::TypePackIAP kPackOne = economy::TypePackIAP::Pack_Tickit_1;
  static constexpr economy::TypePackIAP kPackTwo = economy::TypePackIAP::Pack_Tickit_2;
  static constexpr std::string_view kVideoPlacement = "Video_ClaimTicketPvP";
  static constexpr std::string_view kClosePlacement = "Video_CloseTicketPvPBox";

  // ---- designer values ----
  engine::Ref<ui::Button> btnClose;
  engine::Ref<ui::Button> btnWatchAdsToTakeTickit;
  engine::Ref<ui::Button> btnPackTickitOne;
  engine::Ref<ui::Button> btnPackTickitTwo;
  engine::Ref<ui::Text> tv_buttn_IAP_Pack_1;
  engine::Ref<ui::Text> tv_buttn_IAP_Pack_2;

  static ShopTickitPvPBox* instance();
  // Made from "UI/Popups/ShopTickitPvPBox" once per scene; every call shows
  // the store's current price of each pack. The caller shows it. The ticket
  // text, save flag and reopen action are accepted for the callers' sake
  // and change nothing.
  static ShopTickitPvPBox* Setup(std::optional<std::string> tickitText = std::nullopt, bool isSaveBox = false,
                                 std::function<void()> reopen = {});

  // The click sound, then a rewarded video; its reward opens the reward
  // popup with one ticket, granted when the player claims it. With no
  // video to show, the "s_noads_moment" toast at the button.
  void HandleWatchVideo();
  // The click sound, then the store purchase of the pack; the popup stays.
  void HandleBuyPack(economy::TypePackIAP type);
  // The click sound and an interstitial ("Video_CloseTicketPvPBox"); when it
  // closes, the popup closes. The back key closes it at once.
  void HandleClose();

#ifndef NDEBUG
  // Development builds: 50 bought tickets and no ads. No control calls it.
  static void CheckTickit();
#endif

  void RefreshPrices();

 private:
  bool closing_ = false;
};

// Registers the popup's template.
void RegisterShopTickitPvPBox(engine::Engine& engine);

}  // namespace pvp
