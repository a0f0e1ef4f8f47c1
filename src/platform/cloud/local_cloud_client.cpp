#include "platform/cloud/local_cloud_client.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace cloud {
namespace {

namespace fs = std::filesystem;

struct ClientSlot {
  explicit ClientSlot(engine::Engine&) {}
  std::unique_ptr<CloudClient> client;
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " player_id TEXT PRIMARY KEY NOT NULL,"
    " custom_id TEXT NOT NULL UNIQUE,"
    " created_ms INTEGER NOT NULL,"
    " data_version INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS user_data ("
    " player_id TEXT NOT NULL,"
    " key TEXT NOT NULL,"
    " value TEXT NOT NULL,"
    " permission INTEGER NOT NULL,"
    " updated_ms INTEGER NOT NULL,"
    " PRIMARY KEY (player_id, key)) WITHOUT ROWID;"
    // `seq` orders equal values by who reached them first.
    "CREATE TABLE IF NOT EXISTS statistics ("
    " player_id TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " value INTEGER NOT NULL,"
    " seq INTEGER NOT NULL,"
    " PRIMARY KEY (player_id, name)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS display_names ("
    " player_id TEXT PRIMARY KEY NOT NULL,"
    " name TEXT NOT NULL) WITHOUT ROWID;";

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

CloudError Error(ErrorCode code, std::string message) { return CloudError{code, std::move(message)}; }

// One prepared statement; every value goes in through a bound parameter.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  Statement& Bind(int index, std::string_view text) {
    ok_ = ok_ && sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
                     SQLITE_OK;
    return *this;
  }
  Statement& Bind(int index, int64_t value) {
    ok_ = ok_ && sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return ok_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool ok_ = false;
};

std::string NewPlayerId() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789ABCDEF";
  uint64_t bits = generator();
  std::string id(16, '0');
  for (char& c : id) {
    c = kHex[bits & 0xf];
    bits >>= 4;
  }
  return id;
}

bool AnyExists(const std::string& base) {
  std::error_code ec;
  return fs::exists(base, ec) || fs::exists(base + "-journal", ec) || fs::exists(base + "-wal", ec);
}

// Renames an unreadable store (with a journal SQLite would replay into the
// fresh one) to "<file>.unreadable", or "-2", "-3", ... when an earlier copy
// holds that name: every copy is kept.
std::optional<std::string> MoveAside(const std::string& file, std::string& problem) {
  const std::string base = file + ".unreadable";
  std::string target = base;
  for (int n = 2; AnyExists(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    problem = "rename to " + target + ": " + ec.message();
    return std::nullopt;
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::string from = file + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, target + suffix, ec);
    if (ec && !fs::remove(from, ec)) {
      problem = "move or remove " + from + ": " + ec.message();
      return std::nullopt;
    }
  }
  return target;
}

}  // namespace

std::string_view ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::kUnknown: return "Unknown";
    case ErrorCode::kConnectionError: return "ConnectionError";
    case ErrorCode::kServiceUnavailable: return "ServiceUnavailable";
    case ErrorCode::kInvalidParams: return "InvalidParams";
    case ErrorCode::kAccountNotFound: return "AccountNotFound";
    case ErrorCode::kNotLoggedIn: return "NotLoggedIn";
    case ErrorCode::kDataTooLarge: return "DataTooLarge";
    case ErrorCode::kStorageError: return "StorageError";
  }
  return "?";
}

std::string_view UserDataPermissionName(UserDataPermission permission) {
  return permission == UserDataPermission::kPublic ? "Public" : "Private";
}

CloudClient& CloudClient::Of(engine::Engine& engine) {
  ClientSlot& slot = engine.Extension<ClientSlot>();
  if (!slot.client) slot.client = std::make_unique<LocalCloudClient>(engine);
  return *slot.client;
}

void CloudClient::Install(engine::Engine& engine, std::unique_ptr<CloudClient> client) {
  engine.Extension<ClientSlot>().client = std::move(client);
}

