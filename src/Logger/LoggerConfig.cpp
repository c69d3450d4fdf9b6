/*
 * Builds severity masks from flags and keeps the listeners of a loader's changed event. Listeners
 * are stored by id under a mutex; raising the event copies the list, then calls the listeners
 * unlocked.
 */
#include "Logger/LoggerConfig.h"

#include <mutex>
#include <utility>

namespace Orvane {

Severity CategoryConfig::EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError) {
    Severity mask = Severity::None;
    if (logInfo) mask = mask | Severity::Info;
    if (logWarning) mask = mask | Severity::Warning;
    if (logError) mask = mask | Severity::Error;
    return mask;
}

Severity CategoryConfig::EvaluateSeverityFilter(const std::vector<bool>& severityStates) {
    // Order is info, warning, error; {true} gives Info alone, and entries past the third are
    // ignored.
    auto at = [&](size_t i) { return i < severityStates.size() && severityStates[i]; };
    return EvaluateSeverityFilter(at(0), at(1), at(2));
}

struct LoggerOutputConfigLoaderBase::Listeners {
    std::mutex mutex;
    uint64_t nextId = 0;
    std::vector<std::pair<uint64_t, std::shared_ptr<ChangedListener>>> entries;
};

LoggerOutputConfigLoaderBase::LoggerOutputConfigLoaderBase()
    : listeners_(std::make_shared<Listeners>()) {}

ff::Connection LoggerOutputConfigLoaderBase::SubscribeConfigChangedFrom(ChangedListener listener) {
    std::lock_guard lock(listeners_->mutex);
    // Ids are not reused, so a late disconnect cannot remove another listener.
    uint64_t id = ++listeners_->nextId;
    listeners_->entries.emplace_back(id, std::make_shared<ChangedListener>(std::move(listener)));
    // Weak, so a connection may outlive its loader; disconnecting then does nothing.
    std::weak_ptr<Listeners> weak = listeners_;
    return ff::Connection([weak, id] {
        if (auto listeners = weak.lock()) {
            std::lock_guard l(listeners->mutex);
            std::erase_if(listeners->entries, [id](const auto& e) { return e.first == id; });
        }
    });
}

void LoggerOutputConfigLoaderBase::RaiseConfigChangedFrom(const LoggerConfigPtr& newConfig,
                                                          const LoggerConfigPtr& old) {
    // The copies share ownership, so a listener may subscribe or disconnect during the call
    // without deadlock. One removed meanwhile may still be called.
    std::vector<std::shared_ptr<ChangedListener>> snapshot;
    {
        std::lock_guard lock(listeners_->mutex);
        for (auto& entry : listeners_->entries) snapshot.push_back(entry.second);
    }
    for (auto& listener : snapshot) (*listener)(newConfig, old);
}

}  // namespace Orvane
