#pragma once
// The cross-promotion test server (tools/promo_server) as a process of its own, for
// `figforge --scene promo`: the program links no test server. Started on a free loopback
// port, stopped with SIGTERM when this object goes (and by the system when the program dies).

#include <sys/types.h>
#include <string>

namespace ff::app {

class PromoServerProcess {
  public:
    PromoServerProcess() = default;
    ~PromoServerProcess();
    PromoServerProcess(const PromoServerProcess&) = delete;
    PromoServerProcess& operator=(const PromoServerProcess&) = delete;

    // Starts the server with its files under `root`; false with `error` set when the program
    // is missing or does not report its address within a few seconds.
    bool Start(const std::string& root, std::string& error);
    void Stop();

    // "http://127.0.0.1:PORT/"; valid after Start until Stop.
    [[nodiscard]] const std::string& Url() const { return url_; }

    // promo_server beside this program, else the one this build made.
    [[nodiscard]] static std::string ProgramPath();

  private:
    pid_t pid_ = -1;
    std::string url_;
};

}  // namespace ff::app