class LocalCloudClient::Database {
 public:
  // The store at `path` (":memory:" for none). A file SQLite finds damaged
  // or not a database is moved aside, under a name no earlier copy holds,
  // and a fresh one started; when it cannot be moved, nothing is started over
  // it.
  static std::unique_ptr<Database> Open(const std::string& path, std::string& error) {
    auto db = std::make_unique<Database>();
    int rc = db->Connect(path);
    const int primary = rc & 0xff;
    if ((primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) && path != ":memory:") {
      db->Close();
      std::string problem;
      const std::optional<std::string> aside = MoveAside(path, problem);
      if (!aside) {
        engine::Log::Error(engine::Log::Line("Cloud: ", path, " is not a database and cannot be moved aside (",
                                             problem, "); the backend store is not used"));
        error = "the store is unreadable and cannot be moved aside";
        return nullptr;
      }
      engine::Log::Warning(engine::Log::Line("Cloud: ", path, " is not a database; moved to ", *aside));
      rc = db->Connect(path);
    }
    if (rc != SQLITE_OK) {
      error = db->db_ ? sqlite3_errmsg(db->db_) : sqlite3_errstr(rc);
      return nullptr;
    }
    return db;
  }

  ~Database() { Close(); }

  std::optional<CloudError> Login(const LoginWithCustomIdRequest& request, LoginResult& result) {
    Statement find(db_, "SELECT player_id FROM players WHERE custom_id = ?1");
    find.Bind(1, request.customId);
    const int rc = find.Step();
    if (rc == SQLITE_ROW) {
      result = {find.Text(0), false};
      return std::nullopt;
    }
    if (rc != SQLITE_DONE) return StorageError();
    if (!request.createAccount) return Error(ErrorCode::kAccountNotFound, "No account has this custom id");
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::string id = NewPlayerId();
      Statement insert(db_, "INSERT OR IGNORE INTO players (player_id, custom_id, created_ms) VALUES (?1, ?2, ?3)");
      insert.Bind(1, id).Bind(2, request.customId).Bind(3, NowMs());
      if (insert.Step() != SQLITE_DONE) return StorageError();
      if (sqlite3_changes(db_) == 1) {
        result = {id, true};
        return std::nullopt;
      }
    }
    return Error(ErrorCode::kStorageError, "Cannot make a new player id");
  }

  std::optional<CloudError> Update(const std::string& playerId, const UpdateUserDataRequest& request,
                                   uint32_t& version) {
    if (!Exec("BEGIN IMMEDIATE")) return StorageError();
    auto fail = [&]() {
      CloudError error = StorageError();
      Exec("ROLLBACK");
      return error;
    };
    const int64_t now = NowMs();
    for (const auto& [key, value] : request.data) {
      Statement upsert(db_,
                       "INSERT INTO user_data (player_id, key, value, permission, updated_ms) "
                       "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (player_id, key) DO UPDATE SET "
                       "value = excluded.value, permission = excluded.permission, updated_ms = excluded.updated_ms");
      upsert.Bind(1, playerId).Bind(2, key).Bind(3, value).Bind(4, static_cast<int64_t>(request.permission)).Bind(5, now);
      if (upsert.Step() != SQLITE_DONE) return fail();
    }
    for (const std::string& key : request.keysToRemove) {
      Statement remove(db_, "DELETE FROM user_data WHERE player_id = ?1 AND key = ?2");
      remove.Bind(1, playerId).Bind(2, key);
      if (remove.Step() != SQLITE_DONE) return fail();
    }
    Statement bump(db_, "UPDATE players SET data_version = data_version + 1 WHERE player_id = ?1 RETURNING data_version");
    bump.Bind(1, playerId);
    if (bump.Step() != SQLITE_ROW) return fail();
    version = static_cast<uint32_t>(bump.Int(0));
    if (bump.Step() != SQLITE_DONE) return fail();
    if (!Exec("COMMIT")) return fail();
    return std::nullopt;
  }

  std::optional<CloudError> SetStatistics(const std::string& playerId, const std::vector<StatisticUpdate>& updates) {
    if (!Exec("BEGIN IMMEDIATE")) return StorageError();
    for (const StatisticUpdate& update : updates) {
      Statement upsert(db_,
                       "INSERT INTO statistics (player_id, name, value, seq) VALUES (?1, ?2, ?3, "
                       "(SELECT IFNULL(MAX(seq), 0) + 1 FROM statistics)) ON CONFLICT (player_id, name) DO UPDATE SET "
                       "seq = CASE WHEN value = excluded.value THEN seq ELSE excluded.seq END, value = excluded.value");
      upsert.Bind(1, playerId).Bind(2, update.statisticName).Bind(3, static_cast<int64_t>(update.value));
      if (upsert.Step() != SQLITE_DONE) {
        CloudError error = StorageError();
        Exec("ROLLBACK");
        return error;
      }
    }
    if (!Exec("COMMIT")) {
      CloudError error = StorageError();
      Exec("ROLLBACK");
      return error;
    }
    return std::nullopt;
  }

  std::optional<CloudError> Around(const GetLeaderboardAroundPlayerRequest& request, const std::string& playerId,
                                   GetLeaderboardResult& result) {
    Statement rows(db_,
                   "SELECT s.player_id, IFNULL(d.name, ''), s.value FROM statistics s "
                   "LEFT JOIN display_names d ON d.player_id = s.player_id "
                   "WHERE s.name = ?1 ORDER BY s.value DESC, s.seq ASC");
    rows.Bind(1, request.statisticName);
    std::vector<PlayerLeaderboardEntry> board;
    int step;
    while ((step = rows.Step()) == SQLITE_ROW) {
      board.push_back({rows.Text(0), rows.Text(1), static_cast<int>(board.size()), static_cast<int32_t>(rows.Int(2))});
    }
    if (step != SQLITE_DONE) return StorageError();
    const auto own = std::find_if(board.begin(), board.end(),
                                  [&](const PlayerLeaderboardEntry& entry) { return entry.playFabId == playerId; });
    if (own == board.end()) return std::nullopt;
    const int total = static_cast<int>(board.size());
    const int count = std::min(request.maxResultsCount, total);
    const int start = std::clamp(own->position - request.maxResultsCount / 2, 0, total - count);
    result.leaderboard.assign(board.begin() + start, board.begin() + start + count);
    return std::nullopt;
  }

  std::optional<CloudError> Page(const GetLeaderboardRequest& request, GetLeaderboardResult& result) {
    Statement rows(db_,
                   "SELECT s.player_id, IFNULL(d.name, ''), s.value FROM statistics s "
                   "LEFT JOIN display_names d ON d.player_id = s.player_id "
                   "WHERE s.name = ?1 ORDER BY s.value DESC, s.seq ASC LIMIT ?2 OFFSET ?3");
    rows.Bind(1, request.statisticName)
        .Bind(2, static_cast<int64_t>(request.maxResultsCount))
        .Bind(3, static_cast<int64_t>(request.startPosition));
    int step;
    while ((step = rows.Step()) == SQLITE_ROW) {
      const int position = request.startPosition + static_cast<int>(result.leaderboard.size());
      result.leaderboard.push_back({rows.Text(0), rows.Text(1), position, static_cast<int32_t>(rows.Int(2))});
    }
    if (step != SQLITE_DONE) return StorageError();
    return std::nullopt;
  }

  std::optional<CloudError> SetDisplayName(const std::string& playerId, const std::string& name) {
    Statement upsert(db_,
                     "INSERT INTO display_names (player_id, name) VALUES (?1, ?2) "
                     "ON CONFLICT (player_id) DO UPDATE SET name = excluded.name");
    upsert.Bind(1, playerId).Bind(2, name);
    if (upsert.Step() != SQLITE_DONE) return StorageError();
    return std::nullopt;
  }

  std::optional<CloudError> Read(const std::string& playerId, bool own, const std::vector<std::string>& keys,
                                 GetUserDataResult& result) {
    Statement player(db_, "SELECT data_version FROM players WHERE player_id = ?1");
    player.Bind(1, playerId);
    const int rc = player.Step();
    if (rc == SQLITE_DONE) return Error(ErrorCode::kAccountNotFound, "No such player");
    if (rc != SQLITE_ROW) return StorageError();
    result.dataVersion = static_cast<uint32_t>(player.Int(0));

    auto take = [&](Statement& rows) -> bool {
      int step;
      while ((step = rows.Step()) == SQLITE_ROW) {
        const auto permission = rows.Int(2) == 1 ? UserDataPermission::kPublic : UserDataPermission::kPrivate;
        if (!own && permission != UserDataPermission::kPublic) continue;
        result.data[rows.Text(0)] = UserDataRecord{
            rows.Text(1), permission,
            std::chrono::system_clock::time_point(std::chrono::milliseconds(rows.Int(3)))};
      }
      return step == SQLITE_DONE;
    };
    if (keys.empty()) {
      Statement rows(db_, "SELECT key, value, permission, updated_ms FROM user_data WHERE player_id = ?1");
      rows.Bind(1, playerId);
      if (!take(rows)) return StorageError();
      return std::nullopt;
    }
    for (const std::string& key : keys) {
      Statement rows(db_, "SELECT key, value, permission, updated_ms FROM user_data WHERE player_id = ?1 AND key = ?2");
      rows.Bind(1, playerId).Bind(2, key);
      if (!take(rows)) return StorageError();
    }
    return std::nullopt;
  }

 private:
  int Connect(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Two game windows on one machine may share the folder.
    sqlite3_busy_timeout(db_, 2000);
    return sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  }
  void Close() {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  // Constant statements with no values in them.
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  CloudError StorageError() const { return Error(ErrorCode::kStorageError, sqlite3_errmsg(db_)); }

  sqlite3* db_ = nullptr;
};

