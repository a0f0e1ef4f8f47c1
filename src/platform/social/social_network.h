#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace social {

using Parameters = std::map<std::string, std::string>;

// One answer of the social network: an error text (empty when it went
// well), the cancelled flag (the player closed the dialog), the reply's JSON
// text and its top-level text members ("user_id" of a login, "url" of an
// app link).
struct Result {
  std::string error;
  bool cancelled = false;
  std::string rawResult;
  Parameters resultDictionary;
};
using ResultCallback = std::function<void(const Result&)>;

// The token of the logged-in player: what the game backend takes as proof
// of the identity.
struct AccessToken {
  std::string tokenString;
  std::string userId;
  std::vector<std::string> permissions;
};

enum class HttpMethod { kGet, kPost, kDelete };

// The social network's client: app events and purchases (fire and forget;
// one made before the client is initialised is dropped), the login with
// read permissions and its access token, graph queries, the link share,
// app requests and the app link the game was opened by.
//
// Every answer comes once, on the main thread, later than the call.
//
// Access: one per engine, `SocialNetwork::Of(engine)` (the local one, made on
// first use, destroyed with the engine); tests put another in its place with
// `Install`. Main thread only.
class SocialNetwork {
 public:
  virtual ~SocialNetwork() = default;

  virtual bool IsInitialized() const = 0;
  virtual void LogAppEvent(std::string_view name, std::optional<float> valueToSum, const Parameters& parameters) = 0;
  virtual void LogPurchase(double amount, std::string_view currency, const Parameters& parameters) = 0;

  // Starts the client; onInitComplete runs once it has answered (look at
  // IsInitialized for the outcome).
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback callback) = 0;
  virtual void LogOut() = 0;
  // Nothing while logged out.
  virtual std::optional<AccessToken> CurrentAccessToken() const = 0;
  // A graph query: a path with an optional "?fields=..." query.
  virtual void API(std::string_view query, HttpMethod method, ResultCallback callback) = 0;
  virtual void ShareLink(std::string_view contentUrl, std::string_view title, std::string_view description,
                         std::string_view photoUrl, ResultCallback callback) = 0;
  // Invitations to the game; an empty `to` lets the player pick.
  virtual void AppRequest(std::string_view message, const std::vector<std::string>& to, int maxRecipients,
                          std::string_view data, std::string_view title, ResultCallback callback) = 0;
  // The link the game was opened by, in "url" (empty when none).
  virtual void GetAppLink(ResultCallback callback) = 0;

  static SocialNetwork& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<SocialNetwork> network);
};

}  // namespace social
