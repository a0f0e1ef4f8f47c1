/*
 * Turns a reward kind and an amount into changes of the player's profile, and answers what each
 * kind looks like. The rows are parsed from a JSON resource on first use and installed as the
 * engine's gift catalogue; content-pack loading can later fill a picture slot in a row, which then
 * wins over the built-in sprite name. A claim picks its effect from the kind's number or name, so
 * a kind without a row can still be granted; the row only decides which cloud record is pushed
 * afterwards. Profile writes come before events, so listeners read the new state. Pet birds,
 * pieces, decor and cloud pushes go through functions in EconomyLinks, which may be unset.
 */
#include "economy/rewards/gift_database.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "economy/data/table_json.h"
#include "economy/rewards/amounts.h"
#include "economy/rewards/root_services.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace economy {
namespace {

using Range = std::pair<int, int>;
using shell::Json;

// Both ends of a range count, so a single kind is written with equal ends, such as {81, 81}.
bool InRanges(GiftType kind, std::initializer_list<Range> ranges) {
  const int value = static_cast<int>(kind);
  return std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) { return value >= r.first && value <= r.second; });
}

// The branch-skin and theme kinds: the first sets in order, then the kinds
// of later sets, scattered among the other rewards.
bool IsBranchKind(GiftType kind) {
  // Kinds are admitted by number, so a new branch kind has to be entered here before BranchIdOf
  // will look at its name. These ranges share no number with the theme ranges below: 80 is a
  // theme, 81 a branch.
  return InRanges(kind, {{25, 35}, {66, 71}, {81, 81}, {84, 87}, {95, 95}, {111, 123}, {141, 142}, {220, 220},
                         {223, 223}, {226, 226}, {229, 229}, {235, 239}, {247, 247}, {250, 250}});
}

bool IsThemeKind(GiftType kind) {
  return InRanges(kind, {{36, 46}, {72, 77}, {80, 80}, {88, 91}, {94, 94}, {124, 136}, {139, 140}, {219, 219},
                         {222, 222}, {225, 225}, {228, 228}, {240, 244}, {246, 246}, {249, 249}});
}

// The ranges only admit a kind; DecorOf still has to split its name into slot and concept.
bool IsDecorKind(GiftType kind) { return InRanges(kind, {{151, 207}, {266, 360}}); }

// The first look of each bird, the one it starts in.
bool IsDefaultSkinKind(GiftType kind) {
  // BirdSkinOf derives the bird from the same numbers as value - 4, so the two must change
  // together: kind 5 is bird 1 and kind 14 is bird 10.
  const int value = static_cast<int>(kind);
  return value >= 5 && value <= 14;
}

