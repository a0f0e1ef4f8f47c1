#include "shell/localization/string_formatter.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct FormatCase {
  double number;
  const char* text;
};

class FormatNumberSIFTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberSIFTest, Formats) {
  EXPECT_EQ(StringFormatter::FormatNumberSIF(GetParam().number), GetParam().text) << GetParam().number;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatNumberSIFTest,
    ::testing::Values(
        // Below 10 000: grouped whole numbers.
        FormatCase{0, "0"}, FormatCase{7, "7"}, FormatCase{999, "999"}, FormatCase{1234, "1,234"},
        FormatCase{9999, "9,999"}, FormatCase{12.5, "13"}, FormatCase{-5, "-5"}, FormatCase{-12345, "-12,345"},
        FormatCase{-0.2, "0"},
        // Thousands with one optional decimal.
        FormatCase{10000, "10K"}, FormatCase{12345, "12.3K"}, FormatCase{15500, "15.5K"},
        FormatCase{10050, "10.1K"},  // a half rounds up although 10.05 is stored a hair below
        FormatCase{10049, "10K"}, FormatCase{99999, "100K"},
        // Whole thousands.
        FormatCase{100000, "100K"}, FormatCase{123456, "123K"}, FormatCase{999999, "1,000K"},
        FormatCase{999499, "999K"},
        // Millions with one optional decimal.
        FormatCase{1000000, "1M"}, FormatCase{1260000, "1.3M"}, FormatCase{1250000, "1.3M"},
        FormatCase{1240000, "1.2M"}, FormatCase{9999999, "10M"},
        // Whole millions.
        FormatCase{10000000, "10M"}, FormatCase{12345678, "12M"}, FormatCase{1234567890, "1,235M"},
        FormatCase{1e15, "1,000,000,000M"}));

}  // namespace
}  // namespace shell
