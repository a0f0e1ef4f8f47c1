#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/packs/pack_types.h"
#include "economy/skins/skin_catalogue_base.h"

namespace economy {

enum class CurrencyType : int32_t { None = 0, Gem = 1, Coin = 2 };

// One row of the currency shop: the pack it sells and, for a row of gems for
// ads, the day's limits. What the row gives is the pack's contents.
//
// A store row (typeBuy Inapp) sells its one-time-offer twin until that is
// bought once; a video row gives its pack on every `watchTime`-th ad, at most
// `watchTimePerDay` times a day. Its counters are the row's own, in the
// versioned preference store under a prefix and the pack kind's name.
struct CurrencyPackData {
  static constexpr std::string_view kWatchTimePerDayPrefix = "watch_time_perday_pack_";
  static constexpr std::string_view kWatchTimePrefix = "watch_time_pack_";
  static constexpr std::string_view kOneTimeOfferPrefix = "one_time_offer_pack_";

  TypePackIAP originaTypePack{};
  TypePackIAP offerTypePack{};
  TypeBuy typeBuy = TypeBuy::Inapp;
  int watchTimePerDay = 0;
  int watchTime = 0;

  // Rewards left today: `watchTimePerDay` until the first; kept within
  // [0, watchTimePerDay].
  int CurrentWatchTimePerDay() const;
  void SetCurrentWatchTimePerDay(int value) const;
  // Ads counted toward the next reward, kept within [0, watchTime].
  int CurrentWatchTime() const;
  void SetCurrentWatchTime(int value) const;
  // The first-purchase offer is still open; only OffOneTimeOffer closes it.
  bool OneTimeOffer() const;
  void OffOneTimeOffer() const;

  // The pack a buy of this row uses: the offer twin while a store row's
  // offer is open, the row's own pack otherwise.
  TypePackIAP TypePack() const;
  // The reward amounts of that pack, of the row's own pack and of the twin.
  int GetQuantityReward() const;
  int GetOriginalQuantityReward() const;
  int GetOfferQuantityReward() const;
  // The next ad completes a reward.
  bool CheckGetReward() const;
  void ResetPack() const;
};

// The designers' currency shop rows, the table "tables/CurrencyPackDatabase":
// {"listPack": [{"originaTypePack", "offerTypePack", "typeBuy",
// "watchTimePerDay", "watchTime"}]}. A row with an unknown kind or way of
// buying, a negative limit, or a video row that could never reward (no ad
// per reward or no reward per day) is left out with an error line.
class CurrencyPackDatabase : public skin_catalogue::Catalogue<CurrencyPackDatabase> {
 public:
  static constexpr std::string_view kResourceName = "tables/CurrencyPackDatabase";

  std::vector<CurrencyPackData> listPack;

  static std::optional<CurrencyPackDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // The last row of that pack kind; an empty row (every field 0) without one.
  CurrencyPackData GetPack(TypePackIAP type) const;
  // The amount of the last entry of that pack's contents (store list first,
  // then the other list); 0 without a pack or contents.
  static int GetQuantityReward(TypePackIAP type);
  // A new day: every video row has its full day again and no ad counted.
  void ResetDayPack() const;
};

}  // namespace economy