// The named bird skins and the look each one is.
struct NamedSkin {
  GiftType kind;
  int idBird;
  int idSkin;
};
// Looks 0 and 1 are absent because BirdSkinOf computes them from the kind's number; entries here
// start at look 2. The pairs follow no formula, so a new named kind needs its own entry, without
// which BirdSkinOf finds no skin for it.
constexpr NamedSkin kNamedSkins[] = {
    {GiftType::BirdSkinIronMan, 1, 2},
    {GiftType::BirdSkinCaptain, 3, 2},
    {GiftType::BirdSkinDrStrange, 4, 2},
    {GiftType::BirdSkinLoki, 6, 2},
    {GiftType::BirdSkinBatman, 9, 2},
    {GiftType::BirdSkinAqua, 10, 2},
    {GiftType::BirdSkinKestle, 2, 3},
    {GiftType::BirdSkinFlash, 5, 2},
    {GiftType::BirdSkinGwenpool, 8, 2},
    {GiftType::BirdSkinJoker, 7, 2},
    {GiftType::BirdSkin_2_2, 2, 2},
    {GiftType::BirdSkin_8_3, 8, 3},
    {GiftType::BirdSkinRainbow, 1, 4},
    {GiftType::BirdSkinMagician, 2, 4},
    {GiftType::BirdSkinMario, 3, 3},
    {GiftType::BirdSkinViking, 4, 3},
    {GiftType::BirdSkinCowboy, 5, 3},
    {GiftType::BirdSkinDungeon, 6, 3},
    {GiftType::BirdSkinDragon, 7, 3},
    {GiftType::BirdSkinChef, 8, 4},
    {GiftType::BirdSkinGhost, 9, 3},
    {GiftType::BirdSkinMaroc, 10, 3},
    {GiftType::BirdSkinChina_2, 1, 3},
    {GiftType::BirdSkinEgypt, 2, 5},
    {GiftType::BirdSkinRome, 4, 4},
    {GiftType::BirdSkinWitch, 5, 4},
    {GiftType::BirdSkinDracula, 9, 4},
    {GiftType::BirdSkinShoppingGirl, 8, 5},
    {GiftType::BirdSkinChristmasSanta, 2, 6},
    {GiftType::BirdSkinChristmasElf, 6, 5},
    {GiftType::BirdSkinChristmasReindeer, 1, 7},
    {GiftType::BirdSkinFireFighter, 1, 5},
    {GiftType::BirdSkinPolice, 3, 5},
    {GiftType::BirdSkinMatador, 4, 5},
    {GiftType::BirdSkinMechanic, 5, 5},
    {GiftType::BirdSkinDeath, 9, 5},
    {GiftType::BirdSkinAstronaut, 3, 4},
    {GiftType::BirdSkinPirate, 6, 4},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal walks `b` for as many characters as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts keep std::tolower defined for characters that are negative as plain char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Takes out the first occurrence only; a text without `part` stays as it is.
void Erase(std::string& text, std::string_view part) {
  if (size_t at = text.find(part); at != std::string::npos) text.erase(at, part.size());
}

// The set a branch or theme kind belongs to, by its name: the name without
// `word` ("Branch", "Theme") and without "Christmas" is a ThemeType name,
// letter case aside ("MoonlightBranch" is MoonLight).
std::optional<int> SetIdOf(GiftType kind, std::string_view word) {
  std::string name = GiftTypeName(kind);
  // The Rome branch's name has carried a doubled h since it first shipped.
  if (kind == GiftType::BranchhRome) name = "BranchRome";
  // Either word may stand anywhere in the name, and a missing one changes nothing. "BranchRome" is
  // reduced to "Rome".
  Erase(name, word);
  Erase(name, "Christmas");
  // The id is the ThemeType value itself, so the branch and the theme of one set share the same
  // id. A remainder that names no set gives nothing, and the claim then grants nothing.
  for (int id = 0; id < kThemeTypeCount; ++id) {
    if (EqualsIgnoringCase(name, ThemeTypeName(static_cast<ThemeType>(id)))) return id;
  }
  return std::nullopt;
}

bool Contains(const std::vector<BirdSkin>& list, const BirdSkin& skin) {
  return std::find(list.begin(), list.end(), skin) != list.end();
}

// The owned id list of a branch or theme claim: the id appended when new,
// which then becomes the current one; written back either way.
void ClaimId(int id, std::vector<int> (*ownedList)(const shell::UseProfile&),
             void (shell::UseProfile::*setOwned)(std::string_view), void (shell::UseProfile::*setCurrent)(int)) {
  shell::UseProfile profile = shell::UseProfile::Current();
  std::vector<int> ids = ownedList(profile);
  const bool fresh = std::find(ids.begin(), ids.end(), id) == ids.end();
  // With 0 and 3 owned, claiming 5 stores 0, 3, 5 and makes 5 current. Claiming 3 again stores the
  // same list and leaves the player's current choice alone.
  if (fresh) {
    ids.push_back(id);
    (profile.*setCurrent)(id);
  }
  (profile.*setOwned)(shell::WriteJsonList(ids));
}

void Post(shell::EventID id, const shell::EventPayload& payload = {}) {
  shell::EventDispatcher::Instance().PostEvent(id, payload);
}

std::optional<shell::AssetBundleId> AssetBundleIdFromName(std::string_view name) {
  // HomeDecorCyberpunk is the last id tried. A pack numbered above it would not be found by name
  // until this bound moves.
  for (int id = 0; id <= static_cast<int>(shell::AssetBundleId::HomeDecorCyberpunk); ++id) {
    if (shell::AssetBundleIdName(static_cast<shell::AssetBundleId>(id)) == name) return static_cast<shell::AssetBundleId>(id);
  }
  return std::nullopt;
}

// One parsed list entry; Parse moves its gift into the map under its kind.
struct Row {
  GiftType type;
  Gift gift;
};

Row ReadRow(const Json& row) {
  Row read{table_json::ReadName(row, "type", &GiftTypeFromName), Gift{}};
  read.gift.giftSprite = row.value("giftSprite", std::string());
  read.gift.giftAnim = row.value("giftAnim", std::string());
  // The pack is read as soon as the object is there, while the content name may be left out.
  // FindAssetBundleGift skips a row whose content name is empty.
  if (auto content = row.find("assetBundleContent"); content != row.end()) {
    read.gift.AssetBundleContent.packId = table_json::ReadName(*content, "packId", &AssetBundleIdFromName);
    read.gift.AssetBundleContent.contentName = content->value("contentName", std::string());
  }
  // Without this key the row keeps SyncTable::None, and Sync pushes nothing for it.
  if (row.contains("syncTable")) read.gift.SyncTable = table_json::ReadName(row, "syncTable", &SyncTableFromName);
  return read;
}

}  // namespace

