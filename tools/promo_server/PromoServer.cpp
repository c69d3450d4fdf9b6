#include "promo_server/PromoServer.h"

#include <httplib.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TestServer/HttplibTsan.h"

namespace ff::tools {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct PromoServer::Impl {
    // Members are initialised in this order: serverPtr reads the certificate paths from d before
    // def moves d away, and server refers to what serverPtr owns. Reordering them breaks the
    // constructor.
    std::unique_ptr<httplib::Server> serverPtr;
    httplib::Server& server;
    PromoServerDef def;
    std::atomic<bool> stopping{false};
    std::atomic<bool> poolStarted{false};
    // Guards log, queries and impressions, which handlers on several worker threads change. def is
    // only read once the server runs, so it needs no lock.
    mutable std::mutex mutex;
    PromoRequestLog log;
    int queries = 0;
    int impressions = 0;

    explicit Impl(PromoServerDef d)
        : serverPtr(d.tlsCertFile.empty() ? std::make_unique<httplib::Server>()
                                          : std::make_unique<httplib::SSLServer>(
                                                d.tlsCertFile.c_str(), d.tlsKeyFile.c_str())),
          server(*serverPtr),
          def(std::move(d)) {}

    // Sleeps in 10 ms steps and returns false as soon as stopping is set, so a waiting answer
    // delays Stop by about one step rather than by the whole time.
    bool Wait(std::chrono::milliseconds total) {
        auto end = std::chrono::steady_clock::now() + total;
        while (std::chrono::steady_clock::now() < end) {
            if (stopping.load()) return false;
            std::this_thread::sleep_for(10ms);
        }
        return !stopping.load();
    }

    std::string Base(const httplib::Request& req) const {
        return std::string(def.tlsCertFile.empty() ? "http" : "https") + "://" +
               req.get_header_value("Host");
    }

    nlohmann::json Element(const PromoAd& ad, const std::string& base, bool banner) const {
        nlohmann::json assets;
        // An absolute address stands as it is, for creatives that another server serves.
        const bool elsewhere =
            ad.creative.rfind("http://", 0) == 0 || ad.creative.rfind("https://", 0) == 0;
        std::string creative = elsewhere ? ad.creative : base + "/creatives/" + ad.creative;
        if (banner) {
            // For dragons.png this is base + "/creatives/dragons_banner.png", a file
            // WriteCreatives made. A creative served elsewhere has no such strip, so its own
            // address is used.
            std::string strip = elsewhere ? ad.creative : base + "/creatives/" + BannerName(ad);
            assets = {{"standardBannerUrl", strip}, {"ipadBannerUrl", strip}};
        } else {
            // htmlUrl is the same host page for every ad; the creative itself goes in videoUrl,
            // whether it is a picture or a page.
            assets = {{"htmlUrl", base + "/creatives/host.html"}, {"videoUrl", creative}};
        }
        return {{"appId", ad.appId},
                {"appStoreProductPageId", ad.appId},
                {"alternativeClickUrl", ad.alternativeClickUrl},
                {"appName", ad.appName},
                {"clickUrl", base + "/click/" + ad.appId},
                {"impressionUrl", ad.withImpressionUrl ? base + "/impression/" + ad.appId : ""},
                {"mediaType", fs::path(ad.creative).extension() == ".html" ? "html" : "image"},
                {"assets", assets}};
    }

