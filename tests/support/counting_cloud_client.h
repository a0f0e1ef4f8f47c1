/*
 * Wraps a backend client and tallies the requests passing through it, so a test can assert how
 * often the game asked for something. Each request method adds one under its own name, then passes
 * the request and both callbacks on to the wrapped client, whose answer goes straight to the
 * caller's callbacks. The tallies start at zero with the object and are never reset, so to measure
 * one step, compare count() before and after it. Nothing here locks, so calls and count() must not
 * overlap across threads.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/cloud/cloud_client.h"

namespace test_support {

// A backend client that counts the calls the game makes, by name, and hands
// each to the client it wraps.
class CountingCloudClient final : public cloud::CloudClient {
 public:
  // Takes ownership of the wrapped client, which must not be null: the forwarding methods
  // dereference it unchecked.
  explicit CountingCloudClient(std::unique_ptr<cloud::CloudClient> inner) : inner_(std::move(inner)) {}

  // `call` must match the method name exactly, such as "GetUserData". A misspelt name gives 0 just
  // like a call never made, so take care with tests that expect 0.
  int count(const std::string& call) const {
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
  }
  // Calls made directly on this reference bypass the tallies. It is valid while this wrapper
  // lives.
  cloud::CloudClient& inner() { return *inner_; }

  void LoginWithCustomId(const cloud::LoginWithCustomIdRequest& r, Success<cloud::LoginResult> ok,
                         cloud::ErrorCallback fail) override {
    // Counting comes before forwarding, so the tally is already up if the wrapped client answers
    // within the call, and a request that later fails is counted as well. The other request
    // methods keep this order.
    Count("LoginWithCustomId");
    inner_->LoginWithCustomId(r, std::move(ok), std::move(fail));
  }
  void LoginWithFacebook(const cloud::LoginWithFacebookRequest& r, Success<cloud::LoginResult> ok,
                         cloud::ErrorCallback fail) override {
    Count("LoginWithFacebook");
    inner_->LoginWithFacebook(r, std::move(ok), std::move(fail));
  }
  void LinkFacebookAccount(const cloud::LinkFacebookAccountRequest& r, std::function<void()> ok,
                           cloud::ErrorCallback fail) override {
    Count("LinkFacebookAccount");
    inner_->LinkFacebookAccount(r, std::move(ok), std::move(fail));
  }
  void LinkGoogleAccount(const cloud::LinkGoogleAccountRequest& r, std::function<void()> ok,
                         cloud::ErrorCallback fail) override {
    Count("LinkGoogleAccount");
    inner_->LinkGoogleAccount(r, std::move(ok), std::move(fail));
  }
  void LoginWithGoogleAccount(const cloud::LoginWithGoogleAccountRequest& r, Success<cloud::LoginResult> ok,
                              cloud::ErrorCallback fail) override {
    Count("LoginWithGoogleAccount");
    inner_->LoginWithGoogleAccount(r, std::move(ok), std::move(fail));
  }
  // Has its own tally although it also yields a LoginResult; a test that wants all sign-ins has to
  // add this to the four LoginWith... names.
  void RegisterPlayFabUser(const cloud::RegisterPlayFabUserRequest& r, Success<cloud::LoginResult> ok,
                           cloud::ErrorCallback fail) override {
    Count("RegisterPlayFabUser");
    inner_->RegisterPlayFabUser(r, std::move(ok), std::move(fail));
  }
  void LoginWithEmailAddress(const cloud::LoginWithEmailAddressRequest& r, Success<cloud::LoginResult> ok,
                             cloud::ErrorCallback fail) override {
    Count("LoginWithEmailAddress");
    inner_->LoginWithEmailAddress(r, std::move(ok), std::move(fail));
  }
  // These two state queries are forwarded without being counted, so polling them does not disturb
  // a test's numbers.
  bool isLoggedIn() const override { return inner_->isLoggedIn(); }
  std::string playerId() const override { return inner_->playerId(); }
  void UpdateUserData(const cloud::UpdateUserDataRequest& r, Success<cloud::UpdateUserDataResult> ok,
                      cloud::ErrorCallback fail) override {
    // One request adds one, however many records it carries; the tally does not tell which record
    // was written.
    Count("UpdateUserData");
    inner_->UpdateUserData(r, std::move(ok), std::move(fail));
  }
  void GetUserData(const cloud::GetUserDataRequest& r, Success<cloud::GetUserDataResult> ok,
                   cloud::ErrorCallback fail) override {
    Count("GetUserData");
    inner_->GetUserData(r, std::move(ok), std::move(fail));
  }
  void UpdatePlayerStatistics(const cloud::UpdatePlayerStatisticsRequest& r,
                              Success<cloud::UpdatePlayerStatisticsResult> ok, cloud::ErrorCallback fail) override {
    Count("UpdatePlayerStatistics");
    inner_->UpdatePlayerStatistics(r, std::move(ok), std::move(fail));
  }
  void GetLeaderboard(const cloud::GetLeaderboardRequest& r, Success<cloud::GetLeaderboardResult> ok,
                      cloud::ErrorCallback fail) override {
    Count("GetLeaderboard");
    inner_->GetLeaderboard(r, std::move(ok), std::move(fail));
  }
  void GetLeaderboardAroundPlayer(const cloud::GetLeaderboardAroundPlayerRequest& r,
                                  Success<cloud::GetLeaderboardResult> ok, cloud::ErrorCallback fail) override {
    // Kept apart from "GetLeaderboard": a test on board traffic as a whole needs the sum of both
    // names.
    Count("GetLeaderboardAroundPlayer");
    inner_->GetLeaderboardAroundPlayer(r, std::move(ok), std::move(fail));
  }
  void UpdateUserTitleDisplayName(const cloud::UpdateUserTitleDisplayNameRequest& r, std::function<void()> ok,
                                  cloud::ErrorCallback fail) override {
    Count("UpdateUserTitleDisplayName");
    inner_->UpdateUserTitleDisplayName(r, std::move(ok), std::move(fail));
  }
  void UpdateAvatarUrl(const cloud::UpdateAvatarUrlRequest& r, std::function<void()> ok,
                       cloud::ErrorCallback fail) override {
    Count("UpdateAvatarUrl");
    inner_->UpdateAvatarUrl(r, std::move(ok), std::move(fail));
  }
  void GetTime(Success<cloud::GetTimeResult> ok, cloud::ErrorCallback fail) override {
    Count("GetTime");
    inner_->GetTime(std::move(ok), std::move(fail));
  }
  void GetStoreItems(const cloud::GetStoreItemsRequest& r, Success<cloud::GetStoreItemsResult> ok,
                     cloud::ErrorCallback fail) override {
    Count("GetStoreItems");
    inner_->GetStoreItems(r, std::move(ok), std::move(fail));
  }

 private:
  // A name seen for the first time is inserted with 0 by operator[] and then raised to 1.
  void Count(const std::string& call) { ++counts_[call]; }

  std::unique_ptr<cloud::CloudClient> inner_;
  std::map<std::string, int> counts_;
};

}  // namespace test_support
