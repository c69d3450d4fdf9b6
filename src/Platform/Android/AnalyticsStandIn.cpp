/*
 * Answers the Java analytics class on the desktop with JSON lines and one shared instance object.
 * Static calls arrive in CallStatic, which checks the argument types and appends a record; events
 * and user properties must also pass the consent flag. Object calls arrive in Instance, which
 * keeps the listener under a mutex and posts the id request to the Java thread, where the id is
 * read or made and then sent to the listener. A nullopt result marks an operation or arguments
 * that were not recognised.
 */
#include "Platform/Android/AnalyticsStandIn.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>

#include "Platform/Android/CommonStandIns.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

namespace ff::android {
namespace {

// Joins two 64-bit draws as zero-padded hex: 32 digits and the terminator take 33 of the buffer's
// 40 bytes.
std::string NewInstanceId() {
    std::random_device device;
    std::mt19937_64 bits(device());
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(bits()),
                  static_cast<unsigned long long>(bits()));
    return text;
}

// Entries() returns a copy, so the bundle's lock is not held while the JSON is built. A bundle
// without entries gives {} rather than null.
nlohmann::json BundleJson(const BundleObject& bundle) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& entry : bundle.Entries()) {
        const auto& key =
            entry.first;  // a plain reference: lambdas may not capture bindings everywhere
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                              std::is_same_v<T, std::string>)
                    params[key] = v;
            },
            entry.second);
    }
    return params;
}

}  // namespace

// weak_from_this needs an owning shared_ptr, so an instance has to be created with make_shared, as
// the AnalyticsStandIn constructor does.
class AnalyticsStandIn::Instance final : public StandInObject,
                                         public std::enable_shared_from_this<Instance> {
  public:
    explicit Instance(StandInContext context)
        : StandInObject(std::string(JavaNames::AnalyticsClass)), context_(std::move(context)) {}

    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override {
        if (method == JavaNames::SetListener && ArgsAre<JavaProxyRef>(args)) {
            std::lock_guard lock(mutex_);
            listener_ = Arg<JavaProxyRef>(args, 0);
            return JavaValue{};
        }
        if (method == "getAppInstanceId" && args.empty()) {
            // The posted task holds a weak reference: if the instance is gone when the delay ends,
            // the task does nothing.
            std::weak_ptr<Instance> weak = weak_from_this();
            context_.thread->Post(
                [weak] {
                    if (auto self = weak.lock()) self->AnswerInstanceId();
                },
                context_.options.answerDelay);
            return JavaValue{};
        }
        return std::nullopt;
    }

  private:
    void AnswerInstanceId() {
        std::string dir =
            context_.options.dataDir.empty() ? Directories::Data() : context_.options.dataDir;
        std::string path = dir + "/analytics_instance_id";
        std::string id;
        // A missing or blank file leaves the id empty, which leads to a new one; the newline
        // written after the id is not read back as part of it.
        std::ifstream(path) >> id;
        if (id.empty()) {
            id = NewInstanceId();
            if (!(std::ofstream(path) << id << '\n'))
                Debug::LogWarning("Cannot keep the analytics instance id in " + path +
                                  "; a new one is made next run.");
        }
        // Copied under the lock but invoked after its release, so a listener may call setListener
        // from its callback without deadlock. Being read this late, a listener set during the
        // delay still gets the answer.
        JavaProxyRef listener;
        {
            std::lock_guard lock(mutex_);
            listener = listener_;
        }
        if (listener) listener->Invoke("AppInstanceIdReceived", {id});
    }

    StandInContext context_;
    std::mutex mutex_;
    JavaProxyRef listener_;
};

AnalyticsStandIn::AnalyticsStandIn(StandInContext context)
    : context_(context),
      instance_(std::make_shared<Instance>(context)),
      file_("analytics.jsonl", context.options.dataDir) {}

std::optional<JavaValue> AnalyticsStandIn::CallStatic(std::string_view method,
                                                      const JavaArgs& args) {
    if (method == "getInstance" && args.empty()) return JavaValue{JavaObjectRef(instance_)};
    if (method == "logEvent") {
        if (!LogEvent(args)) return std::nullopt;
        return JavaValue{};
    }
    if (method == "setConsent" && ArgsAre<bool>(args)) {
        collecting_ = Arg<bool>(args, 0);
        // Written whatever the flag says, so the file also shows where recording stopped.
        file_.Append({{"type", "consent"}, {"granted", Arg<bool>(args, 0)}});
        return JavaValue{};
    }
    if (method == "setUserId" && ArgsAre<std::string>(args)) {
        file_.Append({{"type", "user_id"}, {"id", Arg<std::string>(args, 0)}});
        return JavaValue{};
    }
    if (method == "setUserProperty" && ArgsAre<std::string, std::string>(args)) {
        if (collecting_)
            file_.Append({{"type", "user_property"},
                          {"name", Arg<std::string>(args, 0)},
                          {"value", Arg<std::string>(args, 1)}});
        return JavaValue{};
    }
    return std::nullopt;
}

// Checks the arguments before the consent flag, so a malformed call fails even while consent is
// withheld. logEvent("win", {level: 3}) records type "event", name "win" and params {"level": 3}.
bool AnalyticsStandIn::LogEvent(const JavaArgs& args) {
    nlohmann::json record = {{"type", "event"}};
    if (ArgsAre<std::string>(args)) {
        record["name"] = Arg<std::string>(args, 0);
    } else if (ArgsAre<std::string, JavaObjectRef>(args)) {
        auto* bundle = dynamic_cast<const BundleObject*>(Arg<JavaObjectRef>(args, 1).get());
        if (!bundle) return false;
        record["name"] = Arg<std::string>(args, 0);
        record["params"] = BundleJson(*bundle);
    } else {
        return false;
    }
    if (collecting_) file_.Append(std::move(record));
    return true;
}

}  // namespace ff::android
