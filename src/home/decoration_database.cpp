/*
 * Reads the decor catalogue from JSON, one list of items per slot, and converts item keys to and
 * from their stored form. Parse checks at two levels: a bad slot goes with all its items, a bad
 * item goes alone. The catalogue gives its values by name, while a stored DecorIden uses the enum
 * numbers, so the two forms are read by different code.
 */
#include "home/decoration_database.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "economy/data/table_json.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "shell/core/designer_table.h"

namespace home {
namespace {

using shell::Json;

using CatalogueSlot = shell::DesignerTableSlot<DecorationDatabase>;

// Throws for a missing field, a value that is not text or an unknown name; the message ends up in
// Parse's log line.
template <typename Enum>
Enum ReadName(const Json& row, const char* field, std::optional<Enum> (*fromName)(std::string_view)) {
  const std::string text = row.at(field).get<std::string>();
  if (std::optional<Enum> value = fromName(text)) return *value;
  throw std::invalid_argument(std::string(field) + " names no value: \"" + text + "\"");
}

}  // namespace

// Saved as enum numbers, so renumbering DecorType or ConceptType would change what stored keys
// mean.
void to_json(Json& json, const DecorIden& key) {
  json = Json::object();
  json["type"] = static_cast<int>(key.type);
  json["conceptType"] = static_cast<int>(key.conceptType);
}

// Both fields are looked up before the key is touched, so a missing one throws and leaves the key
// as it was.
void from_json(const Json& json, DecorIden& key) {
  int type = 0;
  int conceptType = 0;
  shell::ReadJsonNumber(json.at("type"), type);
  shell::ReadJsonNumber(json.at("conceptType"), conceptType);
  key.type = static_cast<economy::DecorType>(type);
  key.conceptType = static_cast<economy::ConceptType>(conceptType);
}

const DecorationDatabase& DecorationDatabase::Of(engine::Engine& engine) {
  return engine.Extension<CatalogueSlot>().table;
}

const DecorationDatabase& DecorationDatabase::Current() { return Of(engine::Engine::Current()); }

void DecorationDatabase::Install(engine::Engine& engine, DecorationDatabase table) {
  engine.Extension<CatalogueSlot>().table = std::move(table);
}

std::optional<DecorationDatabase> DecorationDatabase::Parse(std::string_view text, std::string* error) {
  const std::optional<Json> document = economy::table_json::ParseTableDocument(text, "listDecorItem", error);
  if (!document) return std::nullopt;
  const Json* list = &document->at("listDecorItem");
  DecorationDatabase table;
  std::set<economy::DecorType> slots;
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& slotRow = (*list)[i];
    DecorItemDatabase slot;
    try {
      slot.decorType = ReadName(slotRow, "decorType", &economy::DecorTypeFromName);
      if (!slots.insert(slot.decorType).second) throw std::invalid_argument("the slot repeats an earlier one");
    } catch (const std::exception& failure) {
      engine::Log::Error(engine::Log::Line(kResourceName, ": slot ", i, " left out (", failure.what(), ")"));
      continue;
    }
    // A slot without a "data" array is kept with no items. The named empty value lets rows bind by
    // reference in both cases, so the item array isn't copied.
    const Json empty = Json::array();
    const auto items = slotRow.find("data");
    const Json& rows = items != slotRow.end() && items->is_array() ? *items : empty;
    for (size_t j = 0; j < rows.size(); ++j) {
      try {
        DecorData item;
        item.type = slot.decorType;
        item.conceptType = ReadName(rows[j], "conceptType", &economy::ConceptTypeFromName);
        if (item.conceptType == economy::ConceptType::None) throw std::invalid_argument("None is no item");
        item.giftType = ReadName(rows[j], "giftType", &economy::GiftTypeFromName);
        // Checked only within the slot and against items already kept: two slots may share a
        // concept, and an item left out earlier doesn't block a later one of the same concept.
        const bool repeated = std::any_of(slot.data.begin(), slot.data.end(),
                                          [&](const DecorData& other) { return other.conceptType == item.conceptType; });
        if (repeated) throw std::invalid_argument("the concept repeats an earlier item of the slot");
        slot.data.push_back(item);
      } catch (const std::exception& failure) {
        engine::Log::Error(
            engine::Log::Line(kResourceName, ": slot ", i, " item ", j, " left out (", failure.what(), ")"));
      }
    }
    table.listDecorItem.push_back(std::move(slot));
  }
  return table;
}

// In a parsed table no key comes twice, because slots are unique and concepts are unique within a
// slot.
std::vector<DecorIden> DecorationDatabase::GetListDecorIden() const {
  std::vector<DecorIden> keys;
  for (const DecorItemDatabase& slot : listDecorItem) {
    for (const DecorData& item : slot.data) keys.push_back(item.iden());
  }
  return keys;
}

}  // namespace home
