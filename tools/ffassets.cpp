// ffassets: makes asset bundles from folders and serves a folder on 127.0.0.1.
//
//   ffassets bundle <folder> <out.ffab> [--name NAME]
//   ffassets --serve <folder> [--port 8472] [--quiet]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Assets/AssetBundle.h"
#include "TestServer/FaultServer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: ffassets bundle <folder> <out.ffab> [--name NAME]\n"
                 "       ffassets --serve <folder> [--port 8472] [--quiet]\n");
    return 2;
}

int Bundle(const std::vector<std::string>& args) {
    if (args.size() < 3) return Usage();
    std::string folder = args[1], out = args[2];
    std::string name = std::filesystem::path(folder).lexically_normal().filename().string();
    if (name.empty())
        name = std::filesystem::path(folder).lexically_normal().parent_path().filename();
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
        if (args[i] == "--port" && i + 1 < args.size()) def.port = std::atoi(args[++i].c_str());
        if (args[i] == "--quiet") def.logRequests = false;
    }
    if (!std::filesystem::is_directory(def.root)) {
        std::fprintf(stderr, "ffassets: %s is not a folder\n", def.root.c_str());
        return 1;
    }
    ff::tools::FaultServer server;
    if (!server.Start(def)) return 1;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::fprintf(stderr, "ffassets: serving %s at %s (Ctrl-C stops)\n", def.root.c_str(),
                 server.Url("/files/").c_str());
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    if (args[0] == "bundle") return Bundle(args);
    if (args[0] == "--serve") return Serve(args);
    return Usage();
}
