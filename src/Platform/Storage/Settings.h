#pragma once
// The key-value settings store: int, float and text values under string keys.
//
// Each value remembers its type: reading a key as another type gives the caller's default,
// as does reading an absent key. Game flags are ints (1 = true).
//
// Backends:
//   MakeMemorySettings()   in memory, for tests and as the fallback when the file is unusable
//   OpenSqliteSettings()   an SQLite file; every write is committed before the call returns
//
// `Settings` is the static facade that game and framework code use from any thread. It starts
// with an in-memory backend; the program calls `OpenDefault` once at start-up.
//
// Several writes that belong together (the records of one game action) go into one
// `Settings::Transaction`, so that a kill or crash leaves all of them or none:
//
//     {
//         ff::Settings::Transaction save;
//         ff::Settings::SetInt("Currency", currency - price);
//         ff::Settings::SetString("PlayerFigureInventory", inventory + id + "#");
//         ff::Settings::SetInt(id + "?Power", 10);
//         if (!everythingWentRight) return;  // leaving without Commit() undoes the writes
//         save.Commit();
//     }

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Storage/Directories.h"

namespace ff {

// One store. Implementations need not be thread-safe: `Settings` serialises every call.
class ISettingsBackend {
  public:
    virtual ~ISettingsBackend() = default;

    virtual int GetInt(std::string_view key, int defaultValue) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    // Every key held, sorted; for tools that look over a whole store.
    virtual std::vector<std::string> Keys() = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Scopes nest; every BeginScope is matched by one EndScope. Committing the outermost scope
    // makes its writes durable together; committing an inner one hands its writes to the scope
    // around it. Ending without commit undoes the scope's writes, reads included.
    virtual void BeginScope() = 0;
    virtual void EndScope(bool commit) = 0;

    // True while a value set earlier has not reached the backend's file (a full disk).
    virtual bool HasUnsavedChanges() { return false; }
    // Folds the log and journal of committed writes into the file, within a small time budget
    // (what is left waits for the next call); nothing for a backend without one.
    virtual void Checkpoint() {}
};

class Settings {
  public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // True while progress is not being saved: a value set earlier could not be written (the
    // disk is full). Every later write tries again; false once one works.
    static bool HasUnsavedChanges();
    // Folds the file store's change log and journal into the file at a quiet moment (a scene
    // load at the end of a level), so that no write in the middle of a level pays for it.
    // Every write is durable when it returns whether or not this ever runs.
    static void Checkpoint();

    // Replaces the store (the old one is closed). Null installs a fresh in-memory store.
    static void UseBackend(std::unique_ptr<ISettingsBackend> backend);

    // Closes the current store and opens SettingsFilePath(). On failure logs why (naming the
    // file and the fix) and goes on with an in-memory store that holds whatever could still be
    // read from the file if it is one of ours (nothing of another program's database, and
    // nothing from a FIFO, folder or device); the file itself is never modified then. Returns
    // whether the file store is in use.
    static bool OpenDefault();

    // <PersistentData>/settings.db
    static std::string SettingsFilePath();

    class Transaction;
};

// Writes made while it is open are saved together by Commit() or not at all.
//  - Reads inside see the scope's writes; other threads see them only after the commit.
//  - Leaving the scope without Commit() (an early return, an exception) or calling Rollback()
//    undoes every write made in it: a half-done action never reaches the file.
//  - A scope opened inside another folds into it: its Commit() keeps its writes for the outer
//    scope to commit, its rollback undoes only its own writes.
//  - A kill before the outermost Commit() returns leaves the store as it was before the scope.
//  - The scope holds the store for its thread: calls from other threads wait until it ends, so
//    keep it to the writes of one action, and do not wait on another thread inside it. End it
//    on the thread that opened it, within the same frame: never keep one across a co_await,
//    or every write of the frames in between would join it.
// Writes outside any scope stay committed one by one, as before.
class Settings::Transaction {
  public:
    [[nodiscard]] Transaction();
    ~Transaction();  // rolls back unless Commit() or Rollback() ran
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();
    bool IsOpen() const { return open_; }  // false once committed or rolled back

  private:
    void End(bool commit);
    bool open_ = true;
};

[[nodiscard]] std::unique_ptr<ISettingsBackend> MakeMemorySettings();

// Opens or creates an SQLite settings file. The store holds the file's lock until it is
// destroyed: one store per file, and a second process gets the "locked" error. Returns null
// and sets *error (when given) to a message that names the file and what to do if the file is
// locked, read-only, damaged or not a settings file; such a file is left exactly as it was.
// A write that fails later (disk full) is logged once; the store keeps the value in memory and
// writes it, with every other value not yet saved, at the next write that works.
[[nodiscard]] std::unique_ptr<ISettingsBackend> OpenSqliteSettings(const std::string& path,
                                                                   std::string* error);

// How an SQLite settings file holds its values, for tools that look at one: the values folded
// into its table, and the commits in its change log (each a saved action or a single write)
// that the next checkpoint or close folds in. Reads only; nullopt, with *error set, for a file
// that cannot be read as ours.
struct SettingsFileLayout {
    long long pageSize = 0;     // bytes
    long long tableValues = 0;  // rows of the table
    long long logCommits = 0;   // rows of the change log; 0 for a file from before the log
    long long logChanges = 0;   // the keys those rows set or delete
    bool hasLog = false;        // false for a file from before the log, until its next open
};
[[nodiscard]] std::optional<SettingsFileLayout> DescribeSettingsFile(const std::string& path,
                                                                     std::string* error);

}  // namespace ff
