// Cost of one durable settings write: the SQLite store (through the `Settings` facade, as the
// game calls it) against rewriting a whole 200-key settings file to a temporary file and
// renaming it over the old one, the way many engines save their preferences.
//
// Both SQLite (WAL, synchronous=NORMAL) and the fsync-free rewrite survive a killed process:
// the data is in the kernel's page cache when the call returns. The rewrite with fsync is shown
// too, as the price of also surviving a power cut that way.
//
// A purchase's four writes are timed as four commits and as one transaction.
//
// The store's layout is timed against the one before it, in turns in one run: `layout:0` is a
// copy of the earlier write path (every write an upsert into the key table, a scope a
// savepoint), `layout:1` the store as it is (every commit one row appended to a change log).
//
// Each write is timed on its own, so that the median and the 99th percentile per write are
// reported, not just the mean. The summary after the table gives the ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Platform/Storage/MemorySettings.h"
#include "Platform/Storage/Settings.h"
#include "Support/TempFolder.h"

namespace {

constexpr int kKeys = 200;

// A scratch folder for one benchmark, removed afterwards.
struct ScratchDir : bench_support::TempFolder {
    ScratchDir() : TempFolder("ff-settings-bench") {}
};

std::vector<std::string> KeyNames() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("SettingKey" + std::to_string(i));
    return keys;
}

std::string TextValue(int64_t n) {
    return "A_" + std::to_string(n) + "#B_7#C_12#";
}

// Per-write durations; the medians feed the summary.
struct Latencies {
    std::vector<double> us;
    double Percentile(double p) {
        if (us.empty()) return 0;
        std::sort(us.begin(), us.end());
        return us[static_cast<size_t>(p * static_cast<double>(us.size() - 1))];
    }
};

std::map<std::string, double>& Medians() {
    static std::map<std::string, double> medians;
    return medians;
}

// Writes the game makes in a level, after which the scene load folds the store's journal in.
constexpr int64_t kWritesPerLevel = 100;

// Times each write; with `levelEnds`, a checkpoint after every kWritesPerLevel writes, as the
// game runs it at a level's end, timed apart from the writes.
template <class Write>
void TimeEachWrite(benchmark::State& state, const std::string& name, Write&& write,
                   bool levelEnds = false) {
    Latencies latencies, checkpoints;
    int64_t n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        write(n);
        auto end = std::chrono::steady_clock::now();
        latencies.us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (levelEnds && ++n % kWritesPerLevel == 0) {
            state.PauseTiming();
            auto begin = std::chrono::steady_clock::now();
            ff::Settings::Checkpoint();
            checkpoints.us.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                    .count());
            state.ResumeTiming();
        } else if (!levelEnds) {
            ++n;
        }
    }
    double median = latencies.Percentile(0.5);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = latencies.Percentile(0.99);
    state.counters["max_us"] = latencies.Percentile(1.0);
    // Writes that held the caller for more than a millisecond (a stall of the frame).
    state.counters["over_1ms"] = static_cast<double>(std::count_if(
        latencies.us.begin(), latencies.us.end(), [](double us) { return us > 1000; }));
    if (!checkpoints.us.empty()) {
        state.counters["level_end_checkpoint_median_us"] = checkpoints.Percentile(0.5);
        state.counters["level_end_checkpoint_p99_us"] = checkpoints.Percentile(0.99);
        state.counters["level_end_checkpoint_max_us"] = checkpoints.Percentile(1.0);
    }
    Medians()[name] = median;
}

// ---------------------------------------------------------------------------------------------
// The layout before the change log: kept here to be timed beside the store

