// The sheet importers against a loopback spreadsheet service that answers
// with an error page, a sign-in page, nothing at all, or the sheet. The
// service's export ends its last row without a line break.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "devtools/levels/get_type_level.h"
#include "devtools/sheets/get_data_piece.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

namespace devtools {
namespace {

using device::testing::PumpUntil;

// Runs the reward and level-type importers over real HTTP against a loopback service whose answer
// each test chooses. A load starts a download, the app is stepped until the importer stops
// loading, and the result is then in its lists or in lastError. The service answers on its own
// threads, so what it shares with the test is atomic or under a lock. Each load replaces the
// result of the one before, whether that one finished, failed or is still waiting.
const char* kRewards =
    "Level,Coin,Gem,SpecialCard,IDBird,BirdCard\r\n"
    "1,100,2,0,3,5\r\n"
    "2,\"1,000\",,1,4,6\r\n"
    "3,50,1";

const char* kTypes =
    "Boom,CageLevel,Sleep Level,Egg Level,LockStandLevel\n"
    "11,20,30,40,50\n"
    "77,32,,115,74";

class SheetService {
 public:
  enum class Answer { kSheet, kErrorPage, kSignIn, kStall };

  SheetService() {
    // The pattern captures the document id from the path; it is recorded beside the id from the
    // query, so a test can see that both agree.
    server_.routes().Get(R"(/spreadsheets/d/([A-Za-z0-9_-]+)/export)",
                         [this](const httplib::Request& req, httplib::Response& res) {
                           {
                             // The lock covers the recording alone and is released before the
                             // answer is chosen. Held through a stalled answer, it would block
                             // queries() in the test that waits for that very request.
                             std::lock_guard lock(mutex_);
                             queries_.push_back(req.matches[1].str() + " id=" + req.get_param_value("id") +
                                                " gid=" + req.get_param_value("gid") +
                                                " format=" + req.get_param_value("format"));
                           }
                           // Read once for each request: a later Set affects requests still to
                           // come, not one that is already stalling.
                           switch (answer_.load()) {
                             case Answer::kSheet:
                               // Only sheet 7, which the level-type importer asks for, gets the
                               // type table; any other number gets the rewards.
                               res.set_content(req.get_param_value("gid") == "7" ? kTypes : kRewards, "text/csv");
                               return;
                             case Answer::kErrorPage:
                               res.status = 404;
                               res.set_content("<html><body>Not found</body></html>", "text/html");
                               return;
                             case Answer::kSignIn:
                               res.set_content("<!DOCTYPE html><html><title>Sign in</title></html>", "text/html");
                               return;
                             case Answer::kStall:
                               server_.WaitForRelease();
                               return;
                           }
                         });
    server_.Start();
  }

  void Set(Answer answer) { answer_ = answer; }
  std::string base() const { return server_.Url("/"); }
  std::vector<std::string> queries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can go through it while further requests
    // come in.
    return queries_;
  }

 private:
  std::atomic<Answer> answer_{Answer::kSheet};
  mutable std::mutex mutex_;
  std::vector<std::string> queries_;
  // Declared last and so destroyed first: its handlers use the answer, the mutex and the list,
  // which must outlive it.
  test_support::LoopbackServer server_;
};

class SheetDownloadTest : public ::testing::Test {
 protected:
  SheetDownloadTest() {
    engine::Object* holder = app.engine().CreateObject("Importers");
    rewards = holder->AddComponentWith<GetDataPiece>([&](GetDataPiece& g) {
      g.docID = "doc_1";
      g.sheetID = 3;
      g.request.baseAddress = service.base();
      // Kept short because the stalled answer ends only by this timeout, and the test waits it
      // out.
      g.request.timeoutSeconds = 1;
    });
    types = holder->AddComponentWith<GetTypeLevel>([&](GetTypeLevel& g) {
      g.sheetID = "7";
      g.request.baseAddress = service.base();
      g.request.timeoutSeconds = 1;
    });
    // Lets the new components go through a frame before a test starts a load on them.
    app.Step();
  }

  // Starts the import and waits for its answer, stepping with the network.
  void Import() {
    rewards->TakeData();
    EXPECT_TRUE(rewards->loading());
    EXPECT_TRUE(rewards->lsRewardInCampain.empty()) << "a load starts from an empty list";
    ASSERT_TRUE(PumpUntil(app, [&] { return !rewards->loading(); }));
  }

