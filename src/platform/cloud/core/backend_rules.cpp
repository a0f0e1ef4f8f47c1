/*
 * Turns the title's settings, as JSON text, into a BackendRules value and finds a store in it.
 * LoadFromResources reads the file and hands its text to Parse, which walks the three sections and
 * copies them into plain maps and lists. The helpers report a wrong shape by throwing with a
 * message that names the place; Parse catches it, so a caller sees either complete rules or
 * nothing and a reason. One bad entry therefore refuses the whole text.
 */
#include "platform/cloud/core/backend_rules.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/engine/data/json.h"

namespace cloud {
namespace {

using engine::Json;

// Reads 64 bits before narrowing, so 2147483648 is refused instead of wrapping to a negative
// bound. A number written as 5.0 is refused too, since the parser holds it as a float.
int32_t Int32Of(const Json& value, const std::string& what) {
  if (!value.is_number_integer()) throw std::invalid_argument(what + " is not a whole number");
  const auto wide = value.get<int64_t>();
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    throw std::invalid_argument(what + " does not fit 32 bits");
  }
  return static_cast<int32_t>(wide);
}

// The result refers into `object`, so it must not outlive it. A member that is present but null
// counts as found, which is how an item may have null custom data.
const Json& Member(const Json& object, const char* name, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end()) throw std::invalid_argument(where + " has no \"" + name + "\"");
  return *it;
}

std::string TextOf(const Json& value, const std::string& what) {
  if (!value.is_string()) throw std::invalid_argument(what + " is not text");
  return value.get<std::string>();
}

}  // namespace

// Each section may be absent and then stays empty, which for statistics means none can be posted.
// Other top-level members are ignored. `error` is written only on failure.
std::optional<BackendRules> BackendRules::Parse(std::string_view text, std::string& error) {
  try {
    const Json json = Json::parse(text);
    if (!json.is_object()) throw std::invalid_argument("the rules are not an object");
    BackendRules rules;
    if (auto it = json.find("statistics"); it != json.end()) {
      if (!it->is_object()) throw std::invalid_argument("\"statistics\" is not an object");
      for (const auto& [name, bounds] : it->items()) {
        const std::string where = "statistic \"" + name + "\"";
        if (name.empty() || !bounds.is_object()) throw std::invalid_argument(where + " is not {min, max}");
        StatisticBounds b{Int32Of(Member(bounds, "min", where), where + " min"),
                          Int32Of(Member(bounds, "max", where), where + " max")};
        // Equal bounds are accepted; min 5 with max 4 is refused.
        if (b.min > b.max) throw std::invalid_argument(where + " has min above max");
        rules.statistics.emplace(name, b);
      }
    }
    if (auto it = json.find("publicFields"); it != json.end()) {
      if (!it->is_object()) throw std::invalid_argument("\"publicFields\" is not an object");
      for (const auto& [key, fields] : it->items()) {
        if (!fields.is_array()) throw std::invalid_argument("public fields of \"" + key + "\" are not a list");
        std::vector<std::string> names;
        for (const Json& field : fields) names.push_back(TextOf(field, "a public field of \"" + key + "\""));
        rules.publicFields.emplace(key, std::move(names));
      }
    }
    if (auto it = json.find("stores"); it != json.end()) {
      if (!it->is_array()) throw std::invalid_argument("\"stores\" is not a list");
      for (const Json& entry : *it) {
        if (!entry.is_object()) throw std::invalid_argument("a store is not an object");
        Store store;
        store.catalogVersion = TextOf(Member(entry, "catalogVersion", "a store"), "a store's catalogVersion");
        // Read before the items because the messages about them name the store.
        store.storeId = TextOf(Member(entry, "storeId", "a store"), "a store's storeId");
        const Json& items = Member(entry, "items", "store " + store.storeId);
        if (!items.is_array()) throw std::invalid_argument("the items of " + store.storeId + " are not a list");
        for (const Json& item : items) {
          if (!item.is_object()) throw std::invalid_argument("an item of " + store.storeId + " is not an object");
          Item made;
          made.itemId = TextOf(Member(item, "itemId", "an item"), "an item's itemId");
          // Kept as the text a client reads; any JSON value is allowed.
          made.customData = Member(item, "customData", "item " + made.itemId).dump();
          store.items.push_back(std::move(made));
        }
        rules.stores.push_back(std::move(store));
      }
    }
    // Reached only when nothing threw; half-filled rules die with the try block.
    return rules;
  } catch (const std::exception& why) {
    error = why.what();
    return std::nullopt;
  }
}

std::optional<BackendRules> BackendRules::LoadFromResources(const std::string& resourcesDir, std::string& error) {
  // The resource name carries no extension: "backend/title" becomes backend/title.json under the
  // folder.
  const std::filesystem::path file = std::filesystem::path(resourcesDir) / (std::string(kResourceName) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<BackendRules> rules = Parse(text, error);
  // Puts the file's path before Parse's reason, which knows only the text.
  if (!rules) error = file.string() + ": " + error;
  return rules;
}

// Both names must match exactly, and the first match wins when a pair is listed twice. The pointer
// leads into `stores`, so changing that list can leave it dangling.
const BackendRules::Store* BackendRules::FindStore(std::string_view catalogVersion, std::string_view storeId) const {
  for (const Store& store : stores) {
    if (store.catalogVersion == catalogVersion && store.storeId == storeId) return &store;
  }
  return nullptr;
}

}  // namespace cloud
