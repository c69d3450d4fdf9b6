#pragma once
// The framework's type registry: configured type names resolve to registered
// implementations (under their full name or a former one), which are created without
// arguments; the implementations of an interface can be listed per platform.
//
//   ReflectionUtility::Register<IConsentStatusData, SettingsStoreConsentStatusData>(
//       {.fullName = "Orvane.Consent.SettingsStoreConsentStatusData"});
//   auto store = ReflectionUtility::CreateInstance<IConsentStatusData>(configuredName);
//
// Thread-safe. Register at start-up, before the services that read type names start.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Orvane {

enum class RuntimePlatform {
    Any,      // made for every platform
    Desktop,  // this machine's stand-ins
    Android,  // the phone, reached through the Java bridge
};

struct TypeRegistration {
    std::string fullName;                  // "Orvane.Consent.SettingsStoreConsentStatusData"
    std::vector<std::string> formerNames;  // names the type was known by before
    RuntimePlatform platform = RuntimePlatform::Any;
};

class ReflectionUtility {
  public:
    template <class Interface, class Impl>
    static void Register(TypeRegistration registration) {
        static_assert(std::is_base_of_v<Interface, Impl>, "Impl must implement Interface");
        AddEntry(std::move(registration), std::type_index(typeid(Interface)), [] {
            return std::static_pointer_cast<void>(
                std::shared_ptr<Interface>(std::make_shared<Impl>()));
        });
    }

    // The registered full name for `typeName` (itself or a former name); empty when unknown.
    [[nodiscard]] static std::string ResolveTypeName(std::string_view typeName);

    // A new instance of the type registered for Interface under `typeName`, or null.
    template <class Interface>
    [[nodiscard]] static std::shared_ptr<Interface> CreateInstance(std::string_view typeName) {
        return std::static_pointer_cast<Interface>(
            CreateErased(typeName, std::type_index(typeid(Interface))));
    }

    // Full names of the implementations of Interface, in registration order.
    template <class Interface>
    [[nodiscard]] static std::vector<std::string> ImplementationsOf(
        RuntimePlatform platform = RuntimePlatform::Any) {
        return Names(std::type_index(typeid(Interface)), platform);
    }

    // The first implementation made for the running platform (or for any), or null.
    template <class Interface>
    [[nodiscard]] static std::shared_ptr<Interface> CreateForCurrentPlatform() {
        return std::static_pointer_cast<Interface>(
            CreateForPlatform(std::type_index(typeid(Interface)), CurrentPlatform()));
    }

    [[nodiscard]] static RuntimePlatform CurrentPlatform();
    static void SetCurrentPlatform(RuntimePlatform platform);  // tests
    static void ClearForTests();

  private:
    using Factory = std::function<std::shared_ptr<void>()>;
    static void AddEntry(TypeRegistration registration, std::type_index interface, Factory factory);
    static std::shared_ptr<void> CreateErased(std::string_view typeName, std::type_index interface);
    static std::shared_ptr<void> CreateForPlatform(std::type_index interface,
                                                   RuntimePlatform platform);
    static std::vector<std::string> Names(std::type_index interface, RuntimePlatform platform);
};

}  // namespace Orvane