  // Declared before the app, so the importers and their downloads are destroyed while the service
  // still exists.
  SheetService service;
  engine::HeadlessApp app;
  GetDataPiece* rewards = nullptr;
  GetTypeLevel* types = nullptr;
};

TEST_F(SheetDownloadTest, TheRewardSheetBecomesRewardRowsEachTimeItLoads) {
  // Loaded twice because a load that added to the old list would pass the first round and give six
  // rows in the second.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    Import();
    EXPECT_EQ(rewards->lastError, "");
    ASSERT_EQ(rewards->lsRewardInCampain.size(), 3u);
    const economy::RewardInCampain& first = rewards->lsRewardInCampain[0];
    EXPECT_EQ(first.level, 1);
    EXPECT_EQ(first.coin, 100);
    EXPECT_EQ(first.gem, 2);
    EXPECT_EQ(first.pieceBird.idBird, 3);
    EXPECT_EQ(first.pieceBird.numberOfPieces, 5);
    // A quoted "1,000" stays one cell (no whole number: 0); the short row lacks its last columns.
    EXPECT_EQ(rewards->lsRewardInCampain[1].coin, 0);
    EXPECT_EQ(rewards->lsRewardInCampain[1].pieceBird.idBird, 4);
    EXPECT_EQ(rewards->lsRewardInCampain[2].gem, 1);
    // The row "3,50,1" ends after Gem, so the columns it lacks leave their fields at 0.
    EXPECT_EQ(rewards->lsRewardInCampain[2].pieceBird.numberOfPieces, 0);
  }
  EXPECT_EQ(service.queries(), (std::vector<std::string>(2, "doc_1 id=doc_1 gid=3 format=csv")));
}

TEST_F(SheetDownloadTest, AFailedDownloadIsReportedAndNeverImported) {
  struct Case {
    SheetService::Answer answer;
    const char* error;
  };
  for (const Case c : {Case{SheetService::Answer::kErrorPage, "the sheet service answered 404"},
                       Case{SheetService::Answer::kSignIn, "the sheet service sent a web page"},
                       Case{SheetService::Answer::kStall, "the sheet could not be downloaded"}}) {
    SCOPED_TRACE(c.error);
    test_support::LogCapture log;
    // The same importer goes through all the failures in turn, so each case also shows that the
    // error before it does not linger.
    service.Set(c.answer);
    Import();
    EXPECT_TRUE(rewards->lsRewardInCampain.empty());
    EXPECT_NE(rewards->lastError.find(c.error), std::string::npos) << rewards->lastError;
    EXPECT_TRUE(log.Has("GetDataPiece: " + rewards->lastError, engine::Log::Level::kError));
  }
}

TEST_F(SheetDownloadTest, ALevelTypeSheetSortsIntoFiveListsThatAReloadRebuilds) {
  // The second load must rebuild the lists: appending would leave four entries in each where two
  // are expected.
  for (int load = 0; load < 2; ++load) {
    types->LoadData("doc_2");
    ASSERT_TRUE(PumpUntil(app, [&] { return !types->loading(); }));
  }
  EXPECT_EQ(types->lastError, "");
  ASSERT_EQ(types->lsScanLevels.size(), 2u);
  // The empty "Sleep Level" stops the second row's reading there.
  EXPECT_EQ(types->lsLevelType.ToJson(),
            R"({"boomLevel":[11,77],"cageLevel":[20,32],"sleepLevel":[30,0],"eggLevel":[40,0],"lockStandLevel":[50,0]})");
}

TEST_F(SheetDownloadTest, ASecondLoadDropsTheFirstOneStillUnderWay) {
  test_support::LogCapture log;
  service.Set(SheetService::Answer::kStall);
  rewards->TakeData();
  // Waits until the service has recorded the request, so the first download is truly under way and
  // already bound to the stalled answer when the setting changes.
  ASSERT_TRUE(PumpUntil(app, [&] { return !service.queries().empty(); }));
  service.Set(SheetService::Answer::kSheet);
  Import();
  // Whatever the first download does now, it can no longer reach the list.
  ASSERT_TRUE(device::testing::Settle(app));
  app.Step();
  EXPECT_EQ(rewards->lastError, "");
  EXPECT_EQ(rewards->lsRewardInCampain.size(), 3u);
  // Failures are logged with this prefix, so its absence shows that the dropped download did not
  // report an error either.
  EXPECT_FALSE(log.Has("GetDataPiece:"));
}

TEST_F(SheetDownloadTest, ABadDocumentIdSendsNothing) {
  rewards->docID = "../../secrets";
  // Import fits here as well: loading is still true right after the call, and the refusal arrives
  // while the app is stepped, like any other failure.
  Import();
  EXPECT_NE(rewards->lastError.find("no sheet address"), std::string::npos);
  EXPECT_TRUE(service.queries().empty());
}

}  // namespace
}  // namespace devtools
