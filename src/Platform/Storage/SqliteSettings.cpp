// The SQLite settings backend.
//
// Sections: error messages - statements - opening - the backend - snapshots.
//
// Layout: one table `settings(key TEXT PRIMARY KEY, value)`. The value column has no declared
// type, so SQLite keeps each value in the storage class it was written with (INTEGER, REAL,
// TEXT) and that class is the value's type; no conversion happens on the way in or out.
// Floats are stored as doubles, which holds every float exactly. SQLite stores a NaN as NULL,
// so NULL reads back as a NaN float.
//
// Durability: the file runs in WAL mode with synchronous=NORMAL. A write is one autocommit
// transaction; when sqlite3_step returns, its frames are in the WAL file through write(), i.e.
// in the kernel's page cache, which a killed process cannot lose. NORMAL skips the fsync per
// commit (milliseconds each on real disks); after a power cut the newest commits may roll back
// but the database stays consistent. FULL would fsync every write for that last case only.

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <utility>

#include "Platform/Engine/Debug.h"
#include "Platform/Storage/MemorySettings.h"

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
            message +=
                "cannot be opened or created. Check that its folder exists and that the file "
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

// Resets and unbinds on scope exit, so that no statement holds a read lock between calls.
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

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// Runs SQL that returns at most one text row; `result` receives its first column.
int Exec(sqlite3* db, const char* sql, std::string* result = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (result && result->empty()) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *result = text ? reinterpret_cast<const char*>(text) : "";
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void CopyRows(sqlite3* db, ISettingsBackend& into) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) != SQLITE_OK)
        return;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                             sqlite3_column_bytes(stmt, 0));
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
                into.SetString(key, {reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                     static_cast<size_t>(sqlite3_column_bytes(stmt, 1))});
                break;
            default:
                break;  // blobs are never written by us
        }
    }
    sqlite3_finalize(stmt);
}

// ---------------------------------------------------------------------------------------------
// The backend

class SqliteSettings final : public ISettingsBackend {
  public:
    // Takes ownership of `db`.
    SqliteSettings(sqlite3* db, std::string path)
        : connection_{db}, db_(db), path_(std::move(path)) {}

    // Returns an SQLite result code; on failure the caller drops the object.
    int Prepare() {
        int rc = SQLITE_OK;
        if ((rc = select_.Prepare(db_, "SELECT value FROM settings WHERE key = ?1")) ||
            (rc = upsert_.Prepare(db_,
                                  "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT (key) DO UPDATE SET value = excluded.value")) ||
            (rc = delete_.Prepare(db_, "DELETE FROM settings WHERE key = ?1")) ||
            (rc = deleteAll_.Prepare(db_, "DELETE FROM settings")))
            return rc;
        return SQLITE_OK;
    }

    int GetInt(std::string_view key, int defaultValue) override {
        if (fallback_) return fallback_->GetInt(key, defaultValue);
        Use use(select_);
        int rc = Lookup(*use, key);
        if (rc == SQLITE_ROW && sqlite3_column_type(*use, 0) == SQLITE_INTEGER)
            return sqlite3_column_int(*use, 0);
        if (Failed(rc)) return Degrade(rc)->GetInt(key, defaultValue);
        return defaultValue;
    }

    float GetFloat(std::string_view key, float defaultValue) override {
        if (fallback_) return fallback_->GetFloat(key, defaultValue);
        Use use(select_);
        int rc = Lookup(*use, key);
        if (rc == SQLITE_ROW) {
            int type = sqlite3_column_type(*use, 0);
            if (type == SQLITE_FLOAT) return static_cast<float>(sqlite3_column_double(*use, 0));
            if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        }
        if (Failed(rc)) return Degrade(rc)->GetFloat(key, defaultValue);
        return defaultValue;
    }

