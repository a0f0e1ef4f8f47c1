/*
 * Checks the exact JSON that request records and their MessageData envelope write, and how
 * ReadResponse turns answer text back into typed records. On the way out, a record writes its own
 * members first and the shared Name, Log and Route last, and the envelope nests that object under
 * Body before repeating those three. Expected values are whole dumped strings, so a reordered,
 * renamed or dropped member fails a test even when the data is equal. On the way in, the tests
 * separate text that gives no record at all from a record that reports a failure.
 */
#include "online/socket/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace online {
namespace {

// A request built without a message attribute still has a usable route, and its missing Name is
// written as null instead of being left out.
TEST(MessagesTest, UntaggedRequestTravelsOnMsgWithoutName) {
  MessageRequest untagged;
  EXPECT_EQ(untagged.Route, "msg");
  EXPECT_FALSE(untagged.Name.has_value());
  EXPECT_EQ(MessageData(untagged).ToJson().dump(),
            R"({"Body":{"Name":null,"Log":false,"Route":"msg"},"Name":null,"Log":false,"Route":"msg"})");
}

// Unset optional strings come out as null, while unset numbers and flags come out as 0 and false.
// Log differs by level: the record inside Body says true and the envelope says false, so the
// envelope takes over Name and Route but not Log.
TEST(MessagesTest, LoginEnvelopeWritesEveryMemberWithNullsAndAFalseLog) {
  MobileLoginRequest login;
  login.OS = "Linux";
  login.AppVersion = 7;
  login.PackageName = "com.perchline.game";
  login.DataVersion = 3;
  EXPECT_EQ(MessageData(login).ToJson().dump(),
            R"({"Body":{"DeviceId":null,"AppVersion":7,"OS":"Linux","DeviceModel":null,"Platform":0,)"
            R"("AppsflyerId":null,"AdvertisingId":null,"FirstOpen":false,"AccessToken":null,)"
            R"("PackageName":"com.perchline.game","DataVersion":3,)"
            R"("Name":"MOBILE_LOGIN_REQUEST","Log":true,"Route":"msg"},)"
            R"("Name":"MOBILE_LOGIN_REQUEST","Log":false,"Route":"msg"})");
}

// The envelope takes its Route from the request, so a request with a route of its own changes both
// levels of the JSON.
TEST(MessagesTest, EnergyPurchaseTakesItsOwnRoute) {
  const MessageData envelope(BuyEnergyRequest::CreateBuyByGemRequest());
  EXPECT_EQ(envelope.Route, "energy");
  EXPECT_EQ(envelope.ToJson().dump(),
            R"({"Body":{"Type":2,"Name":"BUY","Log":true,"Route":"energy"},"Name":"BUY","Log":false,"Route":"energy"})");
  // Together with the gem request above, which writes 2, these fix the number for each way to pay:
  // coin 0, video 1, gem 2, in-app 3.
  EXPECT_EQ(BuyEnergyRequest::CreateBuyByCoinRequest().Type, 0);
  EXPECT_EQ(BuyEnergyRequest::CreateBuyByVideoRequest().Type, 1);
  EXPECT_EQ(BuyEnergyRequest::CreateBuyByInappRequest().Type, 3);
}

TEST(MessagesTest, RecordsWriteTheirMembersInDeclaredOrder) {
  struct Case {
    std::string json;
    std::string golden;
  };
  // The two-argument form stores a string and writes UpdateType 2. The three-argument form takes a
  // JSON value, so 5 stays a number and is not quoted, and ADDED writes 1.
  UpdateCloudDataRequest textValue("coins", "12");
  UpdateCloudDataRequest added("stars", engine::OrderedJson(5), AggregateType::ADDED);
  DeviceDataRequest upload;
  upload.DataVersion = 4;
  // Data is an optional map and must be given a value before it is dereferenced on the next line.
  // Left unset it is written as null, as the blank DeviceDataRequest in the table shows.
  upload.Data.emplace();
  (*upload.Data)["level"] = DataField{"level", engine::OrderedJson(9)};
  FBLinkRequest link;
  link.AccessToken = "t";
  const Case cases[] = {
      {textValue.ToJson().dump(),
       R"({"Key":"coins","Value":"12","UpdateType":2,"Name":"UPDATE_CLOUD_DATA_REQUEST","Log":true,"Route":"msg"})"},
      {added.ToJson().dump(),
       R"({"Key":"stars","Value":5,"UpdateType":1,"Name":"UPDATE_CLOUD_DATA_REQUEST","Log":true,"Route":"msg"})"},
      {upload.ToJson().dump(),
       R"({"DataVersion":4,"Data":{"level":{"Key":"level","Val":9}},"Name":"DEVICE_UPLOAD_REQUEST","Log":true,"Route":"msg"})"},
      {DeviceDataRequest().ToJson().dump(),
       R"({"DataVersion":0,"Data":null,"Name":"DEVICE_UPLOAD_REQUEST","Log":true,"Route":"msg"})"},
      {link.ToJson().dump(),
       R"({"AccessToken":"t","DeviceId":null,"OS":null,"DeviceModel":null,"Platform":0,"DataVersion":0,)"
       R"("Signature":null,"Name":"FB_LINK_REQUEST_V2","Log":true,"Route":"msg"})"},
      {SetNameRequest().ToJson().dump(), R"({"DisplayName":null,"Name":"SET_NAME","Log":true,"Route":"msg"})"},
      {ConversionRequest().ToJson().dump(),
       R"({"Af_status":null,"Media_source":null,"Campaign":null,"Cost_cents_USD":0,"Name":"CONVERSION_REQUEST",)"
       R"("Log":true,"Route":"msg"})"},
      {LogDongbo().ToJson().dump(),
       R"({"Reason":null,"Action":null,"Note":null,"Name":"LOG_DONG_BO","Log":true,"Route":"msg"})"},
      {GoogleLoginRequest().ToJson().dump(),
       R"({"GoogleId":null,"DisplayName":null,"AvatarUrl":null,"DataVersion":0,"Name":"GOOGLE_LOGIN_REQUEST",)"
       R"("Log":true,"Route":"msg"})"},
      {GameCenterLoginRequest().ToJson().dump(),
       R"({"GameCenterId":null,"DisplayName":null,"DataVersion":0,"Name":"GAMECENTER_LOGIN_REQUEST","Log":true,)"
       R"("Route":"msg"})"},
      {AppleLoginRequest().ToJson().dump(),
       R"({"AppleId":null,"DisplayName":null,"Name":"APPLE_LOGIN_REQUEST","Log":true,"Route":"msg"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.json, c.golden);
}

TEST(MessagesTest, OnlyStatusOneIsASuccessWhateverTheBody) {
  // Covers a zero status with a filled body, a status other than 1, and no status at all. Each is
  // still read as a record; only IsSuccess turns it down.
  for (const char* text : {R"({"Status":0,"Body":{"NId":"a"}})", R"({"Status":2,"Body":{}})", R"({"Body":{}})"}) {
    auto response = ReadResponse<MessageResponse>(std::string_view(text));
    ASSERT_TRUE(response) << text;
    EXPECT_FALSE(response->IsSuccess()) << text;
  }
  auto ok = ReadResponse<MessageResponse>(std::string_view(R"({"Status":1,"Body":null})"));
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->IsSuccess());
}

// Malformed text and valid JSON that is not an object give the same empty result, so a caller has
// one check to make before using the answer.
TEST(MessagesTest, NullOrBrokenAnswersReadAsNothing) {
  EXPECT_FALSE(ReadResponse<MessageResponse>(std::string_view("null")));
  EXPECT_FALSE(ReadResponse<MessageResponse>(std::string_view("{not json")));
  EXPECT_FALSE(ReadResponse<MessageResponse>(std::string_view("17")));
}

TEST(MessagesTest, AnswersCarryTheServersError) {
  // The keys of ErrorDetails are sent as z and then a on purpose: every form below must keep the
  // server's order, which a sorted map would lose.
  auto response = ReadResponse<MessageResponse>(std::string_view(
      R"({"Status":0,"Msg":"no","Error":{"Error":1002,"ErrorMessage":"banned","ClearData":true,)"
      R"("ErrorDetails":{"z":["1","2"],"a":["3"]},"CustomData":{"k":1}}})"));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->Error.Error, NErrorCode::AccountBanned);
  EXPECT_EQ(response->Error.ErrorMessage, "banned");
  EXPECT_TRUE(response->Error.ClearData);
  // The one-line form joins the values of a key with commas and the keys with a bar. The report
  // gives each value its own line, so z with two values fills two lines after the message.
  EXPECT_EQ(response->Error.ToString(), "KestleError(AccountBanned, banned - Details: z: 1, 2 | a: 3)");
  EXPECT_EQ(response->Error.GenerateErrorReport(), "banned\nz: 1\nz: 2\na: 3");
  EXPECT_EQ(response->Error.ToJson().dump(),
            R"({"Error":1002,"ErrorMessage":"banned","ClearData":true,"ErrorDetails":{"z":["1","2"],"a":["3"]},)"
            R"("CustomData":{"k":1}})");
}

TEST(MessagesTest, PushBodiesReadAsTheirRecords) {
  auto changed = ReadResponse<DataChangedResponse>(std::string_view(
      R"({"DataVersion":8,"Message":"m","Data":{"a":1},"DataProtected":{},"ListKey":["a","b"]})"));
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->DataVersion, 8);
  EXPECT_EQ(changed->Message, "m");
  EXPECT_EQ(changed->ListKey, (std::vector<std::string>{"a", "b"}));
  auto login = ReadResponse<OnUserLogin>(std::string_view(R"({"FirstLoginToDay":true})"));
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->FirstLoginToDay);
  // The value of y is a number where strings are expected. That entry is dropped and x is kept, so
  // one odd value does not cost the whole config.
  auto config = ReadResponse<RemoteConfigResponse>(std::string_view(R"({"Data":{"x":"1","y":2}})"));
  ASSERT_TRUE(config);
  EXPECT_EQ(config->Data, (std::map<std::string, std::string>{{"x", "1"}}));
  // LinkType 2 reads as ReLogin, and FacebookId, absent from the text, stays empty.
  auto link = ReadResponse<LinkResponse>(std::string_view(R"({"KestleId":"k","LinkType":2,"GoogleId":"g"})"));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->LinkType, LinkFBType::ReLogin);
  EXPECT_EQ(link->GoogleId, "g");
  EXPECT_FALSE(link->FacebookId);
}

}  // namespace
}  // namespace online
