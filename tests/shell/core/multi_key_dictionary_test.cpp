/*
 * Checks that indexing a two-level table stores missing inner tables while a lookup by key pair
 * doesn't, and that a map helper overwrites a present key or inserts an absent one.
 */
#include "shell/core/multi_key_dictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/content_packs/csv_online_reader.h"

namespace shell {
namespace {

TEST(MultiKeyDictionaryTest, IndexerMakesInnerTablesOnDemand) {
  MultiKeyDictionary<std::string, int, std::string> table;
  EXPECT_FALSE(table.ContainsKey("birds", 1));
  EXPECT_EQ(table.size(), 0u);
  table["birds"][1] = "robin";
  EXPECT_TRUE(table.ContainsKey("birds", 1));
  EXPECT_FALSE(table.ContainsKey("birds", 2));
  EXPECT_TRUE(table["branches"].empty());
  EXPECT_EQ(table.size(), 2u);  // reading through the indexer stored the empty table
  // The outer key is stored by now, but the pair lookup also needs the inner key.
  EXPECT_FALSE(table.ContainsKey("branches", 1));
}

TEST(CSVOnlineReaderTest, SetOrAddReplacesOrInserts) {
  std::map<int, int> counts{{1, 10}};
  CSVOnlineReader::SetOrAdd(counts, 1, 11);
  CSVOnlineReader::SetOrAdd(counts, 2, 20);
  EXPECT_EQ(counts, (std::map<int, int>{{1, 11}, {2, 20}}));
}

}  // namespace
}  // namespace shell