// The earlier write path with the same file settings: 1 KB pages, WAL with synchronous=NORMAL,
// the lock held exclusively, the WAL folded at level ends. Every write is an upsert into the
// key table; a scope is a savepoint whose release commits it. Reads come from a cache as in the
// store. Faults only skip the benchmark: nothing here runs on a full disk.
class TableLayout final : public ff::ISettingsBackend {
  public:
    bool Open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return false;
        const char* setup =
            "PRAGMA locking_mode = EXCLUSIVE; PRAGMA page_size = 1024;"
            "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
            "PRAGMA wal_autocheckpoint = 20000; PRAGMA journal_size_limit = 1048576;";
        return sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) == SQLITE_OK &&
               Prepare(&upsert_,
                       "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value") &&
               Prepare(&savepoint_, "SAVEPOINT scope") && Prepare(&release_, "RELEASE scope") &&
               Prepare(&rollbackTo_, "ROLLBACK TO scope");
    }
    ~TableLayout() override {
        for (sqlite3_stmt* stmt : {upsert_, savepoint_, release_, rollbackTo_})
            sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
    }
    bool failed() const { return failed_; }

    int GetInt(std::string_view key, int defaultValue) override {
        return cache_.GetInt(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override {
        cache_.SetInt(key, value);
        Write(key);
    }
    float GetFloat(std::string_view key, float defaultValue) override {
        return cache_.GetFloat(key, defaultValue);
    }
    void SetFloat(std::string_view key, float value) override {
        cache_.SetFloat(key, value);
        Write(key);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) override {
        return cache_.GetString(key, defaultValue);
    }
    void SetString(std::string_view key, std::string_view value) override {
        cache_.SetString(key, value);
        Write(key);
    }
    bool HasKey(std::string_view key) override { return cache_.HasKey(key); }
    std::vector<std::string> Keys() override { return cache_.Keys(); }
    void DeleteKey(std::string_view) override { failed_ = true; }  // not timed
    void DeleteAll() override { failed_ = true; }
    void BeginScope() override {
        cache_.BeginScope();
        Step(savepoint_);
    }
    void EndScope(bool commit) override {
        if (!commit) Step(rollbackTo_);
        Step(release_);
        cache_.EndScope(commit);
    }
    void Checkpoint() override {
        sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

  private:
    bool Prepare(sqlite3_stmt** stmt, const char* sql) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) ==
               SQLITE_OK;
    }
    void Step(sqlite3_stmt* stmt) {
        failed_ |= sqlite3_step(stmt) != SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    void Write(std::string_view key) {
        const ff::MemorySettings::Value* value = cache_.Lookup(key);
        sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (const int* i = std::get_if<int>(value))
            sqlite3_bind_int(upsert_, 2, *i);
        else if (const float* f = std::get_if<float>(value))
            sqlite3_bind_double(upsert_, 2, *f);
        else if (const std::string* text = std::get_if<std::string>(value))
            sqlite3_bind_text64(upsert_, 2, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
        Step(upsert_);
        sqlite3_clear_bindings(upsert_);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt *upsert_ = nullptr, *savepoint_ = nullptr, *release_ = nullptr,
                 *rollbackTo_ = nullptr;
    ff::MemorySettings cache_;
    bool failed_ = false;
};

// ---------------------------------------------------------------------------------------------
// The SQLite store

enum Layout { kTable = 0, kLog = 1 };

const char* LayoutName(int64_t layout) {
    return layout == kTable ? "Table" : "Log";
}

bool OpenStore(benchmark::State& state, const ScratchDir& dir,
               const std::vector<std::string>& keys) {
    if (state.range(0) == kTable) {
        auto table = std::make_unique<TableLayout>();
        if (!table->Open(dir / "settings.db")) {
            state.SkipWithError("the table layout could not be made");
            return false;
        }
        ff::Settings::UseBackend(std::move(table));
    } else {
        std::string error;
        auto store = ff::OpenSqliteSettings(dir / "settings.db", &error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return false;
        }
        ff::Settings::UseBackend(std::move(store));
    }
    for (int i = 0; i < kKeys; ++i) {
        if (i % 2)
            ff::Settings::SetString(keys[i], TextValue(i));
        else
            ff::Settings::SetInt(keys[i], i);
    }
    ff::Settings::Checkpoint();
    return true;
}

void BM_SqliteSetInt(benchmark::State& state) {
    ScratchDir dir;
    const auto keys = KeyNames();
    if (!dir.ok() || !OpenStore(state, dir, keys)) return;
    TimeEachWrite(
        state, std::string("SetInt") + LayoutName(state.range(0)),
        [&](int64_t n) { ff::Settings::SetInt(keys[(n * 7) % kKeys], static_cast<int>(n)); }, true);
    ff::Settings::UseBackend(nullptr);
}

void BM_SqliteSetString(benchmark::State& state) {
    ScratchDir dir;
    const auto keys = KeyNames();
    if (!dir.ok() || !OpenStore(state, dir, keys)) return;
    TimeEachWrite(
        state, std::string("SetString") + LayoutName(state.range(0)),
        [&](int64_t n) { ff::Settings::SetString(keys[(n * 7) % kKeys], TextValue(n)); }, true);
    ff::Settings::UseBackend(nullptr);
}

// The records of one purchase (currency, serial, inventory, power): four autocommits against
// one transaction.
void WritePurchase(const std::vector<std::string>& keys, int64_t n) {
    ff::Settings::SetInt(keys[0], static_cast<int>(n));
    ff::Settings::SetInt(keys[2], static_cast<int>(n));
    ff::Settings::SetString(keys[1], TextValue(n));
    ff::Settings::SetInt(keys[4], static_cast<int>(n));
}

void BM_SqlitePurchase(benchmark::State& state) {
    const bool transaction = state.range(1) != 0;
    ScratchDir dir;
    const auto keys = KeyNames();
    if (!dir.ok() || !OpenStore(state, dir, keys)) return;
    TimeEachWrite(
        state,
        std::string(transaction ? "PurchaseTransaction" : "PurchaseSingle") +
            LayoutName(state.range(0)),
        [&](int64_t n) {
            if (!transaction) return WritePurchase(keys, n);
            ff::Settings::Transaction purchase;
            WritePurchase(keys, n);
            purchase.Commit();
        },
        true);
    ff::Settings::UseBackend(nullptr);
}

// The level-end checkpoint alone, after a level of `range(1)` purchases in transactions: a
// hundred is a level of the other benchmarks, a thousand ten levels without a level end (the
// log's backlog, folded in pieces within the checkpoint's budget; what one checkpoint leaves is
// folded by the untimed ones after it, so that every level starts with an empty log).
void BM_LevelEndCheckpoint(benchmark::State& state) {
    const int64_t purchases = state.range(1);
    ScratchDir dir;
    const auto keys = KeyNames();
    if (!dir.ok() || !OpenStore(state, dir, keys)) return;
    Latencies checkpoints;
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int64_t i = 0; i < purchases; ++i, ++n) {
            ff::Settings::Transaction purchase;
            WritePurchase(keys, n);
            purchase.Commit();
        }
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        ff::Settings::Checkpoint();
        checkpoints.us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        for (int64_t i = 0; i < purchases / 64 + 2; ++i) ff::Settings::Checkpoint();
        state.ResumeTiming();
    }
    state.counters["median_us"] = checkpoints.Percentile(0.5);
    state.counters["p99_us"] = checkpoints.Percentile(0.99);
    state.counters["max_us"] = checkpoints.Percentile(1.0);
    state.counters["over_1ms"] = static_cast<double>(std::count_if(
        checkpoints.us.begin(), checkpoints.us.end(), [](double us) { return us > 1000; }));
    ff::Settings::UseBackend(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The whole-file rewrite

void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

// The XML-like preferences format: one element per key with its type.
std::string Serialise(const std::vector<std::string>& keys, const std::vector<int64_t>& values) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<map>\n";
    for (int i = 0; i < kKeys; ++i) {
        if (i % 2) {
            out += "    <string name=\"";
            AppendEscaped(out, keys[i]);
            out += "\">";
            AppendEscaped(out, TextValue(values[i]));
            out += "</string>\n";
        } else {
            out += "    <int name=\"";
            AppendEscaped(out, keys[i]);
            out += "\" value=\"" + std::to_string(values[i]) + "\" />\n";
        }
    }
    return out + "</map>\n";
}

bool WriteAndRename(const std::string& tmp, const std::string& path, const std::string& bytes,
                    bool sync) {
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (sync) ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

void BM_WholeFileRewrite(benchmark::State& state) {
    const bool sync = state.range(0) != 0;
    ScratchDir dir;
    if (!dir.ok()) return state.SkipWithError("no scratch folder");
    const auto keys = KeyNames();
    std::vector<int64_t> values(kKeys);
    for (int i = 0; i < kKeys; ++i) values[i] = i;
    const std::string path = dir / "settings.xml", tmp = dir / "settings.xml.tmp";
    bool failed = false;
    TimeEachWrite(state, sync ? "RewriteFsync" : "Rewrite", [&](int64_t n) {
        values[(n * 7) % kKeys] = n;
        failed |= !WriteAndRename(tmp, path, Serialise(keys, values), sync);
    });
    if (failed) state.SkipWithError("writing the settings file failed");
}

// Each layout right after the other, so that both see the same load of the machine.
BENCHMARK(BM_SqliteSetInt)->ArgName("layout")->Arg(kTable)->Arg(kLog)->MinTime(1.0);
BENCHMARK(BM_SqliteSetString)->ArgName("layout")->Arg(kTable)->Arg(kLog)->MinTime(1.0);
BENCHMARK(BM_SqlitePurchase)
    ->ArgNames({"layout", "transaction"})
    ->Args({kTable, 0})
    ->Args({kLog, 0})
    ->Args({kTable, 1})
    ->Args({kLog, 1})
    ->MinTime(1.0);
BENCHMARK(BM_LevelEndCheckpoint)
    ->ArgNames({"layout", "purchases"})
    ->Args({kTable, 100})
    ->Args({kLog, 100})
    ->Args({kTable, 1000})
    ->Args({kLog, 1000})
    ->Iterations(300);
BENCHMARK(BM_WholeFileRewrite)->Arg(0)->ArgName("fsync")->MinTime(1.0);
BENCHMARK(BM_WholeFileRewrite)->Arg(1)->ArgName("fsync")->MinTime(1.0);

void PrintSummary() {
    auto& m = Medians();
    auto median = [&](const std::string& name) {
        return m.count(name) ? std::to_string(m[name]).substr(0, 5) + " us" : std::string("-");
    };
    auto ratio = [&](const std::string& slow, const std::string& fast) {
        if (!m.count(slow) || !m.count(fast) || m[fast] <= 0) return std::string("-");
        char text[32];
        std::snprintf(text, sizeof text, "%.2fx", m[slow] / m[fast]);
        return std::string(text);
    };
    std::printf("\nMedian per write: rewrite %s, rewrite with fsync %s\n",
                median("Rewrite").c_str(), median("RewriteFsync").c_str());
    for (const std::string layout : {"Table", "Log"}) {
        std::printf(
            "%s layout: SetInt %s, SetString %s; purchase of four writes: single commits %s, one "
            "transaction %s (%s one SetInt); rewrite / SetInt %s\n",
            layout.c_str(), median("SetInt" + layout).c_str(), median("SetString" + layout).c_str(),
            median("PurchaseSingle" + layout).c_str(),
            median("PurchaseTransaction" + layout).c_str(),
            ratio("PurchaseTransaction" + layout, "SetInt" + layout).c_str(),
            ratio("Rewrite", "SetInt" + layout).c_str());
    }
    std::printf("Log / table: SetInt %s, SetString %s, purchase in one transaction %s\n",
                ratio("SetIntLog", "SetIntTable").c_str(),
                ratio("SetStringLog", "SetStringTable").c_str(),
                ratio("PurchaseTransactionLog", "PurchaseTransactionTable").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
