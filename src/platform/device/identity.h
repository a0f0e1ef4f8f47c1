#pragma once

#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace device {

// What the app and the device it runs on say about themselves, as a phone's
// system reports it. The app's three values are build settings.
struct Identity {
  std::string appIdentifier;   // the package identifier, "com.perchline.game"
  std::string productName;     // "Perchline"
  std::string appVersion;      // "1.0.0"
  std::string platform;        // "linux"
  std::string deviceName;      // the machine's host name
  std::string deviceId;        // InstallId
};

// Reads every value; main thread (the install id may be drawn and written).
Identity ReadIdentity(engine::Engine& engine);

// This install's own id: 32 hex digits drawn once and kept in the file
// "device_id" of the data folder; for the run only while there is no data
// folder. The same for every caller of one engine. Main thread. Other
// services are told it (the publisher's SDK sends it as the device id).
std::string InstallId(engine::Engine& engine);

// The secret this install logs in to the game backend with, apart from
// InstallId so that no service that is told the device id can log in as
// the player: 32 hex digits drawn once and kept in the file "login_id" of
// the data folder. When there is none yet, `adoptWhenNew` (when not empty)
// is kept instead of a new draw: an install that logged in with another id
// before keeps its account. Main thread.
std::string LoginSecret(engine::Engine& engine, std::string_view adoptWhenNew = {});

}  // namespace device
