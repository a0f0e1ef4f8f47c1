#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/socket/n_error.h"
#include "platform/engine/data/json.h"

namespace online {

// A text that may have no value; it is written as null then.
using NText = std::optional<std::string>;

// The tag of a request class: its message name, the socket event (route)
// that carries it, and whether the server logs it.
struct MessageAttribute {
  std::string_view Name;
  std::string_view Route;
  bool Log = false;
};

// Every message starts on the route "msg"; a tagged class then takes its
// name, route and log flag from its tag.
class MessageBase {
 public:
  virtual ~MessageBase() = default;

  NText Name;
  bool Log = false;
  std::string Route = "msg";

 protected:
  MessageBase() = default;
  explicit MessageBase(const MessageAttribute& tag) : Name(std::string(tag.Name)), Log(tag.Log), Route(tag.Route) {}
  // "Name", "Log" and "Route", after the members of the record itself.
  void WriteBase(engine::OrderedJson& json) const;
};

// Base of every request record. Untagged, it keeps the route "msg" and no name.
class MessageRequest : public MessageBase {
 public:
  MessageRequest() = default;
  // The record's own members in declared order, then "Name", "Log", "Route".
  engine::OrderedJson ToJson() const;

 protected:
  explicit MessageRequest(const MessageAttribute& tag) : MessageBase(tag) {}
  virtual void WriteMembers(engine::OrderedJson& json) const;
};

// The envelope every request travels in. It carries no tag of its own, so
// its "Log" stays false whatever the message's.
class MessageData : public MessageBase {
 public:
  explicit MessageData(const MessageRequest& message);

  engine::OrderedJson Body;
  engine::OrderedJson ToJson() const;
};

// Base of every answer and push.
class MessageResponse : public MessageBase {
 public:
  int Status = 0;
  NText Msg;
  engine::OrderedJson Body;
  NError Error;

  bool IsSuccess() const { return Status == 1; }
  virtual void Execute() {}

  // Reads the members it knows; what is missing keeps its blank value.
  virtual void ReadFrom(const engine::OrderedJson& json);
};

// A JSON value read as a response record; nothing for null or for a value
// that is no object.
template <typename T>
std::optional<T> ReadResponse(const engine::OrderedJson& json) {
  if (!json.is_object()) return std::nullopt;
  T record;
  record.ReadFrom(json);
  return record;
}
// The same from a text; nothing when the text is no JSON.
template <typename T>
std::optional<T> ReadResponse(std::string_view text) {
  engine::OrderedJson json = engine::OrderedJson::parse(text, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return ReadResponse<T>(json);
}

// ---- records inside requests and answers ----

struct DataField {
  NText Key;
  engine::OrderedJson Val;
  engine::OrderedJson ToJson() const;
};

enum class AggregateType : int { ADDED = 1, OVERRIDE = 2 };
enum class LinkFBType : int { FirstLink = 0, LinkNewDevice = 1, ReLogin = 2 };

// ---- requests ----

class MobileLoginRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"MOBILE_LOGIN_REQUEST", "msg", true};
  MobileLoginRequest() : MessageRequest(kTag) {}

