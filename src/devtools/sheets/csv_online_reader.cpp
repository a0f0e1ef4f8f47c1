/*
 * Turns spreadsheet cells into typed values and CSV text into rows. A download goes from SheetUrl
 * through the HTTP client to AnswerOf, which turns away failed transfers, error statuses and web
 * pages before ReadNew parses the body. On that path a failure travels as text in `error` with
 * `table` left unset, so callers test `table` first. The Read overloads are a separate, simpler
 * path that reports no parse errors. No state is kept between calls.
 */
#include "devtools/sheets/csv_online_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/net/http_client.h"
#include "platform/net/url.h"

namespace devtools {

namespace {

// Only spaces and tabs are blanks here, so a line break beside a number still makes the number
// parsers refuse it. The result is a view into the caller's text.
std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string TrimOf(std::string_view text, std::string_view chars) {
  const size_t first = text.find_first_not_of(chars);
  // Text that is empty or made only of `chars` has no first position; going on would call substr
  // with npos, which throws.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(chars);
  return std::string(text.substr(first, last - first + 1));
}

// Splits at every one of `separators`; n separators give n + 1 parts.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (separators.find(text[i]) == std::string_view::npos) continue;
    parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  // The tail is added even when empty: "a,b," gives "a", "b" and "", and an empty text gives one
  // empty part, so the result has at least one element.
  parts.push_back(text.substr(start));
  return parts;
}

// A body that is a web page: the service's sign-in or error page, served with
// a success status when the sheet is not shared.
bool IsWebPage(std::string_view body) {
  // A UTF-8 byte order mark may come before the markup, and would hide the tag from the prefix
  // tests below.
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.remove_prefix(3);
  while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front()))) body.remove_prefix(1);
  // Fourteen characters are the length of "<!doctype html", the longer of the two prefixes; a
  // shorter body just gives a shorter head.
  std::string head(body.substr(0, 14));
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("<!doctype html", 0) == 0 || head.rfind("<html", 0) == 0;
}

// The id is placed both in the path and in the query of the address, so characters such as '/',
// '?' and '&' are refused, as is a length outside 1 to 128.
bool IsDocId(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

}  // namespace

