#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Prefs;
}

namespace economy {

// The store transactions whose packs were granted on this device, kept raw
// in the preference store under "iap_granted_transactions" (a JSON list of
// ids). A store may deliver one success twice, and a restore delivers old
// ones again: a transaction in the ledger grants nothing more.
//
// A view over a store; Record writes without flushing, so the caller commits
// it together with the grant it stands for.
class PurchaseLedger {
 public:
  static constexpr std::string_view kKey = "iap_granted_transactions";

  explicit PurchaseLedger(engine::Prefs& store) : store_(store) {}

  bool Has(std::string_view transactionId) const;
  void Record(std::string_view transactionId);
  std::vector<std::string> Entries() const;

 private:
  engine::Prefs& store_;
};

}  // namespace economy