LocalCloudClient::LocalCloudClient(engine::Engine& engine) : engine_(engine), replies_(engine.scheduler()) {}

LocalCloudClient::~LocalCloudClient() = default;

LocalCloudClient& LocalCloudClient::InstallOn(engine::Engine& engine) {
  auto client = std::make_unique<LocalCloudClient>(engine);
  LocalCloudClient& ref = *client;
  Install(engine, std::move(client));
  return ref;
}

std::optional<CloudError> LocalCloudClient::CallError() {
  if (auto failure = knobs_.TakeNextFailure()) {
    return CloudError{static_cast<ErrorCode>(failure->code), failure->message};
  }
  if (knobs_.offline() || !device::Device::Of(engine_).isOnline()) {
    return Error(ErrorCode::kConnectionError, "The backend cannot be reached");
  }
  return std::nullopt;
}

LocalCloudClient::Database* LocalCloudClient::Db(CloudError& error) {
  if (!db_) {
    const fs::path folder = device::Device::Of(engine_).persistentDataPath();
    const std::string path = folder.empty() ? std::string(":memory:") : (folder / kDatabaseFile).string();
    std::string why;
    db_ = Database::Open(path, why);
    if (!db_) {
      error = Error(ErrorCode::kStorageError, "Cannot open the backend store: " + why);
      return nullptr;
    }
  }
  return db_.get();
}

