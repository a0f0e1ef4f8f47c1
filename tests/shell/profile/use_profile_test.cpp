/*
 * Checks the player profile against a recording in-memory store, a settable clock and captured log
 * lines. Tests of the key table walk the property lists, giving each property a store of its own,
 * so default, key, save version and flush can be checked with the same few steps. The later tests
 * cover setters and getters that do more than store a value: events, audio and haptics, linked
 * callbacks, remote defaults and repaired ids. The last group reads and writes the JSON lists kept
 * as text. A missing save version reads as -1, so the first versioned write brings it to 0, and
 * the expected versions below are counted from there.
 */
#include "shell/profile/use_profile.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/timing/time.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/profile_properties.h"
#include "shell/support/prefs_fixtures.h"

namespace shell {

// A bird-skin entry as the skin catalogue stores it.
struct TestBirdSkin {
  int idBird = 0;
  int idSkin = 0;
};
// The names given here are the JSON names that StoredJsonTest compares letter for letter, so
// renaming a field changes the stored text.
SHELL_JSON_RECORD(TestBirdSkin, idBird, idSkin)

// Fields out of alphabetical order, one with an initial value.
struct TestRecord {
  int zeta = 0;
  std::string alpha;
  int kept = 42;
};
SHELL_JSON_RECORD(TestRecord, zeta, alpha, kept)

namespace {

using device::DateTime;
using device::DateTimeKind;
using testing::LogCapture;
using testing::RecordingPrefs;
using testing::ZoneScope;
using V = WriteMode;

DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, 0, DateTimeKind::kUtc);
}
// What a local time means depends on the zone in force, so this helper gives the expected values
// only while a ZoneScope for Berlin is alive, as in the fixture below.
DateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, 0, DateTimeKind::kLocal);
}

// A key as the log names it.
std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// The links and the memory of reported keys are static and outlive a test, so each test starts by
// clearing both. The links are cleared again at the end because tests link lambdas that capture
// their own local variables by reference, which must not be called once the test body has
// returned. The members are built in the order they are declared: the profile receives the store
// and the clock's address, so it has to come after both.
class UseProfileTest : public ::testing::Test {
 protected:
  UseProfileTest() {
    VersionedPrefs::ForgetReportedKeysForTesting();
    UseProfile::Links() = {};
  }
  ~UseProfileTest() override { UseProfile::Links() = {}; }

  // The check sits here and not in the constructor because a fatal gtest assertion returns from
  // its function, which a constructor does not allow. When it fails, the test body is skipped, so
  // a machine without zone data gives one clear message instead of many wrong dates.
  void SetUp() override { ASSERT_TRUE(zone.available()) << "no rules for Europe/Berlin: tzdata is not installed"; }

  // Reads the store directly, past the profile, so that the getter under test is not used to check
  // itself.
  static int VersionOf(const engine::Prefs& prefs) { return prefs.GetInt(VersionedPrefs::kVersionKey, -1); }
  int Version() const { return VersionOf(store); }

  ZoneScope zone{"Europe/Berlin"};
  // 12:00 local summer time on 1 July 2021.
  device::SettableClock clock{Utc(2021, 7, 1, 10)};
  RecordingPrefs store;
  UseProfile profile{store, &clock};
  LogCapture log;
};

// ---- the key table ----
// Every stored property against its row of the key table: the key it
// stores under, what it reads as while missing, whether a write raises the
// save version, and that every setter flushes.

// The write adds 1 to the save version when versioned, nothing when raw.
int Step(WriteMode mode) { return mode == V::kVersioned ? 1 : 0; }

TEST(ProfileKeyTable, EveryKeyBelongsToOneRow) {
  // Two properties may share a row (one stored value under two names), never
  // a key across two rows, which would give one value two defaults or modes.
  std::map<std::string_view, const void*> rowOfKey;
  size_t properties = 0;
  // emplace leaves an existing entry alone and returns its position, so a key met a second time
  // passes only if it comes from the very same row object. Rows are compared by address, not by
  // content: two equal rows with one key still fail.
  auto claim = [&](const char* property, std::string_view key, const void* row) {
    SCOPED_TRACE(property);
    ++properties;
    EXPECT_FALSE(key.empty());
    auto [at, fresh] = rowOfKey.emplace(key, row);
    EXPECT_TRUE(fresh || at->second == row) << "\"" << key << "\" is the key of two rows";
  };
  // A generic lambda, since the lists hold different property types that share just the members
  // name and row.
  auto claimAll = [&](auto list) {
    for (const auto& p : list) claim(p.name, p.row->key, p.row);
  };
  claimAll(ProfileProperties::Ints());
  claimAll(ProfileProperties::Stocks());
  claimAll(ProfileProperties::Bools());
  claimAll(ProfileProperties::Floats());
  claimAll(ProfileProperties::Texts());
  claimAll(ProfileProperties::Ticks());
  claimAll(ProfileProperties::Invariants());
  // These two are claimed by hand as they come from none of the lists above. The version key has
  // no row, so its own address serves as the row's identity.
  claim("LastTimeSyncName", ProfileKeys::LastTimeSyncName.key, &ProfileKeys::LastTimeSyncName);
  claim("VersionData", VersionedPrefs::kVersionKey, &VersionedPrefs::kVersionKey);
  // With n properties claimed and one pair sharing a row, n - 1 keys remain. A second shared row
  // breaks this count even though the claims themselves would pass, so a deliberate one has to be
  // counted here.
  EXPECT_EQ(rowOfKey.size(), properties - 1) << "only CurrentNumAddStand shares its row";
}

