#pragma once
// Shared fixtures for the storage tests: a temporary folder, whole-file reads, a log capture
// and a helper that runs code in a child process (optionally without root's privileges, so
// that file permissions apply).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Engine/Debug.h"

namespace ff::test {

class TempDir {
  public:
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "ff-storage-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A folder whose files live in memory (tmpfs) when the system has one, else the temporary
// folder. For tests that kill writers: a SIGKILL leaves the page cache to the kernel on any
// file system, so what such a test proves holds here too, while every fsync returns at once
// instead of waiting for a loaded disk.
inline std::filesystem::path MemoryBackedTempBase() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code error;
    if (std::filesystem::is_directory(shm, error) && access(shm.c_str(), W_OK | X_OK) == 0)
        return shm;
    return std::filesystem::temp_directory_path();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Collects error messages and keeps them off standard error while it lives.
class LogCapture {
  public:
    LogCapture()
        : connection_(Debug::SubscribeLogMessages(
              [this](const std::string& message, const std::string&, LogType type) {
                  std::lock_guard lock(mutex_);
                  if (type == LogType::Error) errors_.push_back(message);
              })) {
        Debug::SetStandardErrorEnabled(false);
    }
    ~LogCapture() { Debug::SetStandardErrorEnabled(true); }

    std::vector<std::string> Errors() {
        std::lock_guard lock(mutex_);
        return errors_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> errors_;
    Connection connection_;
};

// Runs `body` in a forked child and returns what it returned; nullopt when the child could
// not drop root's privileges (the caller skips). `unprivileged` runs the child as "nobody"
// when the tests run as root, since root writes through any permission bits.
inline std::optional<std::string> RunInChild(const std::function<std::string()>& body,
                                             bool unprivileged) {
    int fds[2];
    if (pipe(fds) != 0) return std::string("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        std::string out = body();
        ssize_t written = write(fds[1], out.data(), out.size());
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed, status " + std::to_string(status);
    return out;
}

}  // namespace ff::test