void LocalCloudClient::LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                         std::function<void(const LoginResult&)> onSuccess, ErrorCallback onError) {
  replies_.After(knobs_.latency(), [this, request, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
    auto answer = [&]() -> std::optional<CloudError> {
      if (auto error = CallError()) return error;
      if (request.customId.empty() || request.customId.size() > 100) {
        return Error(ErrorCode::kInvalidParams, "A custom id has 1 to 100 characters");
      }
      CloudError error;
      Database* db = Db(error);
      if (!db) return error;
      LoginResult result;
      if (auto failed = db->Login(request, result)) return failed;
      playerId_ = result.playerId;
      if (onSuccess) onSuccess(result);
      return std::nullopt;
    };
    if (auto error = answer(); error && onError) onError(*error);
  });
}

void LocalCloudClient::UpdateUserData(const UpdateUserDataRequest& request,
                                      std::function<void(const UpdateUserDataResult&)> onSuccess,
                                      ErrorCallback onError) {
  replies_.After(knobs_.latency(), [this, request, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
    auto answer = [&]() -> std::optional<CloudError> {
      if (auto error = CallError()) return error;
      if (!isLoggedIn()) return Error(ErrorCode::kNotLoggedIn, "Log in before updating user data");
      const size_t keys = request.data.size() + request.keysToRemove.size();
      if (keys == 0) return Error(ErrorCode::kInvalidParams, "Nothing to update");
      if (keys > kMaxKeysPerUpdate) {
        return Error(ErrorCode::kInvalidParams, "At most " + std::to_string(kMaxKeysPerUpdate) + " keys per update");
      }
      const std::set<std::string> removed(request.keysToRemove.begin(), request.keysToRemove.end());
      for (const auto& [key, value] : request.data) {
        if (key.empty()) return Error(ErrorCode::kInvalidParams, "A key is empty");
        if (removed.count(key)) return Error(ErrorCode::kInvalidParams, "A key is both set and removed");
        if (value.size() > kMaxValueBytes) return Error(ErrorCode::kDataTooLarge, "The value of a key is too large");
      }
      if (removed.count(std::string())) return Error(ErrorCode::kInvalidParams, "A key is empty");
      CloudError error;
      Database* db = Db(error);
      if (!db) return error;
      UpdateUserDataResult result;
      if (auto failed = db->Update(playerId_, request, result.dataVersion)) return failed;
      if (onSuccess) onSuccess(result);
      return std::nullopt;
    };
    if (auto error = answer(); error && onError) onError(*error);
  });
}

