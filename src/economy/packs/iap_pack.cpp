/*
 * Reads the pack table from JSON, finds packs in it and grants what a pack contains. Parse turns
 * the two lists into rows and drops bad ones singly, Install makes a table the engine's own, and
 * the lookups hand out pointers into its lists. Claim grants each entry of such a row, resolves
 * random kinds into real skins unless the pack is paid by video, and collects the popup lines on
 * the way. The bought mark lives in the profile under the product id, so it depends on shortID and
 * not on the row object.
 */
#include "economy/packs/iap_pack.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>

#include "economy/data/table_json.h"
#include "economy/offers/pack_controller.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/rewards/gift_database.h"
#include "economy/rewards/root_services.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/set_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/resources.h"
#include "shell/core/designer_table.h"
#include "shell/core/event_dispatcher.h"
#include "shell/popups/gift_reward_show.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"
#include "shell/remote_config/config.h"

namespace economy {
namespace {

using shell::Json;

constexpr std::string_view kBoughtPrefix = "Is_Buy_";

// A missing productType means Consumable, while a name that matches nothing throws, and ReadList
// then drops the whole row.
store::ProductType ReadProductType(const Json& row) {
  auto found = row.find("productType");
  if (found == row.end()) return store::ProductType::Consumable;
  const std::string name = found->get<std::string>();
  if (name == "Consumable") return store::ProductType::Consumable;
  if (name == "NonConsumable") return store::ProductType::NonConsumable;
  if (name == "Subscription") return store::ProductType::Subscription;
  throw std::invalid_argument("productType names no value: \"" + name + "\"");
}

IAPPack ReadPack(const Json& row) {
  IAPPack pack;
  pack.namePack = row.value("namePack", std::string());
  pack.type = table_json::ReadName(row, "type", &TypePackIAPFromName);
  pack.productType = ReadProductType(row);
  pack.typeBuy = table_json::ReadName(row, "typeBuy", &TypeBuyFromName);
  pack.shortID = row.value("shortID", std::string());
  // itemsResult must be present, though it may be empty; the fields read with value() fall back to
  // a default when missing. Anything thrown here costs only this row.
  for (const Json& entry : row.at("itemsResult")) {
    PackContent item{table_json::ReadName(entry, "type", &GiftTypeFromName), entry.at("amount").get<int>()};
    if (item.amount <= 0) throw std::invalid_argument("an entry's amount is not above 0");
    pack.itemsResult.push_back(item);
  }
  pack.defaultPrice = row.value("defaultPrice", std::string());
  pack.price = row.value("price", 0);
  if (pack.price < 0) throw std::invalid_argument("the price is negative");
  pack.tittle = row.value("tittle", std::string());
  pack.icon = row.value("icon", std::string());
  pack.isSale = row.value("isSale", false);
  pack.idSale = row.value("idSale", std::string());
  pack.percentSale = row.value("percentSale", 0.0f);
  return pack;
}

// The rows of one list. A row is left out, with a line naming the list and
// its place there, when it cannot be read, repeats the kind of an earlier
// row or (in the store list) has no short id or repeats one.
std::vector<IAPPack> ReadList(const Json& document, const char* list, bool store) {
  std::vector<IAPPack> packs;
  const auto rows = document.find(list);
  // A missing list is logged and comes back empty, and Parse still succeeds.
  if (rows == document.end() || !rows->is_array()) {
    engine::Log::Error(engine::Log::Line(IAPDatabase::kResourceName, ": no list \"", list, "\""));
    return packs;
  }
  std::set<TypePackIAP> kinds;
  std::set<std::string> shortIds;
  for (size_t i = 0; i < rows->size(); ++i) {
    std::string problem;
    try {
      IAPPack pack = ReadPack((*rows)[i]);
      // Only accepted rows enter the two sets. A store row dropped for having no short id
      // therefore does not block a later row of the same kind.
      if (kinds.count(pack.type)) {
        problem = "repeats the kind " + TypePackIAPName(pack.type);
      } else if (store && pack.shortID.empty()) {
        problem = "a store pack without a short id";
      } else if (store && shortIds.count(pack.shortID)) {
        problem = "repeats the short id \"" + pack.shortID + "\"";
      } else {
        kinds.insert(pack.type);
        if (store) shortIds.insert(pack.shortID);
        packs.push_back(std::move(pack));
        continue;
      }
    } catch (const std::exception& failure) {
      problem = failure.what();
    }
    engine::Log::Error(engine::Log::Line(IAPDatabase::kResourceName, ": ", list, " row ", i, " left out (", problem, ")"));
  }
  return packs;
}

using DatabaseSlot = shell::DesignerTableSlot<IAPDatabase>;

IAPPack* FirstOf(std::vector<IAPPack>& packs, TypePackIAP type) {
  auto found = std::find_if(packs.begin(), packs.end(), [&](const IAPPack& pack) { return pack.type == type; });
  return found == packs.end() ? nullptr : &*found;
}

// The size is read before the lines are moved away. The callback is captured by copy, so it stays
// valid after the claim has returned. Without a box nothing is shown and claimDone does not run.
void ShowRewardPopup(std::vector<shell::GiftRewardShow> lines, const std::function<void()>& claimDone) {
  RewardIAPBox* box = RewardIAPBox::Setup2(lines.size() > 1, false);
  if (!box) return;
  box->Show(std::move(lines), [claimDone] {
    if (claimDone) claimDone();
  });
}

}  // namespace

std::string IAPPack::ProductID() const { return std::string(shell::Config::StorePackageId) + "." + shortID; }

// A shortID of "gems_1" gives the package id followed by ".gems_1.sale".
std::string IAPPack::ProductID_Origin() const { return ProductID() + "." + std::string(SALE); }

bool IAPPack::IsBought() const {
  return shell::VersionedPrefs::Current().GetInt(std::string(kBoughtPrefix) + ProductID(), 0) == 1;
}

// Can be const because the mark is written to the profile, not to the row.
void IAPPack::SetIsBought(bool bought) const {
  shell::VersionedPrefs prefs = shell::VersionedPrefs::Current();
  prefs.Write(shell::WriteMode::kRaw, std::string(kBoughtPrefix) + ProductID(), bought ? 1 : 0);
  prefs.Save();
}

// Takes the first entry of the kind and does not add up later ones: entries of 5 and 3 give 5.
int IAPPack::GetAmount(GiftType kind) const {
  auto found = std::find_if(itemsResult.begin(), itemsResult.end(), [&](const PackContent& item) { return item.type == kind; });
  return found == itemsResult.end() ? 0 : found->amount;
}

void IAPPack::Claim(bool isIapInited, bool isSync) {
  engine::Engine& engine = engine::Engine::Current();
  // One grant, one commit: a crash halfway leaves the profile as it was.
  engine::Prefs::Group group(engine.prefs());
  GiftDatabase& gifts = GiftDatabase::Of(engine);
  shell::UseProfile profile = shell::UseProfile::Current();
  // Runs before the entries are granted, for every way of buying. The flag is set before the event
  // is posted, so a listener that reads it finds ads already removed.
  if (type == TypePackIAP::NoAdsPack) {
    profile.SetIsRemoveAds(true);
    DestroyBanner(engine);
    shell::EventDispatcher::Instance().PostEvent(shell::EventID::REMOVE_ADS);
  }
  std::vector<shell::GiftRewardShow> lines;
  const auto grant = [&](GiftType kind, int amount) {
    gifts.Claim(kind, amount, Reason::none, isSync);
    shell::GiftRewardShow line;
    line.type = kind;
    line.amountSingle = amount;
    lines.push_back(line);
  };
  // The claim below the line already ran for a random kind (it grants
  // nothing itself); what the kind resolves to is granted and shown.
  const auto show = [&](GiftType kind, int amount) {
    shell::GiftRewardShow line;
    line.type = kind;
    line.amountSingle = amount;
    lines.push_back(line);
  };

  // A video pack grants its entries as they stand: random kinds are not resolved here, the popup
  // does not depend on productType, and no bought mark is written.
  if (typeBuy == TypeBuy::Video) {
    for (const PackContent& item : itemsResult) grant(item.type, item.amount);
    ShowRewardPopup(std::move(lines), actClaimDone);
  } else {
    const BirdSkinDatabase& birds = BirdSkinDatabase::Of(engine);
    const BranchSkinDatabase& branches = BranchSkinDatabase::Of(engine);
    const ThemeSkinDatabase& themes = ThemeSkinDatabase::Of(engine);
    for (const PackContent& item : itemsResult) {
      // For a plain kind this is the whole grant, which is why the default case only calls show:
      // with grant there, an entry of 500 would be claimed twice.
      gifts.Claim(item.type, item.amount, Reason::none, isSync);
      switch (item.type) {
        case GiftType::RandomSkin: {
          std::vector<const BirdSkinData*> rows;
          // SaleWeekend_1_Pack ignores item.amount and grants the skins WeekendPackController
          // stored with the day's choice. A stored key without a row is skipped, so 3 stored keys
          // with one unknown give 2 skins.
          if (type == TypePackIAP::SaleWeekend_1_Pack) {
            for (const BirdSkin& key : shell::ReadJsonList<BirdSkin>(shell::StringHelper::RANDOM_BIRD_SKIN_SALE_WEEKEND_1,
                                                              profile.RandomBirdSkinSaleWeekend1())) {
              if (const BirdSkinData* row = birds.GetBirdSkinData(key)) rows.push_back(row);
            }
          } else {
            // Drawn at this moment. item.amount is the number of skins to ask for, and each one is
            // granted singly: amount 3 with three rows found gives three popup lines of 1.
            rows = birds.GetRandomListIAPBirdSkinData(item.amount);
          }
          for (const BirdSkinData* row : rows) grant(row->birdType, 1);
          break;
        }
        case GiftType::RandomBranch: {
          std::vector<const BranchSkinData*> rows;
          if (type == TypePackIAP::SaleWeekend_2_Pack) {
            for (int id : shell::ReadJsonList<int>(shell::StringHelper::RANDOM_BRANCH_SALE_WEEKEND_2,
                                            profile.RandomBranchSaleWeekend2())) {
              if (const BranchSkinData* row = branches.GetBranchSkinData(id)) rows.push_back(row);
            }
          } else {
            rows = branches.GetRandomListIAPBranchData(item.amount);
          }
          for (const BranchSkinData* row : rows) grant(row->branchType, 1);
          break;
        }
        case GiftType::RandomTheme: {
          std::vector<const ThemeSkinData*> rows;
          if (type == TypePackIAP::SaleWeekend_2_Pack) {
            for (int id : shell::ReadJsonList<int>(shell::StringHelper::RANDOM_THEME_SALE_WEEKEND_2,
                                            profile.RandomThemeSaleWeekend2())) {
              if (const ThemeSkinData* row = themes.GetThemeData(id)) rows.push_back(row);
            }
          } else {
            rows = themes.GetRandomListIAPThemeData(item.amount);
          }
          for (const ThemeSkinData* row : rows) grant(row->themeType, 1);
          break;
        }
        case GiftType::RandomSet: {
          // The set is the one InWeekPackController stored with its choice; item.amount plays no
          // part.
          std::optional<SetSkin> set = SetSkinDatabase::ReadStored(profile);
          if (!set) break;
          const SetSkinData parts = SetSkinDatabase::Of(engine).GetSetSkinData(*set);
          // Parts already owned are left out without a replacement: a player who has only the
          // branch gets two lines, bird and theme.
          if (parts.branch && !branches.OwnedBranchSkin(parts.branch->id)) grant(parts.branch->branchType, 1);
          if (parts.bird && !birds.OwnedBirdSkin(parts.bird->birdSkin)) grant(parts.bird->birdType, 1);
          if (parts.theme && !themes.OwnedThemeSkin(parts.theme->id)) grant(parts.theme->themeType, 1);
          break;
        }
        default:
          show(item.type, item.amount);
          break;
      }
    }
    // Must be read before SetIsBought below, or it would always be false.
    const bool firstTime = !IsBought();
    // A non-consumable store pack shows its popup only on a first claim with isIapInited true;
    // other packs that reach this point show it on every claim. When the popup is held back, the
    // entries above are still granted and actClaimDone is not called from here.
    if (typeBuy != TypeBuy::Inapp || productType != store::ProductType::NonConsumable || (isIapInited && firstTime)) {
      ShowRewardPopup(std::move(lines), actClaimDone);
    }
    SetIsBought(true);
  }
  // Comes last, so that offers ending on ownership can count the items granted above.
  PackController::EndSaleOffersOf(engine, type);
}

// Fails only when the text is not JSON or not an object. Bad rows or missing lists just leave a
// shorter table, and error stays untouched then.
std::optional<IAPDatabase> IAPDatabase::Parse(std::string_view text, std::string* error) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
    return std::nullopt;
  }
  if (!document.is_object()) {
    if (error) *error = "not a table";
    return std::nullopt;
  }
  IAPDatabase table;
  table.lstPacksInapp = ReadList(document, "lstPacksInapp", true);
  table.lstPacksNotInapp = ReadList(document, "lstPacksNotInapp", false);
  return table;
}

