/*
 * Reads the pet-bird catalogue from JSON and keeps the counts of bird pieces. Parse builds each
 * row through ReadBird and drops the rows that break a rule, so lookups in a parsed table work on
 * unique ids and birds in level order. Piece counts are not part of the table: they live in the
 * profile under a key made from the piece kind, which is why const methods can change them.
 * UpdateBirdPiece goes from the kind to its bird and on to that stored count.
 */
#include "home/bird_home_decor_database.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <utility>

#include "economy/data/table_json.h"
#include "economy/rewards/amounts.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "shell/core/designer_table.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace home {
namespace {

using economy::BirdName;
using shell::Json;

// The position is the BirdName value, so the order has to match the enum. The texts also end the
// stored count keys: renaming one would leave the player's saved pieces under the old key.
constexpr std::array<std::string_view, 13> kBirdNames = {"Special", "Spix",    "Andes",  "Mono",  "Grecia",
                                                         "Grus",    "Loria",   "Ailurus", "Bengal", "Felis",
                                                         "Xenos",   "Cepheus", "Sharos"};

std::string_view BirdNameText(BirdName name) {
  const auto index = static_cast<size_t>(name);
  return index < kBirdNames.size() ? kBirdNames[index] : std::string_view("Special");
}

std::optional<BirdName> BirdNameFromText(std::string_view text) {
  for (size_t i = 0; i < kBirdNames.size(); ++i) {
    if (kBirdNames[i] == text) return static_cast<BirdName>(i);
  }
  return std::nullopt;
}

std::string PieceKey(BirdName kind) {
  return std::string(shell::StringHelper::QUANTITY_PIECE_) + std::string(BirdNameText(kind));
}

using CatalogueSlot = shell::DesignerTableSlot<BirdHomeDecorDatabase>;

// Missing required fields and unknown names both throw, and Parse turns the exception into a
// left-out row. typeBuy may be missing, which means Free, but a name given there has to be known.
BirdHomeDecorData ReadBird(const Json& row) {
  BirdHomeDecorData bird;
  bird.id = row.at("id").get<int>();
  const std::string gift = row.at("giftName").get<std::string>();
  const std::optional<economy::GiftType> kind = economy::GiftTypeFromName(gift);
  if (!kind) throw std::invalid_argument("giftName names no reward kind: \"" + gift + "\"");
  bird.giftName = *kind;
  const std::string name = row.at("birdName").get<std::string>();
  const std::optional<BirdName> birdName = BirdNameFromText(name);
  // "Special" is in the name array for the special piece, so it is found as a name and has to be
  // refused here as a bird.
  if (!birdName || *birdName == BirdName::Special) throw std::invalid_argument("birdName names no bird: \"" + name + "\"");
  bird.birdName = *birdName;
  const std::string buy = row.value("typeBuy", std::string("Free"));
  const std::optional<economy::TypeBuy> typeBuy = economy::TypeBuyFromName(buy);
  if (!typeBuy) throw std::invalid_argument("typeBuy names no way: \"" + buy + "\"");
  bird.typeBuy = *typeBuy;
  bird.icon = row.value("icon", std::string());
  bird.levelUnlock = row.at("levelUnlock").get<int>();
  bird.birdPieceData = BirdPieceData{bird.birdName, row.value("pieceIcon", std::string())};
  return bird;
}

}  // namespace

int BirdPieceData::Quantity() const {
  return shell::VersionedPrefs::Current().GetInt(PieceKey(pieceType), 0);
}

void BirdPieceData::SetQuantity(int value) const {
  shell::VersionedPrefs::Current().SetInt(PieceKey(pieceType), std::max(0, value));
}

void BirdPieceData::Claim(int amount, bool /*isSync*/) const {
  SetQuantity(economy::SaturatingAdd(Quantity(), amount));
}

// A negative amount counts as 0, so this can't add pieces: from 5, Consume(8) leaves 0 and
// Consume(-3) leaves 5.
void BirdPieceData::Consume(int amount, bool /*isSync*/) const {
  SetQuantity(std::max(0, Quantity() - std::max(0, amount)));
}

const BirdHomeDecorDatabase& BirdHomeDecorDatabase::Of(engine::Engine& engine) {
  return engine.Extension<CatalogueSlot>().table;
}

const BirdHomeDecorDatabase& BirdHomeDecorDatabase::Current() { return Of(engine::Engine::Current()); }

void BirdHomeDecorDatabase::Install(engine::Engine& engine, BirdHomeDecorDatabase table) {
  engine.Extension<CatalogueSlot>().table = std::move(table);
}

// Gives nullopt only when the document itself is unusable; a bad row costs just that row.
std::optional<BirdHomeDecorDatabase> BirdHomeDecorDatabase::Parse(std::string_view text, std::string* error) {
  const std::optional<Json> document = economy::table_json::ParseTableDocument(text, "listBirdHomeDecor", error);
  if (!document) return std::nullopt;
  const Json* list = &document->at("listBirdHomeDecor");
  BirdHomeDecorDatabase table;
  if (const auto special = document->find("specialPiece"); special != document->end() && special->is_object()) {
    table.specialPiece.icon = special->value("icon", std::string());
  }
  std::set<int> ids;
  std::set<BirdName> names;
  for (size_t i = 0; i < list->size(); ++i) {
    try {
      BirdHomeDecorData bird = ReadBird((*list)[i]);
      // The id and the bird are taken before the level check, so a row dropped for its level still
      // bars later rows with the same id or bird.
      if (!ids.insert(bird.id).second) throw std::invalid_argument("the id repeats an earlier row's");
      if (!names.insert(bird.birdName).second) throw std::invalid_argument("the bird repeats an earlier row's");
      // Compared with the last row kept, not the last row read; equal levels pass. Levels 1, 10,
      // 5, 12 keep 1, 10 and 12.
      if (!table.listBirdHomeDecor.empty() && bird.levelUnlock < table.listBirdHomeDecor.back().levelUnlock) {
        throw std::invalid_argument("levelUnlock is below the row before it");
      }
      table.listBirdHomeDecor.push_back(std::move(bird));
    } catch (const std::exception& failure) {
      engine::Log::Error(engine::Log::Line(kResourceName, ": row ", i, " left out (", failure.what(), ")"));
    }
  }
  return table;
}

const BirdHomeDecorData* BirdHomeDecorDatabase::GetBird(int id) const {
  const auto found = std::find_if(listBirdHomeDecor.begin(), listBirdHomeDecor.end(),
                                  [&](const BirdHomeDecorData& bird) { return bird.id == id; });
  return found == listBirdHomeDecor.end() ? nullptr : &*found;
}

// Compared as plain numbers, so an unknown kind just finds nothing. The special piece's kind finds
// nothing in a parsed table either, since ReadBird lets no bird be Special.
const BirdHomeDecorData* BirdHomeDecorDatabase::GetBirdOfPiece(int pieceType) const {
  const auto found = std::find_if(listBirdHomeDecor.begin(), listBirdHomeDecor.end(), [&](const BirdHomeDecorData& bird) {
    return static_cast<int>(bird.birdPieceData.pieceType) == pieceType;
  });
  return found == listBirdHomeDecor.end() ? nullptr : &*found;
}

bool BirdHomeDecorDatabase::UpdateBirdPiece(int pieceType, int amount, bool /*isSync*/) const {
  const BirdHomeDecorData* bird = GetBirdOfPiece(pieceType);
  if (!bird) return false;
  bird->birdPieceData.Claim(amount);
  return true;
}

}  // namespace home
