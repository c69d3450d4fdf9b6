// promo_server: the cross-promotion test server on 127.0.0.1, until interrupted.
//
//   promo_server [--port N] [--root DIR] [--tls-cert PEM --tls-key PEM] [--fail-first N]
//                [--queue-status CODE] [--silent] [--delay-ms MS] [--fail-impressions N]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "promo_server/PromoServer.h"

namespace {
// The handler does nothing but set this flag, because little else is allowed inside a signal
// handler; main polls it and does the real shutdown.
volatile std::sig_atomic_t stop = 0;
void OnSignal(int) {
    stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    ff::tools::PromoServerDef def;
    // Replaces the struct's default of 0, so the address stays the same between runs; `--port 0`
    // brings back any free port.
    def.port = 8471;
    def.root = (std::filesystem::temp_directory_path() / "promo_server").string();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Advances the loop's own `i`, so a value is never read again as an option: with `--port
        // 9000` at i = 1 it returns argv[2], and the loop goes on at 3. A missing value exits with
        // 2, like an unknown option.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "promo_server: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help") {
            std::puts(
                "promo_server [--port N] [--root DIR] [--tls-cert PEM --tls-key PEM]\n"
                "             [--fail-first N] [--queue-status CODE] [--silent] [--delay-ms MS]\n"
                "             [--fail-impressions N]\n"
                "Serves the cross-promotion protocol on 127.0.0.1 (default port 8471).");
            return 0;
        }
        if (arg == "--port")
            def.port = std::atoi(next().c_str());
        else if (arg == "--root")
            def.root = next();
        else if (arg == "--tls-cert")
            def.tlsCertFile = next();
        else if (arg == "--tls-key")
            def.tlsKeyFile = next();
        else if (arg == "--fail-first")
            def.failFirstQueries = std::atoi(next().c_str());
        else if (arg == "--queue-status")
            def.queueStatus = std::atoi(next().c_str());
        else if (arg == "--silent")
            def.silentQueue = true;
        else if (arg == "--delay-ms")
            def.queueDelayMs = std::atoi(next().c_str());
        else if (arg == "--fail-impressions")
            def.failImpressions = std::atoi(next().c_str());
        else {
            std::fprintf(stderr, "promo_server: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    ff::tools::PromoServer server;
    // Exit code 1 means the server could not start, as opposed to 2 for a bad command line.
    if (!server.Start(def)) return 1;
    std::printf("promo_server: serving %s\n", server.Url("/").c_str());
    // Piped output is normally block-buffered, so without the flush a script waiting for the
    // address could wait until exit.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Reached within about 100 ms of the signal, the polling interval.
    server.Stop();
    return 0;
}
