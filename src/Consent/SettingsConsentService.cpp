/*
 * Serves consent statuses straight from the settings store, with no cached copy, so each read sees
 * the latest write. Setting walks the single types of a mask, writes each one and tells the
 * listeners about those whose status really changed. The listener list lives in a shared block
 * with its own mutex, which lets connections outlive the service. Both asking methods return tasks
 * that are already finished.
 */
#include "Consent/SettingsConsentService.h"

#include <utility>

#include "Logger/Log.h"
#include "Platform/Storage/Settings.h"

namespace Orvane {

// Kept behind a shared pointer so that a connection can refer to it weakly. Ids only grow and are
// not reused, so an old connection can't remove a newer listener.
struct SettingsConsentService::Listeners {
    std::mutex mutex;
    uint64_t nextId = 0;
    std::vector<std::pair<uint64_t, std::shared_ptr<StatusChangedListener>>> slots;
};

SettingsConsentService::SettingsConsentService() : listeners_(std::make_shared<Listeners>()) {}

std::string SettingsConsentService::StatusKey(ConsentType singleType) {
    return KeyPrefix + ConsentTypeName(singleType);
}

ff::Connection SettingsConsentService::SubscribeConsentStatusChanged(
    StatusChangedListener listener) {
    std::lock_guard lock(listeners_->mutex);
    uint64_t id = ++listeners_->nextId;
    listeners_->slots.emplace_back(id,
                                   std::make_shared<StatusChangedListener>(std::move(listener)));
    // A strong pointer here would keep the list alive for as long as any connection exists. With a
    // weak one, disconnecting after the service is gone does nothing.
    std::weak_ptr<Listeners> weak = listeners_;
    return ff::Connection([weak, id] {
        if (auto listeners = weak.lock()) {
            std::lock_guard lock(listeners->mutex);
            std::erase_if(listeners->slots, [id](const auto& slot) { return slot.first == id; });
        }
    });
}

void SettingsConsentService::RaiseChanged(ConsentType type, ConsentStatus status) {
    // Copying the shared pointers keeps each listener alive through its call. One that is removed
    // during the raise may therefore still be called this once.
    std::vector<std::shared_ptr<StatusChangedListener>> snapshot;
    {
        std::lock_guard lock(listeners_->mutex);
        for (auto& [id, listener] : listeners_->slots) snapshot.push_back(listener);
    }
    // Outside the lock: a listener may subscribe or unsubscribe.
    for (auto& listener : snapshot)
        if (*listener) (*listener)(type, status);
}

ConsentStatus SettingsConsentService::ReadStatus(ConsentType singleType) const {
    std::string key = StatusKey(singleType);
    // The check separates an absent key from a stored 0: the first reads Granted, the second
    // Unknown, as does any stored number other than 1 or 2.
    if (!ff::Settings::HasKey(key)) return DefaultStatus;
    int stored = ff::Settings::GetInt(key, static_cast<int>(ConsentStatus::Unknown));
    switch (stored) {
        case 1:
            return ConsentStatus::Granted;
        case 2:
            return ConsentStatus::Denied;
        default:
            return ConsentStatus::Unknown;
    }
}

ConsentStatus SettingsConsentService::GetConsentStatus(ConsentType consentType) {
    if (!IsSingleConsentType(consentType)) {
        Log::WarningFormat(
            "{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of "
            "bitmask.",
            "SettingsConsentService", "GetConsentStatus", ConsentTypeName(consentType));
        return ConsentStatus::Unknown;
    }
    return ReadStatus(consentType);
}

void SettingsConsentService::SetConsentStatus(ConsentType consentType,
                                              ConsentStatus consentStatus) {
    for (ConsentType single : SingleConsentTypes) {
        if (!Contains(consentType, single)) continue;
        // This is the effective status, default included. Setting Granted on an absent key writes
        // 1 but raises nothing, while setting Denied raises a change from Granted.
        ConsentStatus old = ReadStatus(single);
        ff::Settings::SetInt(StatusKey(single), static_cast<int>(consentStatus));
        if (old == consentStatus) continue;
        Log::InfoFormat("{0} {1} consent type '{2}' status changed from '{3}' to '{4}'.",
                        "SettingsConsentService", "SetConsentStatus", ConsentTypeName(single),
                        ConsentStatusName(old), ConsentStatusName(consentStatus));
        // Raised after the write, so a listener that reads this type back gets the new status.
        // Later types of the same mask are not written yet at that point.
        RaiseChanged(single, consentStatus);
    }
}

ff::Task<ConsentViewResult> SettingsConsentService::AskForConsentAsync(ConsentType consentType) {
    // Rejects None and any mask with a bit outside All, even if other bits are valid: 33 & 31 is
    // 1, not 33, so the whole ask fails.
    if ((consentType & ConsentType::All) != consentType || consentType == ConsentType::None) {
        Log::ErrorFormat("{0} {1} unable to ask for consent of type '{2}'.",
                         "SettingsConsentService", "AskForConsentAsync",
                         static_cast<uint32_t>(consentType));
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::string("Unable to ask for consent. Unsupported consent type.")));
    }
    // States come out in ascending type order, whatever the caller had in mind: a mask of 18
    // yields Analytics, then Over16YearsOld.
    std::vector<ConsentState> states;
    for (ConsentType single : SingleConsentTypes)
        if (Contains(consentType, single)) states.push_back({single, ReadStatus(single)});
    return ff::Task<ConsentViewResult>::FromResult(ConsentViewResult(std::move(states)));
}

// There is no management screen behind this service, so the call finishes at once with an error
// result.
ff::Task<ConsentViewResult> SettingsConsentService::OpenConsentManagementAsync() {
    return ff::Task<ConsentViewResult>::FromResult(
        ConsentViewResult(std::string("Configuration consent view is not configured.")));
}

}  // namespace Orvane
