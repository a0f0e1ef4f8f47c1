/*
 * Tests the preferences wrapper that counts changes in a save version kept in the same store. The
 * tests write through the wrapper and then look at the store beneath it, at the counter and at the
 * log. A missing counter reads as -1, a versioned write adds 1 and is saved at once, and a raw
 * write does neither. A static flag can freeze the counter, which is how downloaded data is
 * applied without passing for a local change.
 */
#include "shell/profile/versioned_prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "shell/support/prefs_fixtures.h"
#include "support/log_capture.h"

namespace shell {
namespace {

using test_support::LogCapture;
using testing::RecordingPrefs;

// The flag and the memory of reported keys are static. The flag is lowered at the end because an
// assertion that fails while it is raised would otherwise leave the counter frozen for the tests
// that follow.
class VersionedPrefsTest : public ::testing::Test {
 protected:
  VersionedPrefsTest() { VersionedPrefs::ForgetReportedKeysForTesting(); }
  ~VersionedPrefsTest() override { VersionedPrefs::isCanChangeVersion() = false; }

  // Reads the key by its literal name from the store itself, so a renamed version key, which would
  // orphan the counters of existing saves, fails here.
  int Version() const { return store.GetInt("version_data", -1); }

  RecordingPrefs store;
  VersionedPrefs prefs{store};
  LogCapture log;
};

// One step of a session and the save version right after it.
struct CounterStep {
  const char* what;
  std::function<void(VersionedPrefs&)> run;
  int version;
};

TEST_F(VersionedPrefsTest, TheCounterMovesOnVersionedWritesOnly) {
  // The steps share one store and the versions add up, so a versioned step put in the middle
  // raises the expected number of each step after it.
  const std::vector<CounterStep> steps = {
      {"reads on a fresh store",
       [](VersionedPrefs& p) {
         (void)p.GetInt("CURRENT_LEVEL", 1);
         (void)p.HasKey("x");
       },
       -1},
      {"first versioned write stores 0", [](VersionedPrefs& p) { p.SetInt("CURRENT_LEVEL", 2); }, 0},
      {"a bool write adds 1, whatever the value", [](VersionedPrefs& p) { p.SetBool("REMOVE_ADS", false); }, 1},
      {"a float write", [](VersionedPrefs& p) { p.SetFloat("revenue", 1.5f); }, 2},
      {"a text write", [](VersionedPrefs& p) { p.SetString("OWNED_THEME", "[0]"); }, 3},
      {"the same value again still counts", [](VersionedPrefs& p) { p.SetString("OWNED_THEME", "[0]"); }, 4},
      {"raw writes never move it",
       [](VersionedPrefs& p) {
         p.Write(WriteMode::kRaw, "Coin", 5);
         p.Write(WriteMode::kRaw, "f", 2.0f);
         p.Write(WriteMode::kRaw, "t", std::string_view("x"));
         p.WriteBool(WriteMode::kRaw, "b", true);
       },
       4},
      {"delete, save and reads leave it",
       [](VersionedPrefs& p) {
         p.DeleteKey("Coin");
         p.Save();
         (void)p.GetString("OWNED_THEME");
         (void)p.GetBool("REMOVE_ADS", true);
         (void)p.GetFloat("revenue");
       },
       4},
      {"a write in either mode through Write", [](VersionedPrefs& p) { p.Write(WriteMode::kVersioned, "k", 1); }, 5},
  };
  // The counter is compared twice, as stored and as the wrapper reports it, so the two cannot
  // drift apart.
  for (const CounterStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.run(prefs);
    EXPECT_EQ(Version(), step.version);
    EXPECT_EQ(prefs.VersionData(), step.version);
  }
}

TEST_F(VersionedPrefsTest, TheRaisedFlagFreezesTheCounterUntilLowered) {
  prefs.SetInt("a", 1);
  ASSERT_EQ(Version(), 0);
  // True means frozen here, whatever the name suggests.
  VersionedPrefs::isCanChangeVersion() = true;
  for (int i = 0; i < 5; ++i) prefs.SetInt("a", i);
  prefs.SetBool("b", true);
  EXPECT_EQ(Version(), 0);
  // The values were still written, the last being i = 4. Only the counting stopped.
  EXPECT_EQ(store.GetInt("a", -1), 4);
  VersionedPrefs::isCanChangeVersion() = false;
  prefs.SetInt("a", 9);
  // The six writes made under the flag are not made up for: the count goes on from 0 to 1.
  EXPECT_EQ(Version(), 1);
}

TEST_F(VersionedPrefsTest, ApplyingCloudDataKeepsTheDownloadedVersion) {
  prefs.SetInt("a", 1);
  {
    VersionedPrefs::ApplyingCloudData apply;
    // The main record writes its downloaded counter first, then its fields.
    prefs.SetVersionData(41);
    prefs.SetInt("CURRENT_LEVEL", 30);
    prefs.SetString("OWNED_THEME", "[0,4]");
    {
      VersionedPrefs::ApplyingCloudData nested;
    }
    // The inner object puts back the state it found and does not simply lower the flag. Otherwise
    // the write below would raise the downloaded 41 to 42 before the outer scope ends.
    EXPECT_TRUE(VersionedPrefs::isCanChangeVersion());
    prefs.SetInt("IQ_SCORE", 5);
  }
  EXPECT_FALSE(VersionedPrefs::isCanChangeVersion());
  EXPECT_EQ(Version(), 41);
  prefs.SetInt("CURRENT_LEVEL", 31);
  // The first local change after the scope counts on from the downloaded version.
  EXPECT_EQ(Version(), 42);
}

TEST_F(VersionedPrefsTest, EveryVersionedWriteIsSavedBeforeItReturns) {
  prefs.SetString("OWNED_THEME", "[0]");
  EXPECT_TRUE(store.unsaved().empty());
  EXPECT_EQ(store.written(), (std::vector<std::string>{"OWNED_THEME", "version_data"}));
  prefs.SetVersionData(7);
  EXPECT_TRUE(store.unsaved().empty());
  // A raw write waits for its caller's Save.
  prefs.Write(WriteMode::kRaw, "Coin", 1);
  // Setters built on raw writes therefore have to save for themselves, or the value is lost if the
  // program ends first.
  EXPECT_EQ(store.unsaved(), std::vector<std::string>{"Coin"});
}

TEST_F(VersionedPrefsTest, DeleteAllForgetsTheCounterToo) {
  prefs.SetInt("a", 1);
  prefs.SetInt("a", 2);
  prefs.DeleteAll();
  // The counter lives under an ordinary key and goes with the rest: 0, then 1, then missing, and
  // the next write starts again at 0.
  EXPECT_EQ(prefs.VersionData(), -1);
  prefs.SetInt("a", 3);
  EXPECT_EQ(prefs.VersionData(), 0);
}

// Adding 1 to INT_MAX would be signed overflow, which C++ leaves undefined. The last write still
// stores its value while the counter stays put.
TEST_F(VersionedPrefsTest, TheCounterStopsAtItsLargestValue) {
  prefs.SetVersionData(INT_MAX - 1);
  prefs.SetInt("a", 1);
  EXPECT_EQ(Version(), INT_MAX);
  prefs.SetInt("a", 2);
  EXPECT_EQ(Version(), INT_MAX);
}

TEST_F(VersionedPrefsTest, GetBoolComparesTheStoredIntWithOne) {
  EXPECT_TRUE(prefs.GetBool("missing", true));
  EXPECT_FALSE(prefs.GetBool("missing", false));
  store.SetInt("zero", 0);
  EXPECT_FALSE(prefs.GetBool("zero", true));
  store.SetInt("two", 2);
  // The fallback true is not used, because the key exists and holds an int. A check for "not zero"
  // would read this 2 as true.
  EXPECT_FALSE(prefs.GetBool("two", true));
  store.SetInt("one", 1);
  EXPECT_TRUE(prefs.GetBool("one", false));
  prefs.SetBool("set", true);
  EXPECT_EQ(store.GetInt("set", -1), 1);
  prefs.SetBool("set", false);
  EXPECT_EQ(store.GetInt("set", -1), 0);
}

TEST_F(VersionedPrefsTest, ReadsGiveTheOneArgumentDefaults) {
  EXPECT_EQ(prefs.GetInt("missing"), 0);
  EXPECT_EQ(prefs.GetFloat("missing"), 0.0f);
  EXPECT_EQ(prefs.GetString("missing"), "");
  EXPECT_EQ(prefs.GetInt("missing", 7), 7);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(VersionedPrefsTest, AValueOfAnotherTypeReadsAsTheDefaultAndIsReportedOnce) {
  store.SetString("CURRENT_LEVEL", "12");
  store.SetInt("OWNED_THEME", 3);
  store.SetInt("revenue_d0", 5);
  store.SetInt("CURRENT_LEVEL_PLAY", 8);

  EXPECT_EQ(prefs.GetInt("CURRENT_LEVEL", 1), 1);
  EXPECT_EQ(prefs.GetInt("CURRENT_LEVEL", 1), 1);
  EXPECT_EQ(prefs.GetString("OWNED_THEME"), "");
  EXPECT_EQ(prefs.GetString("OWNED_THEME", "[]"), "[]");
  // The stored int 5 is not converted to 5.0: a number of the other kind counts as a wrong type
  // too.
  EXPECT_EQ(prefs.GetFloat("revenue_d0", 0.5f), 0.5f);
  // A bool is stored as an int, so the text under this key gives the fallback here as well, and
  // the key is not reported again.
  EXPECT_TRUE(prefs.GetBool("CURRENT_LEVEL", true));

  EXPECT_EQ(log.Count("\"CURRENT_LEVEL\""), 1);
  EXPECT_EQ(log.Count("\"OWNED_THEME\""), 1);
  EXPECT_EQ(log.Count("\"revenue_d0\""), 1);
  EXPECT_EQ(log.lines().size(), 3u);
  // Nothing else is touched.
  EXPECT_EQ(prefs.GetInt("CURRENT_LEVEL_PLAY", 1), 8);
  // Reading does not repair or remove the odd value. It stays until something writes the key.
  EXPECT_EQ(store.GetString("CURRENT_LEVEL"), "12");
}

// Getting the fallback back does not prove a wrong type: a stored 1 read with the fallback 1 looks
// just the same. The report has to tell the two cases apart.
TEST_F(VersionedPrefsTest, AStoredValueEqualToTheDefaultIsNotReported) {
  store.SetInt("a", 1);
  store.SetString("t", "");
  store.SetFloat("f", 0.0f);
  EXPECT_EQ(prefs.GetInt("a", 1), 1);
  EXPECT_EQ(prefs.GetString("t"), "");
  EXPECT_EQ(prefs.GetFloat("f"), 0.0f);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(VersionedPrefsTest, ACounterOfAnotherTypeStartsAgainFromTheFirstWrite) {
  store.SetString("version_data", "garbage");
  EXPECT_EQ(prefs.VersionData(), -1);
  prefs.SetInt("a", 1);
  // The unreadable counter is taken as -1, so the first write replaces the text with 0.
  EXPECT_EQ(prefs.VersionData(), 0);
  EXPECT_EQ(log.Count("\"version_data\""), 1);
}

}  // namespace
}  // namespace shell
