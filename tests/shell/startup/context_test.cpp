/*
 * Checks how Context turns an address into a picture and how it settles the player's country.
 * Pictures come from a loopback server and are cached under a temporary data folder; Load() asks
 * for one, waits, and returns what was delivered. The hits counter tells a download from a cache
 * read, and CacheFile() gives the path where an address is kept. The last test covers the table of
 * country codes by itself.
 */
#include "shell/startup/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/net/http_client.h"
#include "shell/content_packs/md5_utilities.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "support/tiny_png.h"

namespace shell {
namespace {

using test_support::LogCapture;
using test_support::TempFolder;

const std::string& kPng = test_support::TinyPng();

class ContextTest : public ::testing::Test {
 protected:
  // The device's data path is set before any request, which puts the cache inside the temporary
  // folder. The routes are in place before the server starts, and since they run on the server's
  // side, hits is atomic.
  ContextTest() : app(Options()) {
    device = &device::LocalDevice::InstallOn(app.engine());
    device->SetPersistentDataPath(folder.path());
    server.routes().Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      const std::string name = req.matches[1];
      // Answers with status 200, so only decoding can reject it; "missing.png" fails by its status
      // instead. Any other name gets a valid PNG, whatever its extension.
      if (name == "junk.png") {
        res.set_content("<html>not a picture</html>", "text/html");
      } else if (name == "missing.png") {
        res.status = 404;
      } else {
        res.set_content(kPng, "image/png");
      }
    });
    server.Start();
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  // Asks for a picture and waits for the transfer to end; the delivered
  // texture, if any.
  std::optional<Texture> Load(const std::string& url, bool isLoadAvatar = true) {
    // The callback writes to this local by reference, so Load must not return while a delivery
    // could still come: hence the wait and the two further frames. It stays empty when the
    // callback never runs.
    std::optional<Texture> got;
    Context::DownloadOrCache(url, isLoadAvatar, [&](Texture t) { got = std::move(t); });
    EXPECT_TRUE(device::testing::Settle(app)) << url;
    app.Step(2);
    return got;
  }
  // Passes false because true would delete the file being asked about.
  std::filesystem::path CacheFile(const std::string& url) { return Context::getCachedWWW(url, false).fileUrl; }

  TempFolder folder{"context"};
  LogCapture log;
  // Before the game, so that the game's client closes its connections first
  // and the server stops at once.
  test_support::LoopbackServer server;
  std::atomic<int> hits{0};
  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
};

TEST_F(ContextTest, CacheFilesAreNamedByTheWholeAddress) {
  // At 120 characters the tail is longer than 100, so a file name cut from the end of the address
  // would be the same for both.
  const std::string tail(120, 'a');
  const std::string one = "https://one.example/" + tail;
  const std::string two = "https://two.example/" + tail;  // same last 100 characters
  EXPECT_NE(CacheFile(one), CacheFile(two));
  EXPECT_EQ(CacheFile(one).filename(), MD5Utilities::CalculateSHA256(one));
  EXPECT_EQ(CacheFile(one).parent_path(), folder.path() / "PictureCache");
}

TEST_F(ContextTest, DownloadedPictureIsDecodedCachedAndThenReadFromTheCache) {
  const std::string url = server.Url("/avatar_of_someone.png");
  std::optional<Texture> first = Load(url);
  ASSERT_TRUE(first && first->picture);
  EXPECT_EQ(first->picture->width, 2);
  EXPECT_EQ(first->picture->rgba[0], 255);  // the red corner
  EXPECT_TRUE(std::filesystem::exists(CacheFile(url)));
  EXPECT_EQ(hits.load(), 1);
  std::optional<Texture> second = Load(url);
  ASSERT_TRUE(second && second->picture);
  // Still one request: the second picture came from the cache file.
  EXPECT_EQ(hits.load(), 1);
}

TEST_F(ContextTest, StaleCacheFileIsFetchedAnewOnlineAndKeptOffline) {
  const std::string url = server.Url("/flag.png");
  ASSERT_TRUE(Load(url));
  // 48 hours are 2880 minutes, so the file is made one minute older than two days, which must
  // count as stale.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2881);
  std::filesystem::last_write_time(CacheFile(url), old);
  // Offline, an outdated picture is better than none, so the lookup still points to the file;
  // online, the same file yields the network address.
  device->SetOnline(false);
  EXPECT_TRUE(Context::getCachedWWW(url, false).address.starts_with("file://"));
  device->SetOnline(true);
  EXPECT_EQ(Context::getCachedWWW(url, false).address, url);
  ASSERT_TRUE(Load(url));
  EXPECT_EQ(hits.load(), 2);
  // The new download has to replace the file; keeping the old write time would leave it stale and
  // fetch it on each later load.
  EXPECT_GT(std::filesystem::last_write_time(CacheFile(url)), old);
}

TEST_F(ContextTest, ForcedRefreshDeletesTheCacheFileWhileOnline) {
  const std::string url = server.Url("/flag.png");
  ASSERT_TRUE(Load(url));
  // The lookup itself removes the file, before any download has started.
  EXPECT_EQ(Context::getCachedWWW(url, true).address, url);
  EXPECT_FALSE(std::filesystem::exists(CacheFile(url)));
}

// An address that must be settled without a download. nullopt means that the callback never runs;
// a string means that a texture arrives with this builtIn and a null picture.
struct AddressCase {
  const char* url;
  bool isLoadAvatar;
  std::optional<std::string> builtIn;  // nothing: no picture delivered
};

class BuiltInAddressTest : public ContextTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(BuiltInAddressTest, AddressesThatNeedNoDownload) {
  const AddressCase& c = GetParam();
  std::optional<Texture> got = Load(c.url, c.isLoadAvatar);
  if (!c.builtIn) {
    EXPECT_FALSE(got.has_value());
  } else {
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->builtIn, *c.builtIn);
    EXPECT_EQ(got->picture, nullptr);
  }
  EXPECT_EQ(hits.load(), 0);
  // The cache folder must not even be created for these addresses.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "PictureCache"));
}