// One body serves IntProperty and StockProperty, which both carry a name, a row and member
// pointers for get and set. The store is made anew on each call, so the version starts at -1
// whatever the property before it wrote.
template <typename Property>
void CheckIntProperty(const Property& c, const device::UnbiasedClock& clock) {
  SCOPED_TRACE(c.name);
  RecordingPrefs fresh;
  UseProfile p(fresh, &clock);
  EXPECT_EQ((p.*c.get)(), c.row->fallback);
  EXPECT_TRUE(fresh.written().empty()) << "a plain getter stores nothing";

  (p.*c.set)(7);
  // The fallback -999 differs from the 7 just written, so a value stored under another key shows
  // up as -999.
  EXPECT_EQ(fresh.GetInt(c.row->key, -999), 7);
  EXPECT_EQ((p.*c.get)(), 7);
  // A versioned row goes from -1 to 0 here, and a raw one stays at -1.
  EXPECT_EQ(fresh.GetInt(VersionedPrefs::kVersionKey, -1), -1 + Step(c.row->mode));
  EXPECT_TRUE(fresh.unsaved().empty()) << "every setter flushes";

  (p.*c.set)(7);
  // Writing the same 7 again counts again: a versioned row is now at 1. A setter that skipped
  // unchanged values would fail here.
  EXPECT_EQ(fresh.GetInt(VersionedPrefs::kVersionKey, -1), -1 + 2 * Step(c.row->mode));
}

TEST_F(UseProfileTest, IntKeysHaveTheirDefaultKeyAndWriteMode) {
  // Without a remote default, a missing stock reads its own.
  for (const IntProperty& c : ProfileProperties::Ints()) CheckIntProperty(c, clock);
  // The fixture has cleared the links, so no remote value can replace the row's own default in
  // this loop.
  for (const StockProperty& c : ProfileProperties::Stocks()) CheckIntProperty(c, clock);
}

TEST_F(UseProfileTest, BoolKeysAreIntsWhereOnlyOneIsTrue) {
  for (const BoolProperty& c : ProfileProperties::Bools()) {
    SCOPED_TRACE(c.name);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    EXPECT_EQ((p.*c.get)(), c.row->fallback);
    EXPECT_TRUE(fresh.written().empty());

    (p.*c.set)(!c.row->fallback);
    // The value written is the opposite of the default, so reading it back cannot be mistaken for
    // the default. A default of true leads to a stored 0, a default of false to a stored 1.
    EXPECT_EQ(fresh.GetInt(c.row->key, -999), c.row->fallback ? 0 : 1);
    EXPECT_EQ((p.*c.get)(), !c.row->fallback);
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.row->mode));
    EXPECT_TRUE(fresh.unsaved().empty());

    // Put in behind the profile's back. For a row whose default is true this also shows that the
    // default stands in for a missing key, not for an odd value.
    fresh.SetInt(c.row->key, 2);
    EXPECT_FALSE((p.*c.get)()) << "a stored 2 is false";
  }
}

TEST_F(UseProfileTest, TextKeysHoldTheirTextAsIs) {
  for (const TextProperty& c : ProfileProperties::Texts()) {
    SCOPED_TRACE(c.name);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    EXPECT_EQ((p.*c.get)(), c.row->fallback);
    EXPECT_TRUE(fresh.written().empty());

    (p.*c.set)("[{\"idBird\":1,\"idSkin\":0}]");
    // The text is compared byte for byte: the setter neither parses the JSON nor lays it out anew.
    EXPECT_EQ(fresh.GetString(c.row->key, "missing"), "[{\"idBird\":1,\"idSkin\":0}]");
    EXPECT_EQ((p.*c.get)(), "[{\"idBird\":1,\"idSkin\":0}]");
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.row->mode));
    EXPECT_TRUE(fresh.unsaved().empty());
  }
}

TEST_F(UseProfileTest, FloatKeysAreRawRevenueSums) {
  for (const FloatProperty& c : ProfileProperties::Floats()) {
    SCOPED_TRACE(c.name);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    EXPECT_EQ((p.*c.get)(), c.row->fallback);
    (p.*c.set)(2.5f);
    // 2.5 has an exact binary form, so plain equality is right here and no tolerance is needed.
    EXPECT_EQ(fresh.GetFloat(c.row->key, -1.0f), 2.5f);
    EXPECT_EQ((p.*c.get)(), 2.5f);
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.row->mode));
    EXPECT_TRUE(fresh.unsaved().empty());
  }
}

