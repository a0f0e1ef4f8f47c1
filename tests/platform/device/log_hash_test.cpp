/*
 * Checks the text that stands in for a sensitive value in logs: the same input gives the same
 * short hash, and empty input gives a fixed marker.
 */
#include "platform/device/log_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace device {
namespace {

TEST(LogHash, GivesAShortSha256PrefixAndNeverTheValue) {
  // SHA-256 of "abc" begins ba7816bf8f01.
  EXPECT_EQ(HashForLog("abc"), "sha256:ba7816bf8f01");
  EXPECT_EQ(HashForLog(""), "(empty)");
  const std::string token = "fcm-token-0123456789abcdef";
  const std::string hashed = HashForLog(token);
  // 7 characters of "sha256:" plus 12 hex digits.
  EXPECT_EQ(hashed.size(), 7u + 12u);
  EXPECT_EQ(hashed.find(token), std::string::npos);
  EXPECT_EQ(hashed, HashForLog(token));
  EXPECT_NE(hashed, HashForLog(token + "x"));
}

}  // namespace
}  // namespace device
