/*
 * Gives network tests a private folder, a running server over it and ways to see what a transfer
 * left behind: file contents, file names, open descriptors and threads. ServedFolder joins these:
 * its constructor fills the folder with WriteBytes, starts the server on it and keeps the result
 * in `started`, which a test has to check before it relies on Url. The descriptor and thread
 * counts read /proc, so they need Linux.
 */
#pragma once
// A scratch folder, a fault server over it and helpers to wait for transfers.

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "TestServer/FaultServer.h"

namespace ff::testing {

class ScratchDir {
  public:
    ScratchDir() {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string, not a constant.
        std::string pattern = (std::filesystem::temp_directory_path() / "ff-net-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, while the other object may still use it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes can be read back at once.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `dir`, relative, sorted.
inline std::vector<std::string> FilesUnder(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // A missing `dir` sets `ec` and gives an empty list instead of an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::end(it); it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), dir));
    }
    // Directory iteration has no fixed order; sorting lets tests compare whole lists.
    std::sort(files.begin(), files.end());
    return files;
}

inline int OpenFileDescriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        // The count includes the descriptor the iterator itself holds, so compare two counts
        // rather than read one alone.
        ++count;
    }
    return count;
}

inline int ThreadCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Polls `done` for up to `limit`; true when it became true.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A server over a scratch folder with a few files in it.
class ServedFolder {
  public:
    ServedFolder() {
        WriteBytes(root / "small.bin", std::string(2048, 'a'));
        std::string big(3 << 20, '\0');
        // The low byte repeats only after 256 steps because 31 is odd: 7, 38, 69 and so on. A
        // shifted or missing block therefore shows up unless it is off by a multiple of 256.
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
        WriteBytes(root / "big.bin", big);
        ff::tools::FaultServerDef def;
        def.root = root.path();
        started = server.Start(def);
    }
    std::string Url(const std::string& path) const { return server.Url(path); }

    // Declared before `server`, so it is destroyed after it and the folder outlives the server.
    ScratchDir root;
    ff::tools::FaultServer server;
    bool started = false;
};

}  // namespace ff::testing
