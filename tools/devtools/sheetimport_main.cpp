// perchline-sheetimport: reads a designers' sheet (downloaded as CSV from
// the spreadsheet service, or a CSV file) and prints what the developer
// importers make of it as JSON: the campaign reward steps in the reward
// table's form, the level-type lists, or the plain rows.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "devtools/levels/get_type_level.h"
#include "devtools/sheets/csv_online_reader.h"
#include "devtools/sheets/get_data_piece.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/net/http_client.h"

namespace {

// Steps the engine until the download has answered, waiting on the network
// thread rather than spinning while it works.
devtools::SheetAnswer Download(engine::HeadlessApp& app, const std::string& doc, int gid,
                               const devtools::SheetRequest& request) {
  // The callback below writes here through a reference, so this variable has to outlive any call
  // to it. It is also the loop's sign that the download is over.
  std::optional<devtools::SheetAnswer> answer;
  auto transfer = devtools::CSVOnlineReader::ReadGSheet(
      app.engine(), doc, gid, [&answer](devtools::SheetAnswer a) { answer = std::move(a); }, request);
  engine::Scheduler& scheduler = app.engine().scheduler();
  // Five seconds more than the request's own timeout, which leaves the download room to report its
  // timeout itself: 30 seconds there gives 35000 ms here.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(request.timeoutSeconds * 1000) + 5000);
  while (!answer && std::chrono::steady_clock::now() < deadline) {
    // Read before the checks below, so that activity arriving between them and the wait can be
    // told apart from what was already seen.
    const uint64_t seen = scheduler.activity();
    // Sleeps only while work is in flight and nothing is posted; otherwise the engine has to step,
    // as posted work would sit unhandled during a wait.
    if (scheduler.workInFlight() > 0 && !scheduler.hasPosted()) {
      if (!scheduler.AwaitActivity(seen, deadline)) break;
      continue;
    }
    app.Step();
  }
  // Reached by the deadline in the loop condition or by a wait that gave up. The transfer can be
  // null, hence the test before cancelling.
  if (!answer) {
    if (transfer) transfer->Cancel();
    return {std::nullopt, "the download did not answer"};
  }
  return std::move(*answer);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Reads a designers' sheet and prints what the importers make of it."};
  std::string what = "rows";
  std::string doc;
  int gid = 0;
  std::string csv;
  devtools::SheetRequest request;
  cli.add_option("what", what, "rewards (campaign reward steps), level-types, or rows")
      ->check(CLI::IsMember({"rewards", "level-types", "rows"}));
  cli.add_option("--doc", doc, "the spreadsheet's document id");
  cli.add_option("--gid", gid, "the sheet's id")->check(CLI::NonNegativeNumber);
  cli.add_option("--base", request.baseAddress, "the spreadsheet service's address, ending in /");
  cli.add_option("--timeout", request.timeoutSeconds, "seconds allowed for the download")->check(CLI::PositiveNumber);
  cli.add_option("--csv", csv, "read this CSV file instead of downloading")->check(CLI::ExistingFile);
  CLI11_PARSE(cli, argc, argv);
  // True when both are empty and when both are given, so exactly one source passes. --gid alone
  // does not count as a source.
  if (csv.empty() == doc.empty()) {
    std::fprintf(stderr, "give either --doc (with --gid) or --csv\n");
    return 2;
  }

  // Needed for a local CSV as well, because the importers below are components on an engine
  // object.
  engine::HeadlessApp app;
  devtools::SheetAnswer answer;
  if (!csv.empty()) {
    std::ifstream in(csv, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    devtools::CsvParse parse = devtools::CSVOnlineReader::ReadNew(text);
    answer.table = std::move(parse.table);
    // Copied whether or not the parse worked; the test on the table below decides, so an error
    // text alone does not stop the import.
    answer.error = parse.error;
  } else {
    answer = Download(app, doc, gid, request);
  }
  if (!answer.table) {
    std::fprintf(stderr, "%s\n", answer.error.c_str());
    return 1;
  }

  engine::Object* holder = app.engine().CreateObject("Importer");
  if (what == "rewards") {
    auto* importer = holder->AddComponent<devtools::GetDataPiece>();
    importer->LoadRows(*answer.table);
    std::printf("%s\n", importer->ToTableJson().c_str());
  } else if (what == "level-types") {
    auto* scanner = holder->AddComponent<devtools::GetTypeLevel>();
    scanner->LoadRows(*answer.table);
    std::printf("%s\n", scanner->lsLevelType.ToJson().c_str());
  } else {
    // Starting from array() makes a table without rows print as an empty array.
    engine::OrderedJson rows = engine::OrderedJson::array();
    for (const devtools::CsvRow& row : *answer.table) rows.push_back(row);
    std::printf("%s\n", rows.dump(2).c_str());
  }
  return 0;
}
