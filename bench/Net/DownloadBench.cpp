// Downloads on loopback: the framework's file download (FileDownloadRequest over the shared
// HTTP client, temporary file and rename included) against the curl command-line tool, both
// fetching from the same local server in the same run.
//
//   Large: one 200 MB file, written to disk as a new file.
//   Small: 1,000 files of 4 KB, eight in flight (curl --parallel --parallel-max 8), as new files.
//   SmallReplace: the same 1,000 files again over the ones already there, as an update does.
//
// Every timed run writes into a folder of its own (or, for the replacing pair, over files an
// untimed run left), so neither side pays for the other's files. Replacing costs more than
// creating on ext4: a rename over an existing file, which is how a download replaces one
// without ever leaving it half written, makes the kernel start writing the new file out at once.
//
// The summary after the table gives the ratios (ours to curl's; above 1 means faster).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Core/FileDownloadRequest.h"
#include "TestServer/FaultServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr size_t kLargeBytes = 200u << 20;
constexpr int kSmallCount = 1000;
constexpr size_t kSmallBytes = 4096;

struct Fixture {
    std::string root;  // served files
    std::string out;   // downloads
    ff::tools::FaultServer server;
    bool ok = false;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "ff-net-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root = pattern + "/served";
        out = pattern + "/out";
        fs::create_directories(root + "/small");
        fs::create_directories(out);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 17);
        std::ofstream large(root + "/large.bin", std::ios::binary);
        for (size_t written = 0; written < kLargeBytes; written += block.size())
            large.write(block.data(), static_cast<std::streamsize>(block.size()));
        large.close();
        for (int i = 0; i < kSmallCount; ++i) {
            std::ofstream small(root + "/small/" + std::to_string(i) + ".bin", std::ios::binary);
            small.write(block.data() + i, kSmallBytes);
        }
        ff::tools::FaultServerDef def;
        def.root = root;
        ok = server.Start(def);
    }
    ~Fixture() {
        server.Stop();
        std::error_code ec;
        fs::remove_all(fs::path(root).parent_path(), ec);
    }
    std::string SmallUrl(int i) const {
        return server.Url("/files/small/" + std::to_string(i) + ".bin");
    }
    // An empty folder for one timed run of `side`; the folder of its previous run goes first,
    // before the clock starts.
    std::string FreshFolder(const std::string& side) {
        int& run = runs[side];
        std::error_code ec;
        fs::remove_all(out + "/" + side + "-" + std::to_string(run), ec);
        std::string folder = out + "/" + side + "-" + std::to_string(++run);
        fs::create_directories(folder);
        return folder;
    }
    std::map<std::string, int> runs;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Every timed run's seconds, per benchmark. The summary takes medians: on a shared machine a
// single lucky or unlucky run moves a best time far more than it moves a median.
std::map<std::string, std::vector<double>>& Runs() {
    static std::map<std::string, std::vector<double>> runs;
    return runs;
}

void Record(const std::string& name, double seconds) {
    Runs()[name].push_back(seconds);
}

double Median(const std::string& name) {
    auto it = Runs().find(name);
    if (it == Runs().end() || it->second.empty()) return 0;
    std::vector<double> runs = it->second;
    std::sort(runs.begin(), runs.end());
    size_t mid = runs.size() / 2;
    return runs.size() % 2 ? runs[mid] : (runs[mid - 1] + runs[mid]) / 2;
}

