#pragma once

#include <stdexcept>
#include <string>

namespace publisher_sdk {

// The SDK's own failures; each carries only its message.

// A wait that ran out of time (VantrelFreezePreventor).
class ThreadException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyNotFoundException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InvalidActionException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A data-warehouse message that fails its checks when it is built.
class DwhMessageException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace publisher_sdk
