#pragma once

#include <vector>

#include "economy/packs/pack_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"

namespace economy {

class PackController;
struct SalePackConfig;
struct SalePackDataModel;

// The base of every schedule of the sale offers: the starter, remove-ads,
// weekend, weekday and seasonal controllers beside the offers root on the
// application root. Each chooses its pack, decides at every gameplay-scene
// start whether the pack is on offer, and opens the pack's box once no bird
// is in the air. Main thread only.
class PackBaseController : public engine::Component {
 public:
  // The pack this schedule offers (a row of the engine's sale-pack table,
  // chosen again at every Init), or nullptr: then it offers nothing.
  const SalePackDataModel* packModel = nullptr;
  engine::Ref<PackController> controller;

  // At every offer check: binds the root; a popup routine left waiting from
  // an earlier scene ends.
  virtual void Init(PackController& root);
  // Whether the pack is on offer; the base only ends a started popup routine.
  virtual void CheckActive();
  // Opens the box once no bird flies (see IEShowPopup).
  virtual void StartShowPopup();
  virtual engine::Routine IEShowPopup();
  virtual void ShowPopup() {}
  virtual void HidePopup() {}
  // Chooses packModel.
  virtual void HandleGetPack() {}
  // Adds packModel to the shop's list of packs when it qualifies.
  virtual void CheckAddToShop(std::vector<TypePackIAP>& /*list*/) {}

 protected:
  PackController* root() const { return controller.get(); }

 private:
  engine::RoutineHandle showRoutine_;
};

// The base of the remotely switched seasonal sales.
class ConfigSalePackController : public PackBaseController {
 public:
  void Init(PackController& root) override;
  // The pack while the starter offer is open, its level is reached and it
  // is not bought (nothing asks a seasonal controller for the shop).
  void CheckAddToShop(std::vector<TypePackIAP>& list) override;
  // The sale's remote record, read at its first use and kept for the run;
  // nullptr for a controller that has none.
  virtual const SalePackConfig* Config() { return nullptr; }
};

}  // namespace economy
