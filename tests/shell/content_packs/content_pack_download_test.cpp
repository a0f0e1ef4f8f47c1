/*
 * Exercises a pack's path from request to loaded asset: an HTTP download from a loopback server,
 * digest checks, the file on disk, then the callback. The fixture gives the controller a one-pack
 * catalogue and has the server hand out matching bytes; tests then change one side to provoke a
 * failure, a stall or a cancel. Frames are stepped by hand, so timeouts are counted in steps,
 * while socket traffic runs on real time and has to be pumped or waited for. Tests therefore
 * release bytes first, wait for them to arrive, and only then advance the clock. Outcomes are
 * judged by callback counts, server hits, message box events, log lines and files left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/storage/atomic_file.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/support/content_pack_fixtures.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

namespace shell {
namespace {

using namespace shell::testing;
using Level = engine::Log::Level;

constexpr AssetBundleId kForest = AssetBundleId::HomeDecorForest;
// The server counts hits under this name, so it has to stay equal to the pack name given to Record
// in Use plus the ".ndata" extension.
const std::string kFile = "home_decor_forest.ndata";

// The total size matters beyond the contents: the time limit test needs a pack of more than 301
// bytes, and the percentage test needs one below 1000 so that it can pad it. Check both when
// adding or removing entries.
std::vector<PackEntry> ForestEntries() {
  return {SpriteEntry("decor/sofa", "#5E8C4A", 120, 80), SpriteEntry("decor/lamp", "#E8C547", 40, 120),
          SkeletonEntry("birds/grus"), TemplateEntry("templates/corner", "decor/sofa", "birds/grus")};
}

// Maps the names callers ask for to entry names inside the pack. The second strings must match
// ForestEntries, and the corner template lists the same two entries it is built from there.
std::vector<AssetBundleData::PackContentData> ForestContents() {
  return {Content("Forest_Sofa", "decor/sofa"), Content("Forest_Lamp", "decor/lamp"),
          Content("Bird_Grus", "birds/grus"),
          Content("Forest_Corner", "templates/corner", {"decor/sofa", "birds/grus"})};
}

class ContentPackDownloadTest : public ContentPackTest {
 protected:
  // Runs after the members below are constructed, so each test starts with a valid pack that the
  // server sends whole; tests that need another delivery call Use again.
  ContentPackDownloadTest() { Use(PackBytes(ForestEntries())); }

  // Serves `bytes` and pins their digests in the catalogue.
  void Use(std::string bytes, Serve serve = Serve::kWhole, std::vector<size_t> chunks = {}) {
    // The order matters: the record's digests and the served bytes are both taken from packBytes,
    // so it is set first. Since the parameter is a copy, a test may pass packBytes itself.
    packBytes = std::move(bytes);
    record = Record(kForest, "home_decor_forest", packBytes, ForestContents());
    controller->Init({record});
    server.Set(kFile, packBytes, serve, std::move(chunks));
  }

  // Derived from the current record on each call, so it follows whatever Use last installed.
  fs::path Local() const { return LocalPath(record); }

  // Steps a whole number of seconds, one chunk of a trickling pack going out
  // (and arriving) at the start of each.
  void TrickleSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      // Read before the chunk is released. Read afterwards, the count might already include the
      // new chunk, and the wait below would then look for bytes that nobody has allowed yet.
      const uint64_t before =
          controller->DownloadStatusOf(kForest).value_or(AssetBundleController::DownloadStatus{}).downloadedBytes;
      server.AllowChunks(1);
      // Arrival is real time and the steps are simulated time, so waiting here ensures the
      // watchdog sees this second's chunk before the clock moves. A failed assertion leaves only
      // this helper, not the calling test.
      ASSERT_TRUE(WaitForBytesAbove(kForest, before)) << "second " << i;
      app.Step(engine::HeadlessApp::kStepsPerSecond);
    }
  }

  // What the server holds and what a successful download must leave on disk, byte for byte.
  std::string packBytes;
  AssetBundleData record;
  test_support::LogCapture log;
};

// Follows the whole successful path, with the box going from "Downloading..." through 100% to
// "Loading..." and closing. The transfer ends well before ten seconds of steps, so no cancel
// button may appear.
TEST_F(ContentPackDownloadTest, AMissingPackIsDownloadedVerifiedStoredAndLoaded) {
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  EXPECT_EQ(outcome->calls(), 0) << "a download answers in a later frame";
  EXPECT_EQ(box.count(), 1);
  EXPECT_EQ(box.text(), "Downloading...");
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  // The extra frames give a stray second callback the chance to show up; the call count below must
  // still be 1.
  app.Step(10);

  ASSERT_EQ(outcome->successes, 1);
  EXPECT_EQ(outcome->calls(), 1);
  // The sprite is named after its pack and entry, and its rect and centred pivot come from the 120
  // by 80 size in ForestEntries.
  EXPECT_EQ(outcome->value->name(), "AssetBundle/home_decor_forest/decor/sofa");
  EXPECT_EQ(outcome->value->rect, (ui::Rect{0, 0, 120, 80}));
  EXPECT_FLOAT_EQ(outcome->value->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(outcome->value->pivot.y, 0.5f);
  EXPECT_EQ(server.hits(kFile), 1);
  EXPECT_EQ(ReadFileBytes(Local()), packBytes);
  EXPECT_FALSE(fs::exists(engine::TemporaryPathFor(Local())));
  EXPECT_EQ(box.count(), 0);
  EXPECT_TRUE(box.HasText("Downloading... 100%"));
  EXPECT_EQ(box.texts().back(), "Loading...");
  EXPECT_EQ(box.CountEvent("ShowCancelButton"), 0);
  EXPECT_FALSE(box.onClickCancel);
  EXPECT_FALSE(controller->DownloadStatusOf(kForest));
}

// Digests that match the catalogue are enough to skip the network: no server hit and no download
// text. Because the request asks to be minimised, the box events are exactly show, minimise, hide.
TEST_F(ContentPackDownloadTest, APackOnDiskWithItsDigestsIsUsedWithoutDownloading) {
  WriteFileBytes(Local(), packBytes);
  auto outcome = Request<Sprite>("Forest_Lamp", kForest, /*isMinimiseOnLoad=*/true);
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  app.Step(10);

  EXPECT_EQ(outcome->successes, 1);
  EXPECT_EQ(outcome->calls(), 1);
  EXPECT_EQ(server.hits(kFile), 0);
  EXPECT_EQ(box.events(), (std::vector<std::string>{"ShowQueue", "ToMinimise", "HideQueue"}));
  EXPECT_FALSE(box.HasText("Downloading..."));
  EXPECT_EQ(box.count(), 0);
}

