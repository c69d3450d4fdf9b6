// The SQLite settings backend.
//
// Sections: error messages - statements - side files - opening - the backend - snapshots.
//
// Layout: a table `settings(key TEXT PRIMARY KEY, value)`, a log `changes(seq INTEGER PRIMARY
// KEY, batch BLOB)` and our application id in the header. The value column has no declared
// type, so SQLite keeps each value in the storage class it was written with (INTEGER, REAL,
// TEXT) and that class is the value's type. Floats are stored as doubles, which holds every
// float exactly. SQLite stores a NaN as NULL, so NULL reads back as a NaN float.
//
// Every commit appends one row to the log, holding all the changes of that commit (see
// ChangeBatch.h). Rows only ever land at the end of the log, so a commit writes one page, the
// log's last (two when that one is full), however many keys it sets and wherever they sit in
// the table: a purchase of four keys costs about what one key costs. The table holds what was
// folded in; the log, read in order on top of it, holds everything since. Checkpoint() folds the
// oldest rows into the table in small transactions (each applies a run of rows and deletes them
// together, so a kill leaves a run either still in the log or wholly in the table), and closing
// folds the rest. A file made before the log existed has only the table; it gets an empty log at
// its first open.
//
// Reads are served from an in-memory copy loaded at open, so they never touch the disk and
// never fail; each write goes to the file first, then to the copy. The connection holds the
// file's lock exclusively while it is open, so that the copy cannot go stale.
//
// Durability: the file runs in WAL mode with synchronous=NORMAL. A write outside a scope is one
// autocommit append; inside a scope the writes stay in the copy and the outermost commit
// appends them as one row, so a kill before that leaves none of the scope's writes. When a
// commit returns, its frames are in the WAL file through write(), i.e. in the kernel's page
// cache, which a killed process cannot lose; the next open replays the WAL. NORMAL skips the
// fsync per commit (milliseconds each on real disks); after a power cut the newest commits may
// roll back but the database stays consistent. FULL would fsync every write for that last case
// only.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Engine/Debug.h"
#include "Platform/Storage/ChangeBatch.h"
#include "Platform/Storage/MemorySettings.h"
#include "Platform/Storage/SqliteSettings.h"

