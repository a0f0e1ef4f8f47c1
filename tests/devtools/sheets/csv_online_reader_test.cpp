// The two CSV parsers over a table of sheets, and the typed record filler.
#include <gtest/gtest.h>

#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "devtools/sheets/csv_online_reader.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/resources.h"
#include "platform/net/http_client.h"
#include "support/log_capture.h"

namespace devtools {

namespace {

// Pins down how sheet text becomes tables and how table rows become typed records. ReadNew is the
// strict, quote-aware parser that reports an error, while Read splits plainly at line ends and
// commas and reports none. Populate and Create then write a row's cells into a record through its
// schema, for which this type serves as the example. AnswerOf and SheetUrl guard the two ends of a
// download: which answers are parsed at all, and which addresses may be formed.
struct Sample {
  int level = 0;
  float rate = 0;
  bool on = false;
  std::string name;
};

}  // namespace

template <>
const RecordSchema<Sample>& SchemaOf<Sample>() {
  // Built on the first call and shared by later ones, so the returned reference stays valid. Each
  // entry ties a column header to a member, whose type decides how the cell is read; columns not
  // listed here have nowhere to go.
  static const RecordSchema<Sample> schema("Sample", {{"level", &Sample::level},
                                                      {"rate", &Sample::rate},
                                                      {"on", &Sample::on},
                                                      {"name", &Sample::name}});
  return schema;
}

namespace {

TEST(CsvOnlineReaderTest, TheSheetParserReadsQuotesAndLineEndsAsTheSheetMeantThem) {
  struct Case {
    const char* name;
    std::string text;
    CsvTable rows;
  };
  // A short row simply lacks its last headers; they are not filled with empty text. A blank row is
  // one empty cell, so it yields only the first header: after a final line break in "a,b" that
  // gives a row with a = "" and no b.
  const std::vector<Case> cases = {
      {"quoted comma", "name,note\nA,\"x, y\"", {{{"name", "A"}, {"note", "x, y"}}}},
      {"quoted line break, and the blank row after a final line break", "a,b\n1,\"one\ntwo\"\n",
       {{{"a", "1"}, {"b", "one\ntwo"}}, {{"a", ""}}}},
      {"doubled quote", "a,b\n\"6\"\" tall\",\"say \"\"hi\"\" now\"", {{{"a", "6\" tall"}, {"b", "say \"hi\" now"}}}},
      {"CR LF", "a,b\r\n1,2\r\n3,4", {{{"a", "1"}, {"b", "2"}}, {{"a", "3"}, {"b", "4"}}}},
      {"short row", "a,b,c\n1,2", {{{"a", "1"}, {"b", "2"}}}},
      {"duplicate header: the first wins", "a,a,b\n1,2,3", {{{"a", "1"}, {"b", "3"}}}},
      {"blank row in the middle", "a,b\n\n1,2", {{{"a", ""}}, {{"a", "1"}, {"b", "2"}}}},
      {"quoted headers, blanks kept", "\"a\", b\n 1 ,2", {{{"a", " 1 "}, {" b", "2"}}}},
      {"header only", "a,b", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvParse parse = CSVOnlineReader::ReadNew(c.text);
    // An absent table means the text was refused, so this stops before the table is dereferenced
    // and prints the parser's reason.
    ASSERT_TRUE(parse.table) << parse.error;
    EXPECT_EQ(*parse.table, c.rows);
  }
}

TEST(CsvOnlineReaderTest, TheSheetParserRefusesARowItCannotPlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Rows are counted from 1 with the header included, so the second data row is row 3. The open
  // quote takes in the rest of the text, "2,3" too, and the error names row 2, where it began.
  for (const Case c : {Case{"a,b\n1,2\n1,2,3", "row 3 has more cells than the header's 2"},
                       Case{"a,b\n1,\"open\n2,3", "row 2 opens a quote that is never closed"}}) {
    SCOPED_TRACE(c.text);
    const CsvParse parse = CSVOnlineReader::ReadNew(c.text);
    EXPECT_FALSE(parse.table);
    EXPECT_EQ(parse.error, c.error);
  }
}

TEST(CsvOnlineReaderTest, TheLineParserSplitsAtEveryLineEndAndComma) {
  struct Case {
    const char* name;
    std::string text;
    CsvTable rows;
  };
  // With quotes as plain characters, the line "x,y",z has three cells, each keeping its quote
  // mark: the first two go to a and b, and z has no header and is dropped. Unlike ReadNew, this
  // parser lets a longer row through and gives a repeated header its last cell.
  const std::vector<Case> cases = {
      {"CR LF leaves empty lines, skipped", "a,b\r\n1,2\r\n3,4\r\n", {{{"a", "1"}, {"b", "2"}}, {{"a", "3"}, {"b", "4"}}}},
      {"quotes are plain characters", "a,b\n\"x,y\",z", {{{"a", "\"x"}, {"b", "y\""}}}},
      {"cells keep their blanks, headers lose only quotes", "\"a\", b\n 1 , 2", {{{"a", " 1 "}, {" b", " 2"}}}},
      {"an empty first cell skips the line", "a,b\n,2\n3,4", {{{"a", "3"}, {"b", "4"}}}},
      {"duplicate header: the later wins", "a,a\n1,2", {{{"a", "2"}}}},
      {"short and long rows", "a,b\n1\n1,2,3", {{{"a", "1"}}, {{"a", "1"}, {"b", "2"}}}},
      {"one line is no table", "a,b", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CSVOnlineReader::Read(c.text), c.rows);
  }
}

TEST(CsvOnlineReaderTest, AMissingResourceIsAnEmptyTableAndALine) {
  engine::HeadlessApp app;
  test_support::LogCapture log;
  EXPECT_TRUE(CSVOnlineReader::Read(app.engine().resources(), "tables/NoSuchSheet").empty());
  EXPECT_TRUE(log.Has("[ReadData] Read data null"));
  app.engine().resources().SetText("tables/Sheet", "a,b\n1,2");
  // The parentheses around the expected table are needed: the preprocessor would otherwise split
  // the macro's arguments at the commas inside the braces.
  EXPECT_EQ(CSVOnlineReader::Read(app.engine().resources(), "tables/Sheet"), (CsvTable{{{"a", "1"}, {"b", "2"}}}));
}

// A locale whose decimal mark is a comma, for the whole process while it lives.
class CommaLocale {
 public:
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
  };
  // Setting the global locale returns the one it replaces, which is kept for the destructor to
  // restore. The new locale owns the facet, so nothing here deletes it.
  CommaLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new Comma))) {}
  ~CommaLocale() { std::locale::global(previous_); }

 private:
  std::locale previous_;
};