// Unlike the other getters in these table tests, these write: the first read stores the default it
// returns. Otherwise a date such as "ten days ago" would move along with the clock on each read.
TEST_F(UseProfileTest, TickDateKeysFillTheirDefaultOnFirstRead) {
  for (const TickProperty& c : ProfileProperties::Ticks()) {
    SCOPED_TRACE(c.name);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    const DateTime first = (p.*c.get)();
    // The clock stands at 10:00 UTC and Berlin summer time is two hours ahead, hence 12:00. A row
    // with daysBack 10 gives 21 June, 12:00.
    EXPECT_EQ(first, Local(2021, 7, 1, 12).AddDays(-c.row->daysBack)) << "the clock's local now, days back";
    EXPECT_EQ(first.kind(), DateTimeKind::kLocal);
    EXPECT_EQ(fresh.GetString(c.row->key, ""), EncodeTickDate(first));
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.row->mode)) << "the filled default is written in the row's mode";
    EXPECT_TRUE(fresh.unsaved().empty());

    // Five hours later a default computed afresh would be 17:00. The read must still give the
    // stored 12:00, and the unchanged version shows that nothing was written a second time.
    clock.Advance(std::chrono::duration_cast<device::Ticks>(std::chrono::hours(5)));
    EXPECT_EQ((p.*c.get)(), first);
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.row->mode));

    (p.*c.set)(Local(2020, 12, 24, 18, 30));
    // 18:30 in Berlin in winter is 17:30 UTC, which is 637444278000000000 ticks of 100 ns since
    // the start of year 1. The local kind sets the top bit, so as a signed number it is that count
    // minus 9223372036854775808. A change to this encoding makes dates already stored unreadable.
    EXPECT_EQ(fresh.GetString(c.row->key, ""), std::to_string(-8585927758854775808LL));
    EXPECT_EQ((p.*c.get)(), Local(2020, 12, 24, 18, 30));
    // Two writes by now, the filled default and this setter: a versioned row stands at 1.
    EXPECT_EQ(VersionOf(fresh), -1 + 2 * Step(c.row->mode));
    EXPECT_TRUE(fresh.unsaved().empty());
    // All rows share the fixture's clock. Without this reset the next row would start at 17:00 and
    // miss its expected default.
    clock.SetUtcNow(Utc(2021, 7, 1, 10));
  }
}

