#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/data/json.h"
#include "platform/engine/reactive/reactive.h"

namespace online {

enum class UserRole : int { Player = 0, Tester = 1, Manager = 2, Admin = 99 };

// The player's profile on the game server, as its login answers it.
struct ProfileModel {
  std::string CountryCode;
  std::string NId;
  std::string FacebookId;
  std::string GoogleId;
  std::string GameCenterId;
  std::string AppleId;
  int DataVersion = 0;
  std::string DisplayName;
  std::string AvatarUrl;
  float LTVInApp = 0;
  bool NewlyCreated = false;
  bool UploadAll = false;
  bool IsHacker = false;
  online::UserRole UserRole = online::UserRole::Player;
  int Title = 0;
  std::shared_ptr<engine::ReactiveValue<bool>> Verified = std::make_shared<engine::ReactiveValue<bool>>(false);
  engine::OrderedJson Data = engine::OrderedJson::object();
  std::vector<std::string> ListKey;
  engine::OrderedJson Settings = engine::OrderedJson::object();

  bool Verifed() const { return Verified->value(); }

  // What is missing or of another type keeps its blank value.
  static ProfileModel FromJson(const engine::OrderedJson& json);
};

}  // namespace online
