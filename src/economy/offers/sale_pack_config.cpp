/*
 * Turns the text dates of a sale record into date-times. Split cuts a text into date numbers,
 * optional time numbers and an AM/PM mark; ParseLenientDate settles the order of the date fields
 * and the 24-hour value and passes them to TryFromCivil. ParseDates fills start_date and end_date
 * this way, so it has to run before they are read.
 */
#include "economy/offers/sale_pack_config.h"

#include <cctype>
#include <vector>

namespace economy {
namespace {

// Splits "2022/11/15 08:30:00 PM" into its numbers and a trailing AM/PM.
struct DateParts {
  std::vector<int> date;
  std::vector<int> time;
  std::string meridiem;
};

// A value of -1 means no digit read since the last separator, so empty fields fail: "2022//15" and
// "2022/11/" are both refused. The limit of four digits keeps the int from overflowing. On
// failure, out may already hold the numbers read so far.
bool ReadNumbers(std::string_view text, char separator1, char separator2, std::vector<int>& out) {
  int value = -1;
  int digits = 0;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (++digits > 4) return false;
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else if (c == separator1 || c == separator2) {
      if (value < 0) return false;
      out.push_back(value);
      value = -1;
      digits = 0;
    } else {
      return false;
    }
  }
  if (value < 0) return false;
  out.push_back(value);
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::optional<DateParts> Split(std::string_view text) {
  text = Trim(text);
  DateParts parts;
  // Either a space or a T ends the date, so "2022-11-15T20:30" splits like "2022/11/15 20:30".
  // With neither, the whole text is the date and the time stays empty.
  const size_t gap = text.find_first_of(" T");
  const std::string_view date = text.substr(0, gap);
  if (!ReadNumbers(date, '/', '-', parts.date) || parts.date.size() != 3) return std::nullopt;
  if (gap == std::string_view::npos) return parts;
  std::string_view rest = Trim(text.substr(gap + 1));
  if (rest.size() >= 2) {
    // Only the last two characters are compared, in upper case, so "08:30pm" works without a space
    // before the mark.
    std::string tail(rest.substr(rest.size() - 2));
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (tail == "AM" || tail == "PM") {
      parts.meridiem = tail;
      rest = Trim(rest.substr(0, rest.size() - 2));
    }
  }
  if (!ReadNumbers(rest, ':', ':', parts.time) || parts.time.size() < 2 || parts.time.size() > 3) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<device::DateTime> ParseLenientDate(std::string_view text) {
  const std::optional<DateParts> parts = Split(text);
  if (!parts) return std::nullopt;
  int year = 0, month = 0, day = 0;
  // A first number above 31 can be neither a day nor a month, so it is the year: 2022/11/15 reads
  // as year, month, day. Otherwise the order is month, day, year, as in 11/15/2022.
  if (parts->date[0] > 31) {
    year = parts->date[0];
    month = parts->date[1];
    day = parts->date[2];
  } else {
    month = parts->date[0];
    day = parts->date[1];
    year = parts->date[2];
  }
  int hour = 0, minute = 0, second = 0;
  if (!parts->time.empty()) {
    hour = parts->time[0];
    minute = parts->time[1];
    second = parts->time.size() > 2 ? parts->time[2] : 0;
  }
  if (!parts->meridiem.empty()) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the half-day is added: 12 AM gives 0, 12 PM gives 12
    // and 8 PM gives 20.
    hour = hour % 12 + (parts->meridiem == "PM" ? 12 : 0);
  }
  return device::DateTime::TryFromCivil(year, month, day, hour, minute, second);
}

bool SalePackConfig::ParseDates() {
  const std::optional<device::DateTime> start = ParseLenientDate(str_start_date);
  const std::optional<device::DateTime> end = ParseLenientDate(str_end_date);
  // An unreadable date becomes MinValue, so both fields are set whatever the result, and one bad
  // text does not stop the other date from being stored.
  start_date = start.value_or(device::DateTime::MinValue());
  end_date = end.value_or(device::DateTime::MinValue());
  return start && end;
}

}  // namespace economy