// Runs curl with `args`; false when it could not run or failed.
bool RunCurl(std::vector<std::string> args) {
    args.insert(args.begin(), "curl");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts every request, then waits for all; false when one did not succeed.
bool DownloadAll(const std::vector<std::pair<std::string, std::string>>& jobs) {
    std::atomic<size_t> done{0}, failed{0};
    std::vector<std::shared_ptr<Orvane::FileDownloadRequest>> requests;
    std::vector<ff::Connection> connections;
    for (const auto& [url, path] : jobs) {
        auto request = std::make_shared<Orvane::FileDownloadRequest>(url, path);
        request->OverwriteIfExists = true;
        connections.push_back(request->Executed.Subscribe([&, r = request.get()] {
            failed += r->StatusCode() != Orvane::FileDownloaderStatusCode::Success;
            ++done;
        }));
        requests.push_back(request);
        request->StartDownload();
    }
    while (done.load() < jobs.size()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return failed.load() == 0;
}

// Times `run(fixture, folder)` with a fresh folder for each run; `folder` gives a fixed one
// instead (the replacing pair), and `untimedFirst` fills it before the first timed run.
template <class F>
void Timed(benchmark::State& state, const char* name, int64_t bytes, F run,
           const std::string& folder = {}, bool untimedFirst = false) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no server");
    if (!folder.empty()) fs::create_directories(f.out + "/" + folder);
    if (untimedFirst && !run(f, f.out + "/" + folder))
        return state.SkipWithError("a download failed");
    for (auto _ : state) {
        std::string into = folder.empty() ? f.FreshFolder(name) : f.out + "/" + folder;
        auto start = std::chrono::steady_clock::now();
        if (!run(f, into)) return state.SkipWithError("a download failed");
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        Record(name, s);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_LargeFramework(benchmark::State& state) {
    Timed(state, "LargeFramework", kLargeBytes, [](Fixture& f, const std::string& into) {
        return DownloadAll({{f.server.Url("/files/large.bin"), into + "/large.bin"}});
    });
}

void BM_LargeCurlTool(benchmark::State& state) {
    Timed(state, "LargeCurlTool", kLargeBytes, [](Fixture& f, const std::string& into) {
        return RunCurl({"-sf", "-o", into + "/large.bin", f.server.Url("/files/large.bin")});
    });
}

bool SmallFramework(Fixture& f, const std::string& into) {
    std::vector<std::pair<std::string, std::string>> jobs;
    for (int i = 0; i < kSmallCount; ++i)
        jobs.emplace_back(f.SmallUrl(i), into + "/" + std::to_string(i));
    return DownloadAll(jobs);
}

// One --parallel curl run over a config file that names every URL and its output.
bool SmallCurl(Fixture& f, const std::string& into) {
    std::string config = into + ".config";
    std::ofstream list(config);
    for (int i = 0; i < kSmallCount; ++i)
        list << "url = \"" << f.SmallUrl(i) << "\"\noutput = \"" << into << "/" << i << "\"\n";
    list.close();
    return RunCurl(
        {"-sSf", "--no-progress-meter", "--parallel", "--parallel-max", "8", "-K", config});
}

void BM_SmallFramework(benchmark::State& state) {
    Timed(state, "SmallFramework", kSmallCount * kSmallBytes, SmallFramework);
}

// The HTTP client alone, without the request object around it.
void BM_SmallHttpClient(benchmark::State& state) {
    Timed(state, "SmallHttpClient", kSmallCount * kSmallBytes,
          [](Fixture& f, const std::string& into) {
              auto& client = Orvane::FileDownloadRequest::SharedClient();
              std::atomic<int> done{0}, failed{0};
              for (int i = 0; i < kSmallCount; ++i) {
                  ff::net::HttpRequestDef def;
                  def.url = f.SmallUrl(i);
                  def.destinationFile = into + "/" + std::to_string(i);
                  ff::net::TransferCallbacks callbacks;
                  callbacks.completed = [&](const ff::net::HttpResponse& r) {
                      failed += !r.Succeeded();
                      ++done;
                  };
                  client.Start(def, callbacks);
              }
              while (done.load() < kSmallCount)
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              return failed.load() == 0;
          });
}

void BM_SmallCurlParallel(benchmark::State& state) {
    Timed(state, "SmallCurlParallel", kSmallCount * kSmallBytes, SmallCurl);
}

void BM_SmallReplaceFramework(benchmark::State& state) {
    Timed(state, "SmallReplaceFramework", kSmallCount * kSmallBytes, SmallFramework, "replace-ours",
          true);
}

void BM_SmallReplaceCurl(benchmark::State& state) {
    Timed(state, "SmallReplaceCurl", kSmallCount * kSmallBytes, SmallCurl, "replace-curl", true);
}

// curl first in each pair, so that neither side always runs on a warmer cache; the small
// downloads first, before 1.6 GB of large ones leave the disk busy writing back.
BENCHMARK(BM_SmallCurlParallel)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFramework)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallHttpClient)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallReplaceCurl)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallReplaceFramework)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeCurlTool)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFramework)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

void PrintSummary() {
    auto ms = [](const char* name) { return Median(name) * 1e3; };
    auto ratio = [](const char* curl, const char* ours) {
        return Median(ours) > 0 ? Median(curl) / Median(ours) : 0.0;
    };
    std::printf(
        "\nMedian times: 200 MB framework %.0f ms, curl %.0f ms; 1,000 small framework %.0f ms, "
        "curl --parallel %.0f ms; replacing them framework %.0f ms, curl %.0f ms\n",
        ms("LargeFramework"), ms("LargeCurlTool"), ms("SmallFramework"), ms("SmallCurlParallel"),
        ms("SmallReplaceFramework"), ms("SmallReplaceCurl"));
    std::printf(
        "Framework / curl speed: 200 MB %.2fx, 1,000 small with 8 in flight %.2fx, replacing "
        "them %.2fx\n",
        ratio("LargeCurlTool", "LargeFramework"), ratio("SmallCurlParallel", "SmallFramework"),
        ratio("SmallReplaceCurl", "SmallReplaceFramework"));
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
