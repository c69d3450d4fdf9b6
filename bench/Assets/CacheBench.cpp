// The assets cache as it fills: what the service's start-up sweep and its lookups cost for
// 100, 1,000 and 10,000 cached files (each a data file and its record, in a folder of its
// resource as the service keeps them). `per_entry` is the time for one cached file.
//
//   ListCachedFiles: the walk that finds every record and reads it (start-up, twice).
//   DeleteLeftovers: the walk that looks for unfinished downloads (start-up, twice).
//   IsUpToDate: one lookup, the check before a cached file is used.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Assets/AssetMetadata.h"
#include "Assets/AssetsCache.h"
#include "Platform/Storage/Directories.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kFolder = "AssetBundles";

// A data folder holding `entries` cached files; made once per size and removed at exit.
class CacheFolder {
  public:
    explicit CacheFolder(int entries) {
        std::string pattern = (fs::temp_directory_path() / "ff-cache-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        ff::Directories::Configure(root_);
        const std::string folder = Orvane::Assets::Cache::Full(kFolder);
        std::error_code ec;
        if (folder.empty() || !fs::create_directories(folder, ec)) return;
        // Laid out as the service keeps configured resources: "<resource>/<variant>" and the
        // record beside it with ".meta" added.
        Orvane::Assets::AssetMetadata meta{2, "image/png", ""};
        for (int i = 0; i < entries; ++i) {
            const std::string resource = folder + "/resource" + std::to_string(i);
            const std::string base = resource + "/default";
            fs::create_directory(resource, ec);
            std::ofstream(base, std::ios::binary) << "png bytes " << i;
            if (!meta.Write(base + ".meta")) return;
        }
        ok_ = true;
    }
    ~CacheFolder() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    [[nodiscard]] bool ok() const { return ok_; }
    const std::string& root() const { return root_; }

  private:
    std::string root_;
    bool ok_ = false;
};

// Makes the data folder of `entries` the persistent folder; false when it could not be made.
bool UseCache(int entries) {
    static std::map<int, std::unique_ptr<CacheFolder>> folders;
    auto& folder = folders[entries];
    if (!folder) folder = std::make_unique<CacheFolder>(entries);
    if (!folder->ok()) return false;
    ff::Directories::Configure(folder->root());
    return true;
}

void PerEntry(benchmark::State& state, int entries) {
    state.counters["per_entry"] = benchmark::Counter(
        entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ListCachedFiles(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    if (!UseCache(entries)) return state.SkipWithError("cannot make the cache folder");
    for (auto _ : state) {
        auto files = Orvane::Assets::Cache::ListCachedFiles(kFolder);
        if (files.size() != static_cast<size_t>(entries))
            return state.SkipWithError("a cached file was not listed");
        benchmark::DoNotOptimize(files.data());
    }
    PerEntry(state, entries);
}
BENCHMARK(BM_ListCachedFiles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DeleteLeftovers(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    if (!UseCache(entries)) return state.SkipWithError("cannot make the cache folder");
    for (auto _ : state) Orvane::Assets::Cache::DeleteLeftovers(kFolder);
    PerEntry(state, entries);
}
BENCHMARK(BM_DeleteLeftovers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Lookups spread over the whole cache, so a larger folder is really searched.
void BM_IsUpToDate(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    if (!UseCache(entries)) return state.SkipWithError("cannot make the cache folder");
    int i = 0;
    for (auto _ : state) {
        std::string path = std::string(kFolder) + "/resource" + std::to_string(i) + "/default";
        if (!Orvane::Assets::Cache::IsUpToDate(path, 2))
            return state.SkipWithError("a cached file reads as stale");
        i = (i + 7919) % entries;
    }
}
BENCHMARK(BM_IsUpToDate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
