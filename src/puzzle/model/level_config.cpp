/*
 * Turns level text into a LevelConfig and back, and holds the looser comparison and the number
 * conversion that go with the record. Reading parses the whole text into a JSON tree, then walks
 * it from ReadLevel down through a reader for each nested record, passing along a Path that tells
 * where the walk stands. A reader that meets a bad value throws Failure, which unwinds to
 * ParseLevelConfig and becomes the error text there. Writing builds an ordered tree under the same
 * keys, so a key added to one direction has to be added to the other.
 */
#include "puzzle/model/level_config.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "platform/engine/data/json.h"

namespace puzzle {

namespace {

using json = engine::Json;

// Where in the file a value sits, kept as a chain of stack frames so that a
// path text is only built for the error message.
struct Path {
  // Null marks the root. Otherwise this points into a caller's stack frame, so a Path must not be
  // kept after the reader it was passed to returns.
  const Path* parent = nullptr;
  const char* key = nullptr;
  // Used only when `key` is null; list elements count from 0.
  long index = -1;

  // Recurses to the root and appends on the way back, giving for example
  // "standConfig[2].idBirds[0]". The root adds nothing, so a first key gets no leading dot.
  std::string Text() const {
    if (!parent) return std::string();
    std::string prefix = parent->Text();
    if (key) return prefix.empty() ? std::string(key) : prefix + "." + key;
    return prefix + "[" + std::to_string(index) + "]";
  }
};

// Not derived from std::exception, so it needs its own catch clause in ParseLevelConfig.
struct Failure {
  std::string message;
};

// Builds the text before throwing, while the frames that the Path chain points to still exist. A
// wrong type gives for example "standConfig[2].side: expected a number"; the root, having no path
// text, is called "level".
[[noreturn]] void Fail(const Path& path, std::string_view what) {
  std::string where = path.Text();
  throw Failure{(where.empty() ? std::string("level") : where) + ": " + std::string(what)};
}

// Signed, unsigned and fractional numbers are checked in their own type before narrowing, so a
// huge value is refused instead of wrapping into a plausible int.
int ReadInt(const json& value, const Path& path) {
  switch (value.type()) {
    case json::value_t::null:
      return 0;
    case json::value_t::number_integer: {
      const int64_t v = value.get<int64_t>();
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        Fail(path, "number out of range for a whole number");
      }
      return static_cast<int>(v);
    }
    case json::value_t::number_unsigned: {
      const uint64_t v = value.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) Fail(path, "number out of range for a whole number");
      return static_cast<int>(v);
    }
    case json::value_t::number_float: {
      // 7.9 reads as 7 and -7.9 as -7; 2147483647.9 still passes and reads as 2147483647. The
      // negated test also turns away NaN, for which both comparisons are false.
      const double v = value.get<double>();
      // The bounds are the first values whose truncation leaves the int range.
      if (!(v > -2147483649.0 && v < 2147483648.0)) Fail(path, "number out of range for a whole number");
      return static_cast<int>(v);
    }
    default:
      Fail(path, "expected a number");
  }
}

float ReadFloat(const json& value, const Path& path) {
  if (value.is_null()) return 0.0f;
  if (!value.is_number()) Fail(path, "expected a number");
  const double v = value.get<double>();
  // The check has to precede the cast, since converting a double beyond the float range is
  // undefined. Written as a negation, it refuses NaN along with infinities.
  if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    Fail(path, "number out of range for a float");
  }
  return static_cast<float>(v);
}

// The members of an object value; nullptr for null (a record of zeros).
const json* ObjectOf(const json& value, const Path& path) {
  if (value.is_null()) return nullptr;
  if (!value.is_object()) Fail(path, "expected an object");
  return &value;
}

// Calls `each(element, path)` for every element of a list value; null is an
// empty list.
template <typename Each>
void ForEachElement(const json& value, const Path& path, Each&& each) {
  if (value.is_null()) return;
  if (!value.is_array()) Fail(path, "expected a list");
  long index = 0;
  for (const json& element : value) {
    // Lives for one pass of the loop, so `each` may use it only during the call.
    const Path at{&path, nullptr, index++};
    each(element, at);
  }
}

// Calls `read(value, path)` when the object has `key`.
template <typename Read>
void Field(const json* object, const Path& path, const char* key, Read&& read) {
  if (!object) return;
  auto it = object->find(key);
  // An absent key leaves the field at its default, while a key holding null still goes to `read`.
  // The two agree only as long as the record defaults are zero.
  if (it == object->end()) return;
  const Path at{&path, key, -1};
  read(*it, at);
}

