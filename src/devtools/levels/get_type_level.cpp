/*
 * Turns a designers' sheet into five lists, one per obstacle kind. LoadData starts a download and
 * returns; the answer passes through LoadRows, which parses the rows, to Soft, which rebuilds the
 * lists. LoadRows can also be called directly with a table. A generation number ties an answer to
 * the load that asked for it, so a cancelled or replaced load can't change the state.
 */
#include "devtools/levels/get_type_level.h"

#include <utility>

#include "devtools/sheets/record_schema.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/net/http_client.h"

namespace devtools {

ScanLevel ScanLevel::FromRow(const CsvRow& row) {
  ScanLevel scan;
  const std::pair<const char*, int32_t ScanLevel::*> columns[] = {{"Boom", &ScanLevel::boomLevel},
                                                                  {"CageLevel", &ScanLevel::CageLevel},
                                                                  {"Sleep Level", &ScanLevel::Sleep},
                                                                  {"Egg Level", &ScanLevel::Egg},
                                                                  {"LockStandLevel", &ScanLevel::LockStandLevel}};
  for (const auto& [column, field] : columns) {
    auto cell = row.find(column);
    // Ends the row instead of skipping the column: Boom 5, CageLevel 9 and "x" under Sleep Level
    // give 5, 9, 0, 0, 0, even if Egg Level holds a number.
    if (cell == row.end()) break;
    const std::optional<int> value = ParseInvariantInt(cell->second);
    if (!value) break;
    scan.*field = *value;
  }
  return scan;
}

std::string LevelType::ToJson() const {
  engine::OrderedJson json;
  json["boomLevel"] = boomLevel;
  json["cageLevel"] = cageLevel;
  json["sleepLevel"] = sleepLevel;
  json["eggLevel"] = eggLevel;
  json["lockStandLevel"] = lockStandLevel;
  return json.dump();
}

void GetTypeLevel::LoadData(const std::string& docId) {
  Cancel();
  lsScanLevels.clear();
  lastError.clear();
  const std::optional<int> gid = ParseInvariantInt(sheetID);
  loading_ = true;
  // Taken after Cancel has raised the counter, or this load's own answer would look stale.
  const int generation = generation_;
  auto self = RefAs<GetTypeLevel>();
  transfer_ = CSVOnlineReader::ReadGSheet(
      engine(), docId, gid.value_or(-1),
      [self, generation](SheetAnswer answer) {
        GetTypeLevel* scanner = self.get();
        if (!scanner || scanner->generation_ != generation) return;
        scanner->loading_ = false;
        scanner->transfer_.reset();
        if (!answer.table) {
          scanner->lastError = answer.error;
          engine::Log::Error(engine::Log::Line("GetTypeLevel: ", answer.error));
          return;
        }
        scanner->LoadRows(*answer.table);
      },
      request);
}

void GetTypeLevel::LoadRows(const CsvTable& table) {
  lsScanLevels.clear();
  for (const CsvRow& row : table) lsScanLevels.push_back(ScanLevel::FromRow(row));
  Soft();
}

// Entry i of each list comes from row i, so the lists have equal lengths and a row cut short adds
// zeros.
void GetTypeLevel::Soft() {
  lsLevelType = LevelType{};
  for (const ScanLevel& scan : lsScanLevels) {
    lsLevelType.boomLevel.push_back(scan.boomLevel);
    lsLevelType.cageLevel.push_back(scan.CageLevel);
    lsLevelType.sleepLevel.push_back(scan.Sleep);
    lsLevelType.eggLevel.push_back(scan.Egg);
    lsLevelType.lockStandLevel.push_back(scan.LockStandLevel);
  }
}

void GetTypeLevel::Cancel() {
  // Raised before the transfer is cancelled, so a callback that runs during or after that call
  // returns without touching the state.
  ++generation_;
  loading_ = false;
  if (transfer_) transfer_->Cancel();
  transfer_.reset();
}

void GetTypeLevel::OnRemoved() { Cancel(); }

}  // namespace devtools