TEST_F(ContentPackDownloadTest, EveryFailedDownloadIsADownloadFailAndLeavesNoFile) {
  struct Case {
    const char* name;
    Serve serve;
    std::string logged;
  };
  // Three different causes give callers the same DownloadFail code; only the log line tells them
  // apart.
  const std::vector<Case> cases = {
      {"server answers 404", Serve::kMissing, "Download Fail: ProtocolError"},
      {"bytes with another digest", Serve::kWrong, "Download Fail: Wrong MD5"},
      {"connection cut part way", Serve::kCutOff, "Download Fail: ConnectionError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stale file is deleted when the download starts, so a failure leaves nothing.
    WriteFileBytes(Local(), "an older pack");
    // Only the server's behaviour changes. The record keeps the digests of the right bytes, which
    // is why the wrong ones are caught.
    server.Set(kFile, packBytes, c.serve);
    auto outcome = Request<Sprite>("Forest_Sofa", kForest);
    ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
    app.Step(10);
    EXPECT_EQ(outcome->calls(), 1);
    EXPECT_EQ(outcome->code, ErrorCode::DownloadFail);
    EXPECT_TRUE(log.Has(c.logged, Level::kError));
    EXPECT_TRUE(log.Has("DownloadFail", Level::kError));
    EXPECT_FALSE(fs::exists(Local()));
    EXPECT_FALSE(fs::exists(engine::TemporaryPathFor(Local())));
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(box.onClickCancel);
  }
}

TEST_F(ContentPackDownloadTest, ARefusedConnectionIsADownloadFail) {
  const test_support::RefusingPort refusing;
  ASSERT_TRUE(refusing.ok());
  // The record was registered before this call, so the test relies on the address being put
  // together when the download starts, not when the catalogue is set up.
  AssetBundleData::SetBaseNetPath(refusing.Url("/AssetBundle/"));

  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  const bool ended = PumpNetwork([&] { return outcome->calls() > 0; });
  ASSERT_TRUE(ended);
  EXPECT_EQ(outcome->code, ErrorCode::DownloadFail);
  EXPECT_TRUE(log.Has("Download Fail: ConnectionError", Level::kError));
}

TEST_F(ContentPackDownloadTest, BothDigestsMustMatchAsExactText) {
  struct Case {
    const char* name;
    std::function<void(AssetBundleData&)> change;
    std::string logged;
  };
  // Each case spoils one digest and leaves the other right, which shows that neither is sufficient
  // alone. The second keeps the same hexadecimal value and changes only letter case, so the
  // comparison has to be on text.
  const std::vector<Case> cases = {
      {"SHA-256 of other bytes", [](AssetBundleData& r) { r.sha256 = MD5Utilities::CalculateSHA256("other"); },
       "Download Fail: Wrong SHA-256"},
      {"MD5 in capitals",
       [](AssetBundleData& r) {
         for (char& ch : r.md5) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
       },
       "Download Fail: Wrong MD5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so the damage done by one does not carry over into the next.
    AssetBundleData changed = record;
    c.change(changed);
    controller->Init({changed});
    // The right bytes on disk do not count either: every request downloads again.
    WriteFileBytes(Local(), packBytes);
    const int before = server.hits(kFile);
    // The second attempt shows that a rejected download is not kept or remembered: it costs
    // another hit, hence before + 2.
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto outcome = Request<Sprite>("Forest_Sofa", kForest);
      ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
      EXPECT_EQ(outcome->code, ErrorCode::DownloadFail);
    }
    EXPECT_EQ(server.hits(kFile), before + 2);
    EXPECT_TRUE(log.Has(c.logged, Level::kError));
    EXPECT_FALSE(fs::exists(Local()));
  }
}

// 42 is not in the one-pack catalogue, and content names are case-sensitive. The counts are
// checked before any frame is stepped, so the callback must run inside Request itself.
TEST_F(ContentPackDownloadTest, UnknownPacksAndContentsFailDuringTheCallAndLeaveTheBoxAlone) {
  auto pack = Request<Sprite>("Forest_Sofa", static_cast<AssetBundleId>(42));
  EXPECT_EQ(pack->calls(), 1);
  EXPECT_EQ(pack->code, ErrorCode::NotFoundPack);
  auto content = Request<Sprite>("Forest_Bench", kForest);
  EXPECT_EQ(content->calls(), 1);
  EXPECT_EQ(content->code, ErrorCode::NotFoundContent);
  auto lowerCase = Request<Sprite>("forest_sofa", kForest);
  EXPECT_EQ(lowerCase->code, ErrorCode::NotFoundContent);

  app.Step(30);
  // One answer for each of the three requests, with none repeated during the later frames.
  EXPECT_EQ(pack->calls() + content->calls() + lowerCase->calls(), 3);
  EXPECT_TRUE(box.events().empty());
  EXPECT_EQ(server.hits(kFile), 0);
  EXPECT_TRUE(log.Has("NotFoundPack", Level::kError));
  EXPECT_TRUE(log.Has("NotFoundContent", Level::kError));
}

TEST_F(ContentPackDownloadTest, AServerThatSendsNothingIsAbortedAtTheFirstWatchdogTick) {
  WriteFileBytes(Local(), "stale");
  server.Set(kFile, packBytes, Serve::kStall);
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  // Stops one frame short of three seconds, so that the single step further down lands exactly on
  // the watchdog tick.
  app.Step(3 * engine::HeadlessApp::kStepsPerSecond - 1);
  EXPECT_EQ(outcome->calls(), 0);
  EXPECT_FALSE(log.Has("Cancel by not download any data in 3s"));
  EXPECT_FALSE(fs::exists(Local())) << "the stale file goes when the download starts";

  app.Step();  // 3 s
  EXPECT_TRUE(log.Has("Current DownloadBytes: 0"));
  EXPECT_TRUE(log.Has("Cancel by not download any data in 3s", Level::kError));
  // The abort is logged in the tick, but the caller hears of it through the ended transfer, which
  // needs pumping.
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  app.Step(10);
  EXPECT_EQ(outcome->calls(), 1);
  EXPECT_EQ(outcome->code, ErrorCode::DownloadFail) << "a stall is never reported as DownloadTimeout";
  EXPECT_TRUE(log.Has("Download Fail: ConnectionError", Level::kError));
  EXPECT_EQ(box.CountEvent("ShowCancelButton"), 0);
  EXPECT_EQ(box.count(), 0);
  EXPECT_FALSE(fs::exists(Local()));
}

// The watchdog compares each tick with the one before. At 3 s it sees the count go from 0 to 100
// and lets the transfer run; at 6 s the count is still 100, so it aborts.
TEST_F(ContentPackDownloadTest, ADownloadThatStopsPartWayIsAbortedAtTheNextTick) {
  Use(packBytes, Serve::kTrickle, {100});
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  server.AllowChunks(1);
  ASSERT_TRUE(WaitForBytesAbove(kForest, 0));
  app.Step(3 * engine::HeadlessApp::kStepsPerSecond);  // the tick sees 100 new bytes
  EXPECT_TRUE(log.Has("Current DownloadBytes: 100"));
  EXPECT_FALSE(log.Has("Cancel by not download"));
  EXPECT_EQ(outcome->calls(), 0);

  app.Step(3 * engine::HeadlessApp::kStepsPerSecond);  // and then nothing more
  EXPECT_TRUE(log.Has("Cancel by not download any data in 3s", Level::kError));
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->code, ErrorCode::DownloadFail);
  EXPECT_FALSE(fs::exists(Local()));
}

