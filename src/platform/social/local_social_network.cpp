/*
 * Plays the social network inside the game, with people and tokens taken from a backend core or a
 * directory. Calls that need the network wait in replies_ for the set latency, and CallError is
 * asked when the wait is over, not when the call is made. A login leaves its token in token_,
 * which sharing, Graph queries and app requests then require. Sent requests stay in requests_,
 * where the recipient's later queries list or delete them. App events and purchases skip all this
 * and are recorded at once.
 */
#include "platform/social/local_social_network.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"

namespace social {
namespace {

// Holds one network per engine; it is empty until Of or Install fills it.
struct SocialSlot {
  explicit SocialSlot(engine::Engine&) {}
  std::unique_ptr<SocialNetwork> network;
};

Result Error(std::string text) {
  Result result;
  result.error = std::move(text);
  return result;
}

// Only string values at the top level reach resultDictionary. {"id": "7", "picture": {...}} puts
// just "id" there, and {"success": true} puts nothing; the rest has to be read from rawResult.
Result FromJson(const engine::Json& json) {
  Result result;
  result.rawResult = json.dump();
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) result.resultDictionary[key] = value.get<std::string>();
  }
  return result;
}

// The address sits at picture.data.url, too deep for FromJson's dictionary, so a caller finds it
// in rawResult.
engine::Json PersonJson(const cloud::SocialIdentity& who, bool withPicture) {
  engine::Json json = {{"id", who.socialId}, {"name", who.name}};
  if (withPicture) json["picture"] = {{"data", {{"url", who.pictureUrl}, {"width", 100}, {"height", 100}}}};
  return json;
}

}  // namespace

// The first call creates a local network if none was installed, so the reference is good from the
// start. It lasts only until the next Install, which destroys the network held before.
SocialNetwork& SocialNetwork::Of(engine::Engine& engine) {
  SocialSlot& slot = engine.Extension<SocialSlot>();
  if (!slot.network) slot.network = std::make_unique<LocalSocialNetwork>(engine);
  return *slot.network;
}

void SocialNetwork::Install(engine::Engine& engine, std::unique_ptr<SocialNetwork> network) {
  engine.Extension<SocialSlot>().network = std::move(network);
}

LocalSocialNetwork::LocalSocialNetwork(engine::Engine& engine) : engine_(engine), replies_(engine.scheduler()) {}

// The reference is taken before the move and stays valid after it, since only ownership of the
// heap object changes hands.
LocalSocialNetwork& LocalSocialNetwork::InstallOn(engine::Engine& engine) {
  auto network = std::make_unique<LocalSocialNetwork>(engine);
  LocalSocialNetwork& ref = *network;
  Install(engine, std::move(network));
  return ref;
}

// Goes through Of, so it also creates the local network when the slot is empty; null means that a
// network of another kind is installed.
LocalSocialNetwork* LocalSocialNetwork::Find(engine::Engine& engine) {
  return dynamic_cast<LocalSocialNetwork*>(&SocialNetwork::Of(engine));
}

// Dropped without a record while not initialised. A missing value stays empty in the record, so it
// can be told from a value of 0.
void LocalSocialNetwork::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                                     const Parameters& parameters) {
  if (!initialized_) return;
  AppEventRecord record;
  record.name = std::string(name);
  if (valueToSum) record.value = *valueToSum;
  record.parameters = parameters;
  records_.push_back(std::move(record));
}

void LocalSocialNetwork::LogPurchase(double amount, std::string_view currency, const Parameters& parameters) {
  if (!initialized_) return;
  AppEventRecord record;
  record.kind = AppEventRecord::Kind::kPurchase;
  record.name = std::string(currency);
  record.value = amount;
  record.parameters = parameters;
  records_.push_back(std::move(record));
}

// The test of the kind matters because a purchase keeps its currency in `name`: one in "USD" must
// not count as an app event called "USD".
int LocalSocialNetwork::Count(std::string_view name) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [name](const AppEventRecord& r) {
    return r.kind == AppEventRecord::Kind::kAppEvent && r.name == name;
  }));
}

// Core and directory change together, so that tokens are issued and looked up in the same backend.
void LocalSocialNetwork::SetBackend(std::shared_ptr<cloud::BackendCore> core) {
  core_ = std::move(core);
  directory_ = SocialDirectory::OfCore(core_);
}

// Dropping the core makes backend() return null from here on, and with it LogInAs return false.
void LocalSocialNetwork::SetDirectory(std::unique_ptr<SocialDirectory> directory) {
  core_.reset();
  directory_ = std::move(directory);
}

