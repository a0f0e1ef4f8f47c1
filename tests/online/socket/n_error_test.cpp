/*
 * Checks how an NError is turned into text, JSON and an exception, and how the short code appended
 * to connection messages is built. The last test needs an engine with a local device, because that
 * code depends on network state and on the ping held by PingPanel.
 */
#include "online/socket/n_error.h"

#include <gtest/gtest.h>

#include <string>

#include "online/socket/ping_panel.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"

namespace online {
namespace {

TEST(NErrorTest, CodeNamesAndOneLineForms) {
  struct Case {
    NError error;
    std::string text;
  };
  NError detailed(NErrorCode::UpdateRequire, "update");
  detailed.ErrorDetails.emplace();
  detailed.ErrorDetails->push_back({"version", {"7"}});
  // A code with a name prints the name. 4242 has none, so its number is printed instead.
  const Case cases[] = {
      {NError(), "KestleError(Success, )"},
      {NError(NErrorCode::Unknown, ""), "KestleError(Unknown, )"},
      {NError(NErrorCode::UnknownSource, "x"), "KestleError(UnknownSource, x)"},
      {NError(NErrorCode::AccountBanned, "b"), "KestleError(AccountBanned, b)"},
      {NError(NErrorCode::MultiDeviceOnline, ""), "KestleError(MultiDeviceOnline, )"},
      {NError(NErrorCode::FACEBOOK_ALREADY_LINK, ""), "KestleError(FACEBOOK_ALREADY_LINK, )"},
      {NError(NErrorCode::CheckInternet, ""), "KestleError(CheckInternet, )"},
      {NError(NErrorCode::Logining, ""), "KestleError(Logining, )"},
      {NError(NErrorCode::NotLogin, ""), "KestleError(NotLogin, )"},
      {NError(NErrorCode::ServerDown, "ServerDown"), "KestleError(ServerDown, ServerDown)"},
      {NError(static_cast<NErrorCode>(4242), "odd"), "KestleError(4242, odd)"},
      {detailed, "KestleError(UpdateRequire, update - Details: version: 7)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.ToString(), c.text);
}

TEST(NErrorTest, ExceptionCarriesTheErrorAndItsMessage) {
  const NException failure(NError(NErrorCode::NotLogin, "log in first"));
  EXPECT_EQ(failure.ErrorCode(), NErrorCode::NotLogin);
  EXPECT_STREQ(failure.what(), "log in first");
  // EXPECT_STREQ tells a null pointer from an empty string, so an error without a message must
  // still give a valid what().
  EXPECT_STREQ(NException(NError()).what(), "");
}

// A message that was never set is null in JSON but empty in the text forms.
TEST(NErrorTest, BlankErrorWritesNulls) {
  EXPECT_EQ(NError().ToJson().dump(),
            R"({"Error":0,"ErrorMessage":null,"ClearData":false,"ErrorDetails":null,"CustomData":null})");
  EXPECT_EQ(NError().GenerateErrorReport(), "");
}

TEST(NErrorTest, CodeTextTellsSiteKindReachabilityAndPing) {
  engine::HeadlessApp app;
  device::LocalDevice& local = device::LocalDevice::InstallOn(app.engine());
  local.SetOnline(false);
  // The fields are the site number passed in, the number of the kind, 1 or 0 for online, and the
  // ping. No ping has been set in this test yet, so the last field is 0.
  EXPECT_EQ(TolvekErrorCodes::GetErrorCode(22, CantConnectCode::KestleIO_NoInternet), " 22&2&0&0");
  local.SetOnline(true);
  // A negative ping is written as it is, neither clamped to 0 nor left out.
  PingPanel::SetPingMs(-1);
  EXPECT_EQ(TolvekErrorCodes::GetErrorCode(61, CantConnectCode::KestleIO_NoInternet), " 61&2&1&-1");
  PingPanel::SetPingMs(35);
  EXPECT_EQ(TolvekErrorCodes::GetErrorCode(7, CantConnectCode::FacebookError), " 7&5&1&35");
}

}  // namespace
}  // namespace online