std::optional<int> ParseInvariantInt(std::string_view text) {
  text = TrimBlanks(text);
  // std::from_chars takes a leading '-' but no '+', so the plus is dropped by hand: "+7" reads as
  // 7.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12a" stops at the 'a' and is refused. A number too large for
  // an int comes back as an error, not as a clipped value.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> ParseInvariantFloat(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0;
  // The default format also takes an exponent, so "1e2" reads as 100, while "1,5" stops at the
  // comma and is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseInvariantBool(std::string_view text) {
  text = TrimBlanks(text);
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

namespace schema_detail {

std::string FloatText(float value) {
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, so
  // 0.1f gives "0.1".
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace schema_detail

CsvParse CSVOnlineReader::ReadNew(std::string_view input) {
  std::string text(input);
  // The added line break closes the last row, so nothing is left over after the loop. Text that
  // already ends in a line break gets one more row, with an empty cell under the first header.
  text.push_back('\n');
  CsvParse out;
  CsvTable table;
  std::vector<std::string> headers;
  CsvRow row;
  std::string cell;
  bool inQuotes = false;
  size_t column = 0;
  // Row 1 is the header, as the spreadsheet numbers its rows.
  size_t rowNumber = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Inside quotes a doubled quote is one character of the cell: "5"" x 3" becomes 5" x 3. The
      // extra ++i steps over the second quote, which would otherwise end the quoted part.
      if (inQuotes && i + 1 < text.size() && text[i + 1] == '"') {
        cell.push_back('"');
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
      continue;
    }
    if (inQuotes || (c != ',' && c != '\n')) {
      cell.push_back(c);
      continue;
    }
    // Rows are cut at the line feed alone, so the carriage return of a CR LF ending is still on
    // the last cell and is trimmed here.
    std::string value = TrimOf(cell, TRIM_CHARS);
    cell.clear();
    // The column index starts at 0: under three headers a fourth cell has index 3 and ends the
    // parse. A shorter row is accepted and simply has no entry for the columns it lacks.
    if (rowNumber == 1) {
      headers.push_back(std::move(value));
    } else if (column >= headers.size()) {
      out.error = "row " + std::to_string(rowNumber) + " has more cells than the header's " +
                  std::to_string(headers.size());
      return out;
    } else {
      row.emplace(headers[column], std::move(value));
    }
    ++column;
    if (c == '\n') {
      if (rowNumber > 1) table.push_back(std::move(row));
      // A moved-from map has no promised content, so it is emptied before the next row fills it.
      row.clear();
      column = 0;
      ++rowNumber;
    }
  }
  // Line breaks inside quotes do not raise the row number, so the row named is the one in which
  // the unclosed quote began.
  if (inQuotes) {
    out.error = "row " + std::to_string(rowNumber) + " opens a quote that is never closed";
    return out;
  }
  out.table = std::move(table);
  return out;
}

CsvTable CSVOnlineReader::Read(std::string_view text) {
  const std::vector<std::string_view> lines = SplitAt(text, "\r\n");
  CsvTable table;
  if (lines.size() <= 1) return table;
  std::vector<std::string> headers;
  for (std::string_view name : SplitAt(lines[0], ",")) headers.push_back(TrimOf(name, TRIM_CHARS));
  for (size_t j = 1; j < lines.size(); ++j) {
    const std::vector<std::string_view> cells = SplitAt(lines[j], ",");
    if (cells.empty() || cells[0].empty()) continue;
    CsvRow row;
    // Cells beyond the last header are dropped here, not refused as in ReadNew: under "a,b" the
    // line "1,2,3" keeps 1 and 2.
    for (size_t k = 0; k < cells.size() && k < headers.size(); ++k) row.insert_or_assign(headers[k], std::string(cells[k]));
    table.push_back(std::move(row));
  }
  return table;
}

CsvTable CSVOnlineReader::Read(engine::Resources& resources, std::string_view name) {
  const std::string* text = resources.LoadText(name);
  if (!text) {
    engine::Log::Info("[ReadData] Read data null");
    return {};
  }
  return Read(*text);
}

std::optional<std::string> CSVOnlineReader::SheetUrl(std::string_view baseAddress, std::string_view docId, int gid) {
  const std::string scheme = net::UrlScheme(baseAddress);
  // The empty test must come before back(), which is undefined on an empty view.
  if ((scheme != "http" && scheme != "https") || baseAddress.empty() || baseAddress.back() != '/') return std::nullopt;
  if (!IsDocId(docId) || gid < 0) return std::nullopt;
  const std::string id = net::EscapeDataString(docId);
  return std::string(baseAddress) + "spreadsheets/d/" + id + "/export?format=csv&id=" + id +
         "&gid=" + std::to_string(gid);
}

SheetAnswer CSVOnlineReader::AnswerOf(const net::HttpResponse& response) {
  SheetAnswer answer;
  switch (response.result) {
    case net::HttpResult::kSuccess:
      break;
    // Here the server did answer, so its status is the useful detail; the other failures carry the
    // transfer's own error text.
    case net::HttpResult::kProtocolError:
      answer.error = "the sheet service answered " + std::to_string(response.statusCode);
      return answer;
    default:
      answer.error = "the sheet could not be downloaded: " + response.error;
      return answer;
  }
  if (response.statusCode < 200 || response.statusCode > 299) {
    answer.error = "the sheet service answered " + std::to_string(response.statusCode);
    return answer;
  }
  // This must come before parsing, since ReadNew could take the lines of a page for a header and
  // rows.
  if (IsWebPage(response.body)) {
    answer.error = "the sheet service sent a web page, not CSV (is the sheet shared for reading?)";
    return answer;
  }
  CsvParse parse = ReadNew(response.body);
  if (!parse.table) {
    answer.error = "the sheet is not a table: " + parse.error;
    return answer;
  }
  answer.table = std::move(parse.table);
  return answer;
}

std::shared_ptr<net::HttpTransfer> CSVOnlineReader::ReadGSheet(engine::Engine& engine, std::string_view docId, int gid,
                                                               SheetDone done, const SheetRequest& request) {
  const std::optional<std::string> url = SheetUrl(request.baseAddress, docId, gid);
  if (!url) {
    SheetAnswer refused;
    refused.error = "no sheet address for document \"" + std::string(docId) + "\" and sheet " + std::to_string(gid);
    // The refusal is posted, not called directly, so `done` does not run inside this call and the
    // caller can finish its own setup first, just as with a real download.
    engine.scheduler().Post([done = std::move(done), refused = std::move(refused)]() mutable {
      if (done) done(std::move(refused));
    });
    return nullptr;
  }
  net::HttpOptions options;
  options.timeoutSeconds = request.timeoutSeconds;
  // Connecting is part of the whole download, so its limit is lowered to the request's when that
  // is shorter.
  options.connectTimeoutSeconds = std::min(options.connectTimeoutSeconds, request.timeoutSeconds);
  return net::HttpClient::Of(engine).Get(
      *url,
      [done = std::move(done)](const net::HttpResponse& response) {
        if (done) done(AnswerOf(response));
      },
      options);
}

}  // namespace devtools
