#include "economy/rewards/gift_database.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/engine.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

using Range = std::pair<int, int>;

bool InRanges(GiftType kind, std::initializer_list<Range> ranges) {
  const int value = static_cast<int>(kind);
  return std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) { return value >= r.first && value <= r.second; });
}

// The branch-skin and theme kinds: the first sets in order, then the kinds
// of later sets, scattered among the other rewards.
bool IsBranchKind(GiftType kind) {
  return InRanges(kind, {{25, 35}, {66, 71}, {81, 81}, {84, 87}, {95, 95}, {111, 123}, {141, 142}, {220, 220},
                         {223, 223}, {226, 226}, {229, 229}, {235, 239}, {247, 247}, {250, 250}});
}

bool IsThemeKind(GiftType kind) {
  return InRanges(kind, {{36, 46}, {72, 77}, {80, 80}, {88, 91}, {94, 94}, {124, 136}, {139, 140}, {219, 219},
                         {222, 222}, {225, 225}, {228, 228}, {240, 244}, {246, 246}, {249, 249}});
}

// The first look of each bird, the one it starts in.
bool IsDefaultSkinKind(GiftType kind) {
  const int value = static_cast<int>(kind);
  return value >= 5 && value <= 14;
}

// The named bird skins and the look each one is.
struct NamedSkin {
  GiftType kind;
  int idBird;
  int idSkin;
};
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
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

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
  Erase(name, word);
  Erase(name, "Christmas");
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
  if (fresh) {
    ids.push_back(id);
    (profile.*setCurrent)(id);
  }
  (profile.*setOwned)(shell::WriteJsonList(ids));
}

}  // namespace

GiftDatabase::GiftDatabase() {
  giftList[GiftType::Coin] = Gift{"icon_coin", ""};
  giftList[GiftType::Gem] = Gift{"icon_gem", ""};
  giftList[GiftType::RandomSkin] = Gift{"icon_gift", ""};
}

GiftDatabase& GiftDatabase::Of(engine::Engine& engine) {
  if (auto* table = dynamic_cast<GiftDatabase*>(shell::GiftCatalog::Of(engine))) return *table;
  auto table = std::make_shared<GiftDatabase>();
  GiftDatabase& ref = *table;
  shell::GiftCatalog::Install(engine, std::move(table));
  return ref;
}

GiftDatabase& GiftDatabase::Current() { return Of(engine::Engine::Current()); }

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

std::optional<std::string> GiftDatabase::IconOf(GiftType type) const {
  const Gift* gift = GetGift(type);
  if (!gift) return std::nullopt;
  return gift->getGiftSprite();
}

std::string GiftDatabase::AnimOf(GiftType type) const { return GetAnimItem(type); }

std::optional<BirdSkin> GiftDatabase::BirdSkinOf(GiftType kind) {
  const int value = static_cast<int>(kind);
  if (IsDefaultSkinKind(kind)) return BirdSkin(value - 4, 0);
  if (value >= 15 && value <= 24) return BirdSkin(value - 14, 1);
  for (const NamedSkin& named : kNamedSkins) {
    if (named.kind == kind) return BirdSkin(named.idBird, named.idSkin);
  }
  return std::nullopt;
}

std::optional<int> GiftDatabase::BranchIdOf(GiftType kind) {
  if (!IsBranchKind(kind)) return std::nullopt;
  return SetIdOf(kind, "Branch");
}

std::optional<int> GiftDatabase::ThemeIdOf(GiftType kind) {
  if (!IsThemeKind(kind)) return std::nullopt;
  return SetIdOf(kind, "Theme");
}

void GiftDatabase::Claim(GiftType giftType, int amount, Reason /*reason*/, bool /*isSaveData*/) {
  shell::UseProfile profile = shell::UseProfile::Current();
  switch (giftType) {
    case GiftType::Coin:
      profile.SetCoin(profile.Coin() + amount);
      return;
    case GiftType::Gem:
      profile.SetGem(profile.Gem() + amount);
      return;
    default:
      break;
  }
  if (std::optional<BirdSkin> skin = BirdSkinOf(giftType)) {
    if (IsDefaultSkinKind(giftType)) {
      ClaimDefaultSkin(*skin);
    } else {
      ClaimSkin(*skin);
    }
  } else if (std::optional<int> branch = BranchIdOf(giftType)) {
    ClaimBranch(*branch);
  } else if (std::optional<int> theme = ThemeIdOf(giftType)) {
    ClaimTheme(*theme);
  } else {
    return;
  }
  skinsChanged.OnNext(giftType);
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
  if (!Contains(owned, skin)) owned.push_back(skin);
  // Worn in place of that bird's skin; a bird wearing nothing yet keeps it so.
  const auto same =
      std::find_if(equipped.begin(), equipped.end(), [&](const BirdSkin& entry) { return entry.idBird == skin.idBird; });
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

}  // namespace economy
