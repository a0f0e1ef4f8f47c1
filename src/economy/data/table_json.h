#pragma once

// Reading the skin catalogues' designer tables: shared by the three
// catalogues, not for use beyond them.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/logging/log.h"
#include "platform/engine/core/math.h"
#include "shell/profile/prefs_codec.h"

namespace economy::table_json {

using shell::Json;

// The enumeration value named by the text field `field` of `row`; throws
// (failing the row) when the field is missing or names no value.
template <typename Enum>
Enum ReadName(const Json& row, const char* field, std::optional<Enum> (*fromName)(std::string_view)) {
  const std::string text = row.at(field).get<std::string>();
  if (std::optional<Enum> value = fromName(text)) return *value;
  throw std::invalid_argument(std::string(field) + " names no value: \"" + text + "\"");
}

// A [x, y] pair; `fallback` when the field is missing.
inline engine::Vec2 ReadVec2(const Json& row, const char* field, engine::Vec2 fallback) {
  auto found = row.find(field);
  if (found == row.end()) return fallback;
  if (!found->is_array() || found->size() != 2) throw std::invalid_argument(std::string(field) + " is not [x, y]");
  return {(*found)[0].get<float>(), (*found)[1].get<float>()};
}

// The rows of `listField`, each read by `readRow`. A row that fails is left
// out with an error line naming the table and the row; nothing (and `error`)
// when the text is no table.
// A designer table's document: an object whose `listField` is a list;
// nothing (and `error`) when the text is not JSON or has no such list.
inline std::optional<Json> ParseTableDocument(std::string_view text, const char* listField, std::string* error) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
    return std::nullopt;
  }
  auto list = document.is_object() ? document.find(listField) : document.end();
  if (!document.is_object() || list == document.end() || !list->is_array()) {
    if (error) *error = std::string("no list \"") + listField + "\"";
    return std::nullopt;
  }
  return document;
}

template <typename Row>
std::optional<std::vector<Row>> ReadRows(std::string_view table, std::string_view text, const char* listField,
                                         const std::function<Row(const Json&)>& readRow, std::string* error) {
  std::optional<Json> document = ParseTableDocument(text, listField, error);
  if (!document) return std::nullopt;
  const Json* list = &document->at(listField);
  std::vector<Row> rows;
  rows.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    try {
      rows.push_back(readRow((*list)[i]));
    } catch (const std::exception& failure) {
      engine::Log::Error(engine::Log::Line(table, ": row ", i, " left out (", failure.what(), ")"));
    }
  }
  return rows;
}

// A catalogue whose one field `list` holds the rows of `listField`.
template <typename Table, typename Row>
std::optional<Table> ParseTable(std::string_view table, std::string_view text, const char* listField,
                                std::vector<Row> Table::*list, Row (*readRow)(const Json&), std::string* error) {
  auto rows = ReadRows<Row>(table, text, listField, readRow, error);
  if (!rows) return std::nullopt;
  Table parsed;
  parsed.*list = std::move(*rows);
  return parsed;
}

}  // namespace economy::table_json
