/*
 * Translates the backend's records to and from the JSON that travels between the game and
 * perchline-server. ToJson builds the members and the FromJson specializations check and read them
 * back, throwing WireError through a few small readers when the shape is wrong. ParseRequest makes
 * the object a request is read from; SuccessBody and ErrorBody wrap an answer, and ReadAnswer
 * unwraps it into a Reply, turning a WireError into a failure. The member names are the contract
 * between both ends, so a ToJson and its FromJson must change together. Only shapes and integer
 * widths are checked here, not the backend's limits on sizes and counts.
 */
#include "platform/cloud/core/wire.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace cloud::wire {
namespace {

using Clock = std::chrono::system_clock;

// Being noreturn, it lets a function such as PermissionOf end in a call to it without a return
// after it.
[[noreturn]] void Bad(const std::string& why) { throw WireError(why); }

// A null member counts as absent, so it takes the default where there is one and is "missing"
// where the member is required. The pointer leads into `object` and lives no longer than it.
const Json* Find(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Needed before members are looked up: a lookup in a JSON list or number just finds nothing, so a
// record of the wrong kind would pass as one whose members are all absent.
const Json& Object(const Json& json, const char* what) {
  if (!json.is_object()) Bad(std::string(what) + " is not an object");
  return json;
}

// When not required, an absent member and an empty text both give "". A required text must be
// present but may still be empty.
std::string Text(const Json& object, const char* name, bool required) {
  const Json* value = Find(object, name);
  if (!value) {
    if (required) Bad(std::string("\"") + name + "\" is missing");
    return {};
  }
  if (!value->is_string()) Bad(std::string("\"") + name + "\" must be text");
  return value->get<std::string>();
}

// Keeps absent apart from empty, which Text cannot: "" gives an empty text, while null or no
// member gives nothing.
std::optional<std::string> OptionalText(const Json& object, const char* name) {
  if (!Find(object, name)) return std::nullopt;
  return Text(object, name, true);
}

// Nothing is converted: 1 or "true" is refused, not read as true.
bool Bool(const Json& object, const char* name, bool fallback) {
  const Json* value = Find(object, name);
  if (!value) return fallback;
  if (!value->is_boolean()) Bad(std::string("\"") + name + "\" must be true or false");
  return value->get<bool>();
}

int64_t Whole(const Json& value, const std::string& what, int64_t min, int64_t max) {
  if (!value.is_number_integer()) Bad(what + " must be a whole number");
  // The unsigned test must come before the signed read. 18446744073709551615 read as int64_t would
  // turn into -1 and pass the range test below. The cast of `max` relies on it not being negative,
  // which holds for the callers here.
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(max)) Bad(what + " is out of range");
  const int64_t number = value.get<int64_t>();
  if (number < min || number > max) Bad(what + " is out of range");
  return number;
}

// The fallback applies only to an absent member; a value of the wrong type or outside 32 bits
// throws. The cast loses nothing because Whole has already bounded the number.
int32_t Int(const Json& object, const char* name, bool required, int32_t fallback) {
  const Json* value = Find(object, name);
  if (!value) {
    if (required) Bad(std::string("\"") + name + "\" is missing");
    return fallback;
  }
  return static_cast<int32_t>(Whole(*value, std::string("\"") + name + "\"", std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max()));
}

// Absent gives an empty list, and one entry that is not text refuses the whole list. Order and
// repeats are kept.
std::vector<std::string> Texts(const Json& object, const char* name) {
  std::vector<std::string> texts;
  const Json* value = Find(object, name);
  if (!value) return texts;
  if (!value->is_array()) Bad(std::string("\"") + name + "\" must be a list of texts");
  for (const Json& entry : *value) {
    if (!entry.is_string()) Bad(std::string("\"") + name + "\" must be a list of texts");
    texts.push_back(entry.get<std::string>());
  }
  return texts;
}

// A write names no player: it is always the session's own.
void NoOtherPlayer(const Json& object) {
  // Refused even when it is the session's own id; only a null passes, as absent.
  if (Find(object, "PlayFabId")) Bad("a player writes only their own data: \"PlayFabId\" is not taken here");
}

// Absent, null and empty all mean private. The match is exact, so "public" in small letters is
// refused. Requests and stored records in answers are both read through here.
UserDataPermission PermissionOf(const Json& object) {
  const std::string text = Text(object, "Permission", false);
  if (text.empty() || text == "Private") return UserDataPermission::kPrivate;
  if (text == "Public") return UserDataPermission::kPublic;
  Bad("\"Permission\" must be \"Public\" or \"Private\"");
}

// An empty object is not the same as no member: it gives constraints with all three parts off,
// while an absent member gives no constraints at all. PutConstraints keeps that difference by
// writing the object even when all three are false.
std::optional<ProfileConstraints> ConstraintsOf(const Json& object) {
  const Json* value = Find(object, "ProfileConstraints");
  if (!value) return std::nullopt;
  Object(*value, "\"ProfileConstraints\"");
  // Filled by position, so the order must follow ProfileConstraints; three swapped booleans would
  // still compile.
  return ProfileConstraints{Bool(*value, "ShowAvatarUrl", false), Bool(*value, "ShowDisplayName", false),
                            Bool(*value, "ShowLocations", false)};
}

void PutConstraints(Json& json, const std::optional<ProfileConstraints>& constraints) {
  if (!constraints) return;
  json["ProfileConstraints"] = {{"ShowAvatarUrl", constraints->showAvatarUrl},
                                {"ShowDisplayName", constraints->showDisplayName},
                                {"ShowLocations", constraints->showLocations}};
}

// Writes compact text. Bytes that are not valid UTF-8 become the replacement character; with the
// library's default handling, one such name or value would make the dump throw.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Statuses without a case fall into two groups: 500 or 504 gives "InternalServerError", 418 gives
// "Error". HttpStatusOf never yields 404, 405 or 413, so those names serve a caller of ErrorBody
// that picks the status itself.
std::string_view StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "BadRequest";
    case 401: return "Unauthorized";
    case 404: return "NotFound";
    case 405: return "MethodNotAllowed";
    case 413: return "PayloadTooLarge";
    case 502: return "BadGateway";
    case 503: return "ServiceUnavailable";
    default: return status >= 500 ? "InternalServerError" : "Error";
  }
}

}  // namespace

