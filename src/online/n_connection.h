#pragma once

#include <string_view>

#include "online/base_data.h"

namespace online {

// The push of the cloud-save records to the backend's user data.
class NConnection {
 public:
  NConnection() = delete;

  // The backend user-data key of a table.
  static std::string_view KeyOf(NDataTable table);

  // Pushes the record under its table's key, in the background. A record not
  // reconciled in this run is refused unless forced (logged "Not Sync."), so
  // an unreconciled copy never overwrites the cloud's. An answer that does
  // not come within `timeout` seconds (real time) is a connection error.
  // After a success the pushed values are written back locally
  // (SetLocalData); after a failure the record is rebuilt from local state.
  static void UpdateDataTableBackground(const std::shared_ptr<BaseData>& record, BaseData::SaveSuccess onSuccess, BaseData::SaveFail onFail,
                                        double timeout, bool isForce);
};

}  // namespace online
