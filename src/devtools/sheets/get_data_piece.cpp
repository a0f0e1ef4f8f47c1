/*
 * Imports campaign rewards from a sheet into a list and writes that list as JSON. LoadData starts
 * the download and returns; its callback later records the error or passes the table to LoadRows.
 * Each load carries the generation number current at its start, and Cancel raises that number, so
 * a new load or the component's removal makes earlier answers void.
 */
#include "devtools/sheets/get_data_piece.h"

#include <utility>

#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/net/http_client.h"

namespace devtools {

void GetDataPiece::LoadData(const std::string& docId) {
  Cancel();
  lsRewardInCampain.clear();
  lastError.clear();
  loading_ = true;
  const int generation = generation_;
  // The callback can outlive this component, so it holds a handle and checks it instead of
  // capturing `this`.
  auto self = RefAs<GetDataPiece>();
  transfer_ = CSVOnlineReader::ReadGSheet(
      engine(), docId, sheetID,
      [self, generation](SheetAnswer answer) {
        GetDataPiece* piece = self.get();
        if (!piece || piece->generation_ != generation) return;
        piece->loading_ = false;
        piece->transfer_.reset();
        if (!answer.table) {
          piece->lastError = answer.error;
          engine::Log::Error(engine::Log::Line("GetDataPiece: ", answer.error));
          return;
        }
        piece->LoadRows(*answer.table);
      },
      request);
}

void GetDataPiece::LoadRows(const CsvTable& table) {
  lsRewardInCampain.clear();
  for (const CsvRow& row : table) lsRewardInCampain.push_back(economy::RewardInCampain::FromRow(row));
}

std::string GetDataPiece::ToTableJson() const {
  // The ordered type keeps keys in the order they are added, so the copied text follows the layout
  // below.
  engine::OrderedJson rows = engine::OrderedJson::array();
  for (const economy::RewardInCampain& step : lsRewardInCampain) {
    rows.push_back({{"level", step.level},
                    {"coin", step.coin},
                    {"gem", step.gem},
                    {"specialPiece", step.specialPiece},
                    {"pieceBird", {{"idBird", step.pieceBird.idBird}, {"numberOfPieces", step.pieceBird.numberOfPieces}}}});
  }
  engine::OrderedJson table;
  table["lsRewardInCampain"] = std::move(rows);
  return table.dump(2);
}

void GetDataPiece::Cancel() {
  // Raised before the transfer is cancelled, so an answer that still arrives is already out of
  // date.
  ++generation_;
  loading_ = false;
  if (transfer_) transfer_->Cancel();
  transfer_.reset();
}

void GetDataPiece::OnRemoved() { Cancel(); }

}  // namespace devtools