Json ParseRequest(std::string_view body) {
  Json json;
  try {
    // The callback runs while the text is being parsed, so a body nested too deep is dropped at
    // the first level past the limit, before the rest is read. Returning true keeps the value.
    json = Json::parse(body, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxRequestDepth) throw WireError("the request nests too deep");
      return true;
    });
  } catch (const WireError&) {
    // Passed on as it is, so the sender reads about the depth and not that the body "is not JSON".
    throw;
  } catch (const std::exception&) {
    Bad("the request body is not JSON");
  }
  // A list or a bare number is valid JSON but not a request.
  Object(json, "the request body");
  return json;
}

// ---- Requests --------------------------------------------------------------

Json ToJson(const LoginWithCustomIdRequest& request) {
  return {{"CustomId", request.customId}, {"CreateAccount", request.createAccount}};
}
Json ToJson(const LoginWithFacebookRequest& request) {
  return {{"AccessToken", request.accessToken}, {"CreateAccount", request.createAccount}};
}
Json ToJson(const RegisterPlayFabUserRequest& request) {
  return {{"Email", request.email}, {"Password", request.password}, {"Username", request.username}};
}
Json ToJson(const LoginWithEmailAddressRequest& request) {
  return {{"Email", request.email}, {"Password", request.password}};
}
Json ToJson(const LinkFacebookAccountRequest& request) {
  return {{"AccessToken", request.accessToken}, {"ForceLink", request.forceLink}};
}
// The double braces matter: they make an object with one member, where a single pair would make a
// list of two texts.
Json ToJson(const LinkGoogleAccountRequest& request) { return {{"ServerAuthCode", request.serverAuthCode}}; }
Json ToJson(const LoginWithGoogleAccountRequest& request) {
  return {{"TitleId", request.titleId}, {"ServerAuthCode", request.serverAuthCode}};
}
Json ToJson(const UpdateUserDataRequest& request) {
  // "Data" starts as an object, so an update that only removes keys sends {} there.
  Json json = {{"Data", Json::object()}, {"KeysToRemove", request.keysToRemove},
               {"Permission", std::string(UserDataPermissionName(request.permission))}};
  for (const auto& [key, value] : request.data) json["Data"][key] = value;
  return json;
}
Json ToJson(const GetUserDataRequest& request) {
  Json json = Json::object();
  // An empty id means the session's own player and an empty key list means all keys. Both are left
  // out, and FromJson turns the absence back into the same empty values.
  if (!request.playerId.empty()) json["PlayFabId"] = request.playerId;
  if (!request.keys.empty()) json["Keys"] = request.keys;
  return json;
}
Json ToJson(const UpdatePlayerStatisticsRequest& request) {
  // Starts as a list so that no statistics go out as []. A default Json is null, which the reader
  // would refuse as "missing".
  Json statistics = Json::array();
  for (const StatisticUpdate& update : request.statistics) {
    statistics.push_back({{"StatisticName", update.statisticName}, {"Value", update.value}});
  }
  return {{"Statistics", statistics}};
}
Json ToJson(const GetLeaderboardRequest& request) {
  Json json = {{"StatisticName", request.statisticName},
               {"StartPosition", request.startPosition},
               {"MaxResultsCount", request.maxResultsCount}};
  PutConstraints(json, request.profileConstraints);
  return json;
}
Json ToJson(const GetLeaderboardAroundPlayerRequest& request) {
  Json json = {{"StatisticName", request.statisticName}, {"MaxResultsCount", request.maxResultsCount}};
  if (!request.playFabId.empty()) json["PlayFabId"] = request.playFabId;
  PutConstraints(json, request.profileConstraints);
  return json;
}
Json ToJson(const UpdateUserTitleDisplayNameRequest& request) { return {{"DisplayName", request.displayName}}; }
Json ToJson(const UpdateAvatarUrlRequest& request) { return {{"ImageUrl", request.imageUrl}}; }
Json ToJson(const GetStoreItemsRequest& request) {
  return {{"CatalogVersion", request.catalogVersion}, {"StoreId", request.storeId}};
}