IAPDatabase& IAPDatabase::Of(engine::Engine& engine) { return engine.Extension<DatabaseSlot>().table; }

IAPDatabase& IAPDatabase::Current() { return Of(engine::Engine::Current()); }

// Replaces both lists, so row pointers from earlier lookups must not be used afterwards. Install a
// table before anything holds a pack.
void IAPDatabase::Install(engine::Engine& engine, IAPDatabase table) {
  engine.Extension<DatabaseSlot>().table = std::move(table);
}

IAPPack* IAPDatabase::GetPack(TypePackIAP type) { return FirstOf(lstPacksInapp, type); }

IAPPack* IAPDatabase::GetPackNotInapp(TypePackIAP type) { return FirstOf(lstPacksNotInapp, type); }

IAPPack* IAPDatabase::GetPackAll(TypePackIAP type) {
  if (IAPPack* pack = GetPack(type)) return pack;
  return GetPackNotInapp(type);
}

// Only the store list is searched and the whole id must match: the ".sale" id from
// ProductID_Origin does not find the row it was made from.
IAPPack* IAPDatabase::GetPackByProductId(std::string_view productId) {
  auto found = std::find_if(lstPacksInapp.begin(), lstPacksInapp.end(),
                            [&](const IAPPack& pack) { return pack.ProductID() == productId; });
  return found == lstPacksInapp.end() ? nullptr : &*found;
}

}  // namespace economy
