/*
 * Stores one catalogue per engine in an engine extension, which Install fills and Of reads.
 */
#include "shell/popups/gift_catalog.h"

#include "platform/engine/core/engine.h"

namespace shell {
namespace {

struct CatalogSlot {
  explicit CatalogSlot(engine::Engine&) {}
  std::shared_ptr<GiftCatalog> catalog;
};

}  // namespace

GiftCatalog* GiftCatalog::Of(engine::Engine& engine) {
  auto* slot = engine.FindExtension<CatalogSlot>();
  // A missing slot and an empty one both read as nullptr.
  return slot ? slot->catalog.get() : nullptr;
}

void GiftCatalog::Install(engine::Engine& engine, std::shared_ptr<GiftCatalog> catalog) {
  engine.Extension<CatalogSlot>().catalog = std::move(catalog);
}

}  // namespace shell