// The answer can change while the game runs, so a caller that keeps the string holds the old icon
// after a content pack has loaded.
std::string Gift::getGiftSprite() const { return loadedSprite ? loadedSprite->name() : giftSprite; }

std::optional<std::map<GiftType, Gift>> GiftDatabase::Parse(std::string_view text, std::string* error) {
  auto rows = table_json::ReadRows<Row>(kResourceName, text, "giftList", &ReadRow, error);
  if (!rows) return std::nullopt;
  std::map<GiftType, Gift> table;
  for (size_t i = 0; i < rows->size(); ++i) {
    Row& row = (*rows)[i];
    // emplace leaves an existing entry alone, so the first row of a kind stays and later ones are
    // logged and dropped.
    if (!table.emplace(row.type, std::move(row.gift)).second) {
      engine::Log::Error(engine::Log::Line(kResourceName, ": row of ", GiftTypeName(row.type),
                                           " left out (repeats its kind)"));
    }
  }
  return table;
}

GiftDatabase& GiftDatabase::Of(engine::Engine& engine) {
  // A null cast means that no catalogue is installed yet or that the installed one is of another
  // class. Either way a new table is built and installed.
  if (auto* table = dynamic_cast<GiftDatabase*>(shell::GiftCatalog::Of(engine))) return *table;
  auto table = std::make_shared<GiftDatabase>();
  // A missing or broken table is logged, and the empty table is installed all the same. Later
  // calls then find it instead of loading again; lookups give their no-row answers, and claims
  // still change the profile but push no cloud record.
  if (const std::string* text = engine.resources().LoadText(kResourceName)) {
    std::string error;
    if (std::optional<std::map<GiftType, Gift>> parsed = Parse(*text, &error)) {
      table->giftList = std::move(*parsed);
    } else {
      engine::Log::Error(engine::Log::Line("The designer table \"", kResourceName, "\" is broken: ", error));
    }
  } else {
    engine::Log::Error(engine::Log::Line("No designer table \"", kResourceName, "\""));
  }
  // Taken before the move below, after which `table` can no longer be relied on to point at the
  // object.
  GiftDatabase& ref = *table;
  shell::GiftCatalog::Install(engine, std::move(table));
  return ref;
}

GiftDatabase& GiftDatabase::Current() { return Of(engine::Engine::Current()); }

// The pointer leads into giftList and holds only while that row stays in the map.
const Gift* GiftDatabase::GetGift(GiftType type) const {
  auto it = giftList.find(type);
  return it == giftList.end() ? nullptr : &it->second;
}

std::string GiftDatabase::GetIconItem(GiftType type) const {
  const Gift* gift = GetGift(type);
  return gift ? gift->getGiftSprite() : std::string();
}