namespace ff {
namespace {

// How long opening waits for another connection's lock before giving up, and how long a write
// waits later on. Short: this runs on the main thread.
constexpr int kBusyTimeoutMs = 250;

// ---------------------------------------------------------------------------------------------
// Error messages

std::string Describe(const std::string& path, int rc, std::string_view detail) {
    std::string message = "Settings file '" + path + "' ";
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            message +=
                "is locked by another program (is a second copy of the game running?). Close "
                "that program and start the game again.";
            break;
        case SQLITE_READONLY:
            message += "is read-only. Make the file and its folder writable by this user.";
            break;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            message +=
                "is damaged or is not a settings database. It was left untouched; move it aside "
                "(or restore a backup) to start with fresh settings.";
            break;
        case SQLITE_FULL:
            message += "cannot grow: the disk is full. Free some space.";
            break;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_IOERR:
            message +=
                "cannot be opened or written. Check that its folder exists and that the file "
                "and the folder are writable by this user.";
            break;
        default:
            message += "cannot be used.";
            break;
    }
    message += " (SQLite: ";
    message += detail.empty() ? std::string_view(sqlite3_errstr(rc)) : detail;
    message += ")";
    return message;
}

// ---------------------------------------------------------------------------------------------
// Statements

// A prepared statement kept for the life of the connection; `Use` resets it when done.
class Statement {
  public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    int Prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets and unbinds on scope exit, so that no statement holds a lock between calls.
class Use {
  public:
    explicit Use(const Statement& statement) : stmt_(statement.get()) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    sqlite3_stmt* operator*() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_;
};

// Runs SQL whose rows are ignored except the first column of the first row, which goes to
// `result` as text.
int Exec(sqlite3* db, const char* sql, std::string* result = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (result && first) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *result = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string_view();
}

std::string_view ColumnBlob(sqlite3_stmt* stmt, int column) {
    const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return bytes ? std::string_view(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                 : std::string_view();
}

// Copies every row of the table into `into`; returns an SQLite result code.
int CopyTable(sqlite3* db, ISettingsBackend& into) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key(ColumnText(stmt, 0));
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER:
                into.SetInt(key, sqlite3_column_int(stmt, 1));
                break;
            case SQLITE_FLOAT:
                into.SetFloat(key, static_cast<float>(sqlite3_column_double(stmt, 1)));
                break;
            case SQLITE_NULL:
                into.SetFloat(key, std::numeric_limits<float>::quiet_NaN());
                break;
            case SQLITE_TEXT:
                into.SetString(key, ColumnText(stmt, 1));
                break;
            default:
                break;  // blobs are never written by us
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool HasChangeLog(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = 'changes'", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

// Every value the file holds: the table, then the log's rows in order on top of it.
// SQLITE_CORRUPT, after copying what came before it, for a log row we did not write.
int LoadValues(sqlite3* db, ISettingsBackend& into, std::string* detail) {
    if (int rc = CopyTable(db, into)) return rc;
    if (!HasChangeLog(db)) return SQLITE_OK;  // a file from before the log
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "SELECT seq, batch FROM changes ORDER BY seq", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!ApplyChanges(ColumnBlob(stmt, 1), into)) {
            if (detail)
                *detail = "change log row " + std::to_string(sqlite3_column_int64(stmt, 0)) +
                          " is damaged";
            rc = SQLITE_CORRUPT;
            break;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// ---------------------------------------------------------------------------------------------
// Side files

// Reading a WAL database creates its -wal and -shm files. A refused file gets its folder back
// as it was: the side files that this attempt created are removed once the connection is
// closed. A -wal that holds frames is kept, since it could only be someone else's data.
class SideFiles {
  public:
    explicit SideFiles(const std::string& path) : path_(path) {
        for (size_t i = 0; i < kSuffixes.size(); ++i) {
            std::error_code error;
            existed_[i] = std::filesystem::exists(path_ + kSuffixes[i], error);
        }
    }

    void RemoveCreated() const {
        for (size_t i = 0; i < kSuffixes.size(); ++i) {
            if (existed_[i]) continue;
            std::string file = path_ + kSuffixes[i];
            std::error_code error;
            if (i == 0 && std::filesystem::file_size(file, error) != 0) continue;
            std::filesystem::remove(file, error);
        }
    }

  private:
    static constexpr std::array<const char*, 2> kSuffixes = {"-wal", "-shm"};
    std::string path_;
    std::array<bool, 2> existed_{};
};

// What lies at the path and beside it must be a regular file or nothing: SQLite would wait for
// ever on a FIFO and cannot use a folder or a device. Returns the message for the player, or
// empty when the files may be opened. Never throws: a folder that cannot be searched, a loop of
// links or an over-long path is reported like any other unusable file.
std::string CheckFileKinds(const std::string& path) {
    namespace fs = std::filesystem;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        std::error_code error;
        const fs::file_status status = fs::status(file, error);
        if (status.type() == fs::file_type::not_found) continue;
        std::string what = *suffix ? "its companion file '" + file + "'" : std::string("it");
        if (error)
            return "Settings file '" + path + "' cannot be reached: " + error.message() + " for " +
                   what +
                   ". Check that every folder on the way can be searched by this user, that no "
                   "link in the path loops, and that the path is not too long.";
        if (status.type() == fs::file_type::regular) continue;
        const char* kind = status.type() == fs::file_type::fifo        ? "a FIFO"
                           : status.type() == fs::file_type::directory ? "a folder"
                           : status.type() == fs::file_type::socket    ? "a socket"
                                                                       : "a device";
        return "Settings file '" + path + "' cannot be used: " + what + " is " + kind +
               ", not a regular file. It was left untouched; move it aside to start with fresh "
               "settings.";
    }
    return "";
}

// ---------------------------------------------------------------------------------------------
// Opening

int ReadInt(sqlite3* db, const char* sql, long long* value) {
    std::string text;
    int rc = Exec(db, sql, &text);
    if (rc == SQLITE_OK) *value = std::atoll(text.c_str());
    return rc;
}

// A file that holds pages must carry our application id and nothing but our table and its log
// (files from before the log have none), else it is another program's database and must not
// be touched.
int CheckOwnSchema(sqlite3* db, std::string* detail) {
    long long applicationId = 0, foreignObjects = 0;
    std::string columns, logColumns;
    if (int rc = ReadInt(db, "PRAGMA application_id", &applicationId)) return rc;
    if (int rc = ReadInt(db,
                         "SELECT count(*) FROM sqlite_schema WHERE name NOT IN ('settings', "
                         "'changes')",
                         &foreignObjects))
        return rc;
    if (int rc =
            Exec(db, "SELECT group_concat(name, ',') FROM pragma_table_info('settings')", &columns))
        return rc;
    if (int rc = Exec(db, "SELECT group_concat(name, ',') FROM pragma_table_info('changes')",
                      &logColumns))
        return rc;
    if (applicationId == kSettingsApplicationId && foreignObjects == 0 && columns == "key,value" &&
        (logColumns.empty() || logColumns == "seq,batch"))
        return SQLITE_OK;
    *detail = "the file is another database: application id " + std::to_string(applicationId) +
              ", settings columns '" + columns + "', changes columns '" + logColumns + "', " +
              std::to_string(foreignObjects) + " other schema objects";
    return SQLITE_NOTADB;
}

// True for a file that holds no settings yet: a new or empty file, or one that holds nothing
// but a header, which earlier versions left behind when killed while creating the store. Such
// a file carries no schema and so no data, and taking it over loses nothing.
int IsUnbegun(sqlite3* db, bool* unbegun) {
    long long pages = 0, schemaObjects = 0, applicationId = 0, userVersion = 0;
    if (int rc = ReadInt(db, "PRAGMA page_count", &pages)) return rc;
    *unbegun = pages == 0;
    if (pages != 1) return SQLITE_OK;
    if (int rc = ReadInt(db, "SELECT count(*) FROM sqlite_schema", &schemaObjects)) return rc;
    if (int rc = ReadInt(db, "PRAGMA application_id", &applicationId)) return rc;
    if (int rc = ReadInt(db, "PRAGMA user_version", &userVersion)) return rc;
    *unbegun = schemaObjects == 0 && userVersion == 0 &&
               (applicationId == 0 || applicationId == kSettingsApplicationId);
    return SQLITE_OK;
}

// Small pages: a commit writes each page it changes whole into the WAL, and the kernel's
// cost of that write grows with its size. A transaction of a few keys spread over the table
// writes a frame per leaf it touches: 1 KB pages take a third off one write and a quarter off
// a four-key transaction against 4 KB ones. Only a new file can take it; older files keep theirs.
constexpr int kPageSize = 1024;

// The log's rows only ever land after its last one: seq is the rowid, one more than the
// largest, so appends fill the last leaf and never split one in the middle.
constexpr const char* kCreateChangeLog =
    "CREATE TABLE changes (seq INTEGER PRIMARY KEY, batch BLOB NOT NULL)";

int CreateSchema(sqlite3* db) {
    if (int rc = Exec(db, ("PRAGMA page_size = " + std::to_string(kPageSize)).c_str())) return rc;
    if (int rc = Exec(db, "BEGIN IMMEDIATE")) return rc;
    int rc = Exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
    if (rc == SQLITE_OK) rc = Exec(db, kCreateChangeLog);
    if (rc == SQLITE_OK)
        rc =
            Exec(db, ("PRAGMA application_id = " + std::to_string(kSettingsApplicationId)).c_str());
    if (rc == SQLITE_OK) return Exec(db, "COMMIT");
    Exec(db, "ROLLBACK");
    return rc;
}

// Takes the write lock and makes a write that matches no row, so nothing reaches the file. A
// file SQLite can read but not write (its header names a newer file format) passes every read
// check and the lock alone, and only the first real write would fail: the store would open and
// then lose every value set in the session.
int ProbeWrite(sqlite3* db, std::string* detail) {
    if (int rc = Exec(db, "BEGIN IMMEDIATE")) return rc;
    int rc = Exec(db, "DELETE FROM settings WHERE key IS NULL");
    // A file from before the log gets an empty one; in the same transaction, so that a kill
    // leaves the file as it was or with the log.
    if (rc == SQLITE_OK && !HasChangeLog(db)) rc = Exec(db, kCreateChangeLog);
    if (rc != SQLITE_OK) {
        Exec(db, "ROLLBACK");
        // The plain code: the extended ones name a folder, a lock or a moved file.
        if (rc != SQLITE_READONLY) return rc;
        *detail = "the file can be read but not written: its header marks a newer file format";
        return SQLITE_NOTADB;
    }
    return Exec(db, "COMMIT");
}

// Every check that only reads comes before the first statement that could write, so that a
// damaged, foreign or locked file is refused before anything touches it. Loads what the file
// holds into `values`.
int OpenChecked(sqlite3* db, std::string* detail, ISettingsBackend& values) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file is accepted, closing must not fold a foreign WAL into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) return SQLITE_READONLY;
    // The store keeps the file locked for as long as it is open: the read cache is only right
    // while nobody else writes, and a second copy of the game is refused at start-up instead of
    // both overwriting each other's values. Set before the first read, so that WAL runs without
    // shared memory and a commit takes no lock calls (half the cost of a write).
    if (int rc = Exec(db, "PRAGMA locking_mode = EXCLUSIVE")) return rc;

    std::string check;
    // The full check, not quick_check: that one misses rows out of key order, and in such a
    // table a write lands beside the row that reads find, so the value set never reads back.
    // A store of a few hundred keys checks in well under a millisecond.
    if (int rc = Exec(db, "PRAGMA integrity_check", &check)) return rc;
    if (check != "ok") {
        *detail = "integrity check: " + check;
        return SQLITE_CORRUPT;
    }
    bool fresh = false;
    if (int rc = IsUnbegun(db, &fresh)) return rc;
    if (!fresh) {
        if (int rc = CheckOwnSchema(db, detail)) return rc;
        if (int rc = LoadValues(db, values, detail)) return rc;
    }

    // Take the write lock now, so that a lock held by another program shows here rather than at
    // the first write. A new file is created in one transaction while it still has a rollback
    // journal, so that a kill leaves a hot journal that the next open rolls back to an empty
    // file. Any commit before that (even an empty one, or the switch to WAL) would write a
    // header page of its own and leave a file with no table behind.
    if (fresh) {
        if (int rc = CreateSchema(db)) return rc;
    } else {
        if (int rc = ProbeWrite(db, detail)) return rc;
    }
    std::string mode;
    if (int rc = Exec(db, "PRAGMA journal_mode = WAL", &mode)) return rc;
    // WAL can be refused (a file system without the locks it needs); a rollback journal with
    // FULL is just as safe, only slower.
    if (int rc =
            Exec(db, mode == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL"))
        return rc;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return SQLITE_OK;
}

// ---------------------------------------------------------------------------------------------
// The backend

class SqliteSettings final : public ISettingsBackend {
  public:
    // Takes ownership of `db`; `values` is what the file holds.
    SqliteSettings(sqlite3* db, std::string path, MemorySettings values)
        : connection_{db}, path_(std::move(path)), cache_(std::move(values)) {}

    // What is left in the log is folded in: a file closed in good order holds its values in
    // the table alone, as files did before the log.
    ~SqliteSettings() override {
        for (bool drained = !prepared_; !drained;)
            if (FoldSome(kFoldRowsOnClose, &drained) != SQLITE_OK) break;
    }

    // Prepares the statements; returns an SQLite result code.
    int Prepare() {
        sqlite3* db = connection_.db;
        int rc = SQLITE_OK;
        if ((rc = append_.Prepare(db, "INSERT INTO changes (batch) VALUES (?1)")) ||
            (rc = oldest_.Prepare(db, "SELECT seq, batch FROM changes ORDER BY seq LIMIT ?1")) ||
            (rc = dropFolded_.Prepare(db, "DELETE FROM changes WHERE seq <= ?1")) ||
            (rc = upsert_.Prepare(db,
                                  "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT (key) DO UPDATE SET value = excluded.value")) ||
            (rc = delete_.Prepare(db, "DELETE FROM settings WHERE key = ?1")) ||
            (rc = deleteAll_.Prepare(db, "DELETE FROM settings")) ||
            (rc = begin_.Prepare(db, "BEGIN IMMEDIATE")) || (rc = commit_.Prepare(db, "COMMIT")))
            return rc;
        // Room for a row's own fields beside its batch.
        maxBatchBytes_ =
            static_cast<size_t>(std::max(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1) - 64, 64));
        rc = LeaveCheckpointsToTheOwner();
        prepared_ = rc == SQLITE_OK;
        return rc;
    }

    int GetInt(std::string_view key, int defaultValue) override {
        return cache_.GetInt(key, defaultValue);
    }
    float GetFloat(std::string_view key, float defaultValue) override {
        return cache_.GetFloat(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) override {
        return cache_.GetString(key, defaultValue);
    }
    bool HasKey(std::string_view key) override { return cache_.HasKey(key); }
    std::vector<std::string> Keys() override { return cache_.Keys(); }

    // The cache takes each change first; the file follows (see Persist).
    void SetInt(std::string_view key, int value) override {
        cache_.SetInt(key, value);
        Persist(key);
    }
    void SetFloat(std::string_view key, float value) override {
        cache_.SetFloat(key, value);
        Persist(key);
    }
    void SetString(std::string_view key, std::string_view value) override {
        cache_.SetString(key, value);
        Persist(key);
    }
    void DeleteKey(std::string_view key) override {
        // Absent from the cache means absent from the file too, or waiting among the unsaved.
        if (depth_ == 0 && !cache_.HasKey(key)) {
            if (HasUnsavedChanges()) SaveUnsaved();
            return;
        }
        cache_.DeleteKey(key);
        Persist(key);
    }
    void DeleteAll() override {
        cache_.DeleteAll();
        // Inside a scope the cache's undo log names every key removed, and the commit writes
        // each of them as deleted.
        if (depth_ > 0) return;
        // Nothing written before is to survive: the row starts by emptying the store.
        unsaved_.clear();
        deleteAllUnsaved_ = true;
        SaveUnsaved();
    }

    // A scope lives in the cache alone; the outermost commit appends what it changed as one
    // row, so a kill before that row is in leaves the file as it was.
    void BeginScope() override {
        cache_.BeginScope();
        ++depth_;
    }
    void EndScope(bool commit) override {
        if (--depth_ > 0 || !commit) {
            cache_.EndScope(commit);
            // Writes that failed before the scope get their next try.
            if (depth_ == 0 && HasUnsavedChanges()) SaveUnsaved();
            return;
        }
        if (HasUnsavedChanges()) {
            // After a failed write: the scope's keys go together with those waiting already.
            cache_.KeysChangedInScopes(changed_);
            for (std::string_view key : changed_) unsaved_.emplace(key);
            cache_.EndScope(true);
            SaveUnsaved();
            return;
        }
        cache_.KeysChangedInScopes(changed_);
        std::sort(changed_.begin(), changed_.end());
        changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
        batch_.Clear();
        for (std::string_view key : changed_) Add(key);
        if (!WriteBatch())
            for (std::string_view key : changed_) unsaved_.emplace(key);
        cache_.EndScope(true);  // the views in changed_ die here
        changed_.clear();
    }

    bool HasUnsavedChanges() override { return deleteAllUnsaved_ || !unsaved_.empty(); }

    // Folds the oldest rows of the log into the table, in transactions of a few rows, until
    // the log is empty or the time is up; then folds the WAL into the file.
    void Checkpoint() override {
        // Inside a transaction the WAL does not hold all of it yet; the next quiet moment will.
        if (depth_ > 0) return;
        const auto start = std::chrono::steady_clock::now();
        for (bool drained = false; !drained;) {
            if (int rc = FoldSome(kFoldRowsPerPiece, &drained); rc != SQLITE_OK) {
                Debug::LogWarning(Describe(path_, rc, sqlite3_errmsg(connection_.db)) +
                                  " The change log is folded in later.");
                break;
            }
            if (std::chrono::steady_clock::now() - start > kFoldBudget) break;
        }
        if (!wal_) return;
        if (int rc = sqlite3_wal_checkpoint_v2(connection_.db, "main", SQLITE_CHECKPOINT_PASSIVE,
                                               nullptr, nullptr);
            rc != SQLITE_OK)
            Debug::LogWarning(Describe(path_, rc, sqlite3_errmsg(connection_.db)) +
                              " The journal is folded in later.");
    }

  private:
    // SQLite folds the WAL into the file inside the commit that takes it past its mark: a
    // copy of every page and two syncs, milliseconds on the frame that saves. The owner calls
    // Checkpoint() at quiet moments instead; the mark stays only as a far backstop for a run
    // that never has one, and after a checkpoint the WAL file is cut back to a small size.
    static constexpr int kBackstopPages = 20000;           // about 20 MB of journal
    static constexpr int kJournalKeptBytes = 1024 * 1024;  // what a reset WAL keeps on disk

    // A level's rows fold in one piece; the budget bounds what a backlog (a long run without
    // level ends) costs one checkpoint, which also pays for the WAL's own fold after it.
    static constexpr int kFoldRowsPerPiece = 128;
    static constexpr std::chrono::microseconds kFoldBudget{300};
    static constexpr int kFoldRowsOnClose = 4096;

    int LeaveCheckpointsToTheOwner() {
        std::string mode;
        if (int rc = Exec(connection_.db, "PRAGMA journal_mode", &mode)) return rc;
        wal_ = mode == "wal";
        if (!wal_) return SQLITE_OK;
        if (int rc =
                Exec(connection_.db,
                     ("PRAGMA wal_autocheckpoint = " + std::to_string(kBackstopPages)).c_str()))
            return rc;
        return Exec(connection_.db,
                    ("PRAGMA journal_size_limit = " + std::to_string(kJournalKeptBytes)).c_str());
    }

    // Runs a statement without bindings; returns an SQLite result code (SQLITE_OK when done).
    int Step(const Statement& statement) {
        Use use(statement);
        const int rc = sqlite3_step(*use);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Ends a failed transaction if SQLite has not already.
    void RollBack() {
        if (!sqlite3_get_autocommit(connection_.db)) Exec(connection_.db, "ROLLBACK");
    }

    // Writes the cache's value of `key` (or its absence) to the file: committed at once outside
    // a scope, with the outermost scope inside one. A key that cannot be written is kept as
    // unsaved, and every later write outside a scope tries all of them again, so that once the
    // disk has room again nothing set in between is missing from the file.
    void Persist(std::string_view key) {
        if (depth_ > 0) return;
        if (HasUnsavedChanges()) {
            unsaved_.emplace(key);
            SaveUnsaved();
            return;
        }
        batch_.Clear();
        Add(key);
        if (!WriteBatch()) unsaved_.emplace(key);
    }

    // Writes every unsaved key as one commit: all of them reach the file, or none and they
    // stay unsaved for the next try.
    void SaveUnsaved() {
        batch_.Clear();
        if (deleteAllUnsaved_) {
            AppendDeleteAll(batch_.bytes);
            for (const std::string& key : cache_.Keys()) Add(key);
        } else {
            for (const std::string& key : unsaved_) Add(key);
        }
        if (!WriteBatch()) return;
        unsaved_.clear();
        deleteAllUnsaved_ = false;
        if (std::exchange(failing_, false))
            Debug::Log("Settings file '" + path_ + "': saving again; every value is in the file");
    }

    // The changes of one commit, cut into rows that SQLite can hold.
    struct Batch {
        std::string bytes;
        std::vector<size_t> rowEnds;  // where each row but the last ends
        void Clear() {
            bytes.clear();
            rowEnds.clear();
        }
    };

    // Adds the cache's value of `key` (or its absence) to the batch. A value too large for
    // SQLite can never be saved; it costs only that value, never the rest of the commit.
    void Add(std::string_view key) {
        const size_t start = batch_.bytes.size();
        AppendChange(batch_.bytes, key, cache_.Lookup(key));
        const size_t size = batch_.bytes.size() - start;
        if (size > maxBatchBytes_) {
            batch_.bytes.resize(start);
            Debug::LogError("Settings file '" + path_ + "': the value of '" + std::string(key) +
                            "' is too large to be saved; it is kept in memory for this run only.");
            return;
        }
        const size_t rowStart = batch_.rowEnds.empty() ? 0 : batch_.rowEnds.back();
        if (start - rowStart + size > maxBatchBytes_) batch_.rowEnds.push_back(start);
    }

    // Appends the batch to the log as one commit; false (logged) when it failed and nothing
    // of it is in the file.
    bool WriteBatch() {
        if (batch_.bytes.empty()) return true;
        if (batch_.rowEnds.empty()) {
            const int rc = AppendRow(batch_.bytes);
            if (rc == SQLITE_OK) return true;
            Report(rc);
            return false;
        }
        // More than a row can hold: several rows, still one commit.
        int rc = Step(begin_);
        size_t rowStart = 0;
        for (size_t i = 0; rc == SQLITE_OK && i <= batch_.rowEnds.size(); ++i) {
            const size_t rowEnd =
                i < batch_.rowEnds.size() ? batch_.rowEnds[i] : batch_.bytes.size();
            rc = AppendRow(std::string_view(batch_.bytes).substr(rowStart, rowEnd - rowStart));
            rowStart = rowEnd;
        }
        if (rc == SQLITE_OK) rc = Step(commit_);
        if (rc == SQLITE_OK) return true;
        RollBack();
        Report(rc);
        return false;
    }

    int AppendRow(std::string_view row) {
        Use use(append_);
        sqlite3_bind_blob64(*use, 1, row.data(), row.size(), SQLITE_STATIC);
        const int rc = sqlite3_step(*use);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Folds up to `rows` of the oldest log rows into the table in one transaction: the table
    // takes the newest value of each key they name, and the rows go. Sets *drained when the
    // log is empty afterwards.
    int FoldSome(int rows, bool* drained) {
        *drained = true;
        if (depth_ > 0) return SQLITE_OK;
        std::map<std::string, std::optional<MemorySettings::Value>, std::less<>> newest;
        bool clearTable = false;
        sqlite3_int64 lastSeq = 0;
        int read = 0;
        int rc = Step(begin_);
        if (rc != SQLITE_OK) return rc;
        {
            Use use(oldest_);
            sqlite3_bind_int(*use, 1, rows);
            while ((rc = sqlite3_step(*use)) == SQLITE_ROW) {
                ++read;
                lastSeq = sqlite3_column_int64(*use, 0);
                const bool whole = ForEachChange(ColumnBlob(*use, 1), [&](const Change& change) {
                    if (change.kind == Change::Kind::DeleteAll) {
                        newest.clear();
                        clearTable = true;
                        return;
                    }
                    auto it = newest.find(change.key);
                    if (it == newest.end()) it = newest.emplace(change.key, std::nullopt).first;
                    if (change.kind == Change::Kind::Delete)
                        it->second.reset();
                    else if (const int* i = std::get_if<int>(&change.value))
                        it->second = *i;
                    else if (const float* f = std::get_if<float>(&change.value))
                        it->second = *f;
                    else
                        it->second = std::string(std::get<std::string_view>(change.value));
                });
                // Checked at open; only a file changed under us since gets here.
                if (!whole) {
                    rc = SQLITE_CORRUPT;
                    break;
                }
            }
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK && clearTable) rc = Step(deleteAll_);
        for (auto entry = newest.begin(); rc == SQLITE_OK && entry != newest.end(); ++entry)
            rc = WriteToTable(entry->first, entry->second ? &*entry->second : nullptr);
        if (rc == SQLITE_OK && read > 0) {
            Use use(dropFolded_);
            sqlite3_bind_int64(*use, 1, lastSeq);
            rc = sqlite3_step(*use);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK) rc = Step(commit_);
        if (rc != SQLITE_OK) {
            RollBack();
            return rc;
        }
        *drained = read < rows;
        return SQLITE_OK;
    }

    // One table row for `key`: `value`, or none.
    int WriteToTable(std::string_view key, const MemorySettings::Value* value) {
        Use use(value ? upsert_ : delete_);
        sqlite3_bind_text64(*use, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (value) {
            if (const int* i = std::get_if<int>(value))
                sqlite3_bind_int(*use, 2, *i);
            else if (const float* f = std::get_if<float>(value))
                sqlite3_bind_double(*use, 2, *f);
            else if (const std::string* text = std::get_if<std::string>(value))
                sqlite3_bind_text64(*use, 2, text->data(), text->size(), SQLITE_STATIC,
                                    SQLITE_UTF8);
        }
        const int rc = sqlite3_step(*use);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // A failed write: the value stays in the cache, which the session goes on with. The file's
    // faults (disk full, I/O error, permissions changed) are logged once until a write works
    // again.
    void Report(int rc) {
        if (!std::exchange(failing_, true))
            Debug::LogError(Describe(path_, rc, sqlite3_errmsg(connection_.db)) +
                            " Settings changed from now on are kept in memory only until a "
                            "write works again; every later write tries again.");
    }

    struct Connection {
        sqlite3* db;
        ~Connection() { sqlite3_close_v2(db); }
    };
    Connection connection_;  // declared before the statements, so it closes after them
    std::string path_;
    Statement append_, oldest_, dropFolded_, upsert_, delete_, deleteAll_, begin_, commit_;
    MemorySettings cache_;
    Batch batch_;                                 // reused by every commit
    std::vector<std::string_view> changed_;       // keys of the scope being committed
    size_t maxBatchBytes_ = 0;                    // SQLite's limit for one row's batch
    std::set<std::string, std::less<>> unsaved_;  // keys whose cached value is not in the file
    bool deleteAllUnsaved_ = false;  // the file still holds values that a DeleteAll removed
    bool failing_ = false;           // the last write failed (logged once until one works)
    int depth_ = 0;                  // open scopes
    bool wal_ = false;               // the file runs in WAL mode (it has checkpoints)
    bool prepared_ = false;          // the statements are ready
};

}  // namespace

std::unique_ptr<ISettingsBackend> OpenSqliteSettings(const std::string& path, std::string* error) {
    if (std::string refused = CheckFileKinds(path); !refused.empty()) {
        if (error) *error = refused;
        return nullptr;
    }
    SideFiles sideFiles(path);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string detail;
    MemorySettings values;
    if (rc == SQLITE_OK) rc = OpenChecked(db, &detail, values);
    if (rc == SQLITE_OK) {
        // Owns db from here on.
        auto settings = std::make_unique<SqliteSettings>(db, path, std::move(values));
        rc = settings->Prepare();
        if (rc == SQLITE_OK) return settings;
        detail = sqlite3_errmsg(db);
        if (error) *error = Describe(path, rc, detail);
        return nullptr;
    }
    if (detail.empty() && db) detail = sqlite3_errmsg(db);
    if (error) *error = Describe(path, rc, detail);
    sqlite3_close_v2(db);
    sideFiles.RemoveCreated();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Snapshots

namespace {

int CopyReadOnly(const std::string& path, const std::string& uri, ISettingsBackend& into) {
    SideFiles sideFiles(path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // Another program's database stays out of the session, even when it has a settings table.
    std::string detail;
    if (rc == SQLITE_OK) rc = CheckOwnSchema(db, &detail);
    if (rc == SQLITE_OK) rc = LoadValues(db, into, nullptr);
    sqlite3_close_v2(db);
    sideFiles.RemoveCreated();
    return rc;
}

std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(c >> 4) & 0xf];
            uri += hex[c & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + query;
}

}  // namespace

std::optional<SettingsFileLayout> DescribeSettingsFile(const std::string& path,
                                                       std::string* error) {
    if (std::string refused = CheckFileKinds(path); !refused.empty()) {
        if (error) *error = refused;
        return std::nullopt;
    }
    SideFiles sideFiles(path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(FileUri(path, "?mode=ro").c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string detail;
    SettingsFileLayout layout;
    if (rc == SQLITE_OK) rc = CheckOwnSchema(db, &detail);
    if (rc == SQLITE_OK) rc = ReadInt(db, "PRAGMA page_size", &layout.pageSize);
    if (rc == SQLITE_OK) rc = ReadInt(db, "SELECT count(*) FROM settings", &layout.tableValues);
    layout.hasLog = rc == SQLITE_OK && HasChangeLog(db);
    if (layout.hasLog) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT batch FROM changes", -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++layout.logCommits;
            rc = ForEachChange(ColumnBlob(stmt, 0), [&](const Change&) { ++layout.logChanges; })
                     ? SQLITE_OK
                     : SQLITE_CORRUPT;
            if (rc == SQLITE_CORRUPT) detail = "a change log row is damaged";
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_finalize(stmt);
    }
    if (rc != SQLITE_OK && error)
        *error = Describe(path, rc,
                          detail.empty() && db ? std::string_view(sqlite3_errmsg(db)) : detail);
    sqlite3_close_v2(db);
    sideFiles.RemoveCreated();
    if (rc != SQLITE_OK) return std::nullopt;
    return layout;
}

std::unique_ptr<ISettingsBackend> ReadSettingsSnapshot(const std::string& path) {
    auto snapshot = MakeMemorySettings();
    if (!CheckFileKinds(path).empty()) return snapshot;
    // No waiting: this runs after the file was refused, only to keep what it holds readable.
    // "mode=ro" never creates the file.
    int rc = CopyReadOnly(path, FileUri(path, "?mode=ro"), *snapshot);
    // A WAL file in a folder we cannot write cannot get its shared-memory file. Read it as
    // immutable instead: at worst a copy taken while someone else writes is stale or partial,
    // and it only lives in memory.
    if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_READONLY) {
        snapshot = MakeMemorySettings();
        CopyReadOnly(path, FileUri(path, "?mode=ro&immutable=1"), *snapshot);
    }
    return snapshot;
}

}  // namespace ff