// An absent CreateAccount reads as false although the struct defaults to true: over the wire an
// account is made only when the request says so. ToJson writes the member in both cases, so the
// struct's default still reaches the other end.
template <>
LoginWithCustomIdRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "CustomId", true), Bool(json, "CreateAccount", false)};
}
template <>
LoginWithFacebookRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "AccessToken", true), Bool(json, "CreateAccount", false)};
}
template <>
RegisterPlayFabUserRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "Email", true), Text(json, "Password", true), Text(json, "Username", true)};
}
template <>
LoginWithEmailAddressRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "Email", true), Text(json, "Password", true)};
}
// Without ForceLink the answer is false, so an identity is taken from another account only on an
// explicit request.
template <>
LinkFacebookAccountRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "AccessToken", true), Bool(json, "ForceLink", false)};
}
template <>
LinkGoogleAccountRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "ServerAuthCode", true)};
}
// TitleId may be absent and then reads as empty text; only the code is required.
template <>
LoginWithGoogleAccountRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "TitleId", false), Text(json, "ServerAuthCode", true)};
}
// A request with neither "Data" nor "KeysToRemove" is well formed and gives an empty update. The
// number and size of the keys are not checked at this point.
template <>
UpdateUserDataRequest FromJson(const Json& json) {
  Object(json, "the request");
  NoOtherPlayer(json);
  UpdateUserDataRequest request;
  if (const Json* data = Find(json, "Data")) {
    if (!data->is_object()) Bad("\"Data\" must map keys to texts");
    for (const auto& [key, value] : data->items()) {
      // A null value is refused too; it is not a way to remove a key, which goes through
      // "KeysToRemove".
      if (!value.is_string()) Bad("\"Data\" must map keys to texts");
      request.data[key] = value.get<std::string>();
    }
  }
  request.keysToRemove = Texts(json, "KeysToRemove");
  request.permission = PermissionOf(json);
  return request;
}
// PlayFabId is taken here, unlike in the writes, because reading another player's data is a valid
// request; which fields come back is the backend's decision.
template <>
GetUserDataRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "PlayFabId", false), Texts(json, "Keys")};
}
// The list must be present, though it may be empty. "Value" is required as well, so the 0 passed
// as its fallback is not used.
template <>
UpdatePlayerStatisticsRequest FromJson(const Json& json) {
  Object(json, "the request");
  NoOtherPlayer(json);
  const Json* list = Find(json, "Statistics");
  if (!list) Bad("\"Statistics\" is missing");
  if (!list->is_array()) Bad("\"Statistics\" must be a list");
  UpdatePlayerStatisticsRequest request;
  for (const Json& entry : *list) {
    Object(entry, "a statistic");
    request.statistics.push_back({Text(entry, "StatisticName", true), Int(entry, "Value", true, 0)});
  }
  return request;
}
template <>
GetLeaderboardRequest FromJson(const Json& json) {
  Object(json, "the request");
  // Filled by position: start and count are both integers, so swapping them would compile and page
  // wrongly. The 10 repeats the struct's own default and should change with it. A negative start
  // or a count of 0 passes here, since only the 32-bit width is checked.
  return {Text(json, "StatisticName", true), Int(json, "StartPosition", true, 0), Int(json, "MaxResultsCount", false, 10),
          ConstraintsOf(json)};
}
template <>
GetLeaderboardAroundPlayerRequest FromJson(const Json& json) {
  Object(json, "the request");
  // The count comes before the player id here, following the order of this struct's members.
  return {Text(json, "StatisticName", true), Int(json, "MaxResultsCount", false, 10), Text(json, "PlayFabId", false),
          ConstraintsOf(json)};
}
template <>
UpdateUserTitleDisplayNameRequest FromJson(const Json& json) {
  Object(json, "the request");
  NoOtherPlayer(json);
  return {Text(json, "DisplayName", true)};
}
template <>
UpdateAvatarUrlRequest FromJson(const Json& json) {
  Object(json, "the request");
  NoOtherPlayer(json);
  return {Text(json, "ImageUrl", true)};
}
template <>
GetStoreItemsRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "CatalogVersion", true), Text(json, "StoreId", true)};
}

