#pragma once
// Helpers shared by the bridge tests: a temporary data folder, reading JSON lines back,
// capturing engine log lines, and waiting for work on other threads.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/MainThread.h"

namespace ff::test {

class TempDataDir {
  public:
    TempDataDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ff-bridges-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDataDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(File(name), std::ios::binary) << bytes;
    }

  private:
    std::string path_;
};

inline std::vector<nlohmann::json> ReadJsonLines(const std::string& path) {
    std::vector<nlohmann::json> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    return records;
}

struct CapturedLog {
    std::string message;
    LogType type;
};

// Collects engine log lines and keeps them off standard error while it lives.
class EngineLogCapture {
  public:
    EngineLogCapture()
        : connection_(Debug::SubscribeLogMessages(
              [this](const std::string& message, const std::string&, LogType type) {
                  std::lock_guard lock(mutex_);
                  lines_.push_back({message, type});
              })) {
        Debug::SetStandardErrorEnabled(false);
    }
    ~EngineLogCapture() { Debug::SetStandardErrorEnabled(true); }

    std::vector<CapturedLog> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines that contain every one of `parts`.
    int Count(std::initializer_list<std::string> parts) {
        int count = 0;
        for (auto& line : Lines()) {
            bool all = true;
            for (auto& part : parts) all = all && line.message.find(part) != std::string::npos;
            count += all;
        }
        return count;
    }

  private:
    std::mutex mutex_;
    std::vector<CapturedLog> lines_;
    Connection connection_;
};

// Pumps the main-thread queue until `done` holds or two seconds pass; returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        MainThread::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace ff::test