TEST(CsvOnlineReaderTest, TheFillerWritesOnlyTheSchemasFieldsTypedWhateverTheLocale) {
  // Lives to the end of the test, so each conversion below, in both directions, runs while the
  // process's decimal mark is a comma.
  const CommaLocale comma;
  test_support::LogCapture log;
  Sample sample;
  sample.level = 3;
  // Blanks around a number are ignored, as " 1.5 " shows, but a text field keeps them. A cell that
  // cannot be read is logged with its record and field name, and the cells after it are still
  // written.
  CSVOnlineReader::Populate(sample, {{"level", "x7"},
                                     {"rate", " 1.5 "},
                                     {"on", "True"},
                                     {"name", " Kestrel "},
                                     {"speedMove", "9"},
                                     {"extend_data", "a note"}});
  EXPECT_EQ(sample.level, 3) << "a cell that is no number leaves its field";
  EXPECT_FLOAT_EQ(sample.rate, 1.5f);
  EXPECT_TRUE(sample.on);
  EXPECT_EQ(sample.name, " Kestrel ");
  EXPECT_TRUE(log.Has("Sample"));
  EXPECT_TRUE(log.Has("Sample.level: \"x7\" is not a value of its type", engine::Log::Level::kError));
  // The extend_data cell has no field in the schema; its text goes to the log, where it is the
  // last line written.
  EXPECT_EQ(log.lines().back(), "a note");

  // Starts from a default record, so the refused "1,5" leaves rate at its initial 0 and is not cut
  // short to 1.
  const Sample made = CSVOnlineReader::Create<Sample>({{"level", "12"}, {"rate", "1,5"}});
  EXPECT_EQ(made.level, 12);
  EXPECT_EQ(made.rate, 0) << "a comma is no decimal mark in a sheet";

  EXPECT_FALSE(CSVOnlineReader::SetFieldValue(sample, "speedMove", "9"));
  EXPECT_EQ(CSVOnlineReader::GetFieldValue(sample, "speedMove"), std::nullopt);
  EXPECT_TRUE(CSVOnlineReader::SetFieldValue(sample, "level", "-4"));
  EXPECT_EQ(CSVOnlineReader::GetFieldValue(sample, "level"), "-4");
  // Written back with a point despite the comma locale, so the text can be read again as a sheet
  // cell.
  EXPECT_EQ(CSVOnlineReader::GetFieldValue(sample, "rate"), "1.5");
}

