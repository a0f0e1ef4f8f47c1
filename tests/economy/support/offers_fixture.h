#pragma once

// The economy fixture with what the sale offers read: a settable unbiased
// clock (Wednesday 5 June 2024, 10:00 local time), remote values set by the
// test, and a sale-pack table of the test's own when it wants one.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_data_model.h"
#include "economy/offers/sale_pack_database.h"
#include "economy/support/economy_fixture.h"
#include "platform/device/unbiased_clock.h"
#include "platform/remote/remote_config.h"
#include "shell/remote_config/remote_config_controller.h"

namespace economy::testing {

class OffersFixture : public EconomyFixture {
 public:
  using DateTime = device::DateTime;

  static DateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateTime::FromCivil(year, month, day, hour, minute, second, 0, device::DateTimeKind::kLocal);
  }

  OffersFixture() { clock.SetLocalNow(Local(2024, 6, 5, 10)); }

  DateTime Now() const { return clock.Now(); }
  void SetNow(const DateTime& local) { clock.SetLocalNow(local); }
  void PassSeconds(int64_t seconds) { clock.Advance(device::Ticks(seconds * DateTime::kTicksPerSecond)); }
  void PassHours(int64_t hours) { PassSeconds(hours * 3600); }

  // A remote value as the platform would deliver it (text, as fetched).
  void SetRemote(const std::string& key, const std::string& text) {
    remote[key] = text;
    shell::RemoteConfigController::Values(app.engine())->Update([&](shell::RemoteValues& values) {
      auto config = std::make_shared<remote::ConfigSnapshot>();
      config->values.insert(remote.begin(), remote.end());
      values.config = config;
      values.keys.clear();
      for (const auto& [name, value] : remote) values.keys.insert(name);
      values.fetchDone = true;
    });
  }

  // Replaces the sale-pack table (before or after Start).
  void UseSaleTable(const char* json) {
    std::string error;
    std::optional<SalePackDatabase> table = SalePackDatabase::Parse(json, &error);
    ASSERT_TRUE(table) << error;
    SalePackDatabase::Install(app.engine(), std::move(*table));
  }
  const SalePackDataModel& Sale(TypePackIAP type) {
    const SalePackDataModel* row = SalePackDatabase::Of(app.engine()).GetPack(type);
    EXPECT_NE(row, nullptr) << TypePackIAPName(type);
    static const SalePackDataModel none;
    return row ? *row : none;
  }
  PackController& offers() { return *PackController::Instance(); }
  // A campaign gameplay-scene start as the offers see it: no pack button,
  // no bird in the air; popups opened are counted by pack.
  void SceneStart() {
    for (const SalePackDataModel& row : SalePackDatabase::Of(app.engine()).packs) {
      PackController::PackBoxes(app.engine())[row.typePackIAP] = [this, type = row.typePackIAP] { ++opened[type]; };
    }
    OfferScene scene;
    scene.birdsFlying = [] { return false; };
    offers().ReLoad(std::move(scene));
    app.Step(2);
  }
  int Opened(TypePackIAP type) { return opened[type]; }
  // The raw text under a key, or "<none>".
  std::string Stored(const std::string& key) {
    engine::Prefs& store = app.engine().prefs();
    return store.HasKey(key) ? store.GetString(key, "") : "<none>";
  }

  device::SettableClock clock;
  device::ScopedClock useClock{clock};
  std::map<std::string, std::string, std::less<>> remote;
  std::map<TypePackIAP, int> opened;
};

}  // namespace economy::testing
