/*
 * Type-checked field readers shared by the message and error parsers. Each tests the stored type
 * before converting, so a mismatch gives a blank value instead of an exception.
 */
#include "online/socket/json_fields.h"

namespace online {

using engine::OrderedJson;

std::optional<std::string> ReadText(const OrderedJson& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

int ReadInt(const OrderedJson& json, const char* key) {
  auto it = json.find(key);
  // Only integers count: 3 reads as 3, while 3.0, "3" and true read as 0.
  return it != json.end() && it->is_number_integer() ? it->get<int>() : 0;
}

bool ReadBool(const OrderedJson& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_boolean() && it->get<bool>();
}

OrderedJson ReadAny(const OrderedJson& json, const char* key) {
  auto it = json.find(key);
  return it == json.end() ? OrderedJson() : *it;
}

std::vector<std::string> ReadTexts(const OrderedJson& json, const char* key) {
  std::vector<std::string> texts;
  auto it = json.find(key);
  if (it == json.end() || !it->is_array()) return texts;
  // Skipped items shift the later ones: ["a", 5, "b"] gives two texts, with "b" at index 1.
  for (const auto& item : *it) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return texts;
}

}  // namespace online
