/*
 * Gives error codes and data permissions their text names. One table serves both directions for
 * the codes, so a name written by ErrorCodeName reads back as the same code.
 */
#include "platform/cloud/core/cloud_types.h"

#include <array>
#include <utility>

namespace cloud {
namespace {

// The size must equal the number of rows. A larger one would compile and leave blank pairs, whose
// empty name ErrorCodeFromName would then match for empty text.
constexpr std::array<std::pair<ErrorCode, std::string_view>, 13> kNames{{
    {ErrorCode::kUnknown, "Unknown"},
    {ErrorCode::kConnectionError, "ConnectionError"},
    {ErrorCode::kServiceUnavailable, "ServiceUnavailable"},
    {ErrorCode::kInvalidParams, "InvalidParams"},
    {ErrorCode::kAccountNotFound, "AccountNotFound"},
    {ErrorCode::kNotLoggedIn, "NotLoggedIn"},
    {ErrorCode::kDataTooLarge, "DataTooLarge"},
    {ErrorCode::kStorageError, "StorageError"},
    {ErrorCode::kInvalidSocialToken, "InvalidSocialToken"},
    {ErrorCode::kLinkedAccountAlreadyClaimed, "LinkedAccountAlreadyClaimed"},
    {ErrorCode::kEmailAddressNotAvailable, "EmailAddressNotAvailable"},
    {ErrorCode::kUsernameNotAvailable, "UsernameNotAvailable"},
    {ErrorCode::kInvalidEmailOrPassword, "InvalidEmailOrPassword"},
}};

}  // namespace

std::string_view ErrorCodeName(ErrorCode code) {
  for (const auto& [known, name] : kNames) {
    if (known == code) return name;
  }
  // A code without a row; "?" does not read back as a code.
  return "?";
}

std::optional<ErrorCode> ErrorCodeFromName(std::string_view name) {
  for (const auto& [known, text] : kNames) {
    if (text == name) return known;
  }
  return std::nullopt;
}

std::string_view UserDataPermissionName(UserDataPermission permission) {
  return permission == UserDataPermission::kPublic ? "Public" : "Private";
}

}  // namespace cloud
