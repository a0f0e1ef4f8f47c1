/*
 * Answers questions about social identities and their tokens in two ways: directly from a backend
 * core in this process, or by posting JSON to a server. The HTTP methods all go through Call,
 * which sends the body and turns the response into a typed Reply; each method then maps that to a
 * value or an error text. A rejected server address does not stop construction: it is kept as a
 * text and reported on every call. Answers are dropped once the directory is gone, by way of a
 * shared alive flag.
 */
#include "platform/social/social_directory.h"

#include <utility>

#include "platform/cloud/core/backend_core.h"
#include "platform/cloud/core/wire.h"
#include "platform/cloud/http_answer.h"
#include "platform/cloud/http_cloud_client.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/net/http_client.h"

namespace social {
namespace {

namespace wire = cloud::wire;

// Runs done inside the call, so a caller must be ready for its callback before the method returns.
// The shared_ptr keeps the core alive as long as the directory.
class CoreDirectory final : public SocialDirectory {
 public:
  explicit CoreDirectory(std::shared_ptr<cloud::BackendCore> core) : core_(std::move(core)) {}

  void Identities(Answer<std::vector<cloud::SocialIdentity>> done) override { done(core_->SocialIdentities(), {}); }
  void IssueToken(const std::string& socialId, Answer<std::string> done) override {
    std::string token = core_->IssueSocialToken(socialId);
    // An empty token is how an id without an identity shows up here, so it becomes an error.
    if (token.empty()) {
      done(std::nullopt, "Unknown identity");
    } else {
      done(std::move(token), {});
    }
  }
  void IdentityOf(const std::string& accessToken, Answer<cloud::SocialIdentity> done) override {
    std::optional<cloud::SocialIdentity> who = core_->SocialIdentityOf(accessToken);
    const std::string error = who ? std::string() : std::string("The access token is not valid");
    done(std::move(who), error);
  }
  void Revoke(const std::string& accessToken) override { core_->RevokeSocialToken(accessToken); }

 private:
  std::shared_ptr<cloud::BackendCore> core_;
};

}  // namespace

std::unique_ptr<SocialDirectory> SocialDirectory::OfCore(std::shared_ptr<cloud::BackendCore> core) {
  // A null core gives a null directory, so the caller has to check the result.
  if (!core) return nullptr;
  return std::make_unique<CoreDirectory>(std::move(core));
}

HttpSocialDirectory::HttpSocialDirectory(engine::Engine& engine, std::string serverUrl) : engine_(engine) {
  // When the address is refused, url_ stays empty and urlProblem_ explains why; Call tests for the
  // empty url_.
  if (std::optional<std::string> checked = cloud::HttpCloudClient::CheckServerUrl(serverUrl, &urlProblem_)) {
    url_ = std::move(*checked);
  }
}

// Callbacks still waiting hold alive_ only weakly and need it both present and true, so none of
// them calls done after this.
HttpSocialDirectory::~HttpSocialDirectory() { *alive_ = false; }

template <typename Result>
void HttpSocialDirectory::Call(std::string_view call, std::string body,
                               std::function<void(const cloud::Reply<Result>&)> done) {
  if (url_.empty()) {
    // Later, as every answer of the server would come.
    std::weak_ptr<bool> alive = alive_;
    // The error is built now and captured by value, because the posted task runs after this frame
    // has ended.
    const cloud::CloudError error{cloud::ErrorCode::kConnectionError, "No server to call: " + urlProblem_};
    engine_.scheduler().Post([alive, error, done = std::move(done)] {
      if (auto live = alive.lock(); live && *live) done(cloud::Reply<Result>::Fail(error));
    });
    return;
  }
  net::HttpOptions options;
  options.connectTimeoutSeconds = 5;
  options.timeoutSeconds = cloud::HttpCloudClient::kTimeoutSeconds;
  // 4u << 20 is 4 * 1048576 = 4194304 bytes, the limit for a response body.
  options.maxBodyBytes = 4u << 20;
  std::weak_ptr<bool> alive = alive_;
  net::HttpClient::Of(engine_).Post(
      url_ + std::string(wire::kSocialPathPrefix) + std::string(call), std::move(body),
      {"Content-Type: application/json"},
      [alive, done = std::move(done)](const net::HttpResponse& response) {
        if (auto live = alive.lock(); live && *live) done(cloud::ReadHttpAnswer<Result>(response, "The social network"));
      },
      options);
}

void HttpSocialDirectory::Identities(Answer<std::vector<cloud::SocialIdentity>> done) {
  Call<cloud::SocialIdentitiesResult>(wire::kSocialIdentities, "{}",
                                      [done = std::move(done)](const cloud::Reply<cloud::SocialIdentitiesResult>& r) {
                                        if (r.ok()) {
                                          done(r.result->identities, {});
                                        } else {
                                          done(std::nullopt, r.error.message);
                                        }
                                      });
}

void HttpSocialDirectory::IssueToken(const std::string& socialId, Answer<std::string> done) {
  Call<cloud::SocialTokenResult>(wire::kSocialIssueToken, wire::ToJson(cloud::SocialIssueTokenRequest{socialId}).dump(),
                                 [done = std::move(done)](const cloud::Reply<cloud::SocialTokenResult>& r) {
                                   // A successful reply can still carry an empty token; it gets
                                   // the same error text as the in-process directory gives.
                                   if (r.ok() && !r.result->accessToken.empty()) {
                                     done(r.result->accessToken, {});
                                   } else {
                                     done(std::nullopt, r.ok() ? "Unknown identity" : r.error.message);
                                   }
                                 });
}

void HttpSocialDirectory::IdentityOf(const std::string& accessToken, Answer<cloud::SocialIdentity> done) {
  Call<cloud::SocialIdentity>(wire::kSocialIdentityOf, wire::ToJson(cloud::SocialTokenRequest{accessToken}).dump(),
                              [done = std::move(done)](const cloud::Reply<cloud::SocialIdentity>& r) {
                                if (r.ok()) {
                                  done(*r.result, {});
                                } else {
                                  done(std::nullopt, r.error.message);
                                }
                              });
}

void HttpSocialDirectory::Revoke(const std::string& accessToken) {
  // Call invokes done without testing it, so a callback that does nothing is passed: an empty
  // std::function would throw. A failed revoke is therefore not reported.
  Call<cloud::Empty>(wire::kSocialRevokeToken, wire::ToJson(cloud::SocialTokenRequest{accessToken}).dump(),
                     [](const cloud::Reply<cloud::Empty>&) {});
}

}  // namespace social