  NText DeviceId;
  int AppVersion = 0;
  NText OS;
  NText DeviceModel;
  int Platform = 0;
  NText AppsflyerId;
  NText AdvertisingId;
  bool FirstOpen = false;
  NText AccessToken;
  NText PackageName;
  int DataVersion = 0;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class FBLinkRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"FB_LINK_REQUEST_V2", "msg", true};
  FBLinkRequest() : MessageRequest(kTag) {}

  NText AccessToken;
  NText DeviceId;
  NText OS;
  NText DeviceModel;
  int Platform = 0;
  int DataVersion = 0;
  NText Signature;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class DeviceDataRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"DEVICE_UPLOAD_REQUEST", "msg", true};
  DeviceDataRequest() : MessageRequest(kTag) {}

  int DataVersion = 0;
  std::optional<std::map<std::string, DataField>> Data;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class SetNameRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"SET_NAME", "msg", true};
  SetNameRequest() : MessageRequest(kTag) {}

  NText DisplayName;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class ConversionRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"CONVERSION_REQUEST", "msg", true};
  ConversionRequest() : MessageRequest(kTag) {}

  NText Af_status;
  NText Media_source;
  NText Campaign;
  int Cost_cents_USD = 0;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class LogDongbo : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"LOG_DONG_BO", "msg", true};
  LogDongbo() : MessageRequest(kTag) {}

  NText Reason;
  NText Action;
  NText Note;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class UpdateCloudDataRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"UPDATE_CLOUD_DATA_REQUEST", "msg", true};
  UpdateCloudDataRequest(std::string key, engine::OrderedJson value, AggregateType updateType)
      : MessageRequest(kTag), Key(std::move(key)), Value(std::move(value)), UpdateType(updateType) {}
  // A text value overrides what the server holds.
  UpdateCloudDataRequest(std::string key, std::string value)
      : UpdateCloudDataRequest(std::move(key), engine::OrderedJson(std::move(value)), AggregateType::OVERRIDE) {}

  NText Key;
  engine::OrderedJson Value;
  AggregateType UpdateType = AggregateType::OVERRIDE;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class GoogleLoginRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"GOOGLE_LOGIN_REQUEST", "msg", true};
  GoogleLoginRequest() : MessageRequest(kTag) {}

  NText GoogleId;
  NText DisplayName;
  NText AvatarUrl;
  int DataVersion = 0;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class GameCenterLoginRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"GAMECENTER_LOGIN_REQUEST", "msg", true};
  GameCenterLoginRequest() : MessageRequest(kTag) {}

  NText GameCenterId;
  NText DisplayName;
  int DataVersion = 0;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class AppleLoginRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"APPLE_LOGIN_REQUEST", "msg", true};
  AppleLoginRequest() : MessageRequest(kTag) {}

  NText AppleId;
  NText DisplayName;

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

class BuyEnergyRequest : public MessageRequest {
 public:
  static constexpr MessageAttribute kTag{"BUY", "energy", true};
  BuyEnergyRequest() : MessageRequest(kTag) {}

  int Type = 0;

  static BuyEnergyRequest CreateBuyByCoinRequest();
  static BuyEnergyRequest CreateBuyByVideoRequest();
  static BuyEnergyRequest CreateBuyByGemRequest();
  static BuyEnergyRequest CreateBuyByInappRequest();

 protected:
  void WriteMembers(engine::OrderedJson& json) const override;
};

// ---- answers and pushes ----

class LinkResponse : public MessageResponse {
 public:
  NText KestleId;
  LinkFBType LinkType = LinkFBType::FirstLink;
  NText DisplayName;
  NText AvatarUrl;
  NText FacebookId;
  NText GoogleId;
  NText GameCenterId;
  NText AppleId;
  engine::OrderedJson Data;
  bool UploadAll = false;
  int DataVersion = 0;
  std::vector<std::string> ListKey;

  void ReadFrom(const engine::OrderedJson& json) override;
};

class RemoteConfigResponse : public MessageResponse {
 public:
  std::map<std::string, std::string> Data;
  void ReadFrom(const engine::OrderedJson& json) override;
};

class AllKeyResponse : public MessageResponse {
 public:
  std::vector<std::string> ListKey;
  void ReadFrom(const engine::OrderedJson& json) override;
};

class DataChangedResponse : public MessageResponse {
 public:
  int DataVersion = 0;
  NText Message;
  engine::OrderedJson Data;
  engine::OrderedJson DataProtected;
  std::vector<std::string> ListKey;
  void ReadFrom(const engine::OrderedJson& json) override;
};

class OnUserLogin : public MessageResponse {
 public:
  bool FirstLoginToDay = false;
  void ReadFrom(const engine::OrderedJson& json) override;
};

// What a device tells about itself; nothing builds one yet.
struct NDeviceInfo {
  NText DeviceId;
  int AppVersion = 0;
  NText OS;
  NText DeviceModel;
  int Platform = 0;
  NText AppsflyerId;
  NText AdvertisingId;
  NText PushToken;
};

}  // namespace online