std::string GiftDatabase::GetAnimItem(GiftType type) const {
  const Gift* gift = GetGift(type);
  return gift ? gift->getGiftAnim() : std::string();
}

Gift* GiftDatabase::FindAssetBundleGift(shell::AssetBundleId packId, std::string_view contentName) {
  for (auto& [type, gift] : giftList) {
    // An animated view is shown instead of the icon, so such a row needs no picture. Skipping
    // empty content names also means that an empty `contentName` argument matches no row, whatever
    // the pack.
    if (!gift.giftAnim.empty() || gift.AssetBundleContent.contentName.empty()) continue;
    if (gift.AssetBundleContent.packId == packId && gift.AssetBundleContent.contentName == contentName) return &gift;
  }
  return nullptr;
}

std::optional<shell::Sprite>* GiftDatabase::ParseFromAssetBundle(shell::AssetBundleId packId,
                                                                 std::string_view contentName) {
  Gift* gift = FindAssetBundleGift(packId, contentName);
  // The caller gets the row's own slot, not a copy: a picture written there shows at once through
  // getGiftSprite.
  return gift ? &gift->loadedSprite : nullptr;
}

// Keeps a missing row apart from a row without an icon: the first gives nothing, the second an
// empty string. GetIconItem answers both with an empty string.
std::optional<std::string> GiftDatabase::IconOf(GiftType type) const {
  const Gift* gift = GetGift(type);
  if (!gift) return std::nullopt;
  return gift->getGiftSprite();
}

std::string GiftDatabase::AnimOf(GiftType type) const { return GetAnimItem(type); }

std::optional<BirdSkin> GiftDatabase::BirdSkinOf(GiftType kind) {
  const int value = static_cast<int>(kind);
  if (IsDefaultSkinKind(kind)) return BirdSkin(value - 4, 0);
  // The second looks follow in the same bird order: kind 15 is bird 1 in look 1, kind 24 is bird
  // 10 in look 1.
  if (value >= 15 && value <= 24) return BirdSkin(value - 14, 1);
  for (const NamedSkin& named : kNamedSkins) {
    if (named.kind == kind) return BirdSkin(named.idBird, named.idSkin);
  }
  return std::nullopt;
}

std::optional<int> GiftDatabase::BranchIdOf(GiftType kind) {
  // The number decides first, since SetIdOf accepts any name that reduces to a set's name, even
  // one that lacks the word.
  if (!IsBranchKind(kind)) return std::nullopt;
  return SetIdOf(kind, "Branch");
}

std::optional<int> GiftDatabase::ThemeIdOf(GiftType kind) {
  if (!IsThemeKind(kind)) return std::nullopt;
  return SetIdOf(kind, "Theme");
}

std::optional<std::pair<DecorType, ConceptType>> GiftDatabase::DecorOf(GiftType kind) {
  if (!IsDecorKind(kind)) return std::nullopt;
  const std::string name = GiftTypeName(kind);
  // Starts at 1 to leave out ConceptType::None. For "DoorSummer" the ending "Summer" matches at 5,
  // and the remaining "Door" is looked up as slot 11.
  for (int c = 1; c < kConceptTypeCount; ++c) {
    const auto conceptType = static_cast<ConceptType>(c);
    const std::string_view conceptName = ConceptTypeName(conceptType);
    // The name must be longer than the concept, which leaves something for the slot and keeps the
    // unsigned subtraction from wrapping.
    if (name.size() <= conceptName.size() || name.compare(name.size() - conceptName.size(), conceptName.size(), conceptName) != 0) {
      continue;
    }
    // The rest must be a slot's whole name; if it is not, the search goes on with the next
    // concept.
    if (std::optional<DecorType> slot = DecorTypeFromName(std::string_view(name).substr(0, name.size() - conceptName.size()))) {
      return std::make_pair(*slot, conceptType);
    }
  }
  return std::nullopt;
}