TEST_F(ContentPackDownloadTest, ADownloadThatNeverStallsStillEndsAtItsTimeLimit) {
  // A byte each second: the stall watchdog always sees progress.
  const int limit = static_cast<int>(AssetBundleController::kMaxDownloadSeconds);
  // With a limit of 300 s, 301 one-byte chunks are planned and the pack must be larger still;
  // otherwise the download could finish before the limit is reached.
  ASSERT_GT(packBytes.size(), static_cast<size_t>(limit + 1));
  Use(packBytes, Serve::kTrickle, std::vector<size_t>(limit + 1, 1));
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  // After 299 seconds, 299 bytes have arrived. Each 3 s tick has seen 3 new ones, so only the
  // overall limit can end this transfer.
  TrickleSeconds(limit - 1);
  EXPECT_EQ(outcome->calls(), 0);
  EXPECT_FALSE(log.Has("Cancel by"));

  TrickleSeconds(1);  // the limit
  EXPECT_TRUE(log.Has("Cancel by download taking longer than 300s", Level::kError));
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  app.Step(10);
  EXPECT_EQ(outcome->calls(), 1);
  EXPECT_EQ(outcome->code, ErrorCode::DownloadFail);
  EXPECT_FALSE(log.Has("Cancel by not download"));
  EXPECT_FALSE(fs::exists(Local()));
  EXPECT_FALSE(fs::exists(engine::TemporaryPathFor(Local())));
}

