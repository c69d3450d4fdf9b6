/*
 * Finds implementations by configured name or by platform in one process-wide list behind a mutex.
 * Register hands AddEntry a factory that returns the object as a void pointer; the lookups walk
 * the list in registration order, copy the matching factory out under the lock and call it
 * afterwards. The type_index of the interface must match as well, which is what makes the caller's
 * cast back from void valid.
 */
#include "Core/ReflectionUtility.h"

#include <algorithm>
#include <mutex>

namespace Orvane {
namespace {

struct Entry {
    TypeRegistration registration;
    std::type_index interface;
    std::function<std::shared_ptr<void>()> factory;

    bool IsNamed(std::string_view name) const {
        return registration.fullName == name ||
               std::find(registration.formerNames.begin(), registration.formerNames.end(), name) !=
                   registration.formerNames.end();
    }
    // Any is a wildcard on both sides: asking for Any accepts each entry, while asking for Android
    // accepts Android and Any entries but no Desktop ones.
    bool IsFor(RuntimePlatform platform) const {
        return platform == RuntimePlatform::Any || registration.platform == RuntimePlatform::Any ||
               registration.platform == platform;
    }
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
    // The answer of CurrentPlatform until SetCurrentPlatform is called; the machine is not
    // examined here.
    RuntimePlatform platform = RuntimePlatform::Desktop;
};

// Built on first use, so it is ready whichever file's static initialiser registers first.
Registry& TheRegistry() {
    static Registry* registry = new Registry();  // filled by static initialisers
    return *registry;
}

}  // namespace

// Appends without looking for duplicates. Lookups that stop at the first match therefore use the
// earliest registration.
void ReflectionUtility::AddEntry(TypeRegistration registration, std::type_index interface,
                                 Factory factory) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.entries.push_back({std::move(registration), interface, std::move(factory)});
}

// Compares names only, whatever the interface: if two interfaces share a name, the entry
// registered first answers.
std::string ReflectionUtility::ResolveTypeName(std::string_view typeName) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (const Entry& entry : registry.entries) {
        if (entry.IsNamed(typeName)) return entry.registration.fullName;
    }
    return {};
}

std::shared_ptr<void> ReflectionUtility::CreateErased(std::string_view typeName,
                                                      std::type_index interface) {
    std::function<std::shared_ptr<void>()> factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        for (const Entry& entry : registry.entries) {
            if (entry.interface == interface && entry.IsNamed(typeName)) {
                // Copied, because a registration may move the entries in memory once the lock is
                // released.
                factory = entry.factory;
                break;
            }
        }
    }
    return factory ? factory() : nullptr;  // made outside the lock: a constructor may register
}

std::shared_ptr<void> ReflectionUtility::CreateForPlatform(std::type_index interface,
                                                           RuntimePlatform platform) {
    std::function<std::shared_ptr<void>()> factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        // One made for this very platform wins over one made for any.
        for (int pass = 0; pass < 2 && !factory; ++pass) {
            for (const Entry& entry : registry.entries) {
                bool exact = entry.registration.platform == platform;
                bool any = entry.registration.platform == RuntimePlatform::Any;
                // With A registered for Any and then B for Desktop, a Desktop request skips A in
                // pass 0 and takes B. An Android request finds nothing in pass 0 and takes A in
                // pass 1.
                if (entry.interface == interface && (pass == 0 ? exact : any)) {
                    factory = entry.factory;
                    break;
                }
            }
        }
    }
    return factory ? factory() : nullptr;
}

std::vector<std::string> ReflectionUtility::Names(std::type_index interface,
                                                  RuntimePlatform platform) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<std::string> names;
    for (const Entry& entry : registry.entries) {
        if (entry.interface == interface && entry.IsFor(platform)) {
            names.push_back(entry.registration.fullName);
        }
    }
    return names;
}

RuntimePlatform ReflectionUtility::CurrentPlatform() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.platform;
}

void ReflectionUtility::SetCurrentPlatform(RuntimePlatform platform) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.platform = platform;
}

// Also drops what static initialisers registered. Those run once per process, so a test must
// register again whatever it needs.
void ReflectionUtility::ClearForTests() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.entries.clear();
    registry.platform = RuntimePlatform::Desktop;
}

}  // namespace Orvane