// The source is asked only while neither a core nor a directory is held, so one set by hand wins
// over it.
cloud::BackendCore* LocalSocialNetwork::backend() {
  // A directory without a core is another process's backend: none to open here.
  if (!core_ && !directory_ && backendSource_) SetBackend(backendSource_());
  return core_.get();
}

// backend() is called for its side effect: opening the core from the source also fills directory_.
SocialDirectory* LocalSocialNetwork::directory() {
  if (!directory_) backend();
  return directory_.get();
}

// A scripted failure comes first and is used up even when the network is offline. An empty result
// also means that directory_ is set, which is why the callers go on to use it without a test.
std::optional<std::string> LocalSocialNetwork::CallError() {
  if (auto failure = knobs_.TakeNextFailure()) return failure->message.empty() ? "Request failed" : failure->message;
  if (knobs_.offline() || !device::Device::Of(engine_).isOnline()) return "The network cannot be reached";
  if (!directory()) return "The social network is not available";
  return std::nullopt;
}

// `make` runs even without a callback, so whatever it changes still happens. Since CallError runs
// after the wait, going offline during the latency fails a call already under way.
void LocalSocialNetwork::Answer(ResultCallback callback, std::function<Result()> make) {
  replies_.After(knobs_.latency(), [this, callback = std::move(callback), make = std::move(make)] {
    Result result = [&] {
      if (auto error = CallError()) return Error(*error);
      return make();
    }();
    if (callback) callback(result);
  });
}

void LocalSocialNetwork::AnswerLater(ResultCallback callback, std::function<void(ResultCallback)> make) {
  replies_.After(knobs_.latency(), [this, callback = std::move(callback), make = std::move(make)] {
    if (auto error = CallError()) {
      if (callback) callback(Error(*error));
      return;
    }
    // This wrapper takes over the null test, so Graph and AppRequest can call what they are handed
    // unconditionally.
    make([callback](const Result& result) {
      if (callback) callback(result);
    });
  });
}

// Completes after the latency without asking CallError, so it does so offline too, and it leaves
// initialized_ as it is.
void LocalSocialNetwork::Init(std::function<void()> onInitComplete) {
  replies_.After(knobs_.latency(), [onInitComplete = std::move(onInitComplete)] {
    if (onInitComplete) onInitComplete();
  });
}

// The count and the permissions are noted at once, the outcome is settled after the latency. A
// cancel goes first, then a scripted failure, then CallError, then a chosen identity, and last the
// picker or the first identity. Each login uses up just the step that decides it: with both a
// cancel and a failure set, the first login is cancelled and the second fails.
void LocalSocialNetwork::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                  ResultCallback callback) {
  ++logins_;
  lastPermissions_ = permissions;
  replies_.After(knobs_.latency(), [this, permissions, callback = std::move(callback)]() mutable {
    if (cancelNext_) {
      cancelNext_ = false;
      Result cancelled;
      cancelled.cancelled = true;
      if (callback) callback(cancelled);
      return;
    }
    if (failNext_) {
      // The exchange empties failNext_ as it reads it, so the failure hits one login only.
      Result failed = Error(*std::exchange(failNext_, std::nullopt));
      if (callback) callback(failed);
      return;
    }
    if (auto error = CallError()) {
      if (callback) callback(Error(*error));
      return;
    }
    // Reached only when CallError found nothing, so a choice survives a login that failed offline
    // and serves the next one.
    if (nextChoice_) {
      FinishLogin(std::exchange(nextChoice_, std::nullopt), std::move(permissions), std::move(callback));
      return;
    }
    directory_->Identities([this, permissions, callback](std::optional<std::vector<cloud::SocialIdentity>> identities,
                                                         const std::string& error) mutable {
      if (!identities) {
        if (callback) callback(Error(error));
        return;
      }
      if (picker_) {
        // The choice may come frames later (a popup); it is taken once.
        auto taken = std::make_shared<bool>(false);
        picker_(*identities, [this, taken, permissions, callback](std::optional<std::string> socialId) mutable {
          // The flag is shared because a std::function can be copied: a bool captured by value
          // would give each copy its own, and choosing twice could log in twice.
          if (std::exchange(*taken, true)) return;
          FinishLogin(std::move(socialId), std::move(permissions), std::move(callback));
        });
        return;
      }
      // With no identities at all the login ends as cancelled, not as an error.
      FinishLogin(identities->empty() ? std::nullopt : std::optional(identities->front().socialId),
                  std::move(permissions), std::move(callback));
    });
  });
}

