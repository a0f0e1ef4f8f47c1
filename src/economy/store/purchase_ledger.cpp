/*
 * Keeps the granted transaction ids as one JSON list in the preference store and reads that text
 * afresh on every call, so no second copy can fall out of step.
 */
#include "economy/store/purchase_ledger.h"

#include <algorithm>
#include <exception>

#include "platform/engine/storage/prefs.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/versioned_prefs.h"

namespace economy {

std::vector<std::string> PurchaseLedger::Entries() const {
  return shell::ReadJsonList<std::string>(kKey, store_.GetString(kKey));
}

bool PurchaseLedger::Has(std::string_view transactionId) const {
  const std::vector<std::string> entries = Entries();
  return std::find(entries.begin(), entries.end(), transactionId) != entries.end();
}

void PurchaseLedger::Record(std::string_view transactionId) {
  std::vector<std::string> entries = Entries();
  // An id already listed leaves the stored text untouched, so recording one transaction twice
  // keeps one entry.
  if (std::find(entries.begin(), entries.end(), transactionId) != entries.end()) return;
  entries.emplace_back(transactionId);
  shell::VersionedPrefs(store_).Write(shell::WriteMode::kRaw, kKey, shell::WriteJsonList(entries));
}

}  // namespace economy
