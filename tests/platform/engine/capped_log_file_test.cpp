/*
 * Checks a log file that is kept under a byte limit by moving the full file aside and starting a
 * new one. An appended line counts with its newline, and text already in the file counts too. One
 * older file is kept, so a second move drops what the first one saved.
 */
#include "platform/engine/logging/capped_log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/logging/log.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CappedLogFileTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder.path() / "game.log"; }
  test_support::TempFolder folder{"capped-log"};
};

TEST_F(CappedLogFileTest, ALineThatWouldPassTheCapStartsAFreshFileAndKeepsTheLastOne) {
  // The unnamed stream closes at the end of this statement, so the text is in the file before
  // Open.
  std::ofstream(File()) << "from an earlier run\n";  // 20 bytes count towards the cap
  CappedLogFile log;
  log.Open(File(), 64);
  ASSERT_TRUE(log.Append(std::string(30, 'a')));  // 20 + 31
  ASSERT_TRUE(log.Append(std::string(30, 'b')));  // would be 82: moves aside first
  ASSERT_TRUE(log.Append(std::string(30, 'c')));  // 31 + 31 = 62
  // 62 + 31 = 93 passes 64, so b and c move aside and replace the file that held a.
  ASSERT_TRUE(log.Append(std::string(30, 'd')));
  EXPECT_EQ(ReadText(File()), std::string(30, 'd') + "\n");
  EXPECT_EQ(ReadText(CappedLogFile::RotatedPathFor(File())), std::string(30, 'b') + "\n" + std::string(30, 'c') + "\n");
  // A line longer than the cap is cut to fit on its own.
  ASSERT_TRUE(log.Append(std::string(200, 'e')));
  EXPECT_EQ(ReadText(File()), std::string(63, 'e') + "\n");
}

TEST_F(CappedLogFileTest, TheGameLogNeverGrowsPastItsCap) {
  Log::SetFile(File().string(), 4096);
  Log::SetEcho(false);
  // A thousand lines of up to 27 bytes pass 4096 several times over.
  for (int i = 0; i < 1000; ++i) Log::Info(Log::Line("line ", i, " of a long session"));
  Log::SetFile("");
  Log::SetEcho(true);
  EXPECT_LE(fs::file_size(File()), 4096u);
  EXPECT_LE(fs::file_size(CappedLogFile::RotatedPathFor(File())), 4096u);
  EXPECT_NE(ReadText(File()).find("line 999 of a long session\n"), std::string::npos);
}

}  // namespace
}  // namespace engine
