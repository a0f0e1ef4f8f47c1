/*
 * Builds a ProfileModel from the login answer's JSON. FromJson starts from the struct's defaults
 * and overwrites a field only when its key holds a usable value, so a partial or malformed answer
 * still yields a complete profile.
 */
#include "online/profile_model.h"

namespace online {

namespace {

// The conversion finishes before the assignment, so a failed one leaves the old value whole: a
// list with one item that is no text is dropped entirely, not cut short.
template <typename T>
void Take(const engine::OrderedJson& json, const char* key, T& into) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return;
  try {
    into = it->get<T>();
  } catch (const engine::JsonError&) {
    // Another type: the blank value stays.
  }
}

}  // namespace

ProfileModel ProfileModel::FromJson(const engine::OrderedJson& json) {
  ProfileModel profile;
  if (!json.is_object()) return profile;
  Take(json, "CountryCode", profile.CountryCode);
  Take(json, "NId", profile.NId);
  Take(json, "FacebookId", profile.FacebookId);
  Take(json, "GoogleId", profile.GoogleId);
  Take(json, "GameCenterId", profile.GameCenterId);
  Take(json, "AppleId", profile.AppleId);
  Take(json, "DataVersion", profile.DataVersion);
  Take(json, "DisplayName", profile.DisplayName);
  Take(json, "AvatarUrl", profile.AvatarUrl);
  Take(json, "LTVInApp", profile.LTVInApp);
  Take(json, "NewlyCreated", profile.NewlyCreated);
  Take(json, "UploadAll", profile.UploadAll);
  Take(json, "IsHacker", profile.IsHacker);
  // Read as a plain int, so a missing role gives 0, Player; numbers outside the enum are kept as
  // they come.
  int role = 0;
  Take(json, "UserRole", role);
  profile.UserRole = static_cast<online::UserRole>(role);
  Take(json, "Title", profile.Title);
  bool verified = false;
  Take(json, "Verified", verified);
  profile.Verified->Set(verified);
  if (auto it = json.find("Data"); it != json.end() && it->is_object()) profile.Data = *it;
  Take(json, "ListKey", profile.ListKey);
  if (auto it = json.find("Settings"); it != json.end() && it->is_object()) profile.Settings = *it;
  return profile;
}

}  // namespace online
