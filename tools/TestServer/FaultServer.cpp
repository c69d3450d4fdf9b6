/*
 * A loopback HTTP or HTTPS server that delivers files and also misbehaves on request: it drips,
 * stalls, cuts bodies short, streams huge ones and redirects without end. Start calls Bind, which
 * builds an Impl, installs its routes and takes the port; a thread of its own then runs the accept
 * loop, while handlers run on the library's worker pool. The handlers share the Impl, whose
 * `stopping` flag ends the long waits. Stop sets that flag, stops the server and joins the thread
 * before the Impl is freed.
 */
#include "TestServer/FaultServer.h"
#include "TestServer/HttplibTsan.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace ff::tools {
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The extension is lowered first, so "A.PNG" is image/png as well. The cast to unsigned char is
// needed because tolower is undefined for negative char values.
const char* MimeType(const fs::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".gif") return "image/gif";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".html") return "text/html";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

// An absent parameter, one that is no number and one too large to parse all give the fallback, so
// a bad query still gets an answer.
size_t QueryNumber(const httplib::Request& req, const char* name, size_t fallback) {
    if (!req.has_param(name)) return fallback;
    try {
        return static_cast<size_t>(std::stoull(req.get_param_value(name)));
    } catch (...) {
        return fallback;
    }
}

// The file under root for a request path, or empty when it is missing or leaves the root.
fs::path Resolve(const std::string& root, const std::string& relative) {
    // Each refusal returns an empty path, which the routes turn into a 404.
    if (root.empty() || relative.empty()) return {};
    fs::path rel(relative);
    if (rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == "..") return {};
    std::error_code ec;
    // Resolving both paths follows symbolic links, so a link under the root is judged by where it
    // points.
    fs::path base = fs::weakly_canonical(root, ec);
    fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) return {};
    // Compares component by component: the root must be used up completely as the beginning of the
    // full path. With the root /srv/data, a link to /srv/data2/x is refused, though as plain text
    // the one path begins with the other.
    auto [baseEnd, fullIt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (baseEnd != base.end() || !fs::is_regular_file(full, ec)) return {};
    return full;
}

}  // namespace

// Everything that lives from one Bind to the next Stop. Members are initialised in the order they
// are declared: serverPtr reads the certificate paths from `d` before `def` takes its contents,
// and `server` refers to what serverPtr already owns.
struct FaultServer::Impl {
    std::unique_ptr<httplib::Server> serverPtr;
    httplib::Server& server;
    std::atomic<bool> stopping{false};
    std::atomic<bool> poolStarted{false};
    FaultServerDef def;
    // Points at the counter of the owning FaultServer, which outlives this object. Bind sets it
    // before any request can come in.
    std::atomic<size_t>* requests = nullptr;

    explicit Impl(FaultServerDef d)
        : serverPtr(d.tlsCertFile.empty() ? std::make_unique<httplib::Server>()
                                          : std::make_unique<httplib::SSLServer>(
                                                d.tlsCertFile.c_str(), d.tlsKeyFile.c_str())),
          server(*serverPtr),
          def(std::move(d)) {}

    // Sleeps in short steps; false once the server stops or the peer went away.
    bool Wait(std::chrono::milliseconds total, httplib::DataSink* sink = nullptr) {
        auto end = std::chrono::steady_clock::now() + total;
        while (std::chrono::steady_clock::now() < end) {
            if (stopping.load()) return false;
            // Without a sink, only the stop flag can end the wait early. A sink whose is_writable
            // function is not set is skipped, as calling an empty function would throw.
            if (sink && sink->is_writable && !sink->is_writable()) return false;
            std::this_thread::sleep_for(10ms);
        }
        return !stopping.load();
    }