// ---- Results ---------------------------------------------------------------

Json ToJson(const LoginResult& result) {
  // This is where the session ticket leaves the backend, so the resulting text is as secret as the
  // ticket and must stay out of logs.
  return {{"PlayFabId", result.playerId}, {"NewlyCreated", result.newlyCreated}, {"SessionTicket", result.sessionTicket}};
}
Json ToJson(const UpdateUserDataResult& result) { return {{"DataVersion", result.dataVersion}}; }
Json ToJson(const GetUserDataResult& result) {
  Json data = Json::object();
  for (const auto& [key, record] : result.data) {
    data[key] = {{"Value", record.value},
                 {"Permission", std::string(UserDataPermissionName(record.permission))},
                 {"LastUpdated", FormatTime(record.lastUpdated)}};
  }
  // Times inside the records were written by FormatTime, so they carry whole milliseconds;
  // anything finer is dropped on the way.
  return {{"Data", data}, {"DataVersion", result.dataVersion}};
}
// An empty object, not null: ReadAnswer takes null "data" as absent and would report a successful
// call as failed. The same holds for Empty.
Json ToJson(const UpdatePlayerStatisticsResult&) { return Json::object(); }
Json ToJson(const GetLeaderboardResult& result) {
  Json rows = Json::array();
  for (const PlayerLeaderboardEntry& entry : result.leaderboard) {
    Json row = {{"PlayFabId", entry.playFabId},
                {"DisplayName", entry.displayName},
                {"Position", entry.position},
                {"StatValue", entry.statValue}};
    // No "Profile" member is written for a row without one. Inside it an unset name or picture is
    // left out, so the reader gets nothing instead of an empty text, while "Locations" is written
    // even when empty.
    if (entry.profile) {
      Json profile = {{"PlayerId", entry.profile->playerId}};
      if (entry.profile->displayName) profile["DisplayName"] = *entry.profile->displayName;
      if (entry.profile->avatarUrl) profile["AvatarUrl"] = *entry.profile->avatarUrl;
      Json locations = Json::array();
      for (const PlayerLocation& location : entry.profile->locations) {
        locations.push_back({{"CountryCode", location.countryCode}});
      }
      profile["Locations"] = locations;
      row["Profile"] = profile;
    }
    rows.push_back(std::move(row));
  }
  return {{"Leaderboard", rows}};
}
Json ToJson(const GetTimeResult& result) { return {{"Time", FormatTime(result.time)}}; }
Json ToJson(const GetStoreItemsResult& result) {
  Json items = Json::array();
  // Custom data is already JSON text and travels as a quoted string, not as a nested object, so
  // the reader gets back the same characters.
  for (const StoreItem& item : result.store) items.push_back({{"ItemId", item.itemId}, {"CustomData", item.customData}});
  return {{"Store", items}};
}
Json ToJson(const Empty&) { return Json::object(); }

