#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "economy/offers/sale_pack_types.h"
#include "economy/packs/pack_types.h"
#include "economy/screens/offers/sale_pictures.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"
#include "shell/core/event_dispatcher.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
}
namespace ui {
class Button;
class Text;
}  // namespace ui

namespace economy {

struct SalePackDataModel;

// How a sale pack's box differs from the others. Every box shows its pack's
// contents, price and countdown and sells it; these are the only ways they
// part.
struct PackBoxSpec {
  // How the close button closes: with the click sound through the box's own
  // Close (which the back key runs too), with the click sound and a plain
  // close, or shrinking into the gameplay pack button.
  enum class CloseStyle { Own, Tap, ToButton };
  // The countdown: to the offer's end as "s_timeleft", to the seasonal
  // record's end date after the fixed "Time Left: ", or to that date as
  // "s_timeleft".
  enum class Countdown { Offer, SeasonalFixed, SeasonalLocalized };
  // The day's random picks the box shows.
  enum class Pictures { None, WeekendBirds, WeekendBranchesThemes, SetSkin };
  // The purchases-left line of a pack bought several times.
  enum class CountLine { None, TrickOrTreat, Deals, Wish };
  // After a purchase: closes with the click sound, closes silently, closes
  // once its pack counts as bought, or once all three reindeer are owned.
  enum class AfterPurchase { CloseWithSound, Close, CloseWhenBought, CloseWhenReindeerOwned };

  TypePackIAP pack{};
  // The class name, and its template "UI/Popups/PackBoxes/" + name.
  std::string_view name;
  CloseStyle close = CloseStyle::Tap;
  // Init sets the prices from the box's own pack (else only InitState does,
  // and only while the box has its sale pack).
  bool pricesInInit = false;
  Countdown countdown = Countdown::Offer;
  Pictures pictures = Pictures::None;
  CountLine count = CountLine::None;
  AfterPurchase afterPurchase = AfterPurchase::Close;
  // Rewrites its countdown when the language changes.
  bool followsLanguage = false;
  // Sold part by part outside the store, with a check on each owned part.
  bool reindeerParts = false;
  // The seasonal record a seasonal countdown runs to.
  TypeConfigSale season = TypeConfigSale::Halloween;

  std::string TemplatePath() const;
};

// The fifteen sale-pack boxes, in pack order of the sale table.
const std::vector<PackBoxSpec>& PackBoxSpecs();
const PackBoxSpec* PackBoxSpecOf(TypePackIAP pack);

// The popup of one sale pack: its contents, its price and undiscounted price
// (or the purchases left), a countdown and the buy button; every box of the
// offers is this one class with its spec. Opening it (every Setup) restarts
// the offer's show-again delay. While shown, any purchase success refreshes
// the gameplay screen and closes the box by its spec, whatever was bought.
class PackBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  PackBoxSpec spec;
  engine::Ref<ui::Text> timeTxt, defaultPriceTxt, priceTxt, numOfBuyTxt;
  engine::Ref<ui::Button> buyBtn, closeBtn;
  // The day's picks.
  std::vector<engine::Ref<ui::Image>> skins;
  sale_pictures::BranchThemeImages branchThemes;
  sale_pictures::SetSkinImages setSkin;
  // The reindeer box: a buy button and a check per part.
  engine::Ref<ui::Button> buyBirdBtn, buyThemeBtn, buyBranchBtn;
  engine::ObjectRef birdCheckIcon, themeCheckIcon, branchCheckIcon;

  // ---- run time ----
  const SalePackDataModel* salePackDataModel = nullptr;
  float remainTime = 0;

  // The live box of that pack, or nullptr.
  static PackBox* instance(TypePackIAP pack);
  // Loads the pack's box once, runs Init once and InitState every time; the
  // caller shows it. Both arguments are unused.
  static PackBox* Setup(TypePackIAP pack, bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  void Init();
  void InitState();
  void SetPrice();
  void SetNumOfBuy();
  void OnClickBuyProduct();
  void OnClickClose();
  void Close() override;
  // A purchase succeeded, whatever it bought.
  void UpdateState();
  // The countdown's text for `seconds` left.
  std::string CountdownText(int64_t seconds) const;

 protected:
  void OnShown() override;
  void OnHidden() override;
  void OnFrame() override;
  void DoCloseToPoint(engine::Object* target) override;

 private:
  void OnClickBuyBird();
  void OnClickBuyTheme();
  void OnClickBuyBranch();
  void ShowReindeerParts();
  bool AllReindeerOwned() const;
  void ShowCountdown();
  void OnLanguageChanged();
  engine::Subscription storeReady_, purchases_;
  bool inited_ = false;
};

// Registers every box's template and how the offers open it.
void RegisterPackBoxes(engine::Engine& engine);

}  // namespace economy