// No identity means that the player backed out, which is reported as cancelled with no error text.
void LocalSocialNetwork::FinishLogin(std::optional<std::string> socialId, std::vector<std::string> permissions,
                                     ResultCallback callback) {
  if (!socialId) {
    Result cancelled;
    cancelled.cancelled = true;
    if (callback) callback(cancelled);
    return;
  }
  // Asked again because a picker's choice may come long after CallError ran.
  if (!directory()) {
    if (callback) callback(Error("The social network is not available"));
    return;
  }
  const std::string id = *socialId;
  directory_->IssueToken(id, [this, id, permissions = std::move(permissions), callback](
                                 std::optional<std::string> token, const std::string& error) mutable {
    if (!token) {
      if (callback) callback(Error(error));
      return;
    }
    // The old token is revoked only once the new one is there, so a failed login leaves the player
    // logged in as before.
    if (token_ && directory_) directory_->Revoke(token_->tokenString);
    token_ = AccessToken{*token, id, std::move(permissions)};
    // The permissions were moved into token_ just above, so they are read back from there. As an
    // array they appear in rawResult only, unlike the two strings.
    Result result = FromJson({{"user_id", id}, {"access_token", *token}, {"granted_permissions", token_->permissions}});
    if (callback) callback(result);
  });
}

// Works at once, without latency, knobs or callback. It needs the core itself, since a directory
// hands out its tokens through a callback; an empty token counts as a refusal and leaves token_
// unchanged.
bool LocalSocialNetwork::LogInAs(const std::string& socialId) {
  const std::string token = backend() ? core_->IssueSocialToken(socialId) : std::string();
  if (token.empty()) return false;
  token_ = AccessToken{token, socialId, {"public_profile"}};
  return true;
}

// Uses directory_ rather than directory(), so logging out does not open a backend just for this.
// The local token goes at once, with no latency and no online check.
void LocalSocialNetwork::LogOut() {
  if (token_ && directory_) directory_->Revoke(token_->tokenString);
  token_.reset();
}

// The query is copied because the view may no longer be valid when the delayed call runs.
void LocalSocialNetwork::API(std::string_view query, HttpMethod method, ResultCallback callback) {
  AnswerLater(std::move(callback), [this, query = std::string(query), method](ResultCallback done) {
    Graph(query, method, std::move(done));
  });
}

void LocalSocialNetwork::Graph(const std::string& query, HttpMethod method, ResultCallback callback) {
  if (!token_) {
    callback(Error("Not logged in"));
    return;
  }
  const size_t mark = query.find('?');
  // "/42/?fields=name,picture" splits into the path "/42", after the loop below drops its trailing
  // slash, and the fields "fields=name,picture". Without a '?' the whole query is the path.
  std::string path = query.substr(0, mark);
  const std::string fields = mark == std::string::npos ? std::string() : query.substr(mark + 1);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Any mention of "picture" after the '?' is enough; the fields are not parsed.
  const bool picture = fields.find("picture") != std::string::npos;
  directory_->IdentityOf(token_->tokenString, [this, path, picture, method, callback](
                                                  std::optional<cloud::SocialIdentity> me, const std::string& error) {
    if (!me) {
      callback(Error(error));
      return;
    }
    // Another person's profile needs the list of people first.
    const bool other = path.size() > 1 && path.find('/', 1) == std::string::npos && path != "/me" &&
                       method == HttpMethod::kGet;
    // `other` holds for a GET of a single part such as "/42". "/me/friends" has a second slash and
    // stays with GraphAs, as does a DELETE of "/42", where 42 names a request and not a person.
    if (!other) {
      callback(GraphAs(*me, path, picture, method));
      return;
    }
    directory_->Identities([path, picture, callback](std::optional<std::vector<cloud::SocialIdentity>> people,
                                                     const std::string& error) {
      if (!people) {
        callback(Error(error));
        return;
      }
      const std::string id = path.substr(1);
      for (const cloud::SocialIdentity& who : *people) {
        if (who.socialId == id) {
          callback(FromJson(PersonJson(who, picture)));
          return;
        }
      }
      callback(Error("Unknown object"));
    });
  });
}

