/*
 * Checks the two ids an installation keeps, the install id and the login secret. Each test points
 * a LocalDevice at a temporary folder, or at none, and then starts further engines on the same
 * folder to play later runs. What a later engine reads back can only have come through the files
 * device_id and login_id, so the data path has to be set before the first id is asked for.
 */
#include "platform/device/identity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "support/temp_folder.h"

namespace device {
namespace {

TEST(Identity, TheInstallIdIsDrawnOnceAndKeptInTheDataFolder) {
  test_support::TempFolder folder{"identity"};
  std::string first;
  {
    engine::HeadlessApp app;
    LocalDevice::InstallOn(app.engine()).SetPersistentDataPath(folder.path());
    first = InstallId(app.engine());
    // 32 lowercase hex digits, which is room for 128 bits.
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(InstallId(app.engine()), first);
    const Identity identity = ReadIdentity(app.engine());
    EXPECT_EQ(identity.deviceId, first);
    EXPECT_EQ(identity.appIdentifier, "com.perchline.game");
    EXPECT_EQ(identity.platform, "linux");
    EXPECT_FALSE(identity.deviceName.empty());
  }
  engine::HeadlessApp later;
  LocalDevice::InstallOn(later.engine()).SetPersistentDataPath(folder.path());
  // The first app is gone by now, so the equal id was read from the folder.
  EXPECT_EQ(InstallId(later.engine()), first);

  // A damaged file gets a fresh id, written back.
  std::ofstream(folder.path() / "device_id") << "not an id\n";
  engine::HeadlessApp damaged;
  LocalDevice::InstallOn(damaged.engine()).SetPersistentDataPath(folder.path());
  const std::string fresh = InstallId(damaged.engine());
  EXPECT_NE(fresh, first);
  // Read straight from the file, because asking the same engine again would not prove the new id
  // was saved.
  std::ifstream in(folder.path() / "device_id");
  std::string stored;
  std::getline(in, stored);
  EXPECT_EQ(stored, fresh);
}

TEST(Identity, WithoutADataFolderTheIdLastsTheRun) {
  engine::HeadlessApp app;
  LocalDevice::InstallOn(app.engine());
  const std::string id = InstallId(app.engine());
  EXPECT_EQ(InstallId(app.engine()), id);
  engine::HeadlessApp other;
  LocalDevice::InstallOn(other.engine());
  // With no folder to share, each engine draws its own id.
  EXPECT_NE(InstallId(other.engine()), id);
}

TEST(Identity, TheLoginSecretIsItsOwnAndAnEarlierIdIsKeptWhenAdopted) {
  test_support::TempFolder folder{"identity-login"};
  std::string secret;
  {
    engine::HeadlessApp app;
    LocalDevice::InstallOn(app.engine()).SetPersistentDataPath(folder.path());
    secret = LoginSecret(app.engine());
    EXPECT_EQ(secret.size(), 32u);
    EXPECT_NE(secret, InstallId(app.engine())) << "the id other services are told is not the login";
    // The second argument is only a candidate: it is ignored once a secret is stored.
    EXPECT_EQ(LoginSecret(app.engine(), InstallId(app.engine())), secret) << "one already kept stays";
  }
  engine::HeadlessApp later;
  LocalDevice::InstallOn(later.engine()).SetPersistentDataPath(folder.path());
  EXPECT_EQ(LoginSecret(later.engine()), secret);

  // An install that logged in before with its install id keeps it.
  test_support::TempFolder older{"identity-adopt"};
  engine::HeadlessApp upgraded;
  LocalDevice::InstallOn(upgraded.engine()).SetPersistentDataPath(older.path());
  const std::string installId = InstallId(upgraded.engine());
  // Here no secret is stored yet, so the candidate becomes the secret and is written to login_id
  // for later runs.
  EXPECT_EQ(LoginSecret(upgraded.engine(), installId), installId);
  std::ifstream in(older.path() / "login_id");
  std::string stored;
  std::getline(in, stored);
  EXPECT_EQ(stored, installId);
}

}  // namespace
}  // namespace device
