/*
 * Gives logger tests a way to see what was written and to control the configuration.
 * RecordingOutput keeps its records in static storage, so a test can read them without holding the
 * output instance. MakeConfig ties such an output to a configuration, EngineLogCapture collects
 * engine log lines, and TestLoader hands out a configuration that can be replaced while a logger
 * uses it. Records, captured lines and the loader's configuration are guarded by mutexes because
 * tests log from several threads.
 */
#pragma once
// Recording outputs and loaders for logger tests.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Logger/Logger.h"
#include "Platform/Engine/Debug.h"

namespace Orvane::testing {

struct Record {
    std::string text;
    Priority priority;
    Severity severity;
    std::string context;
};

// Each N is its own output class with its own record list.
template <int N>
class RecordingOutput final : public ILoggerOutput {
  public:
    static constexpr const char* TypeName = "Orvane.testing.RecordingOutput";
    void Log(std::string_view message, Priority priority, Severity severity,
             const LogContext& context) override {
        Add({std::string(message), priority, severity, std::string(context.name)});
    }
    void Log(std::string_view message, Priority priority, Severity severity) override {
        Add({std::string(message), priority, severity, {}});
    }

    static std::vector<Record> Records() {
        // The copy is made under the lock, so a caller can walk the result while other threads
        // still log.
        std::lock_guard lock(Mutex());
        return Storage();
    }
    static size_t Count(std::string_view text) {
        std::lock_guard lock(Mutex());
        size_t n = 0;
        // Only whole texts match: "pass 1" does not count "pass 10".
        for (const Record& r : Storage()) n += r.text == text ? 1 : 0;
        return n;
    }
    static void Clear() {
        std::lock_guard lock(Mutex());
        Storage().clear();
    }

  private:
    static void Add(Record record) {
        std::lock_guard lock(Mutex());
        Storage().push_back(std::move(record));
    }
    static std::mutex& Mutex() {
        // A static local exists once per N and its first initialization is thread-safe. It also
        // outlives the test, so old records stay until Clear.
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Record>& Storage() {
        static std::vector<Record> records;
        return records;
    }
};

template <int N>
std::shared_ptr<OutputConfig> MakeConfig(Severity typeFilter = Severity::All,
                                         std::vector<CategoryConfig> categories = {},
                                         bool disableBuiltIn = false) {
    auto config = std::make_shared<OutputConfig>();
    config->typeFilter = typeFilter;
    config->categories = std::move(categories);
    config->outputType = OutputProviderType::Of<RecordingOutput<N>>();
    config->disableBuiltInOutput = disableBuiltIn;
    // Making a second configuration for the same N drops the records collected so far, so build it
    // before the logging that is to be counted.
    RecordingOutput<N>::Clear();
    return config;
}

// Engine-log lines seen while it lives (the built-in output writes there).
class EngineLogCapture {
  public:
    EngineLogCapture() {
        ff::Debug::SetStandardErrorEnabled(false);
        connection_ = ff::Debug::SubscribeLogMessages(
            [this](const std::string& message, const std::string&, ff::LogType type) {
                std::lock_guard lock(mutex_);
                lines_.push_back({message, type});
            });
    }
    // Turns standard error on whatever its state was before the capture began.
    ~EngineLogCapture() { ff::Debug::SetStandardErrorEnabled(true); }

    size_t Count(std::string_view text) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (auto& line : lines_) n += line.first == text ? 1 : 0;
        return n;
    }
    size_t CountContaining(std::string_view text) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (auto& line : lines_) n += line.first.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::pair<std::string, ff::LogType>> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, ff::LogType>> lines_;
    // Declared last, so it is destroyed before the lines and the mutex that the subscribed
    // callback uses.
    ff::Connection connection_;
};

// A loader whose configuration the test sets and swaps.
class TestLoader final : public LoggerOutputConfigLoaderBase {
  public:
    explicit TestLoader(LoggerConfigPtr config = nullptr, bool autogenerate = true)
        : config_(std::move(config)), autogenerate_(autogenerate) {}
    bool AutogenerateCategories() const override { return autogenerate_; }
    LoggerConfigPtr Load() override {
        ++loads;
        std::lock_guard lock(mutex_);
        return config_;
    }
    void Swap(LoggerConfigPtr next) {
        LoggerConfigPtr old;
        {
            std::lock_guard lock(mutex_);
            // next is copied here because it is needed again for the notification.
            old = std::exchange(config_, next);
        }
        // Raised after the lock is released: a handler that calls Load on this thread would
        // otherwise lock the same non-recursive mutex twice.
        RaiseConfigChangedFrom(next, old);
    }
    std::atomic<int> loads{0};

  private:
    std::mutex mutex_;
    LoggerConfigPtr config_;
    bool autogenerate_;
};

}  // namespace Orvane::testing
