#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cloud/core/backend_rules.h"
#include "platform/cloud/core/cloud_types.h"

namespace cloud {

// The game backend itself: accounts, user data, statistics and boards,
// profiles, social links, stores and time, in one SQLite file, with the
// rules a real backend enforces. The embedded client (LocalCloudClient) and
// perchline-server both serve the game from it.
//
// Sessions: a login answers a fresh random session ticket, kept in memory
// only (a restart ends every session) and never logged; every other call
// names its session by that ticket and acts for that session's player only.
// A player writes only their own data, statistics and profile. Another
// player's user data is readable only as the public fields of the records
// the rules list; statistics only within the rules' names and bounds.
//
// Every call is one SQLite transaction, committed (WAL, full sync) before it
// answers, so an acknowledged write survives the process being killed.
//
// Thread-safe: calls from any thread are served one at a time.
class BackendCore {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static constexpr const char* kInMemory = ":memory:";
  // Tickets one player may hold at once (one per window); a further login
  // ends the oldest.
  static constexpr size_t kSessionsPerPlayer = 8;

  // The store at `path` (kInMemory for none). A file SQLite finds damaged or
  // not a database is moved aside, under a name no earlier copy holds, and a
  // fresh one started; when it cannot be moved, nothing is started over it
  // and the open fails (`error` says why).
  static std::unique_ptr<BackendCore> Open(const std::string& path, BackendRules rules, std::string& error);
  ~BackendCore();
  BackendCore(const BackendCore&) = delete;
  BackendCore& operator=(const BackendCore&) = delete;

  // The time GetTime answers; the system clock unless set.
  void SetClock(Clock clock);
  const BackendRules& rules() const { return rules_; }

  Reply<LoginResult> LoginWithCustomId(const LoginWithCustomIdRequest& request);
  Reply<LoginResult> LoginWithFacebook(const LoginWithFacebookRequest& request);
  Reply<Empty> LinkFacebookAccount(std::string_view ticket, const LinkFacebookAccountRequest& request);
  // A Google identity, by a code IssueGoogleAuthCode made: linked to the
  // session's account (an account holds one Google identity: linking
  // another replaces it), or logged in to the account that holds it
  // (kAccountNotFound when none does). A code unknown, expired or already
  // used is kInvalidSocialToken; an identity another account holds is
  // kLinkedAccountAlreadyClaimed, and that refusal leaves the code good for
  // the login to that account which may follow. A code is used up by the
  // call that succeeds with it.
  Reply<Empty> LinkGoogleAccount(std::string_view ticket, const LinkGoogleAccountRequest& request);
  Reply<LoginResult> LoginWithGoogleAccount(const LoginWithGoogleAccountRequest& request);
  // A new account under an e-mail address (any case counts as one), a
  // password and a user name, logged in at once.
  Reply<LoginResult> RegisterPlayFabUser(const RegisterPlayFabUserRequest& request);
  Reply<LoginResult> LoginWithEmailAddress(const LoginWithEmailAddressRequest& request);
  Reply<UpdateUserDataResult> UpdateUserData(std::string_view ticket, const UpdateUserDataRequest& request);
  Reply<GetUserDataResult> GetUserData(std::string_view ticket, const GetUserDataRequest& request);
  Reply<UpdatePlayerStatisticsResult> UpdatePlayerStatistics(std::string_view ticket,
                                                             const UpdatePlayerStatisticsRequest& request);
  Reply<GetLeaderboardResult> GetLeaderboard(std::string_view ticket, const GetLeaderboardRequest& request);
  Reply<GetLeaderboardResult> GetLeaderboardAroundPlayer(std::string_view ticket,
                                                         const GetLeaderboardAroundPlayerRequest& request);
  Reply<Empty> UpdateUserTitleDisplayName(std::string_view ticket, const UpdateUserTitleDisplayNameRequest& request);
  Reply<Empty> UpdateAvatarUrl(std::string_view ticket, const UpdateAvatarUrlRequest& request);
  Reply<GetTimeResult> GetTime(std::string_view ticket);
  Reply<GetStoreItemsResult> GetStoreItems(std::string_view ticket, const GetStoreItemsRequest& request);

