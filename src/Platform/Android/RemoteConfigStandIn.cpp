/*
 * Answers the Java remote-config object's calls on the desktop from a JSON file. getInstance hands
 * out one shared Instance; initialize and fetch only queue work on the Java thread, which later
 * reports to the listener by callback name. A successful fetch stores the file's entries under the
 * mutex, and getRemoteConfigs lists what is stored at that moment, so a caller sets the listener,
 * fetches, waits for OnFetchSucceeded and then reads.
 */
#include "Platform/Android/RemoteConfigStandIn.h"

#include <filesystem>

#include "Platform/Android/CommonStandIns.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Data/Json.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

namespace ff::android {
namespace {

// A string goes through as it is, without JSON quotes; other kinds become their dumped text, as an
// entry holds text only.
std::string ValueText(const data::Value& value) {
    return value.IsString() ? value.AsString() : value.Dump();
}

// Takes both shapes: {"a": "x"} and [{"key": "a", "value": "x"}] each append the pair a, x.
// Nothing looks for an equal key, so repeated records all stay, in file order.
void ReadEntries(data::Field root, RemoteConfigEntries& entries) {
    const data::Value* value = root.value();
    if (value && value->IsObject()) {
        for (const auto& member : value->Members())
            entries.emplace_back(member.key, ValueText(member.value));
        return;
    }
    if (!value || !value->IsArray()) {
        root.FailExpecting(
            "an object of keys to values, or a list of {\"key\": ..., \"value\": ...} records");
        return;
    }
    for (data::Field record : root.Items()) {
        std::string key = record["key"].String();
        const data::Value* object = record.value();
        const data::Value* recordValue =
            object && object->IsObject() ? object->Find("value") : nullptr;
        // A missing value is an error, but a JSON null counts as a value and passes.
        if (!recordValue) {
            record["value"].FailExpecting("a value (null included)");
            continue;
        }
        entries.emplace_back(std::move(key), ValueText(*recordValue));
    }
}

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<RemoteConfigEntries> ReadRemoteConfigFile(const std::string& path,
                                                        std::string* error) {
    // Parsed, a file costs many times its size in memory: one far beyond what a backend sends
    // is refused before it is read.
    std::error_code sizeError;
    // On failure file_size returns the largest uintmax_t, so sizeError is tested before the limit;
    // a missing file then goes on to ParseFile, whose error is the one reported.
    uintmax_t bytes = std::filesystem::file_size(path, sizeError);
    if (!sizeError && bytes > kMaxRemoteConfigBytes) {
        if (error)
            *error = path + " holds " + std::to_string(bytes) + " bytes, more than the " +
                     std::to_string(kMaxRemoteConfigBytes) +
                     " a remote configuration may have; it is not read";
        return std::nullopt;
    }
    data::Error parseError;
    auto document = data::ParseFile(path, parseError);
    if (!document) {
        if (error) {
            *error = parseError.ToString();
            *error += parseError.position.line == 0
                          ? "; put the remote parameters there as a JSON object"
                          : "; fix the file or delete it to fetch no parameters";
        }
        return std::nullopt;
    }
    std::string readError;
    auto entries = data::ReadDocument<RemoteConfigEntries>(*document, ReadEntries, readError);
    if (!entries && error) *error = std::move(readError);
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
        // Weak, so a queued answer does not keep the object alive: if it is gone when the job
        // runs, nothing is called.
        std::weak_ptr<Instance> weak = weak_from_this();
        context_.thread->Post(
            [weak, work] {
                auto self = weak.lock();
                if (!self) return;
                // Runs before the lock is taken, since Fetch locks the same non-recursive mutex.
                const char* callback = work(*self);
                JavaProxyRef listener;
                {
                    std::lock_guard lock(self->mutex_);
                    // Read at answer time, so a listener set after the request but before the
                    // delay ends gets the answer. The copy lets Invoke run unlocked: a listener
                    // may call getRemoteConfigs or setListener from its callback, and both take
                    // the mutex.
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
        // Looked up at every fetch, so a file put there while the game runs takes effect at the
        // next one.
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
        // Locked only after the file is read, so getRemoteConfigs does not wait for the disk. The
        // new entries replace the old set whole; a failed fetch has returned above and leaves the
        // earlier values in place.
        std::lock_guard lock(mutex_);
        fetched_ = std::move(*entries);
        return "OnFetchSucceeded";
    }

    JavaObjectRef Configs() {
        // Builds a new list of copies: a later fetch does not change a list already handed out,
        // and before the first successful fetch the list is empty rather than null.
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