// Effects by kind (the profile's setters save at once; coins and gems are
// raw writes that clamp at 0 and post CHANGE_COIN / CHANGE_GEM):
//   Coin, Gem                      += amount, then a resource log entry
//   default-look bird skins 5-14   owned, and worn when new
//   other bird skins               owned, and worn in place of that bird's skin
//   branch skins, themes           owned; a new one becomes the current one
//   AddBranch, Return, Remove*     the booster's stock += amount
//   RemoveAds                      ads removed, the banner hidden
//   the two event-game eggs        the shared bought turns += amount, then
//                                  that game's refresh event (9 or 10)
//   Tickit                         bought duel tickets += amount, event 15
//   pet birds 145-150 and 212-217  the pet bird joins the home; Cepheus and
//                                  Sharos post event 22 with their id
//   decor items                    that slot's item of that concept owned
//   pieces 251-262, SpecialPiece   that pet bird's pieces / special pieces
//   TickitPlayWithBirdHomeDecor    bought pet-care tickets += amount, event 23
//   every other kind (random kinds, points, feathers, tower tickets, happy
//   score, unused store skins, values outside the table): nothing.
// Additions saturate rather than wrap.
void GiftDatabase::Claim(GiftType giftType, int amount, Reason /*reason*/, bool isSaveData) {
  engine::Engine& engine = engine::Engine::Current();
  shell::UseProfile profile = shell::UseProfile::Current();
  const int value = static_cast<int>(giftType);
  switch (giftType) {
    case GiftType::Coin:
      profile.SetCoin(SaturatingAdd(profile.Coin(), amount));
      LogResource("coin", amount);
      break;
    case GiftType::Gem:
      profile.SetGem(SaturatingAdd(profile.Gem(), amount));
      LogResource("gem", amount);
      break;
    case GiftType::AddBranch:
      profile.SetCurrentNumAddBranch(SaturatingAdd(profile.CurrentNumAddBranch(), amount));
      break;
    case GiftType::Return:
      profile.SetCurrentNumReturn(SaturatingAdd(profile.CurrentNumReturn(), amount));
      break;
    case GiftType::RemoveBomb:
      profile.SetCurrentNumRemoveBomb(SaturatingAdd(profile.CurrentNumRemoveBomb(), amount));
      break;
    case GiftType::RemoveCage:
      profile.SetCurrentNumRemoveCage(SaturatingAdd(profile.CurrentNumRemoveCage(), amount));
      break;
    case GiftType::RemoveEgg:
      profile.SetCurrentNumRemoveEgg(SaturatingAdd(profile.CurrentNumRemoveEgg(), amount));
      break;
    case GiftType::RemoveSleep:
      profile.SetCurrentNumRemoveSleep(SaturatingAdd(profile.CurrentNumRemoveSleep(), amount));
      break;
    case GiftType::RemoveJail:
      profile.SetCurrentNumRemoveJail(SaturatingAdd(profile.CurrentNumRemoveJail(), amount));
      break;
    case GiftType::RemoveAds:
      // `amount` is not read here: the flag is a switch that any claim of this kind turns on.
      profile.SetIsRemoveAds(true);
      DestroyBanner(engine);
      break;
    case GiftType::ConnectBirdMiniGame_Egg:
      ClaimMiniGameEgg(amount, shell::EventID::MINI_GAME_CONNECT_BIRD_EGG);
      break;
    case GiftType::TripleBirdMiniGame_Egg:
      ClaimMiniGameEgg(amount, shell::EventID::MINI_GAME_TRIPLE_BIRD_EGG);
      break;
    case GiftType::Tickit:
      profile.SetAdsAndIapTickit(SaturatingAdd(profile.AdsAndIapTickit(), amount));
      Post(shell::EventID::CLAIM_TICKIT_PVP);
      break;
    case GiftType::TickitPlayWithBirdHomeDecor:
      profile.SetAdsAndIapTickitPlayWithBirdHomdeDecor(
          SaturatingAdd(profile.AdsAndIapTickitPlayWithBirdHomdeDecor(), amount));
      Post(shell::EventID::TICKIT_PLAY_WITH_BIRD_HOME_DECOR);
      break;
    case GiftType::SpecialPiece:
      // Type 0 is what ClaimBirdPiece sends to the special-piece link.
      ClaimBirdPiece(0, amount);
      break;
    default:
      // Pet bird ids run from 0 to 11 over two blocks of kinds: 145-150 give 6-11 here, and
      // 212-217 give 0-5 below.
      if (value >= 145 && value <= 150) {
        ClaimBirdHomeDecor(value - 139);
        if (giftType == GiftType::BirdCepheus || giftType == GiftType::BirdSharos) {
          Post(shell::EventID::BUY_COMPLETE_IAP_BIRD_HOMEDECOR, value - 139);
        }
      } else if (value >= 212 && value <= 217) {
        ClaimBirdHomeDecor(value - 212);
      } else if (value >= 251 && value <= 262) {
        // Piece types start at 1, since 0 is the special piece: kind 251 gives 1 and kind 262
        // gives 12.
        ClaimBirdPiece(value - 250, amount);
      } else if (auto decor = DecorOf(giftType)) {
        ClaimDecor(decor->first, decor->second);
      } else if (std::optional<BirdSkin> skin = BirdSkinOf(giftType)) {
        IsDefaultSkinKind(giftType) ? ClaimDefaultSkin(*skin) : ClaimSkin(*skin);
        // Sent once the profile holds the new lists, because subscribers read their copies again
        // from it. A skin that was already owned is announced too.
        skinsChanged.OnNext(giftType);
      } else if (std::optional<int> branch = BranchIdOf(giftType)) {
        ClaimBranch(*branch);
        skinsChanged.OnNext(giftType);
      } else if (std::optional<int> theme = ThemeIdOf(giftType)) {
        ClaimTheme(*theme);
        skinsChanged.OnNext(giftType);
      }
      break;
  }
  // Runs last, when the claim's changes are already made. Kinds that had no effect above also
  // reach it, and their row alone decides whether something is pushed.
  if (isSaveData) Sync(giftType);
}

