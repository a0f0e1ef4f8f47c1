#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devtools/sheets/csv_online_reader.h"
#include "platform/engine/core/component.h"

namespace net {
class HttpTransfer;
}

namespace devtools {

// One row of the level designers' sheet: the level at which each obstacle
// kind is introduced in that row's part of the campaign.
struct ScanLevel {
  int32_t boomLevel = 0;
  int32_t CageLevel = 0;
  int32_t Sleep = 0;
  int32_t Egg = 0;
  int32_t LockStandLevel = 0;

  // Columns "Boom", "CageLevel", "Sleep Level", "Egg Level", "LockStandLevel"
  // in that order; the first missing column or cell that is no whole number
  // stops the reading, and the fields after it stay 0.
  static ScanLevel FromRow(const CsvRow& row);
};

// The sheet's numbers sorted into one list per obstacle kind.
struct LevelType {
  std::vector<int32_t> boomLevel;
  std::vector<int32_t> cageLevel;
  std::vector<int32_t> sleepLevel;
  std::vector<int32_t> eggLevel;
  std::vector<int32_t> lockStandLevel;

  // {"boomLevel": [...], ...} in this order.
  std::string ToJson() const;
};

// Reads the level designers' sheet and sorts its numbers per obstacle kind.
class GetTypeLevel : public engine::Component {
 public:
  // ---- designer values ----
  std::string docID;
  // The sheet's id (its gid) as the sheet's address shows it.
  std::string sheetID;
  SheetRequest request;

  // ---- run time ----
  std::vector<ScanLevel> lsScanLevels;
  LevelType lsLevelType;
  std::string lastError;

  // Empties the rows, reads the sheet in a later frame, then sorts. A load
  // still under way is dropped first.
  void LoadData(const std::string& docId);
  // The rows in place of the sheet's (the panel's and tools' offline path).
  void LoadRows(const CsvTable& table);
  // Sorts every row into the lists, which it rebuilds, so loading the same
  // sheet again gives the same lists.
  void Soft();
  bool loading() const { return loading_; }

 protected:
  void OnRemoved() override;

 private:
  void Cancel();
  std::shared_ptr<net::HttpTransfer> transfer_;
  bool loading_ = false;
  int generation_ = 0;
};

}  // namespace devtools