    // Streams `file` in pieces of `chunk` bytes with `every` between them (0 = no pause).
    void ServeFile(httplib::Response& res, const fs::path& file, bool typed, size_t chunk,
                   std::chrono::milliseconds every) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            res.status = 404;
            return;
        }
        std::error_code ec;
        size_t size = static_cast<size_t>(fs::file_size(file, ec));
        // The library calls the provider after this function has returned, so the buffer is shared
        // with the lambda and the descriptor stays open until the release callback below closes
        // it.
        auto buffer = std::make_shared<std::vector<char>>(chunk);
        res.set_content_provider(
            size, typed ? MimeType(file) : "",
            [this, fd, buffer, every](size_t offset, size_t length, httplib::DataSink& sink) {
                // The first piece goes out without a pause. Returning false makes the library give
                // up the answer, here because the server is stopping or the client has gone.
                if (every.count() > 0 && offset > 0 && !Wait(every, &sink)) return false;
                size_t want = std::min(length, buffer->size());
                // pread takes the position with each call, so what is read depends only on the
                // offset the library asks for.
                ssize_t got = ::pread(fd, buffer->data(), want, static_cast<off_t>(offset));
                // An error, or a file that has become shorter than its announced size, ends the
                // answer early.
                if (got <= 0) return false;
                return sink.write(buffer->data(), static_cast<size_t>(got));
            },
            [fd](bool) { ::close(fd); });
        // The library sets the header even for an empty type, so it is removed to send an answer
        // with no Content-Type at all.
        if (!typed) res.headers.erase("Content-Type");
    }

    void Routes() {
        // Counted as each request comes in: the logger runs after the answer went out, when
        // the client may already have seen it and looked at the count.
        server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            requests->fetch_add(1);
            // Unhandled passes the request on to the routes below; requests that match none of
            // them have been counted as well.
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            if (def.logRequests)
                std::fprintf(stderr, "serve: %s %s -> %d\n", req.method.c_str(), req.path.c_str(),
                             res.status);
        });
        server.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            fs::path file = Resolve(def.root, req.matches[1]);
            if (file.empty()) {
                res.status = 404;
                return;
            }
            ServeFile(res, file, true, 256 * 1024, 0ms);
        });
        server.Get(R"(/untyped/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            fs::path file = Resolve(def.root, req.matches[1]);
            if (file.empty()) {
                res.status = 404;
                return;
            }
            ServeFile(res, file, false, 256 * 1024, 0ms);
        });
        server.Get(R"(/drip/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            fs::path file = Resolve(def.root, req.matches[1]);
            if (file.empty()) {
                res.status = 404;
                return;
            }
            // With a chunk of 0 the buffer would be empty and the first read would end the answer,
            // hence at least 1. By default a file of 1000 bytes goes out in 16 pieces of up to 64
            // bytes with 15 pauses of 20 ms, about 300 ms in all.
            size_t chunk = std::max<size_t>(1, QueryNumber(req, "chunk", 64));
            auto every = std::chrono::milliseconds(QueryNumber(req, "every", 20));
            ServeFile(res, file, true, chunk, every);
        });
        server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        server.Get("/stall", [this](const httplib::Request& req, httplib::Response& res) {
            size_t after = QueryNumber(req, "after", 1024);
            // The announced length is larger than what is sent, so the client keeps waiting for at
            // least one more byte.
            size_t length = std::max(after + 1, QueryNumber(req, "length", 1 << 20));
            res.set_content_provider(length, "application/octet-stream",
                                     [this, after](size_t offset, size_t, httplib::DataSink& sink) {
                                         // With the default, the first 1024 bytes go out, and the
                                         // next call comes with offset 1024 and falls through to
                                         // the wait. With `after` at 0 the answer stalls before
                                         // any body byte.
                                         if (offset < after) {
                                             std::vector<char> bytes(after - offset, 's');
                                             return sink.write(bytes.data(), bytes.size());
                                         }
                                         // The result does not matter: whether the time ran out,
                                         // the server stops or the client left, the answer ends
                                         // unfinished.
                                         Wait(30s, &sink);
                                         return false;
                                     });
        });
        server.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            // Nothing is sent during the wait, not even a status line, because the library writes
            // the answer only after the handler returns.
            Wait(30s);
            res.status = 504;
        });
        server.Get("/truncated", [](const httplib::Request& req, httplib::Response& res) {
            // At least 2, so that half of it is at least one byte. The default announces 65536
            // bytes and delivers 32768.
            size_t length = std::max<size_t>(2, QueryNumber(req, "length", 64 * 1024));
            res.set_content_provider(length, "application/octet-stream",
                                     [length](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= length / 2)
                                             return false;  // drops the connection
                                         std::vector<char> bytes(length / 2 - offset, 't');
                                         return sink.write(bytes.data(), bytes.size());
                                     });
        });
        server.Get("/huge", [this](const httplib::Request& req, httplib::Response& res) {
            size_t length = QueryNumber(req, "length", size_t{64} << 30);
            // One block of 256 KB is sent over and over, so the default length of 64 GB needs
            // neither a file nor that much memory.
            auto zeros = std::make_shared<std::vector<char>>(256 * 1024, 0);
            res.set_content_provider(length, "application/octet-stream",
                                     [this, zeros](size_t, size_t want, httplib::DataSink& sink) {
                                         // Looked at before each block, so that a transfer still
                                         // running ends soon after Stop.
                                         if (stopping.load()) return false;
                                         return sink.write(zeros->data(),
                                                           std::min(want, zeros->size()));
                                     });
        });
        server.Get("/redirect-loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/redirect-loop");
        });
        server.Get("/redirect-scheme", [](const httplib::Request&, httplib::Response& res) {
            // Sends the client to a scheme other than HTTP, which it has to refuse or handle
            // itself.
            res.set_redirect("ftp://127.0.0.1/file.bin");
        });
        server.Get(R"(/redirect/(.+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect("/files/" + std::string(req.matches[1]));
        });
        // Returns the body with the type it came with, or as plain text when none was given. One
        // handler serves all three methods.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, req.has_header("Content-Type")
                                          ? req.get_header_value("Content-Type")
                                          : "text/plain");
        };
        server.Post("/echo", echo);
        server.Put("/echo", echo);
        server.Get("/echo", echo);
    }
};