void GiftDatabase::Sync(GiftType giftType) {
  const Gift* gift = GetGift(giftType);
  // A kind without a row is treated like a row that names no record.
  const economy::SyncTable table = gift ? gift->SyncTable : economy::SyncTable::None;
  if (table == economy::SyncTable::None) {
    engine::Log::Info("Not Sync");
    return;
  }
  if (const auto& push = EconomyLinks::Of(engine::Engine::Current()).pushCloudRecord) push(table);
}

void GiftDatabase::LogResource(const char* currency, int amount) {
  // The balance is already written when this runs, so a standard exception from logging ends here
  // and the claim carries on.
  try {
    // Widened before the sign is turned, because the lowest int has no positive counterpart of its
    // own width. An amount of -50 is logged as 50 flowing to Sink; 0 counts as Sink as well.
    const int64_t size = amount > 0 ? amount : -static_cast<int64_t>(amount);
    publisher_sdk::DWHLog::Log().ResourceLog(shell::UseProfile::Current().CurrentLevel(),
                                             amount > 0 ? publisher_sdk::FlowType::Source : publisher_sdk::FlowType::Sink,
                                             "gift", "gift_pack", currency, size);
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Resource log: ") + error.what());
  }
}

void GiftDatabase::ClaimDefaultSkin(const BirdSkin& skin) {
  shell::UseProfile profile = shell::UseProfile::Current();
  const std::string ownedText = profile.OwnedBirdSkin();
  std::vector<BirdSkin> owned, equipped;
  // Before the first skin the equipped list is not the player's yet.
  if (!ownedText.empty()) {
    owned = shell::ReadJsonList<BirdSkin>(shell::StringHelper::OWNED_BIRD_SKIN, ownedText);
    equipped = BirdSkinDatabase::CurrentList(profile);
  }
  // A repeated claim adds nothing, so a bird that has since changed its look keeps it.
  if (!Contains(owned, skin)) {
    owned.push_back(skin);
    equipped.push_back(skin);
  }
  profile.SetOwnedBirdSkin(shell::WriteJsonList(owned));
  profile.SetCurrentBirdSkin(shell::WriteJsonList(equipped));
}