TEST_F(ContentPackDownloadTest, ASlowSteadyDownloadOffersCancelAtTenSecondsAndStillSucceeds) {
  // Rounding up makes twelve chunks cover the pack: 1000 bytes would give chunks of 84, and 12
  // times 84 is 1008.
  const size_t chunk = packBytes.size() / 12 + 1;
  Use(packBytes, Serve::kTrickle, std::vector<size_t>(12, chunk));
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  TrickleSeconds(9);
  // The tenth second is written out instead of using TrickleSeconds so that the test can look at
  // the frame just before the button appears.
  server.AllowChunks(1);
  ASSERT_TRUE(WaitForBytesAbove(kForest, 9 * chunk));
  app.Step(engine::HeadlessApp::kStepsPerSecond - 1);
  EXPECT_FALSE(box.cancelShown()) << "not before 10 s";
  app.Step();  // 10 s
  EXPECT_TRUE(box.cancelShown());
  EXPECT_TRUE(controller->DownloadStatusOf(kForest)->cancelOffered);
  EXPECT_TRUE(box.onClickCancel);
  TrickleSeconds(1);

  server.AllowAll();
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  app.Step(10);
  EXPECT_EQ(outcome->successes, 1);
  EXPECT_EQ(outcome->calls(), 1);
  EXPECT_FALSE(log.Has("Cancel by not download"));
  // Ticks at 3, 6 and 9 s each log the byte count, so three lines are the minimum.
  EXPECT_GE(log.Count("Current DownloadBytes: "), 3);
  EXPECT_FALSE(box.cancelShown()) << "the button goes with the download";
  EXPECT_FALSE(box.onClickCancel);
  EXPECT_EQ(ReadFileBytes(Local()), packBytes);
}