// An answer without a player id or a ticket is refused, since later calls could not name their
// session.
template <>
LoginResult FromJson(const Json& json) {
  Object(json, "the answer");
  return {Text(json, "PlayFabId", true), Bool(json, "NewlyCreated", false), Text(json, "SessionTicket", true)};
}
template <>
UpdateUserDataResult FromJson(const Json& json) {
  Object(json, "the answer");
  const Json* version = Find(json, "DataVersion");
  // Read through Whole, not Int, because the version is unsigned: 3000000000 is valid here but
  // would not fit Int's range.
  return {version ? static_cast<uint32_t>(Whole(*version, "\"DataVersion\"", 0, std::numeric_limits<uint32_t>::max()))
                  : 0u};
}
template <>
GetUserDataResult FromJson(const Json& json) {
  Object(json, "the answer");
  GetUserDataResult result;
  if (const Json* version = Find(json, "DataVersion")) {
    result.dataVersion =
        static_cast<uint32_t>(Whole(*version, "\"DataVersion\"", 0, std::numeric_limits<uint32_t>::max()));
  }
  if (const Json* data = Find(json, "Data")) {
    Object(*data, "\"Data\"");
    for (const auto& [key, record] : data->items()) {
      Object(record, "a user-data record");
      UserDataRecord made;
      made.value = Text(record, "Value", true);
      made.permission = PermissionOf(record);
      // An absent time leaves the default, the clock's epoch; a time that is present but malformed
      // refuses the whole answer.
      if (auto when = OptionalText(record, "LastUpdated")) {
        std::optional<Clock::time_point> parsed = ParseTime(*when);
        if (!parsed) Bad("\"LastUpdated\" is not a time");
        made.lastUpdated = *parsed;
      }
      result.data[key] = std::move(made);
    }
  }
  return result;
}
// The result has no members, so only the outer shape is checked and whatever the object holds is
// ignored.
template <>
UpdatePlayerStatisticsResult FromJson(const Json& json) {
  Object(json, "the answer");
  return {};
}
template <>
GetLeaderboardResult FromJson(const Json& json) {
  Object(json, "the answer");
  GetLeaderboardResult result;
  const Json* rows = Find(json, "Leaderboard");
  // No list reads as an empty board. Once there is a list, each row must be complete in id,
  // position and value, and one bad row refuses the whole answer.
  if (!rows) return result;
  if (!rows->is_array()) Bad("\"Leaderboard\" must be a list");
  for (const Json& row : *rows) {
    Object(row, "a leaderboard row");
    PlayerLeaderboardEntry entry;
    entry.playFabId = Text(row, "PlayFabId", true);
    entry.displayName = Text(row, "DisplayName", false);
    entry.position = Int(row, "Position", true, 0);
    entry.statValue = Int(row, "StatValue", true, 0);
    if (const Json* profile = Find(row, "Profile")) {
      Object(*profile, "\"Profile\"");
      PlayerProfile made;
      // The parts of a profile are optional, unlike the row's own id, because a row may be asked
      // for with only some of them.
      made.playerId = Text(*profile, "PlayerId", false);
      made.displayName = OptionalText(*profile, "DisplayName");
      made.avatarUrl = OptionalText(*profile, "AvatarUrl");
      if (const Json* locations = Find(*profile, "Locations")) {
        if (!locations->is_array()) Bad("\"Locations\" must be a list");
        for (const Json& location : *locations) {
          Object(location, "a location");
          made.locations.push_back({Text(location, "CountryCode", false)});
        }
      }
      entry.profile = std::move(made);
    }
    result.leaderboard.push_back(std::move(entry));
  }
  return result;
}
template <>
GetTimeResult FromJson(const Json& json) {
  Object(json, "the answer");
  // Required, since there is no sensible time to fall back on; a default would silently read as
  // the clock's epoch.
  std::optional<Clock::time_point> time = ParseTime(Text(json, "Time", true));
  if (!time) Bad("\"Time\" is not a time");
  return {*time};
}
template <>
GetStoreItemsResult FromJson(const Json& json) {
  Object(json, "the answer");
  GetStoreItemsResult result;
  if (const Json* items = Find(json, "Store")) {
    if (!items->is_array()) Bad("\"Store\" must be a list");
    for (const Json& item : *items) {
      Object(item, "a store item");
      // A missing "CustomData" gives an empty text, which is not itself valid JSON; whoever parses
      // it must expect that.
      result.store.push_back({Text(item, "ItemId", true), Text(item, "CustomData", false)});
    }
  }
  return result;
}
template <>
Empty FromJson(const Json& json) {
  Object(json, "the answer");
  return {};
}

