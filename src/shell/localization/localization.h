#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/reactive/reactive.h"

namespace engine {
class Engine;
}

namespace shell {

// The languages that ship a table, by the platform's system-language names.
// Matching is exact: "ChineseSimplified" is not "Chinese".
inline constexpr std::array<std::string_view, 15> kSupportedLanguages = {
    "English",  "Arabic",     "Chinese", "French",  "German",  "Indonesian", "Italian",   "Japanese",
    "Korean",   "Portuguese", "Russian", "Spanish", "Thai",    "Turkish",    "Vietnamese",
};
inline constexpr std::string_view kDefaultLanguage = "English";

bool IsSupportedLanguage(std::string_view name);

// Keys of the texts that several features share.
struct LocalizationKey {
  static constexpr std::string_view LOADING = "s_loading";
  static constexpr std::string_view LOWER_NOTIFICATION = "s_notification_lower";
  static constexpr std::string_view CANT_CONNECT_TO_SERVER = "s_cant_connect";
  static constexpr std::string_view CANT_CONNECT_CHECK_INTERNET = "s_cant_connect_check_internet";
  static constexpr std::string_view NOT_ENOUGH_BIRD_CARD = "s_not_enough_card";
  static constexpr std::string_view TIME_LEFT = "s_timeleft";
  static constexpr std::string_view LEVEL = "s_level";
  static constexpr std::string_view RESET_IN = "s_resetin";
  static constexpr std::string_view DEALS = "s_deals";
  static constexpr std::string_view WISH = "s_wish";
  static constexpr std::string_view VERSION = "s_version";
  static constexpr std::string_view USER_ID = "s_userid";
  static constexpr std::string_view FREE_TICKET_IN = "s_free_ticket_in";
  static constexpr std::string_view WAVE = "s_wave";
  static constexpr std::string_view UNLOCK_AT_LEVEL = "s_unlock_at_level";
  static constexpr std::string_view BUY_TO_UNLOCK = "s_buy_to_unlock";
  static constexpr std::string_view COMPLETE = "s_complete";
  static constexpr std::string_view FAILED = "s_failed";
  static constexpr std::string_view NOADS_MOMENT = "s_noads_moment";
  static constexpr std::string_view PLEASE_CONNECT_INTERNET = "s_please_connect_internet";
  static constexpr std::string_view NEED_MORE_COIN = "s_need_more_coin";
  static constexpr std::string_view NEED_MORE_GEM = "s_need_more_gem";
  static constexpr std::string_view DONT_HAVE_ITEM = "s_dont_have_item";
  static constexpr std::string_view DOWNLOAD_FAILED = "s_msg_download_failed";
  static constexpr std::string_view CONNECT_FAILED = "s_msg_connect_failed";
  static constexpr std::string_view PASS_LEVEL = "s_pass_level";
  static constexpr std::string_view THANK_FOR_REVIEW = "s_thank_for_review";
  static constexpr std::string_view TRY_AGAIN = "s_tryagain";
  static constexpr std::string_view PLEASE_ENTER_NAME = "s_please_enter_name";
  static constexpr std::string_view NAME_TAKEN = "s_name_taken";
  static constexpr std::string_view COMING_SOON = "s_comingsoon";
  static constexpr std::string_view FREE_SOCK = "s_free_sock_in";
  static constexpr std::string_view END_IN = "s_end_in";
  static constexpr std::string_view DAYS = "s_days";
  static constexpr std::string_view DAY_HOUR = "s_day_hour";
  static constexpr std::string_view FREE = "s_free";
  static constexpr std::string_view SALE_OFF = "s_sale_off";
  static constexpr std::string_view TURNS_REMAIN = "s_turnsremain";
  static constexpr std::string_view CLAIM_NOW = "s_claimnow";
  static constexpr std::string_view LOCAL = "s_local";
  static constexpr std::string_view SERVER = "s_server";
  static constexpr std::string_view DO_YOU_GET_DATA = "s_do_you_get_data";
  static constexpr std::string_view DO_YOU_SURRENDER = "s_do_you_surrender";
  static constexpr std::string_view LOGIN = "s_login";
  static constexpr std::string_view YES = "s_yes";
  static constexpr std::string_view NO = "s_no";
  static constexpr std::string_view SURRENDER = "s_surrender";
  static constexpr std::string_view SYNC_FAILED = "s_sync_failed";
  static constexpr std::string_view WARNING = "s_warning";
  static constexpr std::string_view CREATE_MATCH_FAILED = "s_create_match_failed";
  static constexpr std::string_view TAP_AGAIN_EXIT = "s_tap_again_exit";
};

// ---- language tables ----
//
// A table is UTF-8 text, one entry per line:
//
//   key<TAB>value
//
// The key runs up to the first tab and may not be empty or hold spaces; the
// value is the rest of the line, where \n stands for a line break, \t for a
// tab and \\ for a backslash (any other backslash pair is an error). Blank
// lines and lines starting with '#' are skipped; a leading byte-order mark
// and a '\r' before the line end are ignored. Values may hold rich-text tags
// and the slots {0}, {1}, ... that Format fills.
struct LanguageTable {
  // In file order; a key given twice keeps both here (the later one wins
  // when merged) and is reported in `errors`.
  std::vector<std::pair<std::string, std::string>> entries;
  // One line per problem, with its line number; the good lines still load.
  std::vector<std::string> errors;
};
LanguageTable ParseLanguageTable(std::string_view text);

// ---- text helpers ----

// Puts args[N] in place of each "{N}"; a slot without an argument, and any
// other brace, stays as it is.
std::string FormatText(std::string_view format, const std::vector<std::string>& args);
// The slot numbers used in a text, ascending, each once.
std::vector<int> PlaceholdersOf(std::string_view text);

// Case changes for UTF-8 text in the scripts the tables use (Latin with its
// accents, Vietnamese, Greek, Cyrillic); scripts without case and malformed
// bytes pass through. Rich-text tags ("<color=#FF0000>") are left as written.
std::string ToUpperText(std::string_view text);
std::string ToLowerText(std::string_view text);
// Everything in lower case but the first letter, which is upper case.
std::string FirstUpperText(std::string_view text);

// ---- the module ----

// The texts of the current language, looked up by key. One per engine
// (Localization::Current()), so a test's engine starts with an empty module.
//
// The tables come through a replaceable loader (the language service installs
// its own at start-up); the default loader reads the built-in resource of that
// name. Until a table is loaded, the first lookup loads the default table
// "Localization", which the loader may map to the stored language. Main thread
// only.
class Localization {
 public:
  // The bytes of a table, or nothing when there is none.
  using Loader = std::function<std::optional<std::string>(std::string_view tableName)>;
  static constexpr std::string_view kDefaultTable = "Localization";