TEST_F(UseProfileTest, InvariantDateKeysReadStrictlyOrLeniently) {
  // The device clock is a day ahead of the unbiased one: these defaults
  // follow the device.
  clock.SetDeviceSkew(std::chrono::duration_cast<device::Ticks>(std::chrono::hours(24)));
  // The unbiased clock says 1 July, 12:00 local, and the skew of 24 hours makes it 2 July on the
  // device. A default taken from the wrong clock is therefore off by a whole day.
  const DateTime deviceNow = DateTime::FromCivil(2021, 7, 2, 12, 0, 0);
  for (const InvariantProperty& c : ProfileProperties::Invariants()) {
    SCOPED_TRACE(c.name);
    RecordingPrefs fresh;
    UseProfile p(fresh, &clock);
    // An empty deviceDaysBack means the row has no relative default and falls back to MinValue. A
    // value of 1 would give 1 July, 12:00.
    const DateTime fallback =
        c.row->deviceDaysBack ? deviceNow.AddDays(-*c.row->deviceDaysBack) : DateTime::MinValue();
    EXPECT_EQ((p.*c.get)(), fallback);
    EXPECT_TRUE(fresh.written().empty());

    (p.*c.set)(DateTime::FromCivil(2024, 2, 29, 13, 5, 9));
    // Month first, then day, with a 24-hour clock. Day 29 cannot be taken for a month, so swapped
    // fields would not pass unnoticed.
    EXPECT_EQ(fresh.GetString(c.row->key, ""), "02/29/2024 13:05:09");
    EXPECT_EQ((p.*c.get)(), DateTime::FromCivil(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(VersionOf(fresh), -1 + Step(c.row->mode));
    EXPECT_TRUE(fresh.unsaved().empty());

    fresh.SetString(c.row->key, "29.02.2024 13:05");
    // Text in another layout cannot be read in either mode. A lenient row then gives MinValue, a
    // strict one its own default. For rows whose default is MinValue the two outcomes are the
    // same.
    EXPECT_EQ((p.*c.get)(), c.row->parse == DateParse::kLenient ? DateTime::MinValue() : fallback);
  }
}

TEST_F(UseProfileTest, LastTimeSyncNameIsRawLenientAndReturnedInUtc) {
  EXPECT_EQ(profile.LastTimeSyncName(), DateTime::MinValue());
  profile.SetLastTimeSyncName(DateTime::FromCivil(2021, 7, 1, 12, 0, 0));
  EXPECT_EQ(store.GetString(ProfileKeys::LastTimeSyncName.key), "07/01/2021 12:00:00");
  EXPECT_EQ(Version(), -1);
  const DateTime read = profile.LastTimeSyncName();
  // The stored text carries no zone. It is taken as local time, so 12:00 in Berlin summer comes
  // back as 10:00 UTC.
  EXPECT_EQ(read, Utc(2021, 7, 1, 10));
  EXPECT_EQ(read.kind(), DateTimeKind::kUtc);
  store.SetString(ProfileKeys::LastTimeSyncName.key, "never");
  EXPECT_EQ(profile.LastTimeSyncName(), DateTime::MinValue());
}

// ---- defaults of a fresh profile ----

TEST_F(UseProfileTest, AFreshProfile) {
  EXPECT_EQ(profile.Coin(), 3000);
  EXPECT_EQ(profile.Gem(), 15);
  EXPECT_EQ(profile.CurrentLevel(), 1);
  EXPECT_TRUE(profile.OnSound());
  EXPECT_TRUE(profile.OnMusic());
  EXPECT_TRUE(profile.OnVibration());
  EXPECT_EQ(profile.FreeTickitPVP1(), 5);
  // A sum and not a stored value: the 5 free tickets plus 0 others. The 3 on the next line comes
  // about in the same way.
  EXPECT_EQ(profile.Tickit(), 5);
  EXPECT_EQ(profile.TickitPlayWithBirdHomdeDecor(), 3);
  EXPECT_EQ(profile.VersionData(), -1);
  EXPECT_FALSE(profile.IsLoggedInByFBorGG());
  EXPECT_EQ(UseProfile::NumberOfAdsInPlay(), 0);
  EXPECT_TRUE(UseProfile::IsChoicePrivacy());
  EXPECT_TRUE(UseProfile::GDPRContentValue());
}

TEST_F(UseProfileTest, ReadingLastTimeOnlineOnAFreshProfileStoresItAndBumps) {
  // Ten days before 1 July, 12:00. Merely asking for this date stores it and raises the version
  // from -1 to 0, so a caller that compares versions must expect the read to count as a change.
  EXPECT_EQ(profile.LastTimeOnline(), Local(2021, 6, 21, 12));
  EXPECT_TRUE(store.HasKey(ProfileKeys::LastTimeOnline.key));
  EXPECT_EQ(profile.VersionData(), 0);
}

TEST_F(UseProfileTest, SumsOfTickets) {
  profile.SetAdsAndIapTickit(4);
  profile.SetFreeTickitPVP1(2);
  EXPECT_EQ(profile.Tickit(), 6);
  profile.SetAdsAndIapTickitPlayWithBirdHomdeDecor(2);
  profile.SetTickitPlayWithBirdHomeDecorFree(1);
  EXPECT_EQ(profile.TickitPlayWithBirdHomdeDecor(), 3);
  profile.SetIsLoggedIn(true);
  EXPECT_TRUE(profile.IsLoggedInByFBorGG());
}

TEST_F(UseProfileTest, TheSaveVersionItselfNeverBumps) {
  // The given number is stored as it is, with no step added on top. The level write that follows
  // then counts on from 12 to 13.
  profile.SetVersionData(12);
  EXPECT_EQ(profile.VersionData(), 12);
  EXPECT_TRUE(store.unsaved().empty());
  profile.SetCurrentLevel(3);
  EXPECT_EQ(profile.VersionData(), 13);
}

// ---- setters with effects beyond the store ----

class ProfileEventsTest : public UseProfileTest {
 protected:
  ProfileEventsTest() {
    engine::EngineConfig config;
    config.clock = &frameClock;
    world = std::make_unique<engine::Engine>(std::move(config));
    world->scenes().Register("A", [](engine::Engine&) {});
    // The scene is registered before it is asked for, and one frame is run before the listeners
    // join, so they hear just what the test itself sets off.
    world->scenes().LoadScene("A");
    frameClock.Tick();
    world->Frame();
    for (EventID id : {EventID::CHANGE_COIN, EventID::CHANGE_GEM, EventID::CHANGE_SCORE_HAPPY}) {
      heard.Add(EventDispatcher::Instance().RegisterListener(id, [this, id](const EventPayload& payload) {
        // The pointer form of any_cast gives null for a payload of another type instead of
        // throwing. The test then sees -12345, an amount none of these tests sets.
        const int* amount = std::any_cast<int>(&payload);
        events.emplace_back(id, amount ? *amount : -12345);
        // Noting the version at the moment of the event lets a test tell whether the write came
        // before the post.
        versionsSeen.push_back(Version());
      }));
    }
  }
  // Ends the engine while the clock, the store and the profile still exist, and leaves none
  // current for the tests that count on having no engine.
  ~ProfileEventsTest() override { world.reset(); }

  engine::ManualClock frameClock;
  std::unique_ptr<engine::Engine> world;
  std::vector<std::pair<EventID, int>> events;
  std::vector<int> versionsSeen;
  engine::SubscriptionBag heard;
};

TEST_F(ProfileEventsTest, CurrencySettersClampPostThePreviousAmountAndStayRaw) {
  profile.SetCoin(-50);
  EXPECT_EQ(store.GetInt(ProfileKeys::Coin.key, -1), 0);
  profile.SetCoin(120);
  profile.SetGem(3);
  profile.SetGem(-1);
  EXPECT_EQ(profile.Coin(), 120);
  EXPECT_EQ(profile.Gem(), 0);
  // Each event carries the amount before the write: the fresh 3000, then the 0 that -50 was
  // clamped to; for gems the fresh 15, then 3. A listener that wants the new amount has to read it
  // from the profile.
  const std::vector<std::pair<EventID, int>> expected = {
      {EventID::CHANGE_COIN, 3000}, {EventID::CHANGE_COIN, 0}, {EventID::CHANGE_GEM, 15}, {EventID::CHANGE_GEM, 3}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(profile.VersionData(), -1);
  EXPECT_TRUE(store.unsaved().empty());
}

TEST_F(ProfileEventsTest, TheHappyScorePostsTheNewScoreAfterTheWrite) {
  profile.SetBirdHappyScore(40);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], std::make_pair(EventID::CHANGE_SCORE_HAPPY, 40));
  // The listener already saw version 0, so the versioned write was complete when the event went
  // out. Unlike the currency events, this one carries the new value.
  EXPECT_EQ(versionsSeen[0], 0);
}

TEST_F(ProfileEventsTest, CloudApplyStillPostsButKeepsTheVersion) {
  profile.SetCurrentLevel(2);
  {
    // While this object lives, versioned writes do not count. SetVersionData still takes effect,
    // so the 9 survives the writes after it.
    VersionedPrefs::ApplyingCloudData apply;
    profile.SetVersionData(9);
    profile.SetCoin(500);
    profile.SetBirdHappyScore(7);
    profile.SetCurrentLevel(30);
  }
  EXPECT_EQ(profile.VersionData(), 9);
  // One event for the coins and one for the score. The level changes post none of the events
  // listened for.
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(UseProfileTest, WithoutAnEngineSettersOnlyStore) {
  // A precondition of the test: an engine left current by another test would make the calls below
  // prove nothing.
  ASSERT_FALSE(engine::Engine::HasCurrent());
  profile.SetCoin(10);
  profile.SetBirdHappyScore(3);
  profile.SetOnSound(false);
  profile.SetOnVibration(false);
  EXPECT_FALSE(profile.OnSound());
  EXPECT_FALSE(profile.OnVibration());
  EXPECT_EQ(profile.Coin(), 10);
  EXPECT_EQ(profile.BirdHappyScore(), 3);
}

TEST_F(ProfileEventsTest, SwitchesSetTheMixerAndTheHapticsAtOnce) {
  engine::Audio& audio = world->audio();
  device::Device& device = device::Device::Current();
  profile.SetOnSound(false);
  EXPECT_EQ(audio.sfxVolume(), 0.0f);
  profile.SetOnMusic(false);
  EXPECT_EQ(audio.musicVolume(), 0.0f);
  profile.SetOnVibration(false);
  EXPECT_FALSE(device.hapticsEnabled());
  // The switches work on their own channels and leave the master volume alone.
  EXPECT_EQ(audio.masterVolume(), 1.0f);

  profile.SetOnSound(true);
  EXPECT_EQ(audio.sfxVolume(), 1.0f);
  profile.SetOnMusic(true);
  // Music comes back at 0.7, not at full volume like the sound effects.
  EXPECT_EQ(audio.musicVolume(), 0.7f);
  profile.SetOnVibration(true);
  EXPECT_TRUE(device.hapticsEnabled());
  // Six versioned writes, counted from -1, give 5.
  EXPECT_EQ(profile.VersionData(), 5);
  EXPECT_TRUE(store.unsaved().empty());
}

TEST_F(UseProfileTest, TheDisplayNameGoesToTheBackendLoggedInOrNot) {
  std::vector<std::string> sent;
  UseProfile::Links().displayName = [&](std::string_view name) { sent.emplace_back(name); };
  ASSERT_FALSE(profile.IsLoggedIn());
  profile.SetNamePlayer("Robin");
  EXPECT_EQ(sent, std::vector<std::string>{"Robin"});
  EXPECT_EQ(store.GetString(ProfileKeys::NamePlayer.key), "Robin");
  EXPECT_EQ(profile.VersionData(), 0);
  EXPECT_TRUE(store.unsaved().empty());
}

TEST_F(UseProfileTest, ASideEffectWithNoLinkIsLoggedOncePerLinkAndTheWriteStillHappens) {
  profile.SetNamePlayer("Robin");
  profile.SetNamePlayer("Sparrow");
  profile.SetFreeTickitPVP1(3);
  profile.SetFreeTickitPVP1(4);
  EXPECT_EQ(store.GetString(ProfileKeys::NamePlayer.key), "Sparrow");
  EXPECT_EQ(profile.FreeTickitPVP1(), 4);
  // Two writes for each link but one line for each: the report is made once per link, not once per
  // call.
  EXPECT_EQ(log.CountMentioning("nothing is linked to displayName"), 1u);
  EXPECT_EQ(log.CountMentioning("nothing is linked to freeTicketCountDown"), 1u);
  // Linked later, the effect runs and nothing more is said.
  std::vector<std::string> sent;
  UseProfile::Links().displayName = [&](std::string_view name) { sent.emplace_back(name); };
  profile.SetNamePlayer("Wren");
  EXPECT_EQ(sent, std::vector<std::string>{"Wren"});
  // Still the two lines from before, one for each link.
  EXPECT_EQ(log.CountMentioning("nothing is linked to"), 2u);
}

// The link is called on each write and told whether the countdown should run. Without a remote
// value, 3 starts it while 5 and 7 do not. Once the remote limit is 8, the same 7 is below it and
// starts the countdown.
TEST_F(UseProfileTest, FreeDuelTicketsBelowTheRemoteLimitStartTheCountdown) {
  std::vector<bool> countDown;
  UseProfile::Links().freeTicketCountDown = [&](bool on) { countDown.push_back(on); };
  profile.SetFreeTickitPVP1(3);
  profile.SetFreeTickitPVP1(5);
  profile.SetFreeTickitPVP1(7);
  std::vector<std::string> asked;
  UseProfile::Links().remoteInt = [&](std::string_view key, int fallback) {
    asked.emplace_back(key);
    return key == "free_tickit_pvp" ? 8 : fallback;
  };
  profile.SetFreeTickitPVP1(7);
  EXPECT_EQ(countDown, (std::vector<bool>{true, false, false, true}));
  // The limit is looked up at the time of the write: remoteInt was linked for just the last of the
  // four calls, and it was asked once.
  EXPECT_EQ(asked, std::vector<std::string>{"free_tickit_pvp"});
}

TEST_F(UseProfileTest, MissingStocksFollowTheRemoteDefaultsUntilWritten) {
  std::vector<std::string> asked;
  UseProfile::Links().remoteInt = [&](std::string_view key, int fallback) {
    asked.emplace_back(key);
    if (key == ProfileKeys::CurrentNumReturn.remoteKey) return 9;
    if (key == ProfileKeys::CurrentNumAddBranch.remoteKey) return 6;
    if (key == ProfileKeys::CurrentNumRemoveEgg.remoteKey) return 4;
    return fallback;
  };
  EXPECT_EQ(profile.CurrentNumReturn(), 9);
  EXPECT_EQ(profile.CurrentNumAddBranch(), 6);
  EXPECT_EQ(profile.CurrentNumAddStand(), 6) << "one stock, one default";
  EXPECT_EQ(profile.CurrentNumRemoveEgg(), 4);
  // The remote side knows no value for this stock and hands back the fallback it was given, which
  // is 0.
  EXPECT_EQ(profile.CurrentNumRemoveBomb(), 0);
  // One question for each read, with no caching. The branch key appears twice because
  // CurrentNumAddStand reads the same row.
  const std::vector<std::string_view> expectedAsks = {
      ProfileKeys::CurrentNumReturn.remoteKey, ProfileKeys::CurrentNumAddBranch.remoteKey, ProfileKeys::CurrentNumAddBranch.remoteKey,
      ProfileKeys::CurrentNumRemoveEgg.remoteKey, ProfileKeys::CurrentNumRemoveBomb.remoteKey};
  EXPECT_EQ(asked, std::vector<std::string>(expectedAsks.begin(), expectedAsks.end()));
  // A remote default is not stored, so it can still change for a player who has not yet touched
  // the stock.
  EXPECT_TRUE(store.written().empty());

  profile.SetCurrentNumAddBranch(4);
  EXPECT_EQ(profile.CurrentNumAddStand(), 4);
  profile.SetCurrentNumAddStand(0);
  EXPECT_EQ(profile.CurrentNumAddBranch(), 0);
  // A written 0 is a value and not a missing key: the stock stays empty instead of returning to
  // the remote 6.
  EXPECT_EQ(store.GetInt(ProfileKeys::CurrentNumAddBranch.key, -1), 0);
}

TEST_F(UseProfileTest, NegativeRetentionAndRevenueAreStoredAsZero) {
  profile.SetRetentionD(-3);
  EXPECT_EQ(store.GetInt(ProfileKeys::RetentionD.key, -1), 0);
  EXPECT_EQ(profile.PayingType(), 0);
  profile.SetRetentionD(4);
  // PayingType follows the clamped retention: 0 after -3, and 4 after 4.
  EXPECT_EQ(profile.PayingType(), 4);

  profile.SetPreviousRevenueD0_D1(-5);
  profile.SetPreviousRevenueD1(-1);
  EXPECT_EQ(store.GetInt(ProfileKeys::PreviousRevenueD0_D1.key, -1), 0);
  EXPECT_EQ(store.GetInt(ProfileKeys::PreviousRevenueD1.key, -1), 0);
  for (float revenue : {-1.5f, 0.0f}) {
    profile.SetRevenueD0_D1(revenue);
    profile.SetRevenueD1(revenue);
    EXPECT_EQ(store.GetFloat(ProfileKeys::RevenueD0_D1.key, -1.0f), 0.0f);
    EXPECT_EQ(store.GetFloat(ProfileKeys::RevenueD1.key, -1.0f), 0.0f);
  }
  // A small positive amount is kept as it is, so the clamp acts on the sign and does not round to
  // whole numbers.
  profile.SetRevenueD0_D1(0.25f);
  EXPECT_EQ(profile.RevenueD0_D1(), 0.25f);
}

// The getters repair what they read. 3 lies in the gap between 2 and 36, and 37 lies past the end,
// so comparing with a highest id or a row count would not do: the link has to be asked about the
// id itself.
TEST_F(UseProfileTest, SkinIdsWithoutACatalogueRowArePutBackToZero) {
  // Rows 0, 1, 2 and 36: ids share one numbering with gaps.
  auto rows = [](int id) { return id == 0 || id == 1 || id == 2 || id == 36; };
  UseProfile::Links().hasBranchSkin = rows;
  UseProfile::Links().hasTheme = rows;
  struct Case {
    int stored;
    int read;
  };
  for (const Case c : {Case{36, 36}, Case{2, 2}, Case{3, 0}, Case{37, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.stored);
    store.SetInt(ProfileKeys::CurrentBranchSkin.key, c.stored);
    store.SetInt(ProfileKeys::CurrentTheme.key, c.stored);
    // Taken after the direct store writes, which do not count, so the difference below comes from
    // the two getters alone.
    const int before = Version();
    EXPECT_EQ(profile.CurrentBranchSkin(), c.read);
    EXPECT_EQ(profile.CurrentTheme(), c.read);
    EXPECT_EQ(store.GetInt(ProfileKeys::CurrentBranchSkin.key, -99), c.read);
    EXPECT_EQ(store.GetInt(ProfileKeys::CurrentTheme.key, -99), c.read);
    // A stored 3 is put back to 0 by each getter with one versioned write, which makes 2. A valid
    // 36 is left alone and adds nothing.
    EXPECT_EQ(Version(), before + (c.read == c.stored ? 0 : 2));
  }
  // Before the catalogues are there, nothing is put back.
  UseProfile::Links() = {};
  store.SetInt(ProfileKeys::CurrentTheme.key, 99);
  EXPECT_EQ(profile.CurrentTheme(), 99);
}

TEST_F(UseProfileTest, TheLinkedIdIsLoggedMasked) {
  profile.SetLinkedId("g-0123456789");
  EXPECT_EQ(store.GetString(ProfileKeys::LinkedId.key), "g-0123456789");
  // The id has 12 characters: 8 become stars and the last 4 stay. The count of 0 on the next line
  // covers the whole log, so the id may not appear in full in another line either.
  EXPECT_EQ(log.CountMentioning("Linked Id: ********6789"), 1u);
  EXPECT_EQ(log.CountMentioning("0123"), 0u);
}

TEST_F(UseProfileTest, TheLoginCodeStaysInMemory) {
  profile.SetAuthCodeGG("one-time-code");
  EXPECT_EQ(profile.AuthCodeGG(), "one-time-code");
  EXPECT_FALSE(store.HasKey(StringHelper::AUTH_CODE_GG));
  EXPECT_EQ(profile.VersionData(), -1);

  // A code stored by an earlier build is spent already: erased, not used.
  store.SetString(StringHelper::AUTH_CODE_GG, "old-code");
  // The getter returns the code held in memory and erases the stored one, and that removal is
  // saved at once.
  EXPECT_EQ(profile.AuthCodeGG(), "one-time-code");
  EXPECT_FALSE(store.HasKey(StringHelper::AUTH_CODE_GG));
  EXPECT_TRUE(store.unsaved().empty());
  store.SetString(StringHelper::AUTH_CODE_GG, "old-code");
  profile.SetAuthCodeGG("next-code");
  // Checked before the getter runs again, so it was the setter that erased the key.
  EXPECT_FALSE(store.HasKey(StringHelper::AUTH_CODE_GG));
  EXPECT_EQ(profile.AuthCodeGG(), "next-code");
}

// ---- bad stored values ----

TEST_F(UseProfileTest, AValueOfAnotherTypeReadsAsTheDefaultAndLosesNothingElse) {
  store.SetString(ProfileKeys::Coin.key, "lots");
  store.SetFloat(ProfileKeys::CurrentLevel.key, 3.0f);
  store.SetInt(ProfileKeys::OwnedThemeSkin.key, 4);
  store.SetInt(ProfileKeys::Gem.key, 20);
  EXPECT_EQ(profile.Coin(), 3000);
  EXPECT_EQ(profile.CurrentLevel(), 1);
  EXPECT_EQ(profile.OwnedThemeSkin(), "");
  EXPECT_EQ(profile.Gem(), 20);
  // The quotes are part of the search, so a longer key that begins with the same letters is not
  // counted.
  EXPECT_EQ(log.CountMentioning(Quoted(ProfileKeys::Coin.key)), 1u);
  EXPECT_EQ(log.CountMentioning(Quoted(ProfileKeys::CurrentLevel.key)), 1u);
  EXPECT_EQ(log.CountMentioning(Quoted(ProfileKeys::OwnedThemeSkin.key)), 1u);
  // No fourth line: the intact gem value, read last, is not reported.
  EXPECT_EQ(log.lines().size(), 3u);
  // Writing the key again puts it right.
  profile.SetCoin(5);
  EXPECT_EQ(profile.Coin(), 5);
}

// ---- JSON lists in the profile ----

TEST(StoredJsonTest, RecordsAreWrittenInFieldOrderWithoutBlanks) {
  EXPECT_EQ(WriteJsonList(std::vector<TestBirdSkin>{{1, 0}}), "[{\"idBird\":1,\"idSkin\":0}]");
  EXPECT_EQ(WriteJsonList(std::vector<TestRecord>{{3, "x", 1}}), "[{\"zeta\":3,\"alpha\":\"x\",\"kept\":1}]");
  // Plain numbers need no SHELL_JSON_RECORD, and an empty list is written as a pair of brackets,
  // not as empty text.
  EXPECT_EQ(WriteJsonList(std::vector<int>{0, 4, 36}), "[0,4,36]");
  EXPECT_EQ(WriteJsonList(std::vector<int>{}), "[]");
}

TEST(StoredJsonTest, ReadingMatchesFieldsByName) {
  LogCapture log;
  // The fields come in reverse order in the first record, and the second lacks idSkin, which then
  // keeps its initial 0.
  const auto skins = ReadJsonList<TestBirdSkin>("OWNED_BIRD_SKIN", "[{\"idSkin\":2,\"idBird\":5},{\"idBird\":7}]");
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_EQ(skins[0].idBird, 5);
  EXPECT_EQ(skins[0].idSkin, 2);
  EXPECT_EQ(skins[1].idBird, 7);
  EXPECT_EQ(skins[1].idSkin, 0);
  const auto records = ReadJsonList<TestRecord>("k", "[{\"zeta\":1,\"unknown\":true}]");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kept, 42) << "a missing field keeps its initial value";
  EXPECT_EQ(ReadJsonList<int>("OWNED_THEME", "[0,4,36]"), (std::vector<int>{0, 4, 36}));
  // Empty text counts as an empty list and not as damage, so it leaves no line in the log.
  EXPECT_TRUE(ReadJsonList<int>("OWNED_THEME", "").empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST(StoredJsonTest, UnreadableListsReadEmptyWithOneLineNamingTheKey) {
  // There is no fixture here to do this. The memory of reported keys is shared by the whole
  // process, and a key reported earlier would stay silent now.
  VersionedPrefs::ForgetReportedKeysForTesting();
  LogCapture log;
  struct Case {
    const char* key;
    const char* text;
  };
  // In turn: a list cut off, an object in place of a list, text in a number field, numbers in
  // place of records, and no JSON at all. Each case has its own key because a key is reported
  // once.
  const Case cases[] = {
      {"OWNED_BIRD_SKIN", "[{\"idBird\":1"},
      {"OWNED_BRANCH_SKIN", "{\"idBird\":1}"},
      {"CURRENT_BIRD_SKIN", "[{\"idBird\":\"one\"}]"},
      {"RANDOM_BIRD_SKIN_IN_SHOP", "[1,2]"},
      {"daily_quest", "not json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(ReadJsonList<TestBirdSkin>(c.key, c.text).empty());
    EXPECT_EQ(log.CountMentioning(std::string("\"") + c.key + "\""), 1u);
  }
  EXPECT_EQ(log.lines().size(), std::size(cases));
}

TEST(StoredJsonTest, NumbersBeyondAWholeNumberFieldAreRefused) {
  VersionedPrefs::ForgetReportedKeysForTesting();
  LogCapture log;
  // The third number is one above the largest int. The last is the largest unsigned 64-bit value,
  // which a plain cast would typically turn into -1, a believable id.
  for (const char* text : {"[{\"idBird\":1e308}]", "[{\"idBird\":-3e9}]", "[{\"idBird\":2147483648}]",
                           "[{\"idBird\":18446744073709551615}]"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ReadJsonList<TestBirdSkin>("OWNED_BIRD_SKIN", text).empty());
  }
  // One number out of range empties the whole list: the valid 1 before it is not kept.
  EXPECT_TRUE(ReadJsonList<int>("OWNED_THEME", "[1,1e300]").empty());
  // The int bounds themselves still read, and a fraction is cut toward zero.
  const auto edges = ReadJsonList<TestBirdSkin>("k", "[{\"idBird\":2147483647,\"idSkin\":-2147483648},{\"idBird\":2.9}]");
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].idBird, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the lower bound has no
  // direct int literal.
  EXPECT_EQ(edges[0].idSkin, -2147483647 - 1);
  EXPECT_EQ(edges[1].idBird, 2);
  EXPECT_EQ(ReadJsonList<int>("OWNED_THEME", "[-2147483648,2147483647]"),
            (std::vector<int>{-2147483647 - 1, 2147483647}));
}

TEST_F(UseProfileTest, AStoredZeroPickIsKeptAsAPick) {
  // Only a missing key means "no pick": a profile that stored the default
  // branch or theme keeps it.
  RecordingPrefs stored;
  // Put straight into the store before the profile is made, the way an earlier session would have
  // left them.
  stored.SetInt(ProfileKeys::CurrentRandomBranch.key, 0);
  stored.SetInt(ProfileKeys::CurrentRandomTheme.key, 0);
  UseProfile p(stored, &clock);
  EXPECT_EQ(p.CurrentRandomBranch(), 0);
  EXPECT_EQ(p.CurrentRandomTheme(), 0);
}

}  // namespace
}  // namespace shell
