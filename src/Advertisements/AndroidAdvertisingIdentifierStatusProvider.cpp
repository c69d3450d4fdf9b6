/*
 * Asks the Java advertisements bridge for the identifier and receives the answer through a proxy
 * object that Java calls back. The listener converts the Java arguments to a status, and the base
 * class takes it to the main thread under the request's number.
 */
#include "Advertisements/AndroidAdvertisingIdentifierStatusProvider.h"

#include "Logger/Log.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"

namespace Orvane {

namespace android = ff::android;

class AndroidAdvertisingIdentifierStatusProvider::Listener final : public android::JavaProxy {
  public:
    using Deliver = std::function<void(AdvertisingIdentifierStatusPtr)>;
    explicit Listener(Deliver deliver)
        : JavaProxy(std::string(android::JavaNames::AdvertisingInfoListener)),
          deliver_(std::move(deliver)) {}

    android::JavaValue Invoke(std::string_view method, const android::JavaArgs& args) override {
        // The count is checked before args is indexed. A call that does not match is ignored and
        // leaves the request pending, to be ended by the timeout if no other answer comes.
        if (method != android::JavaNames::AdvertisingInfoReceived || args.size() != 3) return {};
        const std::string* id = android::JavaAs<std::string>(args[0]);
        const std::string* error = android::JavaAs<std::string>(args[1]);
        std::optional<std::string> errorMessage;
        // An empty error string counts as no error, so errorMessage stays unset.
        if (error && !error->empty()) errorMessage = *error;
        // Supported is true for whatever answer arrives, even one with an error; a missing
        // identifier becomes an empty string.
        deliver_(std::make_shared<AdvertisingIdentifierStatus>(true, id ? *id : "", errorMessage));
        return {};
    }

  private:
    Deliver deliver_;
};

void AndroidAdvertisingIdentifierStatusProvider::RequestAdvertisingIdentifierStatus(
    uint64_t requestId) {
    auto bridge = android::Java::Bridge();
    auto javaClass = bridge->FindClass(android::JavaNames::AdvertisementsClass);
    auto instance =
        javaClass ? android::JavaAsObject(bridge->CallStatic(javaClass, "getInstance")) : nullptr;
    // Reported as an ordinary answer, so callers get the error without waiting out the timeout.
    if (!instance) {
        OnAdvertisingIdentifierStatusReceived(
            requestId, std::make_shared<AdvertisingIdentifierStatus>(
                           false, "", "The advertisements bridge is not available."));
        return;
    }
    // The listener may outlive the provider, so it holds a weak reference and drops an answer that
    // comes too late.
    std::weak_ptr<AdvertisingIdentifierStatusProvider> weak = weak_from_this();
    auto listener = std::make_shared<Listener>([weak, requestId](AdvertisingIdentifierStatusPtr s) {
        // The cast is needed because the receiving method is protected and cannot be called
        // through a base pointer here; it is valid because the pointer came from this very object.
        if (auto self = weak.lock())
            static_cast<AndroidAdvertisingIdentifierStatusProvider*>(self.get())
                ->OnAdvertisingIdentifierStatusReceived(requestId, std::move(s));
    });
    bridge->Call(instance, android::JavaNames::DetermineAdvertisingInfo,
                 {android::JavaProxyRef(listener)});
}

}  // namespace Orvane