// ---- The social stand-in ----------------------------------------------------

Json ToJson(const SocialIssueTokenRequest& request) { return {{"SocialId", request.socialId}}; }
Json ToJson(const SocialTokenRequest& request) { return {{"AccessToken", request.accessToken}}; }
Json ToJson(const SocialIdentity& result) {
  return {{"SocialId", result.socialId}, {"Name", result.name}, {"PictureUrl", result.pictureUrl}};
}
Json ToJson(const SocialIdentitiesResult& result) {
  Json identities = Json::array();
  for (const SocialIdentity& who : result.identities) identities.push_back(ToJson(who));
  return {{"Identities", identities}};
}
Json ToJson(const SocialTokenResult& result) { return {{"AccessToken", result.accessToken}}; }

template <>
SocialIssueTokenRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "SocialId", true)};
}
template <>
SocialTokenRequest FromJson(const Json& json) {
  Object(json, "the request");
  return {Text(json, "AccessToken", true)};
}
// Serves both as a whole answer and as an entry of SocialIdentitiesResult, hence the neutral
// wording of its message. Only the id is required.
template <>
SocialIdentity FromJson(const Json& json) {
  Object(json, "an identity");
  return {Text(json, "SocialId", true), Text(json, "Name", false), Text(json, "PictureUrl", false)};
}
template <>
SocialIdentitiesResult FromJson(const Json& json) {
  Object(json, "the answer");
  SocialIdentitiesResult result;
  if (const Json* identities = Find(json, "Identities")) {
    if (!identities->is_array()) Bad("\"Identities\" must be a list");
    for (const Json& who : *identities) result.identities.push_back(FromJson<SocialIdentity>(who));
  }
  return result;
}
template <>
SocialTokenResult FromJson(const Json& json) {
  Object(json, "the answer");
  return {Text(json, "AccessToken", true)};
}

// ---- Envelopes --------------------------------------------------------------

std::string SuccessBody(const Json& data) { return Dump(Json{{"code", 200}, {"status", "OK"}, {"data", data}}); }

// Carries no "data" member. The error goes out both as a name and as a number, but ReadAnswer goes
// by the name, so renaming a code in the table changes what the other end understands.
std::string ErrorBody(int httpStatus, const CloudError& error) {
  return Dump(Json{{"code", httpStatus},
                   {"status", std::string(StatusText(httpStatus))},
                   {"error", std::string(ErrorCodeName(error.code))},
                   {"errorCode", static_cast<int>(error.code)},
                   {"errorMessage", error.message}});
}

int HttpStatusOf(ErrorCode code) {
  // No default case, so a compiler can warn when a new code has no status. Refusals that lie in
  // the request share 400, even an unknown account or data that is too large; the code in the body
  // tells them apart.
  switch (code) {
    case ErrorCode::kNotLoggedIn: return 401;
    case ErrorCode::kInvalidParams:
    case ErrorCode::kAccountNotFound:
    case ErrorCode::kDataTooLarge:
    case ErrorCode::kInvalidSocialToken:
    case ErrorCode::kLinkedAccountAlreadyClaimed:
    case ErrorCode::kEmailAddressNotAvailable:
    case ErrorCode::kUsernameNotAvailable:
    case ErrorCode::kInvalidEmailOrPassword: return 400;
    case ErrorCode::kConnectionError: return 502;
    case ErrorCode::kServiceUnavailable: return 503;
    case ErrorCode::kUnknown:
    case ErrorCode::kStorageError: return 500;
  }
  // Reached only by a number cast to ErrorCode that matches none of its names.
  return 500;
}

