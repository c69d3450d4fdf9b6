/*
 * Runs promo_server as a child process and learns its address from the first line it prints. Start
 * forks with the child's standard output on a pipe and waits a bounded time for that line; a
 * missing or different line ends the child through Stop. Stop also runs before each new start and
 * on destruction, so one object holds at most one child.
 */
#include "App/PromoServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace ff::app {
namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr const char* kServingPrefix = "promo_server: serving ";

// Reads one line from `fd` within the time left; "" when none comes.
std::string ReadLine(int fd) {
    std::string line;
    int left = kStartTimeoutMs;
    while (left > 0) {
        pollfd ready{fd, POLLIN, 0};
        int waited = ::poll(&ready, 1, 100);
        left -= 100;
        if (waited <= 0) continue;
        char c;
        ssize_t n = ::read(fd, &c, 1);
        // End of file, as when the child exits before printing a full line, ends the wait at once;
        // this relies on Start having closed its own copy of the write end.
        if (n <= 0) return "";
        if (c == '\n') return line;
        line += c;
    }
    return "";
}

}  // namespace

PromoServerProcess::~PromoServerProcess() {
    Stop();
}

std::string PromoServerProcess::ProgramPath() {
    std::error_code ignored;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    if (!self.empty()) {
        auto beside = self.parent_path() / "promo_server";
        if (std::filesystem::exists(beside, ignored)) return beside.string();
    }
#ifdef FF_PROMO_SERVER_PROGRAM
    return FF_PROMO_SERVER_PROGRAM;
#else
    return "promo_server";
#endif
}

bool PromoServerProcess::Start(const std::string& root, std::string& error) {
    Stop();
    std::string program = ProgramPath();
    if (::access(program.c_str(), X_OK) != 0) {
        error = "no promo_server program at " + program + "; build the promo_server target";
        return false;
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = "no pipe for promo_server";
        return false;
    }
    std::vector<std::string> args = {program, "--port", "0", "--root", root};
    // These pointers lead into the strings of `args`, which must stay unchanged until the exec.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec: the program may hold other threads.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after the prctl call; a changed parent
        // id means it died earlier, so the child quits.
        if (::getppid() != parent) ::_exit(1);
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        error = "promo_server could not be started";
        return false;
    }
    // Stored before the read, so that Stop can end and reap the child if no serving line comes.
    pid_ = pid;
    std::string line = ReadLine(out[0]);
    ::close(out[0]);
    if (line.rfind(kServingPrefix, 0) != 0) {
        Stop();
        error = "promo_server did not report its address";
        return false;
    }
    url_ = line.substr(std::char_traits<char>::length(kServingPrefix));
    return true;
}

void PromoServerProcess::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // Forgetting the reaped pid makes a repeated Stop harmless: the system may give that number to
    // another process.
    pid_ = -1;
    url_.clear();
}

}  // namespace ff::app
