/*
 * Keeps the first version code it ever stores, so later calls return that number even when a newer
 * build has another versionCode.
 */
#include "shell/remote_config/config.h"

#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace shell {

int Config::VersionFirstInstall() {
  VersionedPrefs prefs = VersionedPrefs::Current();
  const int stored = prefs.GetInt(StringHelper::VERSION_FIRST_INSTALL, 0);
  if (stored != 0) return stored;
  prefs.Write(WriteMode::kRaw, StringHelper::VERSION_FIRST_INSTALL, versionCode);
  return versionCode;
}

}  // namespace shell
