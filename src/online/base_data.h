#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cloud/cloud_client.h"

namespace online {

// The two cloud-save tables.
enum class NDataTable : int { PlayerData = 1, HomeDecorPlayerData = 2 };

// Base of the two cloud-save records: a snapshot of local state that travels
// as one JSON text. A derived record's constructor runs its InitData, so a
// new record starts as a copy of the profile (a base constructor cannot call
// the derived override, so each record does it itself). Records are held
// by shared pointers (make_shared), so pushes in flight can tell whether the
// record still exists.
class BaseData : public std::enable_shared_from_this<BaseData> {
 public:
  using SaveSuccess = std::function<void(const cloud::UpdateUserDataResult&)>;
  using SaveFail = std::function<void(const cloud::CloudError&)>;

  virtual ~BaseData() = default;

  // Reconciled with the cloud in this run; never written to the JSON.
  bool isSyncData = false;

  // Rebuild the record from local state.
  virtual void InitData() = 0;
  // Write the record back into local state, the save version running.
  virtual void SetLocalData() = 0;
  // Apply a JSON record to local state with the save version frozen.
  virtual void SetData(std::string_view json) = 0;
  // Push the record to its table.
  virtual void SaveToCloud(SaveSuccess onSuccess, SaveFail onFail, double timeout, bool isForce) = 0;
  virtual std::string ToJson() const = 0;

  virtual NDataTable table() const = 0;

 protected:
  BaseData() = default;
  BaseData(const BaseData&) = default;
  BaseData& operator=(const BaseData&) = default;
};

}  // namespace online