TEST_F(ContentPackDownloadTest, CancelEndsTheRequestWithUserCancelDownloadOnly) {
  const size_t chunk = packBytes.size() / 12 + 1;
  Use(packBytes, Serve::kTrickle, std::vector<size_t>(12, chunk));
  auto first = Request<Sprite>("Forest_Sofa", kForest);
  // A second caller joins the same download, so a single press has to answer both, each once.
  auto second = Request<std::shared_ptr<const TemplateAsset>>("Forest_Corner", kForest);
  EXPECT_FALSE(box.PressCancel()) << "no cancel button before 10 s";
  TrickleSeconds(10);
  ASSERT_TRUE(box.cancelShown());

  ASSERT_TRUE(box.PressCancel());
  // No frame is stepped after the press: the callbacks run during PressCancel.
  EXPECT_EQ(first->calls(), 1);
  EXPECT_EQ(first->code, ErrorCode::UserCancelDownload);
  EXPECT_EQ(second->calls(), 1);
  EXPECT_EQ(second->code, ErrorCode::UserCancelDownload);
  EXPECT_EQ(box.count(), 0);
  EXPECT_FALSE(box.cancelShown());
  EXPECT_FALSE(box.onClickCancel);

  // The rest of the bytes arrive: nothing more reaches the callers.
  server.AllowAll();
  // The transfer can outlive the cancel, so the test waits until the client has none active before
  // checking that no late answer or file turns up.
  ASSERT_TRUE(PumpNetwork([&] { return net::HttpClient::Of(app.engine()).activeCount() == 0; }));
  app.Step(5 * engine::HeadlessApp::kStepsPerSecond);
  EXPECT_EQ(first->calls(), 1);
  EXPECT_EQ(second->calls(), 1);
  EXPECT_FALSE(fs::exists(Local()));
  EXPECT_FALSE(fs::exists(engine::TemporaryPathFor(Local())));
  EXPECT_EQ(box.count(), 0);
}

TEST_F(ContentPackDownloadTest, ProgressTextTruncatesThePercentage) {
  // A pack of exactly 1000 bytes, sent as 427 and then 573.
  auto entries = ForestEntries();
  const size_t unpadded = PackBytes(entries).size();
  // Guards the subtraction below, which is unsigned and would wrap to a huge length if the pack
  // were already larger.
  ASSERT_LT(unpadded, 1000u);
  entries[0].bytes += std::string(1000 - unpadded, ' ');  // JSON allows trailing blanks
  const std::string bytes = PackBytes(entries);
  ASSERT_EQ(bytes.size(), 1000u);
  // 427 of 1000 bytes is 42.7 percent, which truncates to 42 where rounding would show 43.
  Use(bytes, Serve::kTrickle, {427, 573});

  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  server.AllowChunks(1);
  ASSERT_TRUE(WaitForBytesAbove(kForest, 426));
  // The bytes are in; the transfer reports them on its own time, and the
  // text follows in the frame after that report is posted.
  EXPECT_TRUE(device::testing::PumpUntil(app, [&] { return box.text() == "Downloading... 42%"; })) << box.text();
  EXPECT_FALSE(box.HasText("Downloading... 43%"));
  server.AllowAll();
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->successes, 1);
}

