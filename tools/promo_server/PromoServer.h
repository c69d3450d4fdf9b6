#pragma once
// A cross-promotion test server on 127.0.0.1: answers the queue request with a catalogue of
// house ads, takes impression events, serves the creatives, counts tracking calls and sends
// clicks on to a store page. Knobs make it fail, stay silent or answer late, for tests and
// for the `--scene promo` showcase.
//
//   POST /api/queue          the queue (see PromoServerDef::queueStatus, failFirstQueries ...)
//   POST /api/event          an impression event; recorded, answers 200
//   GET  /creatives/<file>   a creative from the served folder
//   GET  /impression/<app>   counted; fails the first `failImpressions` calls with 500
//   GET  /click/<app>        counted; 302 to the app's store page
//   GET  /downgrade          302 to the same host with plain http

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ff::tools {

struct PromoAd {
    std::string appId;  // promoted package
    std::string appName;
    std::string creative;  // file under the served folder ("red.png", "blue.html"), or an
                           // absolute address served elsewhere (the banner strip too)
    std::string alternativeClickUrl;
    bool withImpressionUrl = true;
};

struct PromoServerDef {
    std::string root;  // served folder; the default catalogue's pictures are written there
    int port = 0;      // 0 = any free port
    std::string tlsCertFile, tlsKeyFile;         // both set: https
    std::string appId = "com.figureforge.game";  // the app the queue is for
    std::vector<PromoAd> ads;                    // empty: the default catalogue
    int queueStatus = 200;                       // 200, 204, 400, 500 ...
    std::string queueBody;     // non-empty: the queue answer; "{base}" becomes the server's address
    int failFirstQueries = 0;  // answer 500 to this many queue requests first
    bool silentQueue = false;  // accept queue requests and never answer
    int queueDelayMs = 0;      // wait this long before answering a queue request
    int failImpressions = 0;   // answer 500 to this many impression calls first
    std::string storeHost = "play.google.com";
};

struct PromoRequestLog {
    std::vector<std::string> queueBodies;
    std::vector<std::string> eventBodies;
    std::vector<std::string> impressionCalls;  // app ids
    std::vector<std::string> clickCalls;
    std::vector<std::string> creativeCalls;  // file names
};

class PromoServer {
  public:
    PromoServer();
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    // False (with a line on standard error) when the port cannot be bound or the certificate
    // cannot be used.
    bool Start(PromoServerDef def);
    void Stop();

    [[nodiscard]] int Port() const { return port_; }
    [[nodiscard]] std::string Url(const std::string& path = "/") const;
    [[nodiscard]] PromoRequestLog Log() const;

    // The default catalogue: three apps with picture and HTML creatives.
    [[nodiscard]] static std::vector<PromoAd> DefaultCatalogue();
    // Writes the catalogue's creatives (PNG pictures, HTML pages naming a picture) into `root`.
    static bool WriteCreatives(const std::string& root, const std::vector<PromoAd>& ads);
    // The banner-shaped picture written beside each creative ("dragons_banner.png").
    [[nodiscard]] static std::string BannerName(const PromoAd& ad);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
};

}  // namespace ff::tools