    void Routes() {
        // The browser build's page comes from another origin: a browser lets it read the
        // answers only when they say so, and asks first (OPTIONS) before a JSON post.
        server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
        server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
            res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
            res.set_header("Access-Control-Max-Age", "600");
            res.status = 204;
        });
        server.Post("/api/queue", [this](const httplib::Request& req, httplib::Response& res) {
            int query;
            {
                // Counted and logged before any fault is chosen, so failed and silent queries are
                // in the log too. The lock ends before the waits below; held through them, it
                // would block Log and the other handlers for up to a minute.
                std::lock_guard lock(mutex);
                log.queueBodies.push_back(req.body);
                query = ++queries;
            }
            if (def.silentQueue) {
                Wait(60s);
                res.status = 504;
                return;
            }
            if (def.queueDelayMs > 0 && !Wait(std::chrono::milliseconds(def.queueDelayMs))) return;
            // Uses the number this request got under the lock, not the shared counter, which other
            // requests may have moved on. With failFirstQueries 2, queries 1 and 2 get 500 and
            // query 3 goes on.
            if (query <= def.failFirstQueries) {
                res.status = 500;
                return;
            }
            res.status = def.queueStatus;
            if (def.queueStatus == 400) {
                res.set_content(R"({"error":"bad request"})", "application/json");
                return;
            }
            if (def.queueStatus != 200) return;
            if (!def.queueBody.empty()) {
                std::string body = def.queueBody;
                // Each pass replaces one placeholder, 6 being the length of "{base}", so a fixed
                // body can hold addresses although the port is not known until the server is
                // bound.
                for (size_t at; (at = body.find("{base}")) != std::string::npos;)
                    body.replace(at, 6, Base(req));
                res.set_content(body, "application/json");
                return;
            }
            std::string base = Base(req);
            // The same ads fill every ad unit: banners get the strip form, and the three other
            // kinds share one list.
            nlohmann::json banners = nlohmann::json::array(), others = nlohmann::json::array();
            for (const PromoAd& ad : def.ads) {
                banners.push_back(Element(ad, base, true));
                others.push_back(Element(ad, base, false));
            }
            nlohmann::json body = {{"appId", def.appId},
                                   {"queueAdUnits",
                                    {{"banners", banners},
                                     {"interstitials", others},
                                     {"rewarded", others},
                                     {"embeddedSquares", others}}}};
            res.set_content(body.dump(), "application/json");
        });
        server.Post("/api/event", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            log.eventBodies.push_back(req.body);
            res.status = 200;
        });
        server.Get(R"(/impression/(.+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       std::lock_guard lock(mutex);
                       log.impressionCalls.push_back(req.matches[1]);
                       // Counts impressions over all ads together, not per app: with
                       // failImpressions 1 the first call gets 500 and later ones 200. The failed
                       // calls are logged as well.
                       res.status = ++impressions <= def.failImpressions ? 500 : 200;
                   });
        server.Get(R"(/click/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string app = req.matches[1];
            {
                std::lock_guard lock(mutex);
                log.clickCalls.push_back(app);
            }
            res.status = 302;
            res.set_header("Location", "https://" + def.storeHost + "/store/apps/details?id=" +
                                           app + "&referrer=crosspromo");
        });
        // A redirect down to plain http, which a secure client must not follow.
        server.Get("/downgrade", [](const httplib::Request& req, httplib::Response& res) {
            std::string host = req.get_header_value("Host");
            res.status = 302;
            res.set_header("Location", "http://" + host + "/creatives/host.html");
        });
        server.Get(R"(/creatives/([A-Za-z0-9_.-]+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       // The pattern allows no slash, so the name is a single path component, but
                       // it does allow dots, hence the ".." test below. The call is logged before
                       // the file is looked up, so a 404 also appears in the log.
                       std::string name = req.matches[1];
                       {
                           std::lock_guard lock(mutex);
                           log.creativeCalls.push_back(name);
                       }
                       fs::path file = fs::path(def.root) / name;
                       std::ifstream in(file, std::ios::binary);
                       if (name.find("..") != std::string::npos || !in) {
                           res.status = 404;
                           return;
                       }
                       std::string bytes((std::istreambuf_iterator<char>(in)), {});
                       std::string ext = file.extension().string();
                       res.set_content(bytes, ext == ".png"    ? "image/png"
                                              : ext == ".html" ? "text/html"
                                                               : "application/octet-stream");
                   });
    }
};

// Element builds the address and WriteCreatives the file from this one rule, so they agree:
// puzzles.html gives puzzles_banner.png. Creatives that differ only in extension share one banner
// name.
std::string PromoServer::BannerName(const PromoAd& ad) {
    return fs::path(ad.creative).stem().string() + "_banner.png";
}

PromoServer::PromoServer() = default;
PromoServer::~PromoServer() {
    Stop();
}

// Stands in when the def names no ads. It holds both picture and HTML creatives, so both branches
// of WriteCreatives are used.
std::vector<PromoAd> PromoServer::DefaultCatalogue() {
    return {{"com.figureforge.dragons", "Dragon Forge", "dragons.png", "", true},
            {"com.figureforge.puzzles", "Puzzle Isles", "puzzles.html", "", false},
            {"com.figureforge.racers", "Pocket Racers", "racers.png", "", true}};
}

namespace {

std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t value = 0;
    // The number of bits not yet written, less 6, so zero or more means a full digit is ready. For
    // the single byte "M" (77), bits becomes 2 and 77 >> 2 = 19 gives T; the 2 bits left are
    // padded with zeros to 16, which gives Q, and the result is "TQ==".
    int bits = -6;
    for (unsigned char c : bytes) {
        value = (value << 8) | c;
        bits += 8;
        while (bits >= 0) {
            out.push_back(digits[(value >> bits) & 0x3f]);
            bits -= 6;
        }
    }
    if (bits > -6) out.push_back(digits[((value << 8) >> (bits + 8)) & 0x3f]);
    while (out.size() % 4) out.push_back('=');
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A poster: a vertical gradient of `top` to `bottom` with a light band across the middle.
bool WritePoster(const fs::path& path, int width, int height, uint32_t top, uint32_t bottom) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the first row to 1 in the last, so height must be at least 2; the callers
        // pass 100 and 800.
        float t = static_cast<float>(y) / static_cast<float>(height - 1);
        // For height 100 the band covers rows 41 to 59.
        bool band = y > height * 2 / 5 && y < height * 3 / 5;
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                // Colours are 0xRRGGBB: shifts of 16, 8 and 0 take red, green and blue in the
                // order the PNG writer expects.
                int shift = 16 - 8 * c;
                float a = static_cast<float>((top >> shift) & 0xff);
                float b = static_cast<float>((bottom >> shift) & 0xff);
                float v = a + (b - a) * t;
                // The band keeps a quarter of the distance to white: 55 becomes 255 - 200 * 0.25 =
                // 205.
                p[c] = static_cast<uint8_t>(band ? 255 - (255 - v) * 0.25f : v);
            }
        }
    }
    return stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) != 0;
}

}  // namespace

