#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/data/json.h"

namespace online {

// Error codes of the game server, and those the client makes itself
// (CheckInternet, NotLogin, ServerDown). They travel as integers.
enum class NErrorCode : int {
  Success = 0,
  Unknown = 1,
  UnknownSource = 2,
  AccountBanned = 1002,
  MultiDeviceOnline = 1003,
  FACEBOOK_ALREADY_LINK = 1004,
  CheckInternet = 1005,
  Logining = 1006,
  NotLogin = 1007,
  UpdateRequire = 1008,
  ServerDown = -1,
};

// The name of a code; a value without a name gives its number.
std::string ToString(NErrorCode code);

// Why a connection could not be made, as shown in the code text.
enum class CantConnectCode : int {
  NoInternet = 0,
  IAPCantInit = 1,
  KestleIO_NoInternet = 2,
  Photon_Disconect = 3,
  PlayfabError = 4,
  FacebookError = 5,
};

// An error of the game server or of the client. A blank error has code 0
// and no text.
struct NError {
  NErrorCode Error = NErrorCode::Success;
  std::optional<std::string> ErrorMessage;
  bool ClearData = false;
  // Details per key, in the order the server sent them.
  std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> ErrorDetails;
  engine::OrderedJson CustomData;  // null when none

  NError() = default;
  NError(NErrorCode code, std::string message) : Error(code), ErrorMessage(std::move(message)) {}

  // "KestleError(NotLogin, )", with " - Details: ..." before the bracket when
  // details are given.
  std::string ToString() const;
  // The message, then one line per detail text ("key: text").
  std::string GenerateErrorReport() const;

  engine::OrderedJson ToJson() const;
  // Lenient: what is missing or of another type keeps its blank value.
  static NError FromJson(const engine::OrderedJson& json);
};

// The failure of a stream, wrapping the error.
class NException : public std::runtime_error {
 public:
  explicit NException(NError error)
      : std::runtime_error(error.ErrorMessage.value_or("")), Error(std::move(error)) {}
  NErrorCode ErrorCode() const { return Error.Error; }

  NError Error;
};

// The short code text put after a message about a missing connection:
// " site&kind&online&ping", for instance " 61&2&1&-1".
class TolvekErrorCodes {
 public:
  static std::string GetErrorCode(int siteCode, CantConnectCode kind);
};

}  // namespace online
