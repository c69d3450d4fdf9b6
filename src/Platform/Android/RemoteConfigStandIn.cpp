#include "Platform/Android/RemoteConfigStandIn.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Platform/Android/CommonStandIns.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

namespace ff::android {
namespace {

std::string ValueText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// "line L, column C" of the byte before `offset` (the parser counts the offending byte from 1).
std::string Position(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    size_t end = std::min(offset > 0 ? offset - 1 : 0, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's reason without its exception prefix.
std::string Reason(const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    size_t colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<RemoteConfigEntries> ReadRemoteConfigFile(const std::string& path,
                                                        std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<RemoteConfigEntries> {
        if (error) *error = path + ": " + why;
        return std::nullopt;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be read; put the remote parameters there as a JSON object");
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return fail("is not valid JSON at " + Position(text, e.byte) + " (" + Reason(e) +
                    "); fix it or delete it");
    }

    RemoteConfigEntries entries;
    if (root.is_object()) {
        for (const auto& [key, value] : root.items()) entries.emplace_back(key, ValueText(value));
        return entries;
    }
    if (!root.is_array())
        return fail("must hold a JSON object of keys to values (or a list of key/value records)");
    for (size_t i = 0; i < root.size(); ++i) {
        const auto& record = root[i];
        if (!record.is_object() || !record.contains("key") || !record["key"].is_string() ||
            !record.contains("value"))
            return fail("record " + std::to_string(i) + " needs a text \"key\" and a \"value\"");
        entries.emplace_back(record["key"].get<std::string>(), ValueText(record["value"]));
    }
    return entries;
}

// The one remote-config object of the process ("getInstance").
class RemoteConfigStandIn::Instance final : public StandInObject,
                                            public std::enable_shared_from_this<Instance> {
  public:
    explicit Instance(StandInContext context)
        : StandInObject(std::string(JavaNames::RemoteConfigClass)), context_(std::move(context)) {}

    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override {
        if (method == JavaNames::SetListener && ArgsAre<JavaProxyRef>(args)) {
            std::lock_guard lock(mutex_);
            listener_ = Arg<JavaProxyRef>(args, 0);
            return JavaValue{};
        }
        if (method == "initialize" && ArgsAre<int32_t>(args)) {
            Answer([](Instance&) { return "OnInitializeSucceeded"; });
            return JavaValue{};
        }
        if (method == "fetch" && args.empty()) {
            Answer([](Instance& self) { return self.Fetch(); });
            return JavaValue{};
        }
        if (method == "getRemoteConfigs" && args.empty()) return JavaValue{Configs()};
        return std::nullopt;
    }

  private:
    // Runs `work` on the Java thread after the delay and calls the listener operation it names.
    template <class Work>
    void Answer(Work work) {
        std::weak_ptr<Instance> weak = weak_from_this();
        context_.thread->Post(
            [weak, work] {
                auto self = weak.lock();
                if (!self) return;
                const char* callback = work(*self);
                JavaProxyRef listener;
                {
                    std::lock_guard lock(self->mutex_);
                    listener = self->listener_;
                }
                if (listener) listener->Invoke(callback, {});
            },
            context_.options.answerDelay);
    }

    // The data folder's file replaces the published values, for testing other switches.
    std::string SourcePath() const {
        std::string dir =
            context_.options.dataDir.empty() ? Directories::Data() : context_.options.dataDir;
        std::string local = dir + "/" + kRemoteConfigFileName;
        if (IsFile(local)) return local;
        return context_.options.publishedRemoteConfig.empty()
                   ? Directories::StreamingAssets() + "/" + kRemoteConfigFileName
                   : context_.options.publishedRemoteConfig;
    }

    // A bad file is what a failed request is on a phone: the game goes on with its defaults,
    // so it is a warning, not an error.
    const char* Fetch() {
        std::string error;
        auto entries = ReadRemoteConfigFile(SourcePath(), &error);
        if (!entries) {
            Debug::LogWarning("Remote configuration fetch failed: " + error);
            return "OnFetchFailed";
        }
        std::lock_guard lock(mutex_);
        fetched_ = std::move(*entries);
        return "OnFetchSucceeded";
    }

    JavaObjectRef Configs() {
        std::vector<JavaObjectRef> items;
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : fetched_)
            items.push_back(std::make_shared<RecordObject>(
                std::string(JavaNames::RemoteConfigValueClass),
                std::map<std::string, std::string>{{"key", key}, {"value", value}}));
        return std::make_shared<ListObject>(std::move(items));
    }

    StandInContext context_;
    std::mutex mutex_;
    JavaProxyRef listener_;
    RemoteConfigEntries fetched_;
};

RemoteConfigStandIn::RemoteConfigStandIn(StandInContext context)
    : instance_(std::make_shared<Instance>(std::move(context))) {}

std::optional<JavaValue> RemoteConfigStandIn::CallStatic(std::string_view method,
                                                         const JavaArgs& args) {
    if (method == "getInstance" && args.empty()) return JavaValue{JavaObjectRef(instance_)};
    return std::nullopt;
}

}  // namespace ff::android
