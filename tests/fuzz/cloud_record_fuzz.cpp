// Any text through the readers of the two cloud-save records, as it comes
// from the backend: they never crash or hang, a text read as a record writes
// back to text that reads as the same record and writes the same again, and
// applying the text to a profile, as a download does, is harmless.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "online/home_decor_player_data.h"
#include "online/player_data.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The records read and write the running profile, so there is one engine
// with an in-memory store and the stand-in device (no data folder, so the
// device id is never written to disk). Refused texts are logged; a fuzzer
// would spend its time there.
engine::HeadlessApp& World() {
  static engine::HeadlessApp* app = [] {
    engine::Log::SetEcho(false);
    auto* made = new engine::HeadlessApp();
    device::LocalDevice::InstallOn(made->engine());
    return made;
  }();
  return *app;
}

template <typename Record>
void Check(std::string_view text) {
  const Record base;
  const std::optional<Record> parsed = base.Parse(text);
  if (parsed) {
    const std::string written = parsed->ToJson();
    const std::optional<Record> again = base.Parse(written);
    Require(again.has_value());
    Require(again->ToJsonValue() == parsed->ToJsonValue());
    Require(again->ToJson() == written);
  }
  Record applied;
  applied.SetData(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input starts from an empty profile, so a run replays alone.
  World().engine().prefs().DeleteAll();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check<online::PlayerData>(text);
  Check<online::HomeDecorPlayerData>(text);
  return 0;
}
