#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/core/backend_core.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"
#include "platform/social/social_directory.h"
#include "platform/social/social_network.h"

namespace social {

// What the local client took, in order.
struct AppEventRecord {
  enum class Kind { kAppEvent, kPurchase };
  Kind kind = Kind::kAppEvent;
  std::string name;  // a purchase: its currency
  std::optional<double> value;  // the value to sum, or a purchase's amount
  Parameters parameters;
};

// An invitation sent through the local network, kept until its recipient
// deletes it.
struct AppRequestRecord {
  std::string id;
  std::string fromId;
  std::string fromName;
  std::string toId;
  std::string data;
  std::string message;
};

// The social network's client of a local run and of tests: initialised from
// the start unless a test says otherwise, it keeps every call it takes.
//
// Its people are the identities of the backend core it is given (the one the
// game backend serves from), or of the directory it is given (that backend
// in another process, perchline-server), so the tokens its logins hand out
// are the ones the backend's social login and account link accept. A login asks `picker`
// which identity logs in (the window's popup); a scripted choice, a cancel
// or an error set by a test goes first; with neither, the first identity.
// Graph queries answer "/me" and "/<id>" (name, and the picture when its
// fields ask for it) and the player's own app requests; a DELETE removes one
// of the player's own requests only.
class LocalSocialNetwork final : public SocialNetwork {
 public:
  using Choice = std::function<void(std::optional<std::string> socialId)>;
  using Picker = std::function<void(const std::vector<cloud::SocialIdentity>& identities, Choice choose)>;

  explicit LocalSocialNetwork(engine::Engine& engine);

  static LocalSocialNetwork& InstallOn(engine::Engine& engine);
  static LocalSocialNetwork* Find(engine::Engine& engine);

  bool IsInitialized() const override { return initialized_; }
  void LogAppEvent(std::string_view name, std::optional<float> valueToSum, const Parameters& parameters) override;
  void LogPurchase(double amount, std::string_view currency, const Parameters& parameters) override;

  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override { ++activations_; }
  bool IsLoggedIn() const override { return token_.has_value(); }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback callback) override;
  void LogOut() override;
  std::optional<AccessToken> CurrentAccessToken() const override { return token_; }
  void API(std::string_view query, HttpMethod method, ResultCallback callback) override;
  void ShareLink(std::string_view contentUrl, std::string_view title, std::string_view description,
                 std::string_view photoUrl, ResultCallback callback) override;
  void AppRequest(std::string_view message, const std::vector<std::string>& to, int maxRecipients,
                  std::string_view data, std::string_view title, ResultCallback callback) override;
  void GetAppLink(ResultCallback callback) override;

  // ---- for the app, tests and the developer tools ----
  void SetBackend(std::shared_ptr<cloud::BackendCore> core);
  // People and tokens kept elsewhere (a server's backend); in place of any
  // core set or to come.
  void SetDirectory(std::unique_ptr<SocialDirectory> directory);
  // Where the backend comes from when none is set, asked at the first call
  // that needs it (the app's embedded backend, opened late).
  void SetBackendSource(std::function<std::shared_ptr<cloud::BackendCore>()> source) {
    backendSource_ = std::move(source);
  }
  cloud::BackendCore* backend();
  void SetPicker(Picker picker) { picker_ = std::move(picker); }
  void SetInitialized(bool initialized) { initialized_ = initialized; }
  // The next login: as this identity, cancelled by the player, or failed.
  void ChooseNextLogin(std::string socialId) { nextChoice_ = std::move(socialId); }
  void CancelNextLogin() { cancelNext_ = true; }
  void FailNextLogin(std::string error) { failNext_ = std::move(error); }
  // Logged in at once (the network remembered the player from an earlier
  // run); false for an unknown identity or with no core in this process.
  bool LogInAs(const std::string& socialId);
  void SetAppLink(std::string url) { appLink_ = std::move(url); }
  // Offline, latency and a failure of the next call (its message is the
  // answer's error text).
  device::ServiceKnobs& knobs() { return knobs_; }

  const std::vector<AppEventRecord>& records() const { return records_; }
  const std::vector<AppRequestRecord>& appRequests() const { return requests_; }
  int Count(std::string_view name) const;
  int logins() const { return logins_; }
  int activations() const { return activations_; }
  const std::vector<std::string>& lastPermissions() const { return lastPermissions_; }

 private:
  // The error every call that needs the network starts with.
  std::optional<std::string> CallError();
  SocialDirectory* directory();
  void Answer(ResultCallback callback, std::function<Result()> make);
  // As Answer, for an answer that needs the directory first.
  void AnswerLater(ResultCallback callback, std::function<void(ResultCallback)> make);
  void FinishLogin(std::optional<std::string> socialId, std::vector<std::string> permissions, ResultCallback callback);
  void Graph(const std::string& query, HttpMethod method, ResultCallback callback);
  Result SendRequests(const cloud::SocialIdentity& me, const std::string& message, const std::vector<std::string>& to,
                      int maxRecipients, const std::string& data);
  Result GraphAs(const cloud::SocialIdentity& me, const std::string& path, bool picture, HttpMethod method);

  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  std::shared_ptr<cloud::BackendCore> core_;
  // Without core_: the people and tokens of another process's backend.
  std::unique_ptr<SocialDirectory> directory_;
  std::function<std::shared_ptr<cloud::BackendCore>()> backendSource_;
  Picker picker_;
  bool initialized_ = true;
  std::optional<AccessToken> token_;
  std::optional<std::string> nextChoice_;
  bool cancelNext_ = false;
  std::optional<std::string> failNext_;
  std::string appLink_;
  std::vector<AppEventRecord> records_;
  std::vector<AppRequestRecord> requests_;
  std::vector<std::string> lastPermissions_;
  int nextRequest_ = 1;
  int logins_ = 0;
  int activations_ = 0;
};

}  // namespace social
