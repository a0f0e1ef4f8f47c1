#pragma once

#include <string_view>

namespace shell {

// Static product settings. The version values are build settings; the links
// and hosts are settings of this product, kept here so that one place names
// them.
struct Config {
  Config() = delete;

  static constexpr int versionCode = 1;
  static constexpr std::string_view versionName = "1.0.0";

  // The store's package identifier of the app: every product id is it, a
  // dot and the pack's short id.
  static constexpr std::string_view StorePackageId = "com.perchline.game";
  // The game's page in the store (the update prompt and the rate popups).
  static constexpr std::string_view OPEN_LINK_RATE = "https://store.perchline.example/app/perchline";
  static constexpr std::string_view IdFanPage = "perchline.game";
  static constexpr std::string_view IdGroup = "perchline.players";
  static constexpr std::string_view LinkMoreGame = "https://perchline.example/games";
  static constexpr std::string_view LinkPolicy = "https://perchline.example/privacy";
  static constexpr std::string_view LinkTermOfSerice = "https://perchline.example/terms";
  // The social network's app opens a group or a page from these links (the
  // id follows the prefix); the web addresses serve players without the app.
  static constexpr std::string_view LinkAppGroupPrefix = "fb://group/";
  static constexpr std::string_view LinkAppPagePrefix = "fb://page/";
  static constexpr std::string_view LinkWebGroupPrefix = "https://community.perchline.example/groups/";
  static constexpr std::string_view LinkWebPagePrefix = "https://community.perchline.example/pages/";
  // Avatar addresses that contain this fragment name a built-in avatar.
  static constexpr std::string_view Link_Avatar_Save = "Perchline/avatar";
  // Flag pictures: "{0}" stands for the two-letter country code.
  static constexpr std::string_view FLAG_API = "https://flags.perchline.example/w80/{0}.png";
  // The backend store that holds the title configuration.
  static constexpr std::string_view StoreIDPlayFab = "Config";
  // The "ad_platform" parameter of ad-impression analytics events.
  static constexpr std::string_view AD_PLATFORM = "ironSource";

  // The IP-information service of the update prompt: a JSON object with a
  // "country" field. HTTPS, so nobody on the way can pick the player's country.
  static constexpr std::string_view IP_INFO_URL = "https://ipinfo.io/json";
  // The social network's picture endpoint ("/{id}/picture?type=large").
  static constexpr std::string_view SOCIAL_GRAPH_HOST = "https://graph.facebook.com";

  // Nothing reads these two; they are kept for the data they describe.
  static int VersionCodeAll() { return versionCode / 100; }
  // The version code of the first install: stored (raw, not flushed) when
  // missing or 0, then returned.
  static int VersionFirstInstall();
};

}  // namespace shell
