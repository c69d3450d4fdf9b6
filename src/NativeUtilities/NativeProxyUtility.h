#pragma once
// Named message receivers: scene objects under one persistent parent, "NativeProxyParent",
// each found by its name. Messages that the Java side sends to a receiver's name (through
// ff::android::ReceiverMessages) are routed here, on the main thread, to the operation of the
// message's name on each NativeProxyReceiver component of that object. Unknown receivers and
// operations are logged and dropped.
//
// Main thread only. A receiver whose object was destroyed counts as absent and is made again
// on the next GetOrAddNativeProxy.

#include <concepts>
#include <functional>
#include <string>
#include <string_view>

#include "NativeUtilities/NativeProxyReceiver.h"
#include "Platform/Engine/Engine.h"

namespace Orvane {

class NativeProxyUtility {
  public:
    static constexpr const char* NativeProxyParentName = "NativeProxyParent";

    // The parent of all receivers; made (persistent, at the origin) when missing or destroyed.
    // Null without an engine.
    static ff::GameObject* NativeProxyParent();

    // The T on the receiver object `proxyObjectName`. A new object (or one without a T) gets
    // a T, the `Additional` components it lacks, and `initializer` run on the new T. Null
    // without an engine.
    template <std::derived_from<ff::Component> T, std::derived_from<ff::Component>... Additional>
    static T* GetOrAddNativeProxy(std::string_view proxyObjectName,
                                  const std::function<void(T&)>& initializer = {}) {
        ff::GameObject* object = GetOrAddProxyObject(proxyObjectName);
        if (!object) return nullptr;
        if (T* existing = object->GetComponent<T>()) return existing;
        T* receiver = object->AddComponent<T>();
        (AddIfMissing<Additional>(*object), ...);
        if (initializer) initializer(*receiver);
        return receiver;
    }

    // The existing T of that name, or null.
    template <std::derived_from<ff::Component> T>
    static T* GetNativeProxy(std::string_view proxyObjectName) {
        ff::GameObject* object = FindProxyObject(proxyObjectName);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // Destroys the receiver object of that name (at the end of the frame) and forgets it.
    static void RemoveNativeProxy(std::string_view proxyObjectName);

    // Routes one message to the receiver's operation. Called for every message from the Java
    // side once a receiver exists (or after InstallRouter); tests may call it directly.
    static void Deliver(const std::string& receiver, const std::string& operation,
                        const std::string& argument);

    // Takes the Java side's receiver messages from now on; idempotent.
    static void InstallRouter();

  private:
    static ff::GameObject* GetOrAddProxyObject(std::string_view name);
    static ff::GameObject* FindProxyObject(std::string_view name);

    template <class C>
    static void AddIfMissing(ff::GameObject& object) {
        if (!object.GetComponent<C>()) object.AddComponent<C>();
    }
};

}  // namespace Orvane