// Three asset types are requested from one pack before any frame runs. One server hit must serve
// them all, and only the request that asked for it minimises the box.
TEST_F(ContentPackDownloadTest, ConcurrentRequestsForOnePackShareOneDownload) {
  auto sofa = Request<Sprite>("Forest_Sofa", kForest);
  auto corner = Request<std::shared_ptr<const TemplateAsset>>("Forest_Corner", kForest);
  auto grus = Request<std::shared_ptr<const anim::SkeletonData>>("Bird_Grus", kForest, true);
  EXPECT_EQ(box.count(), 3);
  ASSERT_TRUE(PumpNetwork([&] { return sofa->calls() && corner->calls() && grus->calls(); }));
  app.Step(10);

  EXPECT_EQ(server.hits(kFile), 1);
  EXPECT_EQ(sofa->successes, 1);
  EXPECT_EQ(corner->successes, 1);
  EXPECT_EQ(grus->successes, 1);
  EXPECT_EQ(sofa->calls() + corner->calls() + grus->calls(), 3);
  EXPECT_EQ(box.count(), 0);
  EXPECT_EQ(box.CountEvent("ToMinimise"), 1);
  // The pack is opened once; the requests behind the first wait for it.
  EXPECT_EQ(log.Count("Loading... HomeDecorForest"), 2);
  EXPECT_EQ(ReadFileBytes(Local()), packBytes);
}

TEST_F(ContentPackDownloadTest, AFailedSharedDownloadReachesEveryWaiter) {
  server.Set(kFile, packBytes, Serve::kMissing);
  std::vector<std::shared_ptr<Outcome<Sprite>>> outcomes;
  // The sofa is asked for twice on purpose: identical requests are not merged, and each gets its
  // own single answer.
  for (const char* name : {"Forest_Sofa", "Forest_Lamp", "Forest_Sofa"})
    outcomes.push_back(Request<Sprite>(name, kForest));
  ASSERT_TRUE(PumpNetwork(
      [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->calls() > 0; }); }));
  app.Step(10);
  EXPECT_EQ(server.hits(kFile), 1);
  for (const auto& outcome : outcomes) {
    EXPECT_EQ(outcome->calls(), 1);
    EXPECT_EQ(outcome->code, ErrorCode::DownloadFail);
  }
  EXPECT_EQ(box.count(), 0);

  // No retry of its own: the next request downloads again.
  server.Set(kFile, packBytes);
  auto later = Request<Sprite>("Forest_Sofa", kForest);
  ASSERT_TRUE(PumpNetwork([&] { return later->calls() > 0; }));
  EXPECT_EQ(later->successes, 1);
  EXPECT_EQ(server.hits(kFile), 2);
}

TEST_F(ContentPackDownloadTest, ACorruptCachedFileIsDownloadedAgain) {
  std::string corrupt = packBytes;
  // Flips one bit and keeps the length, so a check of the file size alone would miss it.
  corrupt[corrupt.size() / 3] ^= 0x01;
  WriteFileBytes(Local(), corrupt);
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  EXPECT_EQ(box.text(), "Downloading...");
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->successes, 1);
  EXPECT_EQ(server.hits(kFile), 1);
  EXPECT_EQ(ReadFileBytes(Local()), packBytes);
}

TEST_F(ContentPackDownloadTest, AFileLeftUnderTheTemporaryNameNeverPassesAsThePack) {
  // A crash after writing every byte but before the rename.
  WriteFileBytes(engine::TemporaryPathFor(Local()), packBytes);
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->successes, 1);
  // The leftover bytes are complete and correct, yet a hit is still expected: only the pack's own
  // name counts. The download then clears the temporary name.
  EXPECT_EQ(server.hits(kFile), 1);
  EXPECT_EQ(ReadFileBytes(Local()), packBytes);
  EXPECT_FALSE(fs::exists(engine::TemporaryPathFor(Local())));
}

TEST_F(ContentPackDownloadTest, WithoutADataFolderADownloadCannotBeKept) {
  // Installs a device again over the fixture's one, so the bytes arrive properly and the failure
  // comes from having nowhere to store them.
  device::LocalDevice::InstallOn(app.engine());  // no data folder
  auto outcome = Request<Sprite>("Forest_Sofa", kForest);
  ASSERT_TRUE(PumpNetwork([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->code, ErrorCode::DownloadFail);
  EXPECT_TRUE(log.Has("no data folder", Level::kError));
  // An empty folder joined to the pack's path would give a relative one, so this checks that
  // nothing was written under the working directory.
  EXPECT_FALSE(fs::exists("AssetBundle/home_decor_forest.ndata"));
}

}  // namespace
}  // namespace shell