// The kind is stored as written, even outside the named values; TypeStand has int as its
// underlying type, so the cast is well defined. Bringing it into range is left to ClampStandKind.
StandData ReadStandData(const json& value, const Path& path) {
  StandData data;
  const json* object = ObjectOf(value, path);
  Field(object, path, "type", [&](const json& v, const Path& p) { data.type = static_cast<TypeStand>(ReadInt(v, p)); });
  Field(object, path, "numSlot", [&](const json& v, const Path& p) { data.numSlot = ReadInt(v, p); });
  return data;
}

StandConfig ReadStandConfig(const json& value, const Path& path) {
  StandConfig stand;
  const json* object = ObjectOf(value, path);
  Field(object, path, "idBirds", [&](const json& v, const Path& p) {
    // Only a saving of reallocations; a value that is not a list is refused by ForEachElement on
    // the next line.
    if (v.is_array()) stand.idBirds.reserve(v.size());
    ForEachElement(v, p, [&](const json& id, const Path& at) { stand.idBirds.push_back(ReadInt(id, at)); });
  });
  Field(object, path, "standData", [&](const json& v, const Path& p) { stand.standData = ReadStandData(v, p); });
  Field(object, path, "side", [&](const json& v, const Path& p) { stand.side = ReadInt(v, p); });
  return stand;
}

// A coordinate that is left out keeps the value a default-constructed Vec3 has.
engine::Vec3 ReadVec3(const json& value, const Path& path) {
  engine::Vec3 vec;
  const json* object = ObjectOf(value, path);
  Field(object, path, "x", [&](const json& v, const Path& p) { vec.x = ReadFloat(v, p); });
  Field(object, path, "y", [&](const json& v, const Path& p) { vec.y = ReadFloat(v, p); });
  Field(object, path, "z", [&](const json& v, const Path& p) { vec.z = ReadFloat(v, p); });
  return vec;
}

// The indices are taken as written and not compared with the level's branches or birds, so a
// record that parsed may still hold a negative index or one past the end.
ExtralPositionData ReadPosition(const json& value, const Path& path) {
  ExtralPositionData position;
  const json* object = ObjectOf(value, path);
  Field(object, path, "posType",
        [&](const json& v, const Path& p) { position.posType = static_cast<ExtralPlayPosition>(ReadInt(v, p)); });
  Field(object, path, "indexStand", [&](const json& v, const Path& p) { position.indexStand = ReadInt(v, p); });
  Field(object, path, "indexBird", [&](const json& v, const Path& p) { position.indexBird = ReadInt(v, p); });
  Field(object, path, "localPosition", [&](const json& v, const Path& p) { position.localPosition = ReadVec3(v, p); });
  return position;
}

ExtralPlayData ReadExtral(const json& value, const Path& path) {
  ExtralPlayData extral;
  const json* object = ObjectOf(value, path);
  Field(object, path, "type", [&](const json& v, const Path& p) { extral.type = static_cast<ExtralPlayType>(ReadInt(v, p)); });
  Field(object, path, "positionData", [&](const json& v, const Path& p) { extral.positionData = ReadPosition(v, p); });
  Field(object, path, "extralValues", [&](const json& v, const Path& p) {
    ForEachElement(v, p, [&](const json& number, const Path& at) { extral.extralValues.push_back(ReadFloat(number, at)); });
  });
  // "birdParent" and "standParent" are filled when the obstacle is spawned;
  // whatever a file carries for them is not read.
  return extral;
}

LevelConfig ReadLevel(const json& root) {
  const Path path;
  // Unlike nested records, the root may not be null. An empty object is accepted and gives a level
  // with two empty lists.
  if (!root.is_object()) Fail(path, "expected an object");
  LevelConfig config;
  Field(&root, path, "standConfig", [&](const json& v, const Path& p) {
    ForEachElement(v, p, [&](const json& stand, const Path& at) { config.standConfig.push_back(ReadStandConfig(stand, at)); });
  });
  Field(&root, path, "extralsConfig", [&](const json& v, const Path& p) {
    ForEachElement(v, p, [&](const json& extral, const Path& at) { config.extralsConfig.push_back(ReadExtral(extral, at)); });
  });
  return config;
}

