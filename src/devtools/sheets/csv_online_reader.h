#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/sheets/record_schema.h"
#include "platform/engine/logging/log.h"
#include "shell/content_packs/csv_online_reader.h"

namespace engine {
class Engine;
class Resources;
}  // namespace engine

namespace net {
class HttpTransfer;
struct HttpResponse;
}  // namespace net

namespace devtools {

// One row of a sheet: column header -> cell text. A table is the rows in
// sheet order, without the header row.
using CsvRow = std::map<std::string, std::string>;
using CsvTable = std::vector<CsvRow>;

struct CsvParse {
  // Nothing when the text is not a table; `error` then names the row.
  std::optional<CsvTable> table;
  std::string error;
};

// What a sheet download gives: the table, or why there is none. A failed
// download is never parsed.
struct SheetAnswer {
  std::optional<CsvTable> table;
  std::string error;
};

struct SheetRequest {
  // The spreadsheet service, ending in '/'.
  std::string baseAddress = "https://docs.google.com/";
  // Seconds allowed for the whole download.
  double timeoutSeconds = 30;
};

// Reads designers' tables kept in an online spreadsheet: downloads a sheet as
// CSV, or takes CSV text, and turns it into rows; fills typed records from
// rows. Developer tools only. Nothing here reads or changes the locale.
class CSVOnlineReader : public shell::CSVOnlineReader {
 public:
  // Trimmed from both ends of header names (both parsers) and of cells (the
  // sheet parser).
  static constexpr std::string_view TRIM_CHARS = "\"\r";

  // The sheet parser: quote-aware. A quoted cell keeps its commas and line
  // breaks, and a doubled quote inside it reads as one quote. Of two equal
  // headers the first wins. Every line after the header is a row, a blank one
  // too. A row with more cells than the header, or a quote left open, is no
  // table.
  static CsvParse ReadNew(std::string_view text);

  // The line parser: splits at every carriage return and line feed (so CR LF
  // leaves an empty line, which is skipped), then at every comma; quotes are
  // plain characters. Header names are trimmed, cells kept as written; a line
  // with an empty first cell is skipped; of two equal headers the later wins.
  static CsvTable Read(std::string_view text);
  // The line parser on a built-in text resource; a missing one logs
  // "[ReadData] Read data null" and gives an empty table.
  static CsvTable Read(engine::Resources& resources, std::string_view name);

  // The CSV export address of one sheet. Nothing when the document id is not
  // one (letters, digits, '-' and '_' only), the sheet id is negative or the
  // base is not an http(s) address ending in '/'.
  static std::optional<std::string> SheetUrl(std::string_view baseAddress, std::string_view docId, int gid);

  // Downloads the sheet on the network thread and parses it; `done` runs
  // once on the main thread, in a later frame. A connection error, a
  // time-out, an error status or a web page instead of CSV is an error, never
  // a table. The transfer is returned so a caller that goes away can cancel
  // it (nullptr when nothing was sent).
  using SheetDone = std::function<void(SheetAnswer)>;
  static std::shared_ptr<net::HttpTransfer> ReadGSheet(engine::Engine& engine, std::string_view docId, int gid,
                                                       SheetDone done, const SheetRequest& request = {});
  // What a finished download gives (public for the tools and tests).
  static SheetAnswer AnswerOf(const net::HttpResponse& response);

  // Fills the fields of T's schema whose name is a column of the row, each
  // converted to its type; a cell that does not convert is logged and its
  // field keeps its value. Columns outside the schema are not looked at. A
  // non-empty "extend_data" column is logged last.
  template <typename T>
  static T& Populate(T& record, const CsvRow& row);
  template <typename T>
  static T Create(const CsvRow& row) {
    T record{};
    Populate(record, row);
    return record;
  }

  // One field of T's schema by name, from text or as text; a name the schema
  // lacks is ignored (false, or nothing).
  template <typename T>
  static bool SetFieldValue(T& record, std::string_view name, std::string_view text);
  template <typename T>
  static std::optional<std::string> GetFieldValue(const T& record, std::string_view name);
};

template <typename T>
T& CSVOnlineReader::Populate(T& record, const CsvRow& row) {
  const RecordSchema<T>& schema = SchemaOf<T>();
  engine::Log::Info(schema.typeName());
  for (const auto& field : schema.fields()) {
    auto cell = row.find(std::string(field.name));
    if (cell == row.end()) continue;
    if (!schema_detail::Store(record, field.member, cell->second)) {
      engine::Log::Error(engine::Log::Line(schema.typeName(), ".", field.name, ": \"", cell->second,
                                           "\" is not a value of its type"));
    }
  }
  if (auto extend = row.find("extend_data"); extend != row.end() && !extend->second.empty()) {
    engine::Log::Info(extend->second);
  }
  return record;
}

template <typename T>
bool CSVOnlineReader::SetFieldValue(T& record, std::string_view name, std::string_view text) {
  const auto* field = SchemaOf<T>().Find(name);
  return field && schema_detail::Store(record, field->member, text);
}

template <typename T>
std::optional<std::string> CSVOnlineReader::GetFieldValue(const T& record, std::string_view name) {
  const auto* field = SchemaOf<T>().Find(name);
  if (!field) return std::nullopt;
  return schema_detail::Text(record, field->member);
}

}  // namespace devtools
