#include "online/cloud_record.h"

#include <stdexcept>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "online/login_controller.h"

namespace online {
namespace {

// A record is members, lists of values and lists of small records. Copying
// and writing a JSON value recurse once a level, so text from the backend
// that nests deeper is refused while it is read, before it can exhaust the
// stack.
constexpr int kDeepestRecordLevel = 16;

}  // namespace

shell::Json ReadRecordJson(std::string_view text) {
  shell::Json json = shell::Json::parse(text, [](int depth, shell::Json::parse_event_t, shell::Json&) {
    if (depth > kDeepestRecordLevel) throw std::length_error("nested deeper than a record");
    return true;
  });
  if (!json.is_object()) return json;
  // Before the members' own readers, which refuse such a number in an int
  // field too: this names the member in the log and also covers members kept
  // as raw JSON, whose entries are read into ints later.
  for (const auto& [name, member] : json.items()) {
    bool fits = shell::JsonNumberFits<int>(member);
    if (member.is_array()) {
      for (const shell::Json& entry : member) fits = fits && shell::JsonNumberFits<int>(entry);
    }
    if (!fits) throw std::out_of_range("\"" + name + "\" holds a number beyond an int");
  }
  return json;
}

void SaveRecordInBackground(BaseData& record, std::function<void()> onSuccess, std::function<void()> onFail,
                            bool isFromDisk, bool isForce, std::string_view failLine) {
  if (!device::Device::Of(engine::Engine::Current()).isOnline() || !LoginController::IsConnected()) {
    if (onFail) onFail();
    return;
  }
  if (isFromDisk) record.InitData();
  NConnection::UpdateDataTableBackground(
      record.shared_from_this(), [onSuccess](const cloud::UpdateUserDataResult&) { if (onSuccess) onSuccess(); },
      [onFail, failLine = std::string(failLine)](const cloud::CloudError& error) {
        engine::Log::Warning(engine::Log::Line(failLine, cloud::ErrorCodeName(error.code),
                                               error.message.empty() ? "" : " ", error.message));
        if (onFail) onFail();
      },
      5, isForce, false);
}

}  // namespace online
