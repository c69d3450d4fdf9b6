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
// Each write is timed on its own, so that the median and the 99th percentile per write are
// reported, not just the mean. The summary after the table gives the ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Platform/Storage/Settings.h"

namespace {

constexpr int kKeys = 200;

// A scratch folder for one benchmark, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ff-settings-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool ok() const { return !path_.empty(); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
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
        state.counters["level_end_checkpoint_max_us"] = checkpoints.Percentile(1.0);
    }
    Medians()[name] = median;
}

// ---------------------------------------------------------------------------------------------
// The SQLite store

bool OpenStore(benchmark::State& state, const ScratchDir& dir,
               const std::vector<std::string>& keys) {
    std::string error;
    auto store = ff::OpenSqliteSettings(dir / "settings.db", &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return false;
    }
    ff::Settings::UseBackend(std::move(store));
    for (int i = 0; i < kKeys; ++i) {
        if (i % 2)
            ff::Settings::SetString(keys[i], TextValue(i));
        else
            ff::Settings::SetInt(keys[i], i);
    }
    return true;
}

void BM_SqliteSetInt(benchmark::State& state) {
    ScratchDir dir;
    const auto keys = KeyNames();
    if (!dir.ok() || !OpenStore(state, dir, keys)) return;
    TimeEachWrite(
        state, "SetInt",
        [&](int64_t n) { ff::Settings::SetInt(keys[(n * 7) % kKeys], static_cast<int>(n)); }, true);
    ff::Settings::UseBackend(nullptr);
}

void BM_SqliteSetString(benchmark::State& state) {
    ScratchDir dir;
    const auto keys = KeyNames();
    if (!dir.ok() || !OpenStore(state, dir, keys)) return;
    TimeEachWrite(
        state, "SetString",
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
    const bool transaction = state.range(0) != 0;
    ScratchDir dir;
    const auto keys = KeyNames();
    if (!dir.ok() || !OpenStore(state, dir, keys)) return;
    TimeEachWrite(
        state, transaction ? "PurchaseTransaction" : "PurchaseSingle",
        [&](int64_t n) {
            if (!transaction) return WritePurchase(keys, n);
            ff::Settings::Transaction purchase;
            WritePurchase(keys, n);
            purchase.Commit();
        },
        true);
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

BENCHMARK(BM_SqliteSetInt)->MinTime(1.0);
BENCHMARK(BM_SqliteSetString)->MinTime(1.0);
BENCHMARK(BM_SqlitePurchase)->Arg(0)->ArgName("transaction")->MinTime(1.0);
BENCHMARK(BM_SqlitePurchase)->Arg(1)->ArgName("transaction")->MinTime(1.0);
BENCHMARK(BM_WholeFileRewrite)->Arg(0)->ArgName("fsync")->MinTime(1.0);
BENCHMARK(BM_WholeFileRewrite)->Arg(1)->ArgName("fsync")->MinTime(1.0);

void PrintSummary() {
    auto& m = Medians();
    auto ratio = [&](const char* slow, const char* fast) {
        return m.count(slow) && m.count(fast) && m[fast] > 0 ? m[slow] / m[fast] : 0.0;
    };
    std::printf(
        "\nMedian per write: SetInt %.2f us, SetString %.2f us, rewrite %.2f us, rewrite "
        "with fsync %.2f us\n",
        m["SetInt"], m["SetString"], m["Rewrite"], m["RewriteFsync"]);
    std::printf("Rewrite / SetInt %.1fx, rewrite / SetString %.1fx; with fsync: %.1fx, %.1fx\n",
                ratio("Rewrite", "SetInt"), ratio("Rewrite", "SetString"),
                ratio("RewriteFsync", "SetInt"), ratio("RewriteFsync", "SetString"));
    std::printf(
        "Purchase of four writes: single commits %.2f us, one transaction %.2f us (%.1fx)\n",
        m["PurchaseSingle"], m["PurchaseTransaction"],
        ratio("PurchaseSingle", "PurchaseTransaction"));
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