// DELETE is handled first because its path is a request's id: "/17" looks for request "17".
// Everything after it is a GET on one of the fixed "/me" paths.
Result LocalSocialNetwork::GraphAs(const cloud::SocialIdentity& me, const std::string& path, bool picture,
                                   HttpMethod method) {
  if (method == HttpMethod::kDelete) {
    const std::string id = path.size() > 1 ? path.substr(1) : std::string();
    auto found = std::find_if(requests_.begin(), requests_.end(), [&](const AppRequestRecord& r) { return r.id == id; });
    if (found == requests_.end()) return Error("Unknown object");
    // Only the recipient may delete a request; its sender is refused.
    if (found->toId != me.socialId) return Error("Permission denied");
    requests_.erase(found);
    return FromJson({{"success", true}});
  }
  if (method != HttpMethod::kGet) return Error("Unsupported method");

  if (path == "/me/apprequests") {
    engine::Json data = engine::Json::array();
    for (const AppRequestRecord& r : requests_) {
      // requests_ holds what anyone sent in this run, so the list is narrowed to the player logged
      // in now.
      if (r.toId != me.socialId) continue;
      data.push_back({{"id", r.id},
                      {"created_time", "2026-01-01T00:00:00+0000"},
                      {"data", r.data},
                      {"message", r.message},
                      {"from", {{"id", r.fromId}, {"name", r.fromName}}}});
    }
    return FromJson({{"data", data}});
  }
  if (path == "/me/friends" || path == "/me/invitable_friends") {
    // Both lists are always empty here, but keep the shape of an answer with data and paging.
    return FromJson({{"data", engine::Json::array()}, {"paging", engine::Json::object()}});
  }
  if (path == "/me") return FromJson(PersonJson(me, picture));
  return Error("Unknown query");
}

void LocalSocialNetwork::ShareLink(std::string_view contentUrl, std::string_view, std::string_view, std::string_view,
                                   ResultCallback callback) {
  // The title, description and photo are not used. The login is tested after the latency, so
  // logging out in the meantime fails the share.
  Answer(std::move(callback), [this, url = std::string(contentUrl)] {
    if (!token_) return Error("Not logged in");
    if (url.empty()) return Error("Nothing to share");
    // User "7" with the counter at 3 gets "7_3". App requests draw on the same counter, so the
    // next one would be "4".
    return FromJson({{"postId", token_->userId + "_" + std::to_string(nextRequest_++)}});
  });
}

void LocalSocialNetwork::AppRequest(std::string_view message, const std::vector<std::string>& to, int maxRecipients,
                                    std::string_view data, std::string_view, ResultCallback callback) {
  AnswerLater(std::move(callback), [this, message = std::string(message), to, maxRecipients,
                                    data = std::string(data)](ResultCallback done) {
    if (!token_) {
      done(Error("Not logged in"));
      return;
    }
    // The sender's id and name come from the token's identity, so a token the directory does not
    // accept sends nothing.
    directory_->IdentityOf(token_->tokenString, [this, message, to, maxRecipients, data, done](
                                                    std::optional<cloud::SocialIdentity> me, const std::string& error) {
      done(me ? SendRequests(*me, message, to, maxRecipients, data) : Error(error));
    });
  });
}

Result LocalSocialNetwork::SendRequests(const cloud::SocialIdentity& me, const std::string& message,
                                        const std::vector<std::string>& to, int maxRecipients,
                                        const std::string& data) {
  // With no recipients named the player would pick them; the local network
  // has no dialog, so it is closed unused.
  if (to.empty()) {
    Result closed;
    closed.cancelled = true;
    return closed;
  }
  // Zero or less means no limit. The test comes before the loop, so a refused call stores none of
  // its requests.
  if (maxRecipients > 0 && static_cast<int>(to.size()) > maxRecipients) return Error("Too many recipients");
  engine::Json ids = engine::Json::array();
  for (const std::string& recipient : to) {
    // The values follow the order of AppRequestRecord's fields. All are strings, so swapping two,
    // such as data and message, would still compile.
    AppRequestRecord record{std::to_string(nextRequest_++), me.socialId, me.name, recipient, data, message};
    ids.push_back(record.id);
    requests_.push_back(std::move(record));
  }
  // Each recipient has a record of their own, but the answer names only the first: two recipients
  // with the counter at 5 store "5" and "6" and report "5". Taking the front is valid because an
  // empty list has already returned above.
  return FromJson({{"request", ids.front()}, {"to", to}});
}

// Needs no login, but goes through the latency and CallError like the others.
void LocalSocialNetwork::GetAppLink(ResultCallback callback) {
  Answer(std::move(callback), [this] { return FromJson({{"url", appLink_}}); });
}

}  // namespace social
