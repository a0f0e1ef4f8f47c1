#pragma once

#include <string_view>

#include "support/log_capture.h"

namespace device::testing {

// The shared capture under its older name, for the tests still written
// against it; new tests use test_support::LogCapture.
class LogLines : public test_support::LogCapture {
 public:
  bool Mentions(std::string_view part) const { return Has(part); }
};

}  // namespace device::testing
