#pragma once

#include "online/socket/n_stream.h"
#include "platform/engine/reactive/reactive.h"

namespace online {

// Which social accounts the socket server's profile is linked to, and the
// login sequence of the socket client.
class NServices {
 public:
  NServices() = delete;

  static bool IsVerified();
  static bool IsFBLinked();
  static bool IsGoogleLinked();
  static bool IsGameCenterLinked();
  static bool IsAppleLinked();
  static NStream<engine::Unit> LoginSequence(bool showLoading);
};

}  // namespace online
