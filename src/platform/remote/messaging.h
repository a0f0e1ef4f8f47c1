#pragma once

#include <map>
#include <string>

#include "platform/engine/reactive/reactive.h"

namespace remote {

// A push message as the app receives it.
struct PushMessage {
  std::string from;
  std::string messageId;
  std::string title;
  std::string body;
  std::map<std::string, std::string> data;
};

// Push messaging: the registration token when the platform hands out one, and
// the messages that arrive. Both events are raised on the main thread.
// Subscribe on the main thread; a token is a secret: log it only through
// device::HashForLog.
class Messaging {
 public:
  virtual ~Messaging() = default;

  virtual engine::Subject<std::string>& tokenReceived() = 0;
  virtual engine::Subject<PushMessage>& messageReceived() = 0;
};

}  // namespace remote
