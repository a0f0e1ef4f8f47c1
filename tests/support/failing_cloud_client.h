/*
 * Wraps a backend client and makes a chosen call fail on demand, to test how the game copes with
 * an error at a given point. A test arms one name and occurrence; the methods that can fail ask
 * Fails first, which logs the name and either answers with a scripted error or lets the request go
 * on to the wrapped client. A scripted failure never reaches that client, so the backend's state
 * is as if the call had not been made. Some methods skip Fails and are always forwarded.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/cloud_client.h"

namespace test_support {

// Fails chosen backend calls: the n-th call of a name made after arming.
class FailingCloudClient final : public cloud::CloudClient {
 public:
  // Takes ownership; `inner` must not be null, since forwarding dereferences it unchecked.
  explicit FailingCloudClient(std::unique_ptr<cloud::CloudClient> inner) : inner_(std::move(inner)) {}

  // Fails the `occurrence`-th call of `name` from now; 0: every one.
  void Arm(std::string name, int occurrence) {
    // One script is held at a time: arming again replaces the earlier one, even if it has not
    // fired yet.
    failName_ = std::move(name);
    failAt_ = occurrence;
    // Restarts the numbering, so calls made before arming do not count towards the occurrence. The
    // `calls` log and `failed` are left as they are.
    counts_.clear();
    armed_ = true;
  }
  // Counts over the whole log, before and after arming, with failed and forwarded calls alike.
  // Names that never pass through Fails give 0.
  int count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }
  // Names in the order the calls were made, across methods, so a test can check sequence as well
  // as number.
  std::vector<std::string> calls;
  // Tells a test that its script really fired. It stays true once set, even after another Arm.
  bool failed = false;

  void LoginWithCustomId(const cloud::LoginWithCustomIdRequest& r, Success<cloud::LoginResult> ok,
                         cloud::ErrorCallback fail) override {
    // Fails takes `fail` by reference and does not move it, so the callback is still whole when it
    // is forwarded below.
    if (Fails("LoginWithCustomId", fail)) return;
    inner_->LoginWithCustomId(r, std::move(ok), std::move(fail));
  }
  void LoginWithFacebook(const cloud::LoginWithFacebookRequest& r, Success<cloud::LoginResult> ok,
                         cloud::ErrorCallback fail) override {
    if (Fails("LoginWithFacebook", fail)) return;
    inner_->LoginWithFacebook(r, std::move(ok), std::move(fail));
  }
  void LinkFacebookAccount(const cloud::LinkFacebookAccountRequest& r, std::function<void()> ok,
                           cloud::ErrorCallback fail) override {
    if (Fails("LinkFacebookAccount", fail)) return;
    inner_->LinkFacebookAccount(r, std::move(ok), std::move(fail));
  }
  void LinkGoogleAccount(const cloud::LinkGoogleAccountRequest& r, std::function<void()> ok,
                         cloud::ErrorCallback fail) override {
    if (Fails("LinkGoogleAccount", fail)) return;
    inner_->LinkGoogleAccount(r, std::move(ok), std::move(fail));
  }
  void LoginWithGoogleAccount(const cloud::LoginWithGoogleAccountRequest& r, Success<cloud::LoginResult> ok,
                              cloud::ErrorCallback fail) override {
    if (Fails("LoginWithGoogleAccount", fail)) return;
    inner_->LoginWithGoogleAccount(r, std::move(ok), std::move(fail));
  }
  void RegisterPlayFabUser(const cloud::RegisterPlayFabUserRequest& r, Success<cloud::LoginResult> ok,
                           cloud::ErrorCallback fail) override {
    if (Fails("RegisterPlayFabUser", fail)) return;
    inner_->RegisterPlayFabUser(r, std::move(ok), std::move(fail));
  }
  void LoginWithEmailAddress(const cloud::LoginWithEmailAddressRequest& r, Success<cloud::LoginResult> ok,
                             cloud::ErrorCallback fail) override {
    if (Fails("LoginWithEmailAddress", fail)) return;
    inner_->LoginWithEmailAddress(r, std::move(ok), std::move(fail));
  }
  bool isLoggedIn() const override { return inner_->isLoggedIn(); }
  std::string playerId() const override { return inner_->playerId(); }
  std::string sessionTicket() const override { return inner_->sessionTicket(); }
  // The record test comes first in the condition, so a write without DATA_NORMAL_PLAYER is neither
  // logged nor numbered. With occurrence 1 armed, a home record write followed by a main record
  // write fails the second.
  void UpdateUserData(const cloud::UpdateUserDataRequest& r, Success<cloud::UpdateUserDataResult> ok,
                      cloud::ErrorCallback fail) override {
    // The main record's writes only: the home record is not part of a move.
    if (r.data.count("DATA_NORMAL_PLAYER") && Fails("UpdateUserData", fail)) return;
    inner_->UpdateUserData(r, std::move(ok), std::move(fail));
  }
  void GetUserData(const cloud::GetUserDataRequest& r, Success<cloud::GetUserDataResult> ok,
                   cloud::ErrorCallback fail) override {
    if (Fails("GetUserData", fail)) return;
    inner_->GetUserData(r, std::move(ok), std::move(fail));
  }
  void UpdatePlayerStatistics(const cloud::UpdatePlayerStatisticsRequest& r,
                              Success<cloud::UpdatePlayerStatisticsResult> ok, cloud::ErrorCallback fail) override {
    // Forwarded without asking Fails: arming this name has no effect and count() gives 0 for it.
    // The same goes for the display name, avatar, time and store methods below.
    inner_->UpdatePlayerStatistics(r, std::move(ok), std::move(fail));
  }
  void GetLeaderboard(const cloud::GetLeaderboardRequest& r, Success<cloud::GetLeaderboardResult> ok,
                      cloud::ErrorCallback fail) override {
    if (Fails("GetLeaderboard", fail)) return;
    inner_->GetLeaderboard(r, std::move(ok), std::move(fail));
  }
  void GetLeaderboardAroundPlayer(const cloud::GetLeaderboardAroundPlayerRequest& r,
                                  Success<cloud::GetLeaderboardResult> ok, cloud::ErrorCallback fail) override {
    if (Fails("GetLeaderboardAroundPlayer", fail)) return;
    inner_->GetLeaderboardAroundPlayer(r, std::move(ok), std::move(fail));
  }
  void UpdateUserTitleDisplayName(const cloud::UpdateUserTitleDisplayNameRequest& r, std::function<void()> ok,
                                  cloud::ErrorCallback fail) override {
    inner_->UpdateUserTitleDisplayName(r, std::move(ok), std::move(fail));
  }
  void UpdateAvatarUrl(const cloud::UpdateAvatarUrlRequest& r, std::function<void()> ok,
                       cloud::ErrorCallback fail) override {
    inner_->UpdateAvatarUrl(r, std::move(ok), std::move(fail));
  }
  void GetTime(Success<cloud::GetTimeResult> ok, cloud::ErrorCallback fail) override {
    inner_->GetTime(std::move(ok), std::move(fail));
  }
  void GetStoreItems(const cloud::GetStoreItemsRequest& r, Success<cloud::GetStoreItemsResult> ok,
                     cloud::ErrorCallback fail) override {
    inner_->GetStoreItems(r, std::move(ok), std::move(fail));
  }

 private:
  template <typename Fail>
  bool Fails(const std::string& name, Fail& fail) {
    // Logged before the armed check, so the log also holds calls made while nothing is armed.
    calls.push_back(name);
    if (!armed_ || name != failName_) return false;
    // Numbering starts at 1. After Arm("GetUserData", 2) the first read gets n = 1 and is
    // forwarded, the second gets n = 2 and fails, and the third is forwarded because the script is
    // spent.
    const int n = ++counts_[name];
    if (failAt_ != 0 && n != failAt_) return false;
    // Done before the callback runs, so a retry made inside it gets through and a new Arm made
    // there is not undone. Occurrence 0 stays armed and goes on failing.
    if (failAt_ != 0) armed_ = false;
    failed = true;
    // The error is delivered inside the call itself, before the game's request returns; an empty
    // callback is skipped, yet the call still counts as failed.
    if (fail) fail(cloud::CloudError{cloud::ErrorCode::kServiceUnavailable, "scripted failure"});
    return true;
  }

  std::unique_ptr<cloud::CloudClient> inner_;
  bool armed_ = false;
  std::string failName_;
  int failAt_ = 0;
  // Numbers calls of the armed name since the last Arm, unlike `calls`, which keeps the full
  // history.
  std::map<std::string, int> counts_;
};

}  // namespace test_support
