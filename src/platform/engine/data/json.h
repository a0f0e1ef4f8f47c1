#pragma once

// The one JSON library of the game. Game code, tools and tests include this
// header and use these names, never the library's own, so the library stays
// a choice of platform/ alone.
//
// Header only and free of the engine: the board rules (puzzle_model), which
// link no engine, read their level files through it too.

#include <nlohmann/json.hpp>

namespace engine {

// A JSON value whose objects keep their keys sorted.
using Json = nlohmann::json;
// A JSON value whose objects keep their keys in insertion order (records
// written in declaration order).
using OrderedJson = nlohmann::ordered_json;
// What parsing, a missing key or a wrong type throws (all JSON errors derive
// from it).
using JsonError = nlohmann::json::exception;

}  // namespace engine

// Declares, inside a record's namespace, how a plain record converts to and
// from JSON: every named field, by name, in the order named; reading requires
// every field.
//
//   struct Score { int level = 0; std::string name; };
//   ENGINE_JSON_RECORD(Score, level, name)
#define ENGINE_JSON_RECORD(Type, ...) NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Type, __VA_ARGS__)

// Expands `macro(field)` once for every field named (up to 64), for record
// declarations that read or write fields their own way.
#define ENGINE_JSON_FOR_EACH(macro, ...) NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(macro, __VA_ARGS__))