void LocalCloudClient::GetUserData(const GetUserDataRequest& request,
                                   std::function<void(const GetUserDataResult&)> onSuccess, ErrorCallback onError) {
  replies_.After(knobs_.latency(), [this, request, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
    auto answer = [&]() -> std::optional<CloudError> {
      if (auto error = CallError()) return error;
      if (!isLoggedIn()) return Error(ErrorCode::kNotLoggedIn, "Log in before reading user data");
      const std::string& whose = request.playerId.empty() ? playerId_ : request.playerId;
      CloudError error;
      Database* db = Db(error);
      if (!db) return error;
      GetUserDataResult result;
      if (auto failed = db->Read(whose, whose == playerId_, request.keys, result)) return failed;
      if (onSuccess) onSuccess(result);
      return std::nullopt;
    };
    if (auto error = answer(); error && onError) onError(*error);
  });
}

void LocalCloudClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                              std::function<void(const UpdatePlayerStatisticsResult&)> onSuccess,
                                              ErrorCallback onError) {
  replies_.After(knobs_.latency(), [this, request, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
    auto answer = [&]() -> std::optional<CloudError> {
      if (auto error = CallError()) return error;
      if (!isLoggedIn()) return Error(ErrorCode::kNotLoggedIn, "Log in before updating statistics");
      if (request.statistics.empty() || request.statistics.size() > kMaxStatisticsPerUpdate) {
        return Error(ErrorCode::kInvalidParams,
                     "One to " + std::to_string(kMaxStatisticsPerUpdate) + " statistics per update");
      }
      for (const StatisticUpdate& update : request.statistics) {
        if (update.statisticName.empty() || update.statisticName.size() > kMaxNameBytes) {
          return Error(ErrorCode::kInvalidParams, "A statistic name has 1 to 100 bytes");
        }
      }
      CloudError error;
      Database* db = Db(error);
      if (!db) return error;
      if (auto failed = db->SetStatistics(playerId_, request.statistics)) return failed;
      if (onSuccess) onSuccess(UpdatePlayerStatisticsResult{});
      return std::nullopt;
    };
    if (auto error = answer(); error && onError) onError(*error);
  });
}

void LocalCloudClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                  std::function<void(const GetLeaderboardResult&)> onSuccess,
                                                  ErrorCallback onError) {
  replies_.After(knobs_.latency(), [this, request, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
    auto answer = [&]() -> std::optional<CloudError> {
      if (auto error = CallError()) return error;
      if (!isLoggedIn()) return Error(ErrorCode::kNotLoggedIn, "Log in before reading leaderboards");
      if (request.statisticName.empty() || request.maxResultsCount < 1 ||
          request.maxResultsCount > kMaxLeaderboardRows) {
        return Error(ErrorCode::kInvalidParams, "A leaderboard read names a statistic and 1 to 100 rows");
      }
      CloudError error;
      Database* db = Db(error);
      if (!db) return error;
      GetLeaderboardResult result;
      const std::string& whose = request.playFabId.empty() ? playerId_ : request.playFabId;
      if (auto failed = db->Around(request, whose, result)) return failed;
      if (onSuccess) onSuccess(result);
      return std::nullopt;
    };
    if (auto error = answer(); error && onError) onError(*error);
  });
}

void LocalCloudClient::GetLeaderboard(const GetLeaderboardRequest& request,
                                      std::function<void(const GetLeaderboardResult&)> onSuccess,
                                      ErrorCallback onError) {
  replies_.After(knobs_.latency(), [this, request, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
    auto answer = [&]() -> std::optional<CloudError> {
      if (auto error = CallError()) return error;
      if (!isLoggedIn()) return Error(ErrorCode::kNotLoggedIn, "Log in before reading leaderboards");
      if (request.statisticName.empty() || request.startPosition < 0 || request.maxResultsCount < 1 ||
          request.maxResultsCount > kMaxLeaderboardRows) {
        return Error(ErrorCode::kInvalidParams, "A leaderboard page names a statistic, a start of 0 or more and 1 to 100 rows");
      }
      CloudError error;
      Database* db = Db(error);
      if (!db) return error;
      GetLeaderboardResult result;
      if (auto failed = db->Page(request, result)) return failed;
      if (onSuccess) onSuccess(result);
      return std::nullopt;
    };
    if (auto error = answer(); error && onError) onError(*error);
  });
}

void LocalCloudClient::UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                                  std::function<void()> onSuccess, ErrorCallback onError) {
  replies_.After(knobs_.latency(), [this, request, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
    auto answer = [&]() -> std::optional<CloudError> {
      if (auto error = CallError()) return error;
      if (!isLoggedIn()) return Error(ErrorCode::kNotLoggedIn, "Log in before naming the player");
      if (request.displayName.empty() || request.displayName.size() > kMaxNameBytes) {
        return Error(ErrorCode::kInvalidParams, "A display name has 1 to 100 bytes");
      }
      CloudError error;
      Database* db = Db(error);
      if (!db) return error;
      if (auto failed = db->SetDisplayName(playerId_, request.displayName)) return failed;
      if (onSuccess) onSuccess();
      return std::nullopt;
    };
    if (auto error = answer(); error && onError) onError(*error);
  });
}

std::string LocalCloudClient::AddPlayer(const std::string& customId, const std::string& displayName) {
  CloudError error;
  Database* db = Db(error);
  if (!db) return {};
  LoginResult result;
  if (db->Login(LoginWithCustomIdRequest{customId, true}, result)) return {};
  if (!displayName.empty() && db->SetDisplayName(result.playerId, displayName)) return {};
  return result.playerId;
}

bool LocalCloudClient::SetStatistic(const std::string& playerId, const std::string& statisticName, int32_t value) {
  CloudError error;
  Database* db = Db(error);
  return db && !db->SetStatistics(playerId, {StatisticUpdate{statisticName, value}});
}

}  // namespace cloud