// Floats are written with the fewest digits that read back as the same float
// (0.1f as 0.1, not as the double 0.10000000149011612).
double ShortestAsDouble(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char text[64];
  // Without a precision argument to_chars picks the shortest text that reads back as the same
  // float. It writes no terminating NUL, so the parse below is bounded by `end`.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return static_cast<double>(value);
  double result = 0.0;
  auto parsed = std::from_chars(text, end, result);
  // The reader goes through a double; where that rounds to another float,
  // the float's exact value is written instead.
  if (parsed.ec != std::errc() || static_cast<float>(result) != value) return static_cast<double>(value);
  return result;
}

}  // namespace

// Compares position by position, so the same branches in another order count as different. The
// size checks must stay ahead of the loops, which index both lists with one counter.
bool LevelConfig::Equals2(const LevelConfig& other) const {
  if (standConfig.size() != other.standConfig.size()) return false;
  for (size_t i = 0; i < standConfig.size(); ++i) {
    if (standConfig[i].idBirds != other.standConfig[i].idBirds) return false;
  }
  if (extralsConfig.size() != other.extralsConfig.size()) return false;
  for (size_t i = 0; i < extralsConfig.size(); ++i) {
    const ExtralPlayData& a = extralsConfig[i];
    const ExtralPlayData& b = other.extralsConfig[i];
    if (a.type != b.type || a.positionData.indexBird != b.positionData.indexBird ||
        a.positionData.indexStand != b.positionData.indexStand || a.extralValues != b.extralValues) {
      return false;
    }
  }
  return true;
}

int ExtralValueAsInt(float value) {
  // Comes first because NaN fails both range tests below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  // The largest int has no exact float, so the test uses 2147483648, the first float above it. The
  // next lower float, 2147483520, converts normally.
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

LevelParse ParseLevelConfig(std::string_view text) {
  LevelParse result;
  // The JSON reader stops at a NUL byte as at the end of the text, which
  // would pass whatever follows it unread.
  if (text.find('\0') != std::string_view::npos) {
    result.error = "parse error: the text holds a NUL byte";
    return result;
  }
  try {
    const json root = json::parse(text.begin(), text.end());
    // Assigned only after the whole tree has been read, so a failure halfway leaves `config` empty
    // instead of partly filled.
    result.config = ReadLevel(root);
  } catch (const Failure& failure) {
    result.error = failure.message;
  } catch (const json::exception& e) {
    result.error = e.what();
  } catch (const std::bad_alloc&) {
    result.error = "level text too large to read";
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  // Covers an exception with an empty message, so that a result without a record does carry a
  // reason.
  if (!result.config && result.error.empty()) result.error = "no level record";
  return result;
}

// The ordered JSON type keeps keys in the order of insertion, so the order of the assignments
// below is the order in the file.
std::string WriteLevelConfig(const LevelConfig& config) {
  using ordered = engine::OrderedJson;
  ordered stands = ordered::array();
  for (const StandConfig& stand : config.standConfig) {
    // Created as an array from the start, so a branch without birds is written as [] and not as
    // null.
    ordered ids = ordered::array();
    for (int id : stand.idBirds) ids.push_back(id);
    ordered entry = ordered::object();
    entry["idBirds"] = std::move(ids);
    // A braced list of pairs that begin with a string becomes a JSON object. Enums are written as
    // their numbers, including ones outside the named values, which lets an unusual kind survive a
    // round trip.
    entry["standData"] = ordered{{"type", static_cast<int>(stand.standData.type)}, {"numSlot", stand.standData.numSlot}};
    entry["side"] = stand.side;
    stands.push_back(std::move(entry));
  }
  ordered extrals = ordered::array();
  for (const ExtralPlayData& extral : config.extralsConfig) {
    const ExtralPositionData& position = extral.positionData;
    ordered values = ordered::array();
    // Pushing the float directly would widen it and write 0.1f with its long double digits.
    for (float value : extral.extralValues) values.push_back(ShortestAsDouble(value));
    ordered entry = ordered::object();
    entry["type"] = static_cast<int>(extral.type);
    entry["positionData"] = ordered{{"posType", static_cast<int>(position.posType)},
                                    {"indexStand", position.indexStand},
                                    {"indexBird", position.indexBird},
                                    {"localPosition",
                                     ordered{{"x", ShortestAsDouble(position.localPosition.x)},
                                             {"y", ShortestAsDouble(position.localPosition.y)},
                                             {"z", ShortestAsDouble(position.localPosition.z)}}}};
    entry["extralValues"] = std::move(values);
    extrals.push_back(std::move(entry));
  }
  ordered root = ordered::object();
  root["standConfig"] = std::move(stands);
  root["extralsConfig"] = std::move(extrals);
  // An indent of -1 puts everything on one line without spaces.
  return root.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

}  // namespace puzzle