namespace {

// The HTTP library listens with a backlog of 5, built into its shared library. Eight clients
// connecting at once overflow it, and each dropped connection attempt waits for the kernel's
// SYN retry, a whole second. Calling listen() again on the bound socket raises the backlog;
// the socket is found among the process's descriptors by its port.
void RaiseListenBacklog(int port) {
    constexpr int kBacklog = 1024;
    std::error_code error;
    // With the error code, a missing /proc gives an empty loop: the backlog then stays as it was
    // and the server still works.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        int listening = 0;
        socklen_t size = sizeof listening;
        // Descriptors that are not sockets fail this call, and sockets that do not listen report
        // 0; both are passed over. The address test below then picks the one on our port.
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
            continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            address.sin_family != AF_INET || ntohs(address.sin_port) != port)
            continue;
        if (listen(fd, kBacklog) != 0)
            std::fprintf(stderr, "serve: cannot raise the listen backlog of port %d\n", port);
        return;
    }
}

}  // namespace

FaultServer::FaultServer() = default;

FaultServer::~FaultServer() {
    Stop();
}

bool FaultServer::Bind(FaultServerDef def) {
    // A second Bind on the same object first ends the running server, so its thread never outlives
    // the Impl that is replaced on the next line.
    Stop();
    impl_ = std::make_unique<Impl>(std::move(def));
    if (!impl_->server.is_valid()) {
        std::fprintf(stderr, "serve: the certificate or key cannot be used\n");
        impl_.reset();
        return false;
    }
    impl_->requests = &requests_;
    // Zero and negative counts become 2 as well. A single worker would be held by one /silent
    // request for up to 30 seconds while the others wait.
    int threads = std::max(2, impl_->def.threads);
    impl_->server.new_task_queue = [threads, impl = impl_.get()] {
        // The library takes ownership of the pool it gets from this function, so it is not deleted
        // here.
        auto* pool = new httplib::ThreadPool(static_cast<size_t>(threads));
        impl->poolStarted.store(true);
        return pool;
    };
    impl_->server.set_keep_alive_max_count(1000);
    // Stop() waits for idle kept-alive connections to time out: keep that short.
    impl_->server.set_keep_alive_timeout(1);
    // Headers and body go out in separate writes: without this each answer waits for a
    // delayed acknowledgement.
    impl_->server.set_tcp_nodelay(true);
    impl_->Routes();
    // Port 0 asks the system for a free port. Both branches end with the real port in port_, or
    // with a negative value on failure.
    if (impl_->def.port == 0) {
        port_ = impl_->server.bind_to_any_port("127.0.0.1");
    } else {
        port_ = impl_->server.bind_to_port("127.0.0.1", impl_->def.port) ? impl_->def.port : -1;
    }
    if (port_ <= 0) {
        std::fprintf(stderr, "serve: cannot bind 127.0.0.1:%d\n", impl_->def.port);
        impl_.reset();
        port_ = 0;
        return false;
    }
    // Needs the socket to be listening already, as it searches for it by that state and by the
    // port.
    RaiseListenBacklog(port_);
    return true;
}

bool FaultServer::Start(FaultServerDef def) {
    // Read before `def` is moved into Bind, which may leave the string empty; Url needs to know
    // the scheme later.
    tls_ = !def.tlsCertFile.empty();
    if (!Bind(std::move(def))) return false;
    // The thread holds a plain pointer to the Impl. That works because Stop joins the thread
    // before it frees the object.
    thread_ = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    // The server reports running before it starts its worker pool: waiting for the pool means
    // a caller that counts the process's threads after Start sees all of them.
    while (!impl_->poolStarted.load()) std::this_thread::sleep_for(1ms);
    return true;
}

void FaultServer::Stop() {
    // Makes Stop harmless when nothing is bound, so Bind and the destructor can call it without
    // asking.
    if (!impl_) return;
    // The flag comes before the join: handlers in a wait see it within about 10 ms, whereas
    // otherwise the join could take as long as a 30 second stall.
    impl_->stopping.store(true);
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
    impl_.reset();
}

// `path` must bring its own leading slash, as it is appended directly to the port. The port is
// known once Bind has succeeded.
std::string FaultServer::Url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace ff::tools
