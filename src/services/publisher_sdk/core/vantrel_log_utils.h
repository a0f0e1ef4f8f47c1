#pragma once

#include <atomic>
#include <exception>
#include <string>
#include <string_view>

namespace publisher_sdk {

// Colour tags of the SDK's lines: its core, and its data-warehouse logging.
inline constexpr std::string_view kCoreColor = "#ecbd77";
inline constexpr std::string_view kDwhColor = "#35adcf";

// The SDK's log lines, on the platform log. With a colour a line reads
// "<color=#ecbd77> text </color>", without one just the text. Any thread.
class VantrelLogUtils {
 public:
  void Info(std::string_view info, std::string_view color = {}) const;
  void Warning(std::string_view info, std::string_view color = {}) const;
  void Error(std::string_view info, std::string_view color = {}) const;
  // The exception's message; nothing is thrown for an empty pointer.
  void Error(const std::exception_ptr& exception, std::string_view color = {}) const;
  void Error(const std::exception& exception, std::string_view color = {}) const;

  // While off, nothing is written.
  void SetEnableLog(bool enable) { enableLog_.store(enable); }
  bool EnableLog() const { return enableLog_.load(); }

  static std::string Format(std::string_view message, std::string_view color);
  // The message of whatever `exception` holds.
  static std::string MessageOf(const std::exception_ptr& exception);

 private:
  std::atomic<bool> enableLog_{true};
};

}  // namespace publisher_sdk