// An avatar address is answered by the name of a built-in picture: ".../avatar_3.png" gives
// "avatar_3". A name with ".." or an encoded slash must not become a resource path. The file,
// plain http and ftp addresses deliver nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Addresses, BuiltInAddressTest,
    ::testing::Values(AddressCase{"", true, "avatar"},
                      AddressCase{"https://cdn.example/Perchline/avatar/avatar_3.png", true, "avatar_3"},
                      AddressCase{"https://cdn.example/Perchline/avatar/avatar_12.png", true, ""},
                      AddressCase{"https://cdn.example/Perchline/avatar/../../tables/secret.json", true, ""},
                      AddressCase{"https://cdn.example/Perchline/avatar/Levels%2FLevel_1.png", true, ""},
                      AddressCase{"file:///etc/passwd", true, std::nullopt},
                      AddressCase{"http://cdn.example/a.png", false, std::nullopt},
                      AddressCase{"ftp://cdn.example/a.png", false, std::nullopt}));

TEST_F(ContextTest, GifAddressGivesTheDefaultAvatarAndCachesNothing) {
  // The server would send a valid PNG here, so the default avatar follows from the address alone;
  // the upper-case ending must be recognised too.
  const std::string url = server.Url("/moving.GIF");
  std::optional<Texture> got = Load(url);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->builtIn, "avatar");
  EXPECT_FALSE(std::filesystem::exists(CacheFile(url)));
}

TEST_F(ContextTest, BytesThatAreNoPictureDeliverNothingAndAreNotCached) {
  // One reply is no picture, the other has an error status. Caching either would feed the bad
  // bytes to later loads.
  for (const char* name : {"/junk.png", "/missing.png"}) {
    const std::string url = server.Url(name);
    EXPECT_FALSE(Load(url).has_value()) << name;
    EXPECT_FALSE(std::filesystem::exists(CacheFile(url))) << name;
  }
}

TEST_F(ContextTest, CountryComesFromTheStoredCodeOnceItIsOne) {
  EXPECT_EQ(Context::countryCode(), CountryCode::NONE);
  UseProfile profile = UseProfile::Current();
  profile.prefs().Write(WriteMode::kRaw, StringHelper::COUNTRY_CODE, std::string_view("vn"));
  // Codes are matched in upper case only. The failed reading is not held, so the next call looks
  // at the stored text again.
  EXPECT_EQ(Context::countryCode(), CountryCode::NONE);
  profile.prefs().Write(WriteMode::kRaw, StringHelper::COUNTRY_CODE, std::string_view("VN"));
  EXPECT_EQ(Context::countryCode(), CountryCode::VN);
  profile.prefs().Write(WriteMode::kRaw, StringHelper::COUNTRY_CODE, std::string_view("FR"));
  EXPECT_EQ(Context::countryCode(), CountryCode::VN);  // held for the run
}

TEST(CountryCodeTable, FirstAndLastCodesHaveTheirNumbers) {
  // The numbers do not follow the codes' alphabet (AX is 1, DZ is 3). Together with ZM and ZW at
  // the end, these checks reveal an entry added, dropped or moved between them.
  EXPECT_EQ(static_cast<int>(*ParseCountryCode("AF")), 0);
  EXPECT_EQ(static_cast<int>(*ParseCountryCode("AX")), 1);
  EXPECT_EQ(static_cast<int>(*ParseCountryCode("DZ")), 3);
  EXPECT_EQ(static_cast<int>(*ParseCountryCode("ZM")), 247);
  EXPECT_EQ(static_cast<int>(*ParseCountryCode("ZW")), 248);
  EXPECT_EQ(static_cast<int>(CountryCode::NONE), 249);
  // Turns each number into its name and back. NONE, at 249, lies just past the valid codes and is
  // not parsed from text.
  for (int i = 0; i < kCountryCount; ++i) {
    const auto code = static_cast<CountryCode>(i);
    EXPECT_EQ(ParseCountryCode(CountryCodeName(code)), code);
  }
  EXPECT_FALSE(ParseCountryCode("NONE"));
  EXPECT_FALSE(ParseCountryCode("XX"));
}

}  // namespace
}  // namespace shell
