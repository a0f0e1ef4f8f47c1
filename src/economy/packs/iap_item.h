#pragma once

#include "economy/packs/pack_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "shell/core/event_dispatcher.h"

namespace ui {
class Button;
class Text;
}  // namespace ui

namespace economy {

struct IAPPack;

// A small cell that shows and buys one pack: the store's price of a pack
// sold for money, and a buy button.
class IAPItem : public engine::Component {
 public:
  // ---- designer values ----
  TypePackIAP typePack{};
  engine::Ref<ui::Text> txtPriceInapp;
  engine::Ref<ui::Button> btBuy;

  // ---- run time ----
  // The pack's store row, looked up on first use.
  const IAPPack* IAPpack = nullptr;

  void Init() { UpdateUI(); }
  // The store row, once; for a pack sold for money its price text.
  void UpdateUI();
  // A pack sold for money starts its store purchase; another is bought by
  // its way of buying; without a row nothing.
  void OnClickBuy();

 protected:
  void OnStarted() override;

 private:
  void OnChangeLanguage() { UpdateUI(); }
};

}  // namespace economy
