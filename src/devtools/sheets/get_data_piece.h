#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devtools/sheets/csv_online_reader.h"
#include "economy/data/data_pieces_and_coin.h"
#include "platform/engine/core/component.h"

namespace net {
class HttpTransfer;
}

namespace devtools {

// Imports the campaign reward steps from the designers' sheet, for them to
// copy into the game's table ("tables/DataPiecesAndCoin").
class GetDataPiece : public engine::Component {
 public:
  // ---- designer values ----
  std::string docID;
  int sheetID = 0;
  SheetRequest request;

  // ---- run time ----
  std::vector<economy::RewardInCampain> lsRewardInCampain;
  // Why the last import brought nothing (empty after a good one).
  std::string lastError;

  void TakeData() { LoadData(docID); }
  // Empties the list, then fills it from the sheet in a later frame. A load
  // still under way is dropped first, so two loads never mix their rows.
  void LoadData(const std::string& docId);
  // The rows in place of the sheet's (the tools' offline path).
  void LoadRows(const CsvTable& table);
  bool loading() const { return loading_; }

  // The list in the table's own form, {"lsRewardInCampain": [...]}.
  std::string ToTableJson() const;

 protected:
  void OnRemoved() override;

 private:
  void Cancel();
  std::shared_ptr<net::HttpTransfer> transfer_;
  bool loading_ = false;
  // Tells the answer of the load under way from one dropped before it.
  int generation_ = 0;
};

}  // namespace devtools