    std::string GetString(std::string_view key, std::string_view defaultValue) override {
        if (fallback_) return fallback_->GetString(key, defaultValue);
        Use use(select_);
        int rc = Lookup(*use, key);
        if (rc == SQLITE_ROW && sqlite3_column_type(*use, 0) == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(*use, 0));
            return std::string(text, static_cast<size_t>(sqlite3_column_bytes(*use, 0)));
        }
        if (Failed(rc)) return Degrade(rc)->GetString(key, defaultValue);
        return std::string(defaultValue);
    }

    bool HasKey(std::string_view key) override {
        if (fallback_) return fallback_->HasKey(key);
        Use use(select_);
        int rc = Lookup(*use, key);
        if (Failed(rc)) return Degrade(rc)->HasKey(key);
        return rc == SQLITE_ROW;
    }

    void SetInt(std::string_view key, int value) override {
        if (fallback_) return fallback_->SetInt(key, value);
        Use use(upsert_);
        sqlite3_bind_int(*use, 2, value);
        if (int rc = Write(*use, key)) Degrade(rc)->SetInt(key, value);
    }

    void SetFloat(std::string_view key, float value) override {
        if (fallback_) return fallback_->SetFloat(key, value);
        Use use(upsert_);
        sqlite3_bind_double(*use, 2, value);
        if (int rc = Write(*use, key)) Degrade(rc)->SetFloat(key, value);
    }

    void SetString(std::string_view key, std::string_view value) override {
        if (fallback_) return fallback_->SetString(key, value);
        Use use(upsert_);
        sqlite3_bind_text(*use, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        if (int rc = Write(*use, key)) Degrade(rc)->SetString(key, value);
    }

    void DeleteKey(std::string_view key) override {
        if (fallback_) return fallback_->DeleteKey(key);
        Use use(delete_);
        if (int rc = Write(*use, key)) Degrade(rc)->DeleteKey(key);
    }

    void DeleteAll() override {
        if (fallback_) return fallback_->DeleteAll();
        Use use(deleteAll_);
        int rc = sqlite3_step(*use);
        if (rc != SQLITE_DONE) Degrade(rc)->DeleteAll();
    }

  private:
    static int Lookup(sqlite3_stmt* stmt, std::string_view key) {
        BindKey(stmt, key);
        return sqlite3_step(stmt);
    }
    static bool Failed(int rc) { return rc != SQLITE_ROW && rc != SQLITE_DONE; }

    // Returns SQLITE_OK once the write is committed, else the error code.
    static int Write(sqlite3_stmt* stmt, std::string_view key) {
        BindKey(stmt, key);
        int rc = sqlite3_step(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // The file stopped working (disk full, file removed, permissions changed): keep the
    // session going in memory with what the file held, and say so once.
    ISettingsBackend* Degrade(int rc) {
        Debug::LogError(Describe(path_, rc, sqlite3_errmsg(db_)) +
                        " Settings changed from now on are kept in memory only and will not be "
                        "saved.");
        fallback_ = MakeMemorySettings();
        CopyRows(db_, *fallback_);
        return fallback_.get();
    }

    struct Connection {
        sqlite3* db;
        ~Connection() { sqlite3_close_v2(db); }
    };
    Connection connection_;  // declared before the statements, so it closes after them
    sqlite3* db_;
    std::string path_;
    Statement select_, upsert_, delete_, deleteAll_;
    std::unique_ptr<ISettingsBackend> fallback_;  // set once the file has failed
};

// ---------------------------------------------------------------------------------------------
// Opening

// Every check that only reads comes before the first one that could write, so that a damaged
// or foreign file is refused before anything touches it.
int OpenChecked(sqlite3* db, std::string* detail) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) return SQLITE_READONLY;

    std::string check;
    if (int rc = Exec(db, "PRAGMA quick_check", &check)) return rc;
    if (check != "ok") {
        *detail = "integrity check: " + check;
        return SQLITE_CORRUPT;
    }
    std::string mode;
    if (int rc = Exec(db, "PRAGMA journal_mode = WAL", &mode)) return rc;
    // WAL needs shared memory, which some file systems lack; a rollback journal with FULL is
    // just as safe, only slower.
    if (int rc =
            Exec(db, mode == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL"))
        return rc;
    if (int rc = Exec(db,
                      "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) "
                      "WITHOUT ROWID"))
        return rc;
    // Take the write lock once now, so that a lock held by another program shows at start-up
    // rather than at the first write.
    if (int rc = Exec(db, "BEGIN IMMEDIATE")) return rc;
    return Exec(db, "COMMIT");
}

}  // namespace

std::unique_ptr<ISettingsBackend> OpenSqliteSettings(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string detail;
    if (rc == SQLITE_OK) rc = OpenChecked(db, &detail);
    std::unique_ptr<SqliteSettings> settings;
    if (rc == SQLITE_OK) {
        settings = std::make_unique<SqliteSettings>(db, path);
        rc = settings->Prepare();
        if (rc != SQLITE_OK) {
            detail = sqlite3_errmsg(db);
            rc = SQLITE_NOTADB;  // a table of that name with other columns
        }
    }
    if (rc == SQLITE_OK) return settings;

    if (detail.empty() && db) detail = sqlite3_errmsg(db);
    if (error) *error = Describe(path, rc, detail);
    if (settings)
        settings.reset();  // closes db
    else
        sqlite3_close_v2(db);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Snapshots

std::unique_ptr<ISettingsBackend> ReadSettingsSnapshot(const std::string& path) {
    auto snapshot = MakeMemorySettings();
    sqlite3* db = nullptr;
    // Read-only and no waiting: this runs after the file was refused, only to show the player
    // what it holds.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK)
        CopyRows(db, *snapshot);
    sqlite3_close_v2(db);
    return snapshot;
}

}  // namespace ff