  // The player a session acts for; empty for a ticket that names none.
  std::string PlayerOf(std::string_view ticket) const;
  // Ends one session (the client logs out or is going away).
  void EndSession(std::string_view ticket);

  // ---- For tools, tests and the stand-ins of other services; never
  // reachable from a client. Each is one transaction; false or empty when
  // the store cannot be written.
  struct SeedPlayer {
    std::string customId;
    std::string displayName;
    std::map<std::string, int32_t> statistics;
  };
  // Accounts (made when the custom id is new) with their names and
  // statistics, the rules' bounds not applied; their player ids, in order.
  std::vector<std::string> AddPlayers(const std::vector<SeedPlayer>& players);
  std::string AddPlayer(const std::string& customId, const std::string& displayName);
  bool SetStatistic(const std::string& playerId, const std::string& statisticName, int32_t value);
  // The custom data (JSON text) of a store item, as an editor changes it on
  // a live backend (the title configuration among them); false when the
  // rules have no such store or item. Not while rules() is being read.
  bool SetItemCustomData(std::string_view catalogVersion, std::string_view storeId, std::string_view itemId,
                         std::string customData);
  // The country the backend would place the player in (two capital letters).
  bool SetCountry(const std::string& playerId, const std::string& countryCode);
  // A token the social network would accept for this identity; only its
  // digest is kept.
  bool AddSocialToken(const std::string& accessToken, const std::string& socialId);
  // The social network's people (the stand-in's identities), added or
  // renamed; all of them in id order.
  bool AddSocialIdentity(const SocialIdentity& identity);
  std::vector<SocialIdentity> SocialIdentities() const;
  // A fresh token for a known identity (empty for an unknown one): what the
  // social network hands its client at a login.
  std::string IssueSocialToken(const std::string& socialId);
  // Whose token this is; nothing for a token no login issued or one revoked.
  std::optional<SocialIdentity> SocialIdentityOf(const std::string& accessToken) const;
  // A log-out: the token is no longer accepted.
  void RevokeSocialToken(const std::string& accessToken);
  // How long a Google sign-in code is good for.
  static constexpr std::chrono::minutes kGoogleAuthCodeLifetime{5};
  // A fresh one-time code for a Google identity (empty for no identity):
  // what the Google sign-in hands the game. Only its digest is kept.
  std::string IssueGoogleAuthCode(const std::string& googleId);

 private:
  class Database;
  struct Board;
  BackendCore(std::unique_ptr<Database> db, BackendRules rules);

  // The player of a session, or the error a call without one answers.
  Reply<std::string> Session(std::string_view ticket) const;
  Reply<LoginResult> StartSession(LoginResult result);
  int64_t ClockMs() const;
  // The Google identity a code was issued for, within a transaction the
  // caller holds; expired codes are dropped first.
  Reply<std::string> GoogleIdentityOf(const std::string& serverAuthCode);
  bool UseGoogleAuthCode(const std::string& serverAuthCode);
  Board* BoardOf(const std::string& statisticName, CloudError& error);
  void ForgetBoards();
  Reply<GetLeaderboardResult> Rows(const Board& board, size_t start, size_t count,
                                   const std::optional<ProfileConstraints>& constraints);

  mutable std::mutex mutex_;
  std::unique_ptr<Database> db_;
  BackendRules rules_;
  Clock clock_;
  std::unordered_map<std::string, std::string> sessions_;
  std::unordered_map<std::string, std::vector<std::string>> ticketsOf_;
  std::map<std::string, std::unique_ptr<Board>, std::less<>> boards_;
  int64_t boardsVersion_ = -1;
};

}  // namespace cloud
