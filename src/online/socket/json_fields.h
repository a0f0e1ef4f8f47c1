#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/data/json.h"

// Lenient readers of one field of a server record: a field that is missing
// or of another type reads as its blank value.
namespace online {

std::optional<std::string> ReadText(const engine::OrderedJson& json, const char* key);
int ReadInt(const engine::OrderedJson& json, const char* key);
bool ReadBool(const engine::OrderedJson& json, const char* key);
// Null when missing.
engine::OrderedJson ReadAny(const engine::OrderedJson& json, const char* key);
// The texts of an array; its other items are left out.
std::vector<std::string> ReadTexts(const engine::OrderedJson& json, const char* key);

}  // namespace online
