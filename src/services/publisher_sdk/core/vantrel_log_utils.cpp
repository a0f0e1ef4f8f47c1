/*
 * Formats the SDK's log lines and hands them to the platform log while logging is on. The
 * exception overloads reduce to a message and go through the string overload of Error.
 */
#include "services/publisher_sdk/core/vantrel_log_utils.h"

#include "platform/engine/logging/log.h"

namespace publisher_sdk {

using engine::Log;

std::string VantrelLogUtils::Format(std::string_view message, std::string_view color) {
  if (color.empty()) return std::string(message);
  return Log::Line("<color=", color, "> ", message, " </color>");
}

std::string VantrelLogUtils::MessageOf(const std::exception_ptr& exception) {
  // An empty pointer must be caught here, as rethrowing it is undefined.
  if (!exception) return {};
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void VantrelLogUtils::Info(std::string_view info, std::string_view color) const {
  // The switch is checked before formatting, so a disabled log builds no string.
  if (EnableLog()) Log::Info(Format(info, color));
}

void VantrelLogUtils::Warning(std::string_view info, std::string_view color) const {
  if (EnableLog()) Log::Warning(Format(info, color));
}

void VantrelLogUtils::Error(std::string_view info, std::string_view color) const {
  if (EnableLog()) Log::Error(Format(info, color));
}

void VantrelLogUtils::Error(const std::exception_ptr& exception, std::string_view color) const {
  // The temporary string lives until the call ends, so the view into it stays valid.
  if (exception) Error(std::string_view(MessageOf(exception)), color);
}

void VantrelLogUtils::Error(const std::exception& exception, std::string_view color) const {
  Error(std::string_view(exception.what()), color);
}

}  // namespace publisher_sdk