bool PromoServer::WriteCreatives(const std::string& root, const std::vector<PromoAd>& ads) {
    std::error_code ec;
    fs::create_directories(root, ec);
    const uint32_t colours[][2] = {
        {0xc0392b, 0xf39c12}, {0x2471a3, 0x48c9b0}, {0x7d3c98, 0xf1948a}};
    size_t i = 0;
    for (const PromoAd& ad : ads) {
        if (ad.creative.find("://") != std::string::npos) continue;  // served elsewhere
        fs::path creative = fs::path(root) / ad.creative;
        // Ads skipped above use up no colours; the fourth ad written gets the first pair again.
        const uint32_t* c = colours[i++ % 3];
        if (!WritePoster(fs::path(root) / BannerName(ad), 640, 100, c[0], c[1])) return false;
        if (creative.extension() == ".html") {
            // The picture travels inside the page, so the page alone is the whole creative.
            fs::path picture = fs::path(root) / (creative.stem().string() + "_poster.png");
            // Has to be on disk before the page is written, because the page embeds the bytes read
            // back from it.
            if (!WritePoster(picture, 480, 800, c[0], c[1])) return false;
            std::ofstream(creative)
                << "<!doctype html><html><body style=\"margin:0\">"
                << "<img src=\"data:image/png;base64," << Base64(ReadAll(picture)) << "\" alt=\""
                << ad.appName << "\"></body></html>\n";
        } else if (!WritePoster(creative, 480, 800, c[0], c[1])) {
            return false;
        }
    }
    // The placeholder is written as it stands, and the creatives handler sends the file unchanged,
    // so filling it in is left to the client.
    std::ofstream(fs::path(root) / "host.html")
        << "<!doctype html><html><body><div id=\"creative\">$asset_path_0$</div></body></html>\n";
    return true;
}

bool PromoServer::Start(PromoServerDef def) {
    Stop();
    if (def.ads.empty()) def.ads = DefaultCatalogue();
    if (!def.root.empty() && !WriteCreatives(def.root, def.ads)) {
        std::fprintf(stderr, "promo_server: cannot write the creatives into %s\n",
                     def.root.c_str());
        return false;
    }
    // Read before def is moved into Impl, and kept outside it because Url does not go through
    // impl_.
    tls_ = !def.tlsCertFile.empty();
    impl_ = std::make_unique<Impl>(std::move(def));
    if (!impl_->server.is_valid()) {
        std::fprintf(stderr, "promo_server: the certificate or key cannot be used\n");
        impl_.reset();
        return false;
    }
    // Called on the listening thread; the server takes ownership of the pool. The flag is set
    // after the constructor has started the workers. A silent queue answer holds one of the 8 for
    // up to 60 seconds.
    impl_->server.new_task_queue = [impl = impl_.get()] {
        auto* pool = new httplib::ThreadPool(8);
        impl->poolStarted.store(true);
        return pool;
    };
    // An open connection occupies a worker, so an idle one is dropped after a second.
    impl_->server.set_keep_alive_timeout(1);
    impl_->server.set_tcp_nodelay(true);
    impl_->Routes();
    int wanted = impl_->def.port;
    // Both ways of binding report failure as -1, so one test below covers them.
    port_ = wanted == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                        : (impl_->server.bind_to_port("127.0.0.1", wanted) ? wanted : -1);
    if (port_ <= 0) {
        std::fprintf(stderr, "promo_server: cannot bind 127.0.0.1:%d\n", wanted);
        impl_.reset();
        port_ = 0;
        return false;
    }
    // The raw pointer stays valid because Stop joins this thread before it destroys Impl.
    thread_ = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    // Running is reported before the worker pool starts: wait for the pool, so that a caller
    // counting the process's threads after Start sees all of them.
    while (!impl_->poolStarted.load()) std::this_thread::sleep_for(1ms);
    return true;
}

// Does nothing when not running, so Start and the destructor can call it freely. The flag comes
// first to release handlers inside Wait, since the join lasts until the workers have finished.
void PromoServer::Stop() {
    if (!impl_) return;
    impl_->stopping.store(true);
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
    impl_.reset();
}

std::string PromoServer::Url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy, so the caller can read it while requests still arrive. After Stop it is empty:
// read the log before stopping.
PromoRequestLog PromoServer::Log() const {
    if (!impl_) return {};
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

}  // namespace ff::tools
