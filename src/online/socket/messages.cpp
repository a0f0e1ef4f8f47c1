/*
 * Turns request records into JSON and reads answers back into response records. A request writes
 * its own members through WriteMembers and then the base fields; MessageData wraps that result as
 * the Body of an envelope with the same name and route. On the way in, each response first lets
 * MessageResponse read the common fields, then reads its own from the same object. Absent texts
 * are written as null, so a request's keys are present whether or not they have a value.
 */
#include "online/socket/messages.h"

#include <utility>

#include "online/socket/json_fields.h"

namespace online {

namespace {

using engine::OrderedJson;

// No value gives null, while an empty text stays "", so the two remain distinct in the JSON.
OrderedJson TextOrNull(const NText& text) { return text ? OrderedJson(*text) : OrderedJson(); }

}  // namespace

void MessageBase::WriteBase(OrderedJson& json) const {
  json["Name"] = TextOrNull(Name);
  json["Log"] = Log;
  json["Route"] = Route;
}

// The order matters because OrderedJson keeps keys in insertion order. WriteMembers is virtual, so
// this one method serves every request class.
OrderedJson MessageRequest::ToJson() const {
  OrderedJson json = OrderedJson::object();
  WriteMembers(json);
  WriteBase(json);
  return json;
}

// A request with no members of its own writes just the three base fields.
void MessageRequest::WriteMembers(OrderedJson&) const {}

// Body is a snapshot: the message is serialised here, and changes made to it afterwards don't
// reach the envelope. Name and Route are copied so that they can be read without opening Body.
MessageData::MessageData(const MessageRequest& message) : Body(message.ToJson()) {
  Name = message.Name;
  Route = message.Route;
}

// A gem purchase becomes
// {"Body":{"Type":2,"Name":"BUY","Log":true,"Route":"energy"},"Name":"BUY","Log":false,"Route":"energy"}:
// the message's own log flag survives inside Body.
OrderedJson MessageData::ToJson() const {
  OrderedJson json = OrderedJson::object();
  json["Body"] = Body;
  WriteBase(json);
  return json;
}

// Overrides call this first. Reading into a used record resets the other fields to blank when
// their keys are missing, but Route keeps what it had.
void MessageResponse::ReadFrom(const OrderedJson& json) {
  Status = ReadInt(json, "Status");
  Msg = ReadText(json, "Msg");
  Body = ReadAny(json, "Body");
  // A missing "Error" arrives here as null, which FromJson turns into a default NError.
  Error = NError::FromJson(ReadAny(json, "Error"));
  Name = ReadText(json, "Name");
  Log = ReadBool(json, "Log");
  if (NText route = ReadText(json, "Route")) Route = *route;
}

OrderedJson DataField::ToJson() const {
  OrderedJson json = OrderedJson::object();
  json["Key"] = TextOrNull(Key);
  json["Val"] = Val;
  return json;
}

void MobileLoginRequest::WriteMembers(OrderedJson& json) const {
  json["DeviceId"] = TextOrNull(DeviceId);
  json["AppVersion"] = AppVersion;
  json["OS"] = TextOrNull(OS);
  json["DeviceModel"] = TextOrNull(DeviceModel);
  json["Platform"] = Platform;
  json["AppsflyerId"] = TextOrNull(AppsflyerId);
  json["AdvertisingId"] = TextOrNull(AdvertisingId);
  json["FirstOpen"] = FirstOpen;
  json["AccessToken"] = TextOrNull(AccessToken);
  json["PackageName"] = TextOrNull(PackageName);
  json["DataVersion"] = DataVersion;
}

void FBLinkRequest::WriteMembers(OrderedJson& json) const {
  json["AccessToken"] = TextOrNull(AccessToken);
  json["DeviceId"] = TextOrNull(DeviceId);
  json["OS"] = TextOrNull(OS);
  json["DeviceModel"] = TextOrNull(DeviceModel);
  json["Platform"] = Platform;
  json["DataVersion"] = DataVersion;
  json["Signature"] = TextOrNull(Signature);
}

void DeviceDataRequest::WriteMembers(OrderedJson& json) const {
  json["DataVersion"] = DataVersion;
  // No map and an empty map differ: the first is sent as null, the second as {}. Entries go out in
  // key order, as std::map sorts them, and the map key is written apart from the field's own
  // "Key".
  if (Data) {
    OrderedJson data = OrderedJson::object();
    for (const auto& [key, field] : *Data) data[key] = field.ToJson();
    json["Data"] = std::move(data);
  } else {
    json["Data"] = nullptr;
  }
}

void SetNameRequest::WriteMembers(OrderedJson& json) const { json["DisplayName"] = TextOrNull(DisplayName); }

void ConversionRequest::WriteMembers(OrderedJson& json) const {
  json["Af_status"] = TextOrNull(Af_status);
  json["Media_source"] = TextOrNull(Media_source);
  json["Campaign"] = TextOrNull(Campaign);
  json["Cost_cents_USD"] = Cost_cents_USD;
}

void LogDongbo::WriteMembers(OrderedJson& json) const {
  json["Reason"] = TextOrNull(Reason);
  json["Action"] = TextOrNull(Action);
  json["Note"] = TextOrNull(Note);
}

void UpdateCloudDataRequest::WriteMembers(OrderedJson& json) const {
  json["Key"] = TextOrNull(Key);
  json["Value"] = Value;
  // Sent as the enum's number, 1 for ADDED and 2 for OVERRIDE, so those values are part of the
  // message format.
  json["UpdateType"] = static_cast<int>(UpdateType);
}

void GoogleLoginRequest::WriteMembers(OrderedJson& json) const {
  json["GoogleId"] = TextOrNull(GoogleId);
  json["DisplayName"] = TextOrNull(DisplayName);
  json["AvatarUrl"] = TextOrNull(AvatarUrl);
  json["DataVersion"] = DataVersion;
}

void GameCenterLoginRequest::WriteMembers(OrderedJson& json) const {
  json["GameCenterId"] = TextOrNull(GameCenterId);
  json["DisplayName"] = TextOrNull(DisplayName);
  json["DataVersion"] = DataVersion;
}

void AppleLoginRequest::WriteMembers(OrderedJson& json) const {
  json["AppleId"] = TextOrNull(AppleId);
  json["DisplayName"] = TextOrNull(DisplayName);
}

namespace {
// The constructor has already set the tag, so the four factories below differ only in the type
// number, which goes out unchanged as "Type". A request made without a factory has type 0, the
// same as a coin purchase.
BuyEnergyRequest BuyOfType(int type) {
  BuyEnergyRequest request;
  request.Type = type;
  return request;
}
}  // namespace

BuyEnergyRequest BuyEnergyRequest::CreateBuyByCoinRequest() { return BuyOfType(0); }
BuyEnergyRequest BuyEnergyRequest::CreateBuyByVideoRequest() { return BuyOfType(1); }
BuyEnergyRequest BuyEnergyRequest::CreateBuyByGemRequest() { return BuyOfType(2); }
BuyEnergyRequest BuyEnergyRequest::CreateBuyByInappRequest() { return BuyOfType(3); }

void BuyEnergyRequest::WriteMembers(OrderedJson& json) const { json["Type"] = Type; }

void LinkResponse::ReadFrom(const OrderedJson& json) {
  MessageResponse::ReadFrom(json);
  KestleId = ReadText(json, "KestleId");
  // A missing type reads as 0, which is FirstLink. The number isn't checked against the enum, so
  // code that switches on it should expect other values.
  LinkType = static_cast<LinkFBType>(ReadInt(json, "LinkType"));
  DisplayName = ReadText(json, "DisplayName");
  AvatarUrl = ReadText(json, "AvatarUrl");
  FacebookId = ReadText(json, "FacebookId");
  GoogleId = ReadText(json, "GoogleId");
  GameCenterId = ReadText(json, "GameCenterId");
  AppleId = ReadText(json, "AppleId");
  Data = ReadAny(json, "Data");
  UploadAll = ReadBool(json, "UploadAll");
  DataVersion = ReadInt(json, "DataVersion");
  ListKey = ReadTexts(json, "ListKey");
}

void RemoteConfigResponse::ReadFrom(const OrderedJson& json) {
  MessageResponse::ReadFrom(json);
  // Cleared before the early return, so an answer without an object in "Data" leaves an empty map
  // and not the entries of an earlier read.
  Data.clear();
  auto it = json.find("Data");
  if (it == json.end() || !it->is_object()) return;
  for (const auto& [key, value] : it->items()) {
    // Values that are not texts are skipped: {"a":"1","b":2} keeps only "a".
    if (value.is_string()) Data[key] = value.get<std::string>();
  }
}

void AllKeyResponse::ReadFrom(const OrderedJson& json) {
  MessageResponse::ReadFrom(json);
  ListKey = ReadTexts(json, "ListKey");
}

// Data and DataProtected keep whatever JSON type arrives, null included, so check the type before
// using them.
void DataChangedResponse::ReadFrom(const OrderedJson& json) {
  MessageResponse::ReadFrom(json);
  DataVersion = ReadInt(json, "DataVersion");
  Message = ReadText(json, "Message");
  Data = ReadAny(json, "Data");
  DataProtected = ReadAny(json, "DataProtected");
  ListKey = ReadTexts(json, "ListKey");
}

void OnUserLogin::ReadFrom(const OrderedJson& json) {
  MessageResponse::ReadFrom(json);
  FirstLoginToDay = ReadBool(json, "FirstLoginToDay");
}

}  // namespace online
