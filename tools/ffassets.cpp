// ffassets: makes asset bundles from folders and serves a folder on 127.0.0.1.
//
//   ffassets bundle <folder> <out.ffab> [--name NAME]
//   ffassets --serve <folder> [--port 8472] [--quiet]
//   ffassets fetch [--data-dir DIR]     fills the cache with every configured resource

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Assets/AssetBundle.h"
#include "Assets/AssetsService.h"
#include "Core/DownloadSettings.h"
#include "Core/FileDownloadRequest.h"
#include "Core/FrameworkConfig.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Storage/Directories.h"
#include "TestServer/FaultServer.h"

namespace {

// A signal handler may write only a few kinds of object, and this is one; Serve polls it.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: ffassets bundle <folder> <out.ffab> [--name NAME]\n"
                 "       ffassets --serve <folder> [--port 8472] [--quiet]\n"
                 "       ffassets fetch [--data-dir DIR]\n");
    return 2;
}

// args[0] is the command word, so both paths are present only from three entries on.
int Bundle(const std::vector<std::string>& args) {
    if (args.size() < 3) return Usage();
    std::string folder = args[1], out = args[2];
    std::string name = std::filesystem::path(folder).lexically_normal().filename().string();
    // A trailing slash leaves no file name: "art/icons/" gives an empty one here, and its parent
    // path "art/icons" then gives "icons".
    if (name.empty())
        name = std::filesystem::path(folder).lexically_normal().parent_path().filename();
    // The bound keeps args[i + 1] valid, so a --name at the very end is ignored; when the option
    // is repeated, the last one wins.
    for (size_t i = 3; i + 1 < args.size(); ++i)
        if (args[i] == "--name") name = args[i + 1];
    std::string error;
    if (!Orvane::Assets::AssetBundle::WriteFolder(folder, name, out, error)) {
        std::fprintf(stderr, "ffassets: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "ffassets: wrote bundle \"%s\" to %s\n", name.c_str(), out.c_str());
    return 0;
}

int Serve(const std::vector<std::string>& args) {
    if (args.size() < 2) return Usage();
    ff::tools::FaultServerDef def;
    def.root = args[1];
    def.port = 8472;
    def.logRequests = true;
    for (size_t i = 2; i < args.size(); ++i) {
        // ++i steps over the value so that it is not read as an option. atoi turns text that is no
        // number into 0, which asks the server for any free port.
        if (args[i] == "--port" && i + 1 < args.size()) def.port = std::atoi(args[++i].c_str());
        if (args[i] == "--quiet") def.logRequests = false;
    }
    if (!std::filesystem::is_directory(def.root)) {
        std::fprintf(stderr, "ffassets: %s is not a folder\n", def.root.c_str());
        return 1;
    }
    ff::tools::FaultServer server;
    if (!server.Start(def)) return 1;
    // The handlers go in once the server runs; until then Ctrl-C ends the process in the default
    // way. From here on a signal only sets the flag, and the loop below sees it within about 100
    // ms and stops the server in order.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::fprintf(stderr, "ffassets: serving %s at %s (Ctrl-C stops)\n", def.root.c_str(),
                 server.Url("/files/").c_str());
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}

// The configured download settings with progress lines switched on.
void ShowDownloadProgress() {
    // The current values are written out again beside logProgress, so that the node passed to
    // SetNode carries them as well. If the text does not parse, SetNode is not called and the
    // configuration stays as it was.
    Orvane::DownloadSettings settings = Orvane::DownloadSettings::Current();
    std::string text =
        "{\"maxConcurrentTransfers\": " + std::to_string(settings.maxConcurrentTransfers) +
        ", \"maxRedirects\": " + std::to_string(settings.maxRedirects) +
        ", \"maxFileBytes\": " + std::to_string(settings.maxFileBytes) +
        ", \"stallTimeout\": " + std::to_string(settings.stallTimeout) + ", \"logProgress\": true}";
    ff::data::Error error;
    if (auto node = ff::data::Parse(text, "ffassets", error))
        Orvane::FrameworkConfig::SetNode(Orvane::DownloadSettings::ConfigKey,
                                         std::make_shared<const ff::data::Document>(*node));
}

// Runs the assets service as the game does (same configuration, same data folder) and
// downloads what the configuration names, with progress on standard error.
int Fetch(const std::vector<std::string>& args) {
    std::string dataDir;
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--data-dir") dataDir = args[i + 1];
    // The data folder, the main-thread binding and the progress setting are all in place before
    // the service is created and initialized. Without --data-dir, Configure receives an empty
    // string.
    ff::Directories::Configure(dataDir);
    ff::MainThread::BindToCurrentThread();
    ShowDownloadProgress();
    auto service = std::make_shared<Orvane::Assets::AssetsService>();
    service->Initialize();
    // Stays empty until the completion callback fills it, so even a result of 0 and 0 ends the
    // loop. The callback holds a reference to this local, which stays valid because the function
    // does not go on before the callback has run.
    std::optional<std::pair<int, int>> tally;
    service->DownloadConfiguredResources([&](int ok, int failed) { tally = {ok, failed}; });
    // This thread was bound as the main thread, so it has to pump the queued work itself while it
    // waits. There is no time limit.
    while (!tally) {
        ff::MainThread::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "ffassets: %d downloaded, %d failed; cache in %s/AssetBundles\n",
                 tally->first, tally->second, ff::Directories::PersistentData().c_str());
    service->Deinitialize();
    // One failed resource is enough for exit status 1.
    return tally->second == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is dropped, so args[0] is the command in every function above.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    if (args[0] == "bundle") return Bundle(args);
    if (args[0] == "--serve") return Serve(args);
    if (args[0] == "fetch") return Fetch(args);
    return Usage();
}