  explicit Localization(engine::Engine& engine);
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // The module of the current engine.
  static Localization& Current();

  void SetLoader(Loader loader);
  // Loads a table through the loader and merges it in: its keys replace the
  // ones already held, other keys stay. False (and a log line) when the loader
  // has no such table.
  bool LoadTable(std::string_view tableName);
  // Merges table text as LoadTable does; `source` names it in log lines.
  void MergeTable(std::string_view text, std::string_view source);

  // The current language: the last one set, or, before any, the stored one
  // when it is supported, else English.
  const std::string& language();
  // Makes `name` current and stores it (StringHelper::LANGUAGE, a raw write
  // that never moves the save version). Refuses (false, log line) a name that
  // is not a supported language, so only those are ever stored. Loads nothing:
  // load the language's table first.
  bool SetLanguage(std::string_view name);

  // The text of `key`; a key without a text gives the key itself (logged once
  // per key), an empty key an empty text.
  std::string Get(std::string_view key);
  bool Has(std::string_view key);
  // The text of `key` with its slots filled: Format("s_level", 5).
  template <typename... Args>
  std::string Format(std::string_view key, const Args&... args) {
    return FormatText(Get(key), {ToArgument(args)...});
  }
  size_t size() const { return texts_.size(); }

  // Every shown localised text looks its key up again (after a language
  // change); the texts subscribe while shown.
  void LocalizeAll();
  [[nodiscard]] engine::Subscription OnLocalize(std::function<void()> relocalize);

  template <typename T>
  static std::string ToArgument(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(value));
    } else {
      std::ostringstream out;
      out << value;
      return out.str();
    }
  }

 private:
  void EnsureLoaded();
  std::string StoredLanguage() const;

  engine::Engine& engine_;
  Loader loader_;
  bool loaded_ = false;
  std::optional<std::string> language_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::set<std::string, std::less<>> reportedMissing_;
  engine::Subject<engine::Unit> relocalize_;
};

// Shorthands for the current engine's module.
inline std::string Localize(std::string_view key) { return Localization::Current().Get(key); }
template <typename... Args>
std::string LocalizeFormat(std::string_view key, const Args&... args) {
  return Localization::Current().Format(key, args...);
}

}  // namespace shell
