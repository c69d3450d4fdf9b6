/*
 * Keeps one game object per receiver name under a shared parent and passes messages from the Java
 * side to the receiver components on it. GetOrAddProxyObject connects the router and makes the
 * objects; the router then calls Deliver, which looks the object up by name and runs the matching
 * operation on its components. All of it shares one registry, which holds handles rather than
 * owning pointers, so each use checks that the object still lives. Lookups and creation belong on
 * the main thread.
 */
#include "NativeUtilities/NativeProxyUtility.h"

#include <cassert>
#include <exception>
#include <map>
#include <vector>

#include "Logger/Log.h"
#include "Platform/Android/ReceiverMessages.h"

namespace Orvane {
namespace {

// `router` keeps the connection to the message source; InstallRouter asks it whether the routing
// is already in place, so repeated calls connect once.
struct Registry {
    ff::Handle<ff::GameObject> parent;
    std::map<std::string, ff::Handle<ff::GameObject>, std::less<>> proxies;
    ff::Connection router;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry();  // messages may still arrive during exit
    return *registry;
}

// Destroyed, or about to be at the end of this frame.
ff::GameObject* Live(const ff::Handle<ff::GameObject>& handle) {
    ff::GameObject* object = handle.Get();
    return object && !object->IsDestroyRequested() ? object : nullptr;
}

}  // namespace

void NativeProxyUtility::InstallRouter() {
    Registry& registry = TheRegistry();
    if (registry.router.IsConnected()) return;
    registry.router = ff::android::ReceiverMessages::SetRouter(&NativeProxyUtility::Deliver);
}

ff::GameObject* NativeProxyUtility::NativeProxyParent() {
    assert(ff::MainThread::IsMainThread() &&
           "NativeProxyUtility is main-thread only: move the call there with "
           "ThreadUtility::ExecuteOnMainThread");
    Registry& registry = TheRegistry();
    if (ff::GameObject* parent = Live(registry.parent)) return parent;
    if (!ff::Engine::HasCurrent()) {
        Log::ErrorFormat("{0} cannot make '{1}': no engine is running.", "NativeProxyUtility",
                         NativeProxyParentName);
        return nullptr;
    }
    ff::GameObject* parent = ff::GameObject::Create(NativeProxyParentName);
    parent->DontDestroyOnLoad();
    parent->transform().SetPositionAndRotation(ff::Vector3{}, ff::Quaternion::Identity());
    // Kept as a handle: when the parent is destroyed, Live returns null on the next call and a new
    // parent is made.
    registry.parent = parent;
    return parent;
}

ff::GameObject* NativeProxyUtility::FindProxyObject(std::string_view name) {
    assert(ff::MainThread::IsMainThread() &&
           "NativeProxyUtility is main-thread only: move the call there with "
           "ThreadUtility::ExecuteOnMainThread");
    Registry& registry = TheRegistry();
    auto it = registry.proxies.find(name);
    if (it == registry.proxies.end()) return nullptr;
    if (ff::GameObject* object = Live(it->second)) return object;
    // The object went away without RemoveNativeProxy, so its stale entry is dropped on this lookup
    // and the name becomes free again.
    registry.proxies.erase(it);
    return nullptr;
}

ff::GameObject* NativeProxyUtility::GetOrAddProxyObject(std::string_view name) {
    InstallRouter();
    // Comes before the lookup, so without a parent the result is null even for a name that is
    // already registered.
    ff::GameObject* parent = NativeProxyParent();
    if (!parent) return nullptr;
    if (ff::GameObject* existing = FindProxyObject(name)) return existing;
    ff::GameObject* object = ff::GameObject::Create(std::string(name), parent);
    TheRegistry().proxies[std::string(name)] = object;
    return object;
}

void NativeProxyUtility::RemoveNativeProxy(std::string_view name) {
    if (ff::GameObject* object = FindProxyObject(name)) ff::Destroy(object);
    // FindProxyObject may already have erased a stale entry, hence the second lookup. Erasing now,
    // while the object may last until the end of the frame, lets the same name be added again at
    // once.
    Registry& registry = TheRegistry();
    if (auto it = registry.proxies.find(name); it != registry.proxies.end())
        registry.proxies.erase(it);
}

void NativeProxyUtility::Deliver(const std::string& receiver, const std::string& operation,
                                 const std::string& argument) {
    ff::GameObject* object = FindProxyObject(receiver);
    if (!object) {
        Log::WarningFormat("{0} message '{1}' for unknown receiver '{2}' dropped.",
                           "NativeProxyUtility", operation, receiver);
        return;
    }
    // A copy: an operation may add or remove components of its own object.
    std::vector<NativeProxyReceiver*> receivers = object->GetComponents<NativeProxyReceiver>();
    // An operation may destroy the object that is receiving the message; the handle notices this
    // and the remaining receivers are skipped.
    ff::Handle<ff::GameObject> alive = object;
    int handled = 0;
    for (NativeProxyReceiver* target : receivers) {
        if (!alive.IsValid() || !target->HasOperation(operation)) continue;
        // Counted before the call, so an operation that throws still counts as handled and does
        // not also cause the warning about a missing operation.
        ++handled;
        // Caught for each receiver, so a failure in one is logged and the others still get the
        // message.
        try {
            target->InvokeOperation(operation, argument);
        } catch (const std::exception& e) {
            Log::ErrorFormat("{0} receiver '{1}' failed in '{2}': {3}", "NativeProxyUtility",
                             receiver, operation, e.what());
        }
    }
    if (handled == 0)
        Log::WarningFormat("{0} receiver '{1}' has no operation '{2}'; message dropped.",
                           "NativeProxyUtility", receiver, operation);
}

}  // namespace Orvane
