#include "online/cloud_record.h"

#include <climits>
#include <cstdint>
#include <stdexcept>

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "online/login_controller.h"

namespace online {
namespace {

// A record is members, lists of values and lists of small records. Copying
// and writing a JSON value recurse once a level, so text from the backend
// that nests deeper is refused while it is read, before it can exhaust the
// stack.
constexpr int kDeepestRecordLevel = 16;

// Members are read into ints with a plain cast, which is undefined for a
// fraction beyond the range and wraps a larger whole number.
bool FitsInt(const shell::Json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
  if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    return number >= INT_MIN && number <= INT_MAX;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    return number > static_cast<double>(INT_MIN) - 1.0 && number < static_cast<double>(INT_MAX) + 1.0;
  }
  return true;
}

}  // namespace

shell::Json ReadRecordJson(std::string_view text) {
  shell::Json json = shell::Json::parse(text, [](int depth, shell::Json::parse_event_t, shell::Json&) {
    if (depth > kDeepestRecordLevel) throw std::length_error("nested deeper than a record");
    return true;
  });
  if (!json.is_object()) return json;
  for (const auto& [name, member] : json.items()) {
    bool fits = FitsInt(member);
    if (member.is_array()) {
      for (const shell::Json& entry : member) fits = fits && FitsInt(entry);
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
        engine::Log::Warning(engine::Log::Line(failLine, error.message));
        if (onFail) onFail();
      },
      5, isForce);
}

}  // namespace online