TEST(CsvOnlineReaderTest, OnlyAGoodAnswerOfTheServiceIsParsed) {
  struct Case {
    const char* name;
    net::HttpResponse response;
    std::string error;
  };
  const auto response = [](net::HttpResult result, long status, std::string body, std::string error = {}) {
    net::HttpResponse r;
    r.result = result;
    r.statusCode = status;
    r.body = std::move(body);
    r.error = std::move(error);
    return r;
  };
  // The failed answers with a status of 404 or 0 carry bodies that would parse as tables. Their
  // refusal shows that result and status are judged before the body. The sign-in page has leading
  // blanks, which must not hide that it is HTML.
  const std::vector<Case> cases = {
      {"error status", response(net::HttpResult::kProtocolError, 404, "a,b\n1,2"), "the sheet service answered 404"},
      {"no answer", response(net::HttpResult::kConnectionError, 0, "a,b\n1", "Timeout was reached"),
       "the sheet could not be downloaded: Timeout was reached"},
      {"a sign-in page with a success status", response(net::HttpResult::kSuccess, 200, "\n <!DOCTYPE html><html>"),
       "the sheet service sent a web page, not CSV (is the sheet shared for reading?)"},
      {"a success without a 2xx status", response(net::HttpResult::kSuccess, 0, "a,b\n1,2"),
       "the sheet service answered 0"},
      {"a table that does not parse", response(net::HttpResult::kSuccess, 200, "a\n1,2"),
       "the sheet is not a table: row 2 has more cells than the header's 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SheetAnswer answer = CSVOnlineReader::AnswerOf(c.response);
    EXPECT_FALSE(answer.table);
    EXPECT_EQ(answer.error, c.error);
  }
  const SheetAnswer good = CSVOnlineReader::AnswerOf(response(net::HttpResult::kSuccess, 200, "a,b\r\n1,2"));
  ASSERT_TRUE(good.table);
  EXPECT_EQ(*good.table, (CsvTable{{{"a", "1"}, {"b", "2"}}}));
}

TEST(CsvOnlineReaderTest, TheSheetAddressTakesOnlyAPlainDocumentIdAndSheet) {
  // The document id appears twice, in the path and in the query, so characters such as a slash, a
  // question mark or an ampersand could change either; ids containing them give no address.
  EXPECT_EQ(CSVOnlineReader::SheetUrl("https://docs.google.com/", "1AbC-d_9", 42),
            "https://docs.google.com/spreadsheets/d/1AbC-d_9/export?format=csv&id=1AbC-d_9&gid=42");
  for (const char* doc : {"", "../x", "a/b", "a?b", "a&gid=1", "a b"}) {
    EXPECT_EQ(CSVOnlineReader::SheetUrl("https://docs.google.com/", doc, 0), std::nullopt) << doc;
  }
  // A negative sheet number, a scheme that is not the web's, and a base without its final slash
  // are refused too. The path is appended directly to the base, so that slash has to be there.
  EXPECT_EQ(CSVOnlineReader::SheetUrl("https://docs.google.com/", "abc", -1), std::nullopt);
  EXPECT_EQ(CSVOnlineReader::SheetUrl("file:///etc/", "abc", 0), std::nullopt);
  EXPECT_EQ(CSVOnlineReader::SheetUrl("https://docs.google.com", "abc", 0), std::nullopt);
}

}  // namespace
}  // namespace devtools