void GiftDatabase::ClaimSkin(const BirdSkin& skin) {
  shell::UseProfile profile = shell::UseProfile::Current();
  std::vector<BirdSkin> owned = BirdSkinDatabase::OwnedList(profile);
  std::vector<BirdSkin> equipped = BirdSkinDatabase::CurrentList(profile);
  // Only the owned list depends on the skin being new. Claiming an owned skin again still puts it
  // on below.
  if (!Contains(owned, skin)) owned.push_back(skin);
  // Worn in place of that bird's skin; a bird wearing nothing yet keeps it so.
  const auto same =
      std::find_if(equipped.begin(), equipped.end(), [&](const BirdSkin& entry) { return entry.idBird == skin.idBird; });
  // The replaced bird moves to the end of the list: with bird 1 in look 0 and bird 2 in look 0,
  // claiming look 2 of bird 1 leaves bird 2 first and bird 1 last. `same` is invalid after the
  // erase and must not be used again.
  if (same != equipped.end()) {
    equipped.erase(same);
    equipped.push_back(skin);
  }
  profile.SetOwnedBirdSkin(shell::WriteJsonList(owned));
  profile.SetCurrentBirdSkin(shell::WriteJsonList(equipped));
}

void GiftDatabase::ClaimBranch(int id) {
  ClaimId(id, &BranchSkinDatabase::OwnedList, &shell::UseProfile::SetOwnedBranchSkin,
          &shell::UseProfile::SetCurrentBranchSkin);
}

void GiftDatabase::ClaimTheme(int id) {
  ClaimId(id, &ThemeSkinDatabase::OwnedList, &shell::UseProfile::SetOwnedThemeSkin,
          &shell::UseProfile::SetCurrentTheme);
}

void GiftDatabase::ClaimMiniGameEgg(int amount, shell::EventID refresh) {
  // The stock is a plain key of its own, so a claim outside a gameplay
  // scene (a pack bought in another scene) reaches it as well.
  shell::VersionedPrefs prefs = shell::VersionedPrefs::Current();
  // Both event games add to this one key, although it is named after one of them. A missing key
  // counts as 0.
  const std::string_view key = shell::StringHelper::CONNECT_BIRD_TURN_BUY;
  prefs.Write(shell::WriteMode::kRaw, key, SaturatingAdd(prefs.GetInt(key, 0), amount));
  // Saved before the event, so a listener that reads the key finds the new total.
  prefs.Save();
  Post(refresh);
}

void GiftDatabase::ClaimBirdPiece(int pieceType, int amount) {
  const EconomyLinks& links = EconomyLinks::Of(engine::Engine::Current());
  // Tests the very link that the call below will use, so one may be set without the other.
  if (pieceType == 0 ? !links.addSpecialPieces : !links.addBirdPieces) {
    engine::Log::Warning(engine::Log::Line("Claim: no pet-bird pieces in this build (piece ", pieceType, ")"));
    return;
  }
  pieceType == 0 ? links.addSpecialPieces(amount) : links.addBirdPieces(pieceType, amount);
}

void GiftDatabase::ClaimBirdHomeDecor(int petBirdId) {
  // Without the link the claim leaves only a warning; nothing is remembered for a later grant.
  if (const auto& unlock = EconomyLinks::Of(engine::Engine::Current()).unlockPetBird) {
    unlock(petBirdId);
  } else {
    engine::Log::Warning(engine::Log::Line("Claim: no pet birds in this build (bird ", petBirdId, ")"));
  }
}

void GiftDatabase::ClaimDecor(DecorType type, ConceptType conceptType) {
  // The link receives the enum values as DecorOf found them; the names serve only the warning.
  if (const auto& own = EconomyLinks::Of(engine::Engine::Current()).ownDecor) {
    own(type, conceptType);
  } else {
    engine::Log::Warning(engine::Log::Line("Claim: no decor in this build (", DecorTypeName(type), " ",
                                           ConceptTypeName(conceptType), ")"));
  }
}

}  // namespace economy
