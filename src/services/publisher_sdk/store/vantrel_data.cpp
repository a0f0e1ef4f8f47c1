/*
 * Keeps the store as a map of key to optional JSON text under one recursive mutex, and passes
 * whole copies of it to the writer. SaveData takes the copy on the caller's thread, while
 * SaveDataSoon lets the writer's thread take it; both go through TakeForWrite. The typed templates
 * build on PresentText and SaveText.
 */
#include "services/publisher_sdk/store/vantrel_data.h"

#include <algorithm>
#include <cctype>

#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

VantrelData::VantrelData(VantrelSdk& sdk)
    : sdk_(sdk), writer_([this] { return TakeForWrite(); }, [this](const StoreMap& snapshot) {
        if (sdk_.files().Save(snapshot, DataFolder, DataFile)) sdk_.log().Info("Save Data finished", kCoreColor);
        sdk_.changes().Notify();
      }) {
  try {
    if (std::optional<StoreMap> loaded = sdk_.files().Load(DataFolder, DataFile)) cache_ = std::move(*loaded);
  } catch (...) {
    sdk_.log().Warning(VantrelLogUtils::MessageOf(std::current_exception()), kCoreColor);
    cache_.clear();
  }
  sdk_.host().OnGameStop(kClassTag, 99, [this] { SaveData(); });
}

// writer_ is declared last and so destroyed first: its thread is joined, after any pending write,
// while the map, the mutex and the steps it uses still exist.
VantrelData::~VantrelData() = default;

std::optional<std::string> VantrelData::PresentText(std::string_view key) const {
  auto lock = Lock();
  const auto it = cache_.find(key);
  if (it == cache_.end() || !it->second) return std::nullopt;
  const std::string& text = *it->second;
  // all_of is true for an empty text, so "" counts as blank too. The cast is needed because
  // isspace is undefined for negative values, which UTF-8 bytes can be as plain char.
  const bool blank =
      std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  if (blank) return std::nullopt;
  return text;
}

bool VantrelData::HasKey(std::string_view key) const { return PresentText(key).has_value(); }

void VantrelData::SaveText(std::string_view key, std::string text) {
  auto lock = Lock();
  cache_.insert_or_assign(std::string(key), std::move(text));
}

void VantrelData::Delete(std::string_view key) {
  auto lock = Lock();
  cache_.insert_or_assign(std::string(key), std::nullopt);
}

void VantrelData::Warn(const std::exception_ptr& error) const {
  sdk_.log().Warning(VantrelLogUtils::MessageOf(error), kCoreColor);
}

void VantrelData::ComputeIfAbsent(std::string_view key, const std::function<void()>& computation) {
  if (computation && !HasKey(key)) computation();
}

StoreMap VantrelData::Snapshot() const {
  auto lock = Lock();
  return cache_;
}

void VantrelData::SaveData() { writer_.Submit(TakeForWrite()); }

void VantrelData::SaveDataSoon() { writer_.Request(); }

void VantrelData::AddBeforeWrite(std::function<void(VantrelData&)> step) {
  auto lock = Lock();
  beforeWrite_.push_back(std::move(step));
}

// The mutex is recursive so that a step can call Save on this store. A step that throws is only
// logged, and the remaining steps and the copy still happen.
StoreMap VantrelData::TakeForWrite() {
  auto lock = Lock();
  for (const auto& step : beforeWrite_) {
    try {
      step(*this);
    } catch (...) {
      Warn(std::current_exception());
    }
  }
  return cache_;
}

void VantrelData::WaitForWrites() { writer_.WaitIdle(); }

}  // namespace publisher_sdk
