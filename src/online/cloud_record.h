#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "online/base_data.h"
#include "online/n_connection.h"
#include "platform/engine/logging/log.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/versioned_prefs.h"

namespace online {

// Online and logged in: rebuilds `record` from local state (isFromDisk) and
// pushes it in the background with a 5-second time-out, a failure logged as
// `failLine` and the backend's message; otherwise onFail at once.
void SaveRecordInBackground(BaseData& record, std::function<void()> onSuccess, std::function<void()> onFail,
                            bool isFromDisk, bool isForce, std::string_view failLine);

// A record's text read as JSON, for CloudRecord::Parse. Throws, as reading
// does for text that is not JSON, when the text nests deeper than any record
// or holds a number, as a member or in a member list, that no int takes.
shell::Json ReadRecordJson(std::string_view text);

// What the cloud-save records share: the JSON text, reading it back, and the
// ways of applying a record to local state. A record lists its members once,
// in the text's order, with SHELL_JSON_RECORD next to its class, and gives
//   static constexpr std::string_view kRecordName;  // names it in the log
//   bool HoldsLists() const;  // its JSON-list members are lists
//   void SetData(const Derived& record);  // applies a record to local state
// (the last two may be private, with this class a friend).
template <typename Derived>
class CloudRecord : public BaseData {
 public:
  shell::Json ToJsonValue() const {
    shell::Json json = shell::Json::object();
    to_json(json, self());
    return json;
  }
  std::string ToJson() const override { return shell::DumpJson(ToJsonValue()); }

  // The record a JSON text describes: members matched by name; a member the
  // text lacks keeps the value this record has. Nothing for text that is not
  // such a record (a text that is not JSON, or a member of the wrong type,
  // logged).
  std::optional<Derived> Parse(std::string_view text) const {
    try {
      const shell::Json json = ReadRecordJson(text);
      if (!json.is_object()) return std::nullopt;
      Derived record = self();
      from_json(json, record);
      if (!record.HoldsLists()) return std::nullopt;
      return record;
    } catch (const std::exception& error) {
      engine::Log::Error(engine::Log::Line("Parse ", Derived::kRecordName, ": ", error.what()));
      return std::nullopt;
    }
  }

  // A downloaded text: applied with the save version frozen.
  void SetData(std::string_view json) override {
    shell::VersionedPrefs::ApplyingCloudData frozen;
    if (std::optional<Derived> record = Parse(json)) self().SetData(*record);
  }
  // A downloaded record, the same way.
  void SetDataSync(const Derived& record) {
    shell::VersionedPrefs::ApplyingCloudData frozen;
    self().SetData(record);
  }
  // After a push, this record's values are written back with the save
  // version running.
  void SetLocalData() override {
    const Derived copy = self();
    self().SetData(copy);
  }

  // Pushes behind the waiting overlay (full, no done action).
  void SaveToCloud(SaveSuccess onSuccess, SaveFail onFail, double timeout, bool isForce) override {
    NConnection::UpdateDataTable(shared_from_this(), std::move(onSuccess), std::move(onFail), timeout, isForce, false,
                                 nullptr);
  }

 protected:
  CloudRecord() = default;

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
  Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace online