// Turns what the other end sent into a Reply; malformed JSON and wrong shapes come back as
// kUnknown failures instead of exceptions. Because the template is defined here, a new result type
// also needs a FromJson above and an instantiation below, or its callers will not link.
template <typename T>
Reply<T> ReadAnswer(std::string_view body) {
  const CloudError unreadable{ErrorCode::kUnknown, "The backend's answer is not understood"};
  Json json;
  try {
    json = Json::parse(body);
  } catch (const std::exception&) {
    return Reply<T>::Fail(unreadable);
  }
  if (!json.is_object()) return Reply<T>::Fail(unreadable);
  try {
    const Json* data = Find(json, "data");
    // Success takes both a non-null "data" and the code 200 in the body. {"code": 200} alone falls
    // through to the failure path and gets the generic message.
    if (data && Int(json, "code", false, 0) == 200) return Reply<T>::Of(FromJson<T>(*data));
    CloudError error{ErrorCode::kUnknown, Text(json, "errorMessage", false)};
    // A name not in the table, or none, leaves kUnknown, but the sender's message is still kept.
    if (auto named = ErrorCodeFromName(Text(json, "error", false))) error.code = *named;
    if (error.message.empty()) error.message = unreadable.message;
    return Reply<T>::Fail(error);
  } catch (const WireError& why) {
    // Adds the reader's reason to the generic text, as in: The backend's answer is not understood:
    // "PlayFabId" is missing.
    return Reply<T>::Fail({ErrorCode::kUnknown, unreadable.message + ": " + why.what()});
  }
}

template Reply<LoginResult> ReadAnswer(std::string_view);
template Reply<UpdateUserDataResult> ReadAnswer(std::string_view);
template Reply<GetUserDataResult> ReadAnswer(std::string_view);
template Reply<UpdatePlayerStatisticsResult> ReadAnswer(std::string_view);
template Reply<GetLeaderboardResult> ReadAnswer(std::string_view);
template Reply<GetTimeResult> ReadAnswer(std::string_view);
template Reply<GetStoreItemsResult> ReadAnswer(std::string_view);
template Reply<Empty> ReadAnswer(std::string_view);
template Reply<SocialIdentity> ReadAnswer(std::string_view);
template Reply<SocialIdentitiesResult> ReadAnswer(std::string_view);
template Reply<SocialTokenResult> ReadAnswer(std::string_view);

// ---- Times -------------------------------------------------------------------

std::string FormatTime(Clock::time_point time) {
  using namespace std::chrono;
  // Rounds down, not toward zero, so the time of day below cannot be negative before 1970: one
  // millisecond before the epoch becomes 1969-12-31T23:59:59.999Z.
  const auto ms = floor<milliseconds>(time);
  const auto day = floor<days>(ms);
  const year_month_day date{day};
  const hh_mm_ss clock{ms - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

// Reads what FormatTime writes, and the same without milliseconds. The layout is fixed by
// position, so other offsets than "Z", missing zeros and surrounding spaces give nothing.
std::optional<Clock::time_point> ParseTime(std::string_view text) {
  using namespace std::chrono;
  // "YYYY-MM-DDTHH:MM:SS" with ".mmm" or not, then "Z".
  auto digits = [&](size_t at, size_t count, int& out) {
    // Fails on a text that is too short instead of reading past its end, which is why the first
    // call below may come before the length test.
    if (at + count > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      // Builds the number digit by digit: "17" gives 1, then 1 * 10 + 7 = 17.
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, s, milli = 0;
  // The length test must stand before the first text[...]. Twenty characters is the shortest valid
  // form, 19 up to the seconds and a "Z", so the fixed positions here and text[19] below exist
  // once it holds.
  if (!digits(0, 4, y) || text.size() < 20 || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' ||
      !digits(8, 2, d) || text[10] != 'T' || !digits(11, 2, h) || text[13] != ':' || !digits(14, 2, mi) ||
      text[16] != ':' || !digits(17, 2, s)) {
    return std::nullopt;
  }
  size_t at = 19;
  if (text[at] == '.') {
    // Exactly three digits follow the point: ".5Z" is refused, not read as half a second.
    if (!digits(at + 1, 3, milli)) return std::nullopt;
    at += 4;
  }
  // `at` is 19 without milliseconds and 23 with them, and must be the last position, so trailing
  // text is refused. The size comparison comes first because a text that ends after its
  // milliseconds has no character there.
  if (at + 1 != text.size() || text[at] != 'Z') return std::nullopt;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // The digits alone allow month 13 or 30 February; ok() refuses those by the calendar. Hour 24
  // and second 60 are refused as well.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return time_point_cast<Clock::duration>(sys_days{date} + hours{h} + minutes{mi} + seconds{s} + milliseconds{milli});
}

}  // namespace cloud::wire
