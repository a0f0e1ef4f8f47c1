#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/core/cloud_types.h"

namespace cloud {
class BackendCore;
}
namespace engine {
class Engine;
}

namespace social {

// Where the local social network keeps its people and the tokens it hands
// out: the backend core in this process, or the one perchline-server serves
// (so the tokens are the ones that backend's social login accepts).
//
// Each answer comes once, with the value or the error text; the in-process
// one answers before the call returns, the server's later on the main
// thread. Dropping the directory drops the answers still to come.
class SocialDirectory {
 public:
  template <typename T>
  using Answer = std::function<void(std::optional<T> value, const std::string& error)>;

  virtual ~SocialDirectory() = default;
  // Every identity, in id order.
  virtual void Identities(Answer<std::vector<cloud::SocialIdentity>> done) = 0;
  // A fresh token for a known identity.
  virtual void IssueToken(const std::string& socialId, Answer<std::string> done) = 0;
  // Whose token this is: an error for one never issued or revoked.
  virtual void IdentityOf(const std::string& accessToken, Answer<cloud::SocialIdentity> done) = 0;
  // Fire and forget.
  virtual void Revoke(const std::string& accessToken) = 0;

  static std::unique_ptr<SocialDirectory> OfCore(std::shared_ptr<cloud::BackendCore> core);
};

// The directory of the backend at `serverUrl` (perchline-server), under the
// same address rule as the backend client: plain http for the loopback only.
// Tokens travel in request bodies only, never in an address or a log line.
class HttpSocialDirectory final : public SocialDirectory {
 public:
  HttpSocialDirectory(engine::Engine& engine, std::string serverUrl);
  ~HttpSocialDirectory() override;

  void Identities(Answer<std::vector<cloud::SocialIdentity>> done) override;
  void IssueToken(const std::string& socialId, Answer<std::string> done) override;
  void IdentityOf(const std::string& accessToken, Answer<cloud::SocialIdentity> done) override;
  void Revoke(const std::string& accessToken) override;

 private:
  template <typename Result>
  void Call(std::string_view call, std::string body, std::function<void(const cloud::Reply<Result>&)> done);

  engine::Engine& engine_;
  std::string url_;
  std::string urlProblem_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace social
