// The SQLite settings backend.
//
// Sections: error messages - statements - side files - opening - the backend - snapshots.
//
// Layout: one table `settings(key TEXT PRIMARY KEY, value)` and our application id in the
// header. The value column has no declared type, so SQLite keeps each value in the storage
// class it was written with (INTEGER, REAL, TEXT) and that class is the value's type. Floats
// are stored as doubles, which holds every float exactly. SQLite stores a NaN as NULL, so NULL
// reads back as a NaN float.
//
// Reads are served from an in-memory copy loaded at open, so they never touch the disk and
// never fail; each write goes to the file first, then to the copy. The connection holds the
// file's lock exclusively while it is open, so that the copy cannot go stale.
//
// Durability: the file runs in WAL mode with synchronous=NORMAL. A write outside a scope is one
// autocommit transaction; inside a scope it joins the scope's savepoint and commits with the
// outermost one, so a kill before that leaves none of the scope's writes. When a commit
// returns, its frames are in the WAL file through write(), i.e. in the kernel's page cache,
// which a killed process cannot lose; the next open replays the WAL. NORMAL skips the fsync per
// commit (milliseconds each on real disks); after a power cut the newest commits may roll back
// but the database stays consistent. FULL would fsync every write for that last case only.

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Engine/Debug.h"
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

