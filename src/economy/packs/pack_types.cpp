/*
 * Converts the two pack enums to and from the text that names them, using one static table per
 * enum. Both directions scan the same table from the top and stop at the first match, so a name
 * and its value cannot drift apart. Nothing is cached or changed at run time, and no call has to
 * come before another. The two enums differ in how they treat a value without an entry: TypeBuy
 * gives empty text, while TypePackIAP gives its number as text. Text without an entry gives
 * nullopt for both.
 */
#include "economy/packs/pack_types.h"

#include <utility>

namespace economy {
namespace {

// Each entry names its enumerator outright, so the order of the rows need not follow the numbering
// of the enum. A TypeBuy value added to the enum needs a row here too: without one TypeBuyName
// returns empty text for it and TypeBuyFromName can never produce it. The texts are literals with
// static storage, which is what lets TypeBuyName hand out views of them.
constexpr std::pair<TypeBuy, std::string_view> kTypeBuyNames[] = {
    {TypeBuy::Inapp, "Inapp"},     {TypeBuy::Gem, "Gem"},         {TypeBuy::Video, "Video"},
    {TypeBuy::Coin, "Coin"},       {TypeBuy::Free, "Free"},       {TypeBuy::Event, "Event"},
    {TypeBuy::Limited, "Limited"}, {TypeBuy::SpecialVideo, "SpecialVideo"},
};

// Each text repeats its enumerator letter for letter, including spellings such as
// "BracnhRomePack", "BranchChrismasSantaPack" and "NederlandPackPack". The text is what
// TypePackIAPFromName accepts, so editing one changes which input is recognised, even though the
// enum itself stays the same. A renamed enumerator does not rename its text: the two are separate
// tokens and have to be changed together if they are to stay equal. The skin, branch and theme of
// one set may stand far apart in the list, as lookup uses no grouping.
constexpr std::pair<TypePackIAP, std::string_view> kPackNames[] = {
    {TypePackIAP::BirdSkin_1_0_Pack, "BirdSkin_1_0_Pack"},
    {TypePackIAP::BirdSkin_2_0_Pack, "BirdSkin_2_0_Pack"},
    {TypePackIAP::BirdSkin_3_0_Pack, "BirdSkin_3_0_Pack"},
    {TypePackIAP::BirdSkin_4_0_Pack, "BirdSkin_4_0_Pack"},
    {TypePackIAP::BirdSkin_5_0_Pack, "BirdSkin_5_0_Pack"},
    {TypePackIAP::BirdSkin_6_0_Pack, "BirdSkin_6_0_Pack"},
    {TypePackIAP::BirdSkin_7_0_Pack, "BirdSkin_7_0_Pack"},
    {TypePackIAP::BirdSkin_8_0_Pack, "BirdSkin_8_0_Pack"},
    {TypePackIAP::BirdSkin_9_0_Pack, "BirdSkin_9_0_Pack"},
    {TypePackIAP::BirdSkin_10_0_Pack, "BirdSkin_10_0_Pack"},
    {TypePackIAP::BirdSkin_1_1_Pack, "BirdSkin_1_1_Pack"},
    {TypePackIAP::BirdSkin_2_1_Pack, "BirdSkin_2_1_Pack"},
    {TypePackIAP::BirdSkin_3_1_Pack, "BirdSkin_3_1_Pack"},
    {TypePackIAP::BirdSkin_4_1_Pack, "BirdSkin_4_1_Pack"},
    {TypePackIAP::BirdSkin_5_1_Pack, "BirdSkin_5_1_Pack"},
    {TypePackIAP::BirdSkin_6_1_Pack, "BirdSkin_6_1_Pack"},
    {TypePackIAP::BirdSkin_7_1_Pack, "BirdSkin_7_1_Pack"},
    {TypePackIAP::BirdSkin_8_1_Pack, "BirdSkin_8_1_Pack"},
    {TypePackIAP::BirdSkin_9_1_Pack, "BirdSkin_9_1_Pack"},
    {TypePackIAP::BirdSkin_10_1_Pack, "BirdSkin_10_1_Pack"},
    {TypePackIAP::DefaultBranchPack, "DefaultBranchPack"},
    {TypePackIAP::ParkBranchPack, "ParkBranchPack"},
    {TypePackIAP::MoonlightBranchPack, "MoonlightBranchPack"},
    {TypePackIAP::GreeceBranchPack, "GreeceBranchPack"},
    {TypePackIAP::AutumnBranchPack, "AutumnBranchPack"},
    {TypePackIAP::ChinaBranchPack, "ChinaBranchPack"},
    {TypePackIAP::NederlandPackPack, "NederlandPackPack"},
    {TypePackIAP::SummerBranchPack, "SummerBranchPack"},
    {TypePackIAP::SpringBranchPack, "SpringBranchPack"},
    {TypePackIAP::WinterBranchPack, "WinterBranchPack"},
    {TypePackIAP::DesertBranchPack, "DesertBranchPack"},
    {TypePackIAP::DefaultThemePack, "DefaultThemePack"},
    {TypePackIAP::AutumnThemePack, "AutumnThemePack"},
    {TypePackIAP::ParkThemePack, "ParkThemePack"},
    {TypePackIAP::GreeceThemePack, "GreeceThemePack"},
    {TypePackIAP::NederlandThemePack, "NederlandThemePack"},
    {TypePackIAP::MoonlightThemePack, "MoonlightThemePack"},
    {TypePackIAP::DesertThemePack, "DesertThemePack"},
    {TypePackIAP::SpringThemePack, "SpringThemePack"},
    {TypePackIAP::SummerThemePack, "SummerThemePack"},
    {TypePackIAP::ChinaThemePack, "ChinaThemePack"},
    {TypePackIAP::WinterThemePack, "WinterThemePack"},
    {TypePackIAP::BirdSkinIronManPack, "BirdSkinIronManPack"},
    {TypePackIAP::BirdSkinCaptainPack, "BirdSkinCaptainPack"},
    {TypePackIAP::BirdSkinDrStrangePack, "BirdSkinDrStrangePack"},
    {TypePackIAP::BirdSkinLokiPack, "BirdSkinLokiPack"},
    {TypePackIAP::BirdSkinBatmanPack, "BirdSkinBatmanPack"},
    {TypePackIAP::BirdSkinAquaPack, "BirdSkinAquaPack"},
    {TypePackIAP::BirdSkinKestlePack, "BirdSkinKestlePack"},
    {TypePackIAP::BirdSkinFlashPack, "BirdSkinFlashPack"},
    {TypePackIAP::BirdSkinGwenpoolPack, "BirdSkinGwenpoolPack"},
    {TypePackIAP::BirdSkinJokerPack, "BirdSkinJokerPack"},
    {TypePackIAP::CyberpunkBranchPack, "CyberpunkBranchPack"},
    {TypePackIAP::AquaBranchPack, "AquaBranchPack"},
    {TypePackIAP::DrStrangeBranchPack, "DrStrangeBranchPack"},
    {TypePackIAP::AsgardBranchPack, "AsgardBranchPack"},
    {TypePackIAP::BatmanBranchPack, "BatmanBranchPack"},
    {TypePackIAP::StarkTowerBranchPack, "StarkTowerBranchPack"},
    {TypePackIAP::CyberpunkThemePack, "CyberpunkThemePack"},
    {TypePackIAP::AquaThemePack, "AquaThemePack"},
    {TypePackIAP::DrStrangeThemePack, "DrStrangeThemePack"},
    {TypePackIAP::AsgardThemePack, "AsgardThemePack"},
    {TypePackIAP::BatmanThemePack, "BatmanThemePack"},
    {TypePackIAP::StarkTowerThemePack, "StarkTowerThemePack"},
    {TypePackIAP::EventThemePack, "EventThemePack"},
    {TypePackIAP::BranchSkin_11_Pack, "BranchSkin_11_Pack"},
    {TypePackIAP::BirdSkin_2_2_Pack, "BirdSkin_2_2_Pack"},
    {TypePackIAP::BranchKestlePack, "BranchKestlePack"},
    {TypePackIAP::BranchFlashPack, "BranchFlashPack"},
    {TypePackIAP::BranchJokerPack, "BranchJokerPack"},
    {TypePackIAP::BranchGwenpoolPack, "BranchGwenpoolPack"},
    {TypePackIAP::ThemeKestlePack, "ThemeKestlePack"},
    {TypePackIAP::ThemeFlashPack, "ThemeFlashPack"},
    {TypePackIAP::ThemeJokerPack, "ThemeJokerPack"},
    {TypePackIAP::ThemeGwenpoolPack, "ThemeGwenpoolPack"},
    {TypePackIAP::BirdSkin_8_3_Pack, "BirdSkin_8_3_Pack"},
    {TypePackIAP::Event2ThemePack, "Event2ThemePack"},
    {TypePackIAP::BranchSkin_12_Pack, "BranchSkin_12_Pack"},
    {TypePackIAP::BirdSkinRainbowPack, "BirdSkinRainbowPack"},
    {TypePackIAP::BirdSkinMagicianPack, "BirdSkinMagicianPack"},
    {TypePackIAP::BirdSkinMarioPack, "BirdSkinMarioPack"},
    {TypePackIAP::BirdSkinVikingPack, "BirdSkinVikingPack"},
    {TypePackIAP::BirdSkinCowboyPack, "BirdSkinCowboyPack"},
    {TypePackIAP::BirdSkinDungeonPack, "BirdSkinDungeonPack"},
    {TypePackIAP::BirdSkinDragonPack, "BirdSkinDragonPack"},
    {TypePackIAP::BirdSkinChefPack, "BirdSkinChefPack"},
    {TypePackIAP::BirdSkinGhostPack, "BirdSkinGhostPack"},
    {TypePackIAP::BirdSkinMarocPack, "BirdSkinMarocPack"},
    {TypePackIAP::BirdSkinChina_2Pack, "BirdSkinChina_2Pack"},
    {TypePackIAP::BirdSkinEgyptPack, "BirdSkinEgyptPack"},
    {TypePackIAP::BirdSkinRomePack, "BirdSkinRomePack"},
    {TypePackIAP::BranchRainbowPack, "BranchRainbowPack"},
    {TypePackIAP::BranchMagicianPack, "BranchMagicianPack"},
    {TypePackIAP::BranchMarioPack, "BranchMarioPack"},
    {TypePackIAP::BranchVikingPack, "BranchVikingPack"},
    {TypePackIAP::BranchCowboyPack, "BranchCowboyPack"},
    {TypePackIAP::BranchDungeonPack, "BranchDungeonPack"},
    {TypePackIAP::BranchDragonPack, "BranchDragonPack"},
    {TypePackIAP::BranchChefPack, "BranchChefPack"},
    {TypePackIAP::BranchGhostPack, "BranchGhostPack"},
    {TypePackIAP::BranchMarocPack, "BranchMarocPack"},
    {TypePackIAP::BranchChina_2Pack, "BranchChina_2Pack"},
    {TypePackIAP::BranchEgyptPack, "BranchEgyptPack"},
    {TypePackIAP::BracnhRomePack, "BracnhRomePack"},
    {TypePackIAP::ThemeRainbowPack, "ThemeRainbowPack"},
    {TypePackIAP::ThemeMagicianPack, "ThemeMagicianPack"},
    {TypePackIAP::ThemeMarioPack, "ThemeMarioPack"},
    {TypePackIAP::ThemeVikingPack, "ThemeVikingPack"},
    {TypePackIAP::ThemeCowboyPack, "ThemeCowboyPack"},
    {TypePackIAP::ThemeDungeonPack, "ThemeDungeonPack"},
    {TypePackIAP::ThemeDragonPack, "ThemeDragonPack"},
    {TypePackIAP::ThemeChefPack, "ThemeChefPack"},
    {TypePackIAP::ThemeGhostPack, "ThemeGhostPack"},
    {TypePackIAP::ThemeMarocPack, "ThemeMarocPack"},
    {TypePackIAP::ThemeChina_2Pack, "ThemeChina_2Pack"},
    {TypePackIAP::ThemeEgyptPack, "ThemeEgyptPack"},
    {TypePackIAP::ThemeRomePack, "ThemeRomePack"},
    {TypePackIAP::BirdSkinWitchPack, "BirdSkinWitchPack"},
    {TypePackIAP::BirdSkinDraculaPack, "BirdSkinDraculaPack"},
    {TypePackIAP::ThemeWitchPack, "ThemeWitchPack"},
    {TypePackIAP::ThemeDraculaPack, "ThemeDraculaPack"},
    {TypePackIAP::BranchWitchPack, "BranchWitchPack"},
    {TypePackIAP::BranchDraculaPack, "BranchDraculaPack"},
    {TypePackIAP::BirdSkinShoppingGirlPack, "BirdSkinShoppingGirlPack"},
    {TypePackIAP::ThemeShoppingGirlPack, "ThemeShoppingGirlPack"},
    {TypePackIAP::BranchShoppingGirlPack, "BranchShoppingGirlPack"},
    {TypePackIAP::BirdSkinChristmasSantaPack, "BirdSkinChristmasSantaPack"},
    {TypePackIAP::ThemeChristmasSantaPack, "ThemeChristmasSantaPack"},
    {TypePackIAP::BranchChrismasSantaPack, "BranchChrismasSantaPack"},
    {TypePackIAP::BirdSkinChristmasReindeerPack, "BirdSkinChristmasReindeerPack"},
    {TypePackIAP::ThemeChristmasReindeerPack, "ThemeChristmasReindeerPack"},
    {TypePackIAP::BranchChristmasReindeerPack, "BranchChristmasReindeerPack"},
    {TypePackIAP::BirdSkinChristmasElfPack, "BirdSkinChristmasElfPack"},
    {TypePackIAP::ThemeChristmasElfPack, "ThemeChristmasElfPack"},
    {TypePackIAP::BranchChristmasElfPack, "BranchChristmasElfPack"},
    {TypePackIAP::BirdSkinFireFighterPack, "BirdSkinFireFighterPack"},
    {TypePackIAP::BirdSkinPolicePack, "BirdSkinPolicePack"},
    {TypePackIAP::BirdSkinMatadorPack, "BirdSkinMatadorPack"},
    {TypePackIAP::BirdSkinMechanicPack, "BirdSkinMechanicPack"},
    {TypePackIAP::BirdSkinDeathPack, "BirdSkinDeathPack"},
    {TypePackIAP::BranchFireFighterPack, "BranchFireFighterPack"},
    {TypePackIAP::BranchPolicePack, "BranchPolicePack"},
    {TypePackIAP::BranchMatadorPack, "BranchMatadorPack"},
    {TypePackIAP::BranchMechanicPack, "BranchMechanicPack"},
    {TypePackIAP::BranchDeathPack, "BranchDeathPack"},
    {TypePackIAP::ThemeFireFighterPack, "ThemeFireFighterPack"},
    {TypePackIAP::ThemePolicePack, "ThemePolicePack"},
    {TypePackIAP::ThemeMatadorPack, "ThemeMatadorPack"},
    {TypePackIAP::ThemeMechanicPack, "ThemeMechanicPack"},
    {TypePackIAP::ThemeDeathPack, "ThemeDeathPack"},
    {TypePackIAP::BirdSkinAstronautPack, "BirdSkinAstronautPack"},
    {TypePackIAP::BranchAstronautPack, "BranchAstronautPack"},
    {TypePackIAP::BirdSkinPiratePack, "BirdSkinPiratePack"},
    {TypePackIAP::ThemePiratePack, "ThemePiratePack"},
    {TypePackIAP::BranchPiratePack, "BranchPiratePack"},
    {TypePackIAP::ThemeAstronautPack, "ThemeAstronautPack"},
};

}  // namespace

// The returned view points into the static table, so it stays valid for the whole run and the
// caller has nothing to free or copy. For example, TypeBuy::Gem passes the Inapp row, matches the
// second one and yields "Gem".
std::string_view TypeBuyName(TypeBuy type) {
  for (const auto& [value, name] : kTypeBuyNames) {
    // Values are unique in the table, so stopping at the first match gives the same answer as a
    // full scan.
    if (value == type) return name;
  }
  // A number cast to TypeBuy that has no row ends here. The empty view cannot be mistaken for a
  // real name, because no row has empty text, and passing it back to TypeBuyFromName gives
  // nullopt.
  return {};
}

// Inverse of TypeBuyName over the same rows, so each listed value survives a round trip through
// its text. The optional keeps unknown text apart from every real kind of purchase, and the caller
// has to decide what a miss means.
std::optional<TypeBuy> TypeBuyFromName(std::string_view name) {
  for (const auto& [value, text] : kTypeBuyNames) {
    // The comparison covers the full length and is case-sensitive: "Video" does not match the
    // "SpecialVideo" row, and "gem" matches nothing. Surrounding spaces are not trimmed either.
    if (text == name) return value;
  }
  return std::nullopt;
}

// Returns an owning string rather than a view, unlike TypeBuyName, because the fallback text is
// built during the call and has no static storage to point into.
std::string TypePackIAPName(TypePackIAP type) {
  for (const auto& [value, name] : kPackNames) {
    // The explicit std::string is needed, since a string_view does not convert to a string
    // implicitly. Each successful call therefore makes its own copy of the name.
    if (value == type) return std::string(name);
  }
  // A value without a row is still told apart from others in the output: a value of 100000, if no
  // row had it, would give "100000". The cast is required because to_string has no overload for a
  // scoped enum.
  return std::to_string(static_cast<int32_t>(type));
}

// Reads back only the names in the table. The digits that TypePackIAPName produces for an unlisted
// value are not parsed here, so such a value does not survive a round trip, and a caller storing
// these names has to expect nullopt for it.
std::optional<TypePackIAP> TypePackIAPFromName(std::string_view name) {
  for (const auto& [value, text] : kPackNames) {
    // The scan is linear over the whole pack list and compares text on each row, with the same
    // exact, case-sensitive match as TypeBuyFromName. A name near the end, such as
    // "ThemeAstronautPack", costs a pass over nearly all rows.
    if (text == name) return value;
  }
  // Reached for empty text, for digits and for any name the table does not hold.
  return std::nullopt;
}

}  // namespace economy