// Copies every row into `into`; returns an SQLite result code.
int CopyRows(sqlite3* db, ISettingsBackend& into) {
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

// A file that holds pages must carry our application id and nothing but our table, else it is
// another program's database and must not be touched.
int CheckOwnSchema(sqlite3* db, std::string* detail) {
    long long applicationId = 0, foreignObjects = 0;
    std::string columns;
    if (int rc = ReadInt(db, "PRAGMA application_id", &applicationId)) return rc;
    if (int rc = ReadInt(db, "SELECT count(*) FROM sqlite_schema WHERE name <> 'settings'",
                         &foreignObjects))
        return rc;
    if (int rc =
            Exec(db, "SELECT group_concat(name, ',') FROM pragma_table_info('settings')", &columns))
        return rc;
    if (applicationId == kSettingsApplicationId && foreignObjects == 0 && columns == "key,value")
        return SQLITE_OK;
    *detail = "the file is another database: application id " + std::to_string(applicationId) +
              ", settings columns '" + columns + "', " + std::to_string(foreignObjects) +
              " other schema objects";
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

int CreateSchema(sqlite3* db) {
    if (int rc = Exec(db, ("PRAGMA page_size = " + std::to_string(kPageSize)).c_str())) return rc;
    if (int rc = Exec(db, "BEGIN IMMEDIATE")) return rc;
    int rc = Exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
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
// damaged, foreign or locked file is refused before anything touches it.
int OpenChecked(sqlite3* db, std::string* detail) {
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
    if (!fresh)
        if (int rc = CheckOwnSchema(db, detail)) return rc;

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
    // Takes ownership of `db`.
    SqliteSettings(sqlite3* db, std::string path) : connection_{db}, path_(std::move(path)) {}

    // Prepares the statements and loads the read cache; returns an SQLite result code.
    int Prepare() {
        sqlite3* db = connection_.db;
        int rc = SQLITE_OK;
        if ((rc = upsert_.Prepare(db,
                                  "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT (key) DO UPDATE SET value = excluded.value")) ||
            (rc = delete_.Prepare(db, "DELETE FROM settings WHERE key = ?1")) ||
            (rc = deleteAll_.Prepare(db, "DELETE FROM settings")) ||
            (rc = savepoint_.Prepare(db, "SAVEPOINT scope")) ||
            (rc = release_.Prepare(db, "RELEASE scope")) ||
            (rc = rollbackTo_.Prepare(db, "ROLLBACK TO scope")))
            return rc;
        if (int checkpoints = LeaveCheckpointsToTheOwner()) return checkpoints;
        return CopyRows(db, cache_);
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
        cache_.DeleteKey(key);
        Persist(key);
    }
    void DeleteAll() override {
        cache_.DeleteAll();
        if (depth_ > 0) scopeDeletedAll_ = true;
        if (!scopeBroken_ && Step(deleteAll_)) return;
        // Nothing written before is to survive: the retry empties the file first.
        unsaved_.clear();
        deleteAllUnsaved_ = true;
        if (depth_ > 0 && !scopeBroken_) BreakScope();
    }

    // A scope is an SQLite savepoint: the outermost one is the transaction, and its release
    // is the commit; inner ones nest inside it.
    void BeginScope() override {
        cache_.BeginScope();
        if (depth_++ == 0) {
            scopeBroken_ = false;
            scopeDeletedAll_ = false;
        }
        if (!scopeBroken_ && !Step(savepoint_)) BreakScope();
    }
    void EndScope(bool commit) override {
        --depth_;
        if (!scopeBroken_) {
            // A rollback undoes the writes but leaves the savepoint open; release closes it.
            if ((commit || Step(rollbackTo_)) && Step(release_)) {
                cache_.EndScope(commit);
                if (depth_ == 0 && HasUnsavedChanges()) SaveUnsaved();
                return;
            }
            BreakScope();  // while the cache still knows what the scope wrote
        }
        cache_.EndScope(commit);
        if (depth_ > 0) return;
        // The transaction of a broken scope is gone; what it wrote is in the cache (or was
        // undone there) and goes to the file as the cache holds it now.
        if (!commit && scopeDeletedAll_) {
            // The cache holds again what the undone DeleteAll removed: write all of it.
            for (const std::string& key : cache_.Keys()) unsaved_.insert(key);
        }
        SaveUnsaved();
    }

    bool HasUnsavedChanges() override { return deleteAllUnsaved_ || !unsaved_.empty(); }

    void Checkpoint() override {
        // Inside a transaction the WAL does not hold all of it yet; the next quiet moment will.
        if (depth_ > 0 || !wal_) return;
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

    // Runs a statement without bindings; false (logged) when it fails.
    bool Step(const Statement& statement) {
        Use use(statement);
        const int rc = sqlite3_step(*use);
        if (rc == SQLITE_DONE) return true;
        Report(rc);
        return false;
    }

    // Writes the cache's value of `key` (or its absence) to the file: committed at once outside
    // a scope, with the outermost scope inside one. A key that cannot be written is kept as
    // unsaved, and every later write outside a scope tries all of them again, so that once the
    // disk has room again nothing set in between is missing from the file.
    void Persist(std::string_view key) {
        if (depth_ > 0) {
            if (scopeBroken_) {
                unsaved_.emplace(key);
            } else if (const int rc = WriteFromCache(key); rc != SQLITE_DONE) {
                if (!Report(rc)) return;
                BreakScope();
            }
            return;
        }
        if (HasUnsavedChanges()) {
            unsaved_.emplace(key);
            SaveUnsaved();
            return;
        }
        if (const int rc = WriteFromCache(key); rc != SQLITE_DONE && Report(rc))
            unsaved_.emplace(key);
    }

    // One statement for `key` as the cache holds it; returns the SQLite result code.
    int WriteFromCache(std::string_view key) {
        const MemorySettings::Value* value = cache_.Lookup(key);
        const Statement& statement = value ? upsert_ : delete_;
        Use use(statement);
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
        return sqlite3_step(*use);
    }

    // Writes every unsaved key in one transaction: all of them reach the file, or none and
    // they stay unsaved for the next try.
    void SaveUnsaved() {
        sqlite3* db = connection_.db;
        int rc = Exec(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK && deleteAllUnsaved_) rc = Exec(db, "DELETE FROM settings");
        for (auto key = unsaved_.begin(); rc == SQLITE_OK && key != unsaved_.end(); ++key) {
            rc = WriteFromCache(*key);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            // A value too large for SQLite can never be saved; it must not hold back the rest.
            if ((rc & 0xff) == SQLITE_TOOBIG) rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
            Report(rc);
            return;
        }
        unsaved_.clear();
        deleteAllUnsaved_ = false;
        if (std::exchange(failing_, false))
            Debug::Log("Settings file '" + path_ + "': saving again; every value is in the file");
    }

    // The open scope's transaction could not go on: end it, and keep everything the scope
    // wrote as unsaved, to be written when the outermost scope ends.
    void BreakScope() {
        sqlite3* db = connection_.db;
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        scopeBroken_ = true;
        // The cache's undo logs of the open scopes name every key they wrote.
        for (std::string& key : cache_.KeysChangedInScopes()) unsaved_.insert(std::move(key));
        if (scopeDeletedAll_) deleteAllUnsaved_ = true;
    }

    // A failed write: the value stays in the cache, which the session goes on with. Returns
    // false for a value too large for SQLite, which costs only that one value; the file's own
    // faults (disk full, I/O error, permissions changed) are logged once until a write works
    // again.
    bool Report(int rc) {
        if ((rc & 0xff) == SQLITE_TOOBIG) {
            Debug::LogError("Settings file '" + path_ +
                            "': a value is too large to be saved; it is kept in memory for this "
                            "run only. (SQLite: " +
                            sqlite3_errmsg(connection_.db) + ")");
            return false;
        }
        if (!std::exchange(failing_, true))
            Debug::LogError(Describe(path_, rc, sqlite3_errmsg(connection_.db)) +
                            " Settings changed from now on are kept in memory only until a "
                            "write works again; every later write tries again.");
        return true;
    }

    struct Connection {
        sqlite3* db;
        ~Connection() { sqlite3_close_v2(db); }
    };
    Connection connection_;  // declared before the statements, so it closes after them
    std::string path_;
    Statement upsert_, delete_, deleteAll_, savepoint_, release_, rollbackTo_;
    MemorySettings cache_;
    std::set<std::string, std::less<>> unsaved_;  // keys whose cached value is not in the file
    bool deleteAllUnsaved_ = false;  // the file still holds values that a DeleteAll removed
    bool failing_ = false;           // the last write failed (logged once until one works)
    int depth_ = 0;                  // open scopes
    bool scopeBroken_ = false;       // the open scope's transaction was ended by a fault
    bool scopeDeletedAll_ = false;   // the open scope ran DeleteAll
    bool wal_ = false;               // the file runs in WAL mode (it has checkpoints)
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
    if (rc == SQLITE_OK) rc = OpenChecked(db, &detail);
    if (rc == SQLITE_OK) {
        auto settings = std::make_unique<SqliteSettings>(db, path);  // owns db from here on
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
    if (rc == SQLITE_OK) rc = CopyRows(db, into);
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
