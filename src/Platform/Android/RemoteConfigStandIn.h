#pragma once
// Desktop remote configuration: the values come from remote_config.json in the data folder
// when there is one, else from the publisher's published values (remote_config.json in the
// streaming assets, content/), read on every fetch. The file is either an object of keys to
// values, or a list of
// {"key": ..., "value": ...} records (which may repeat a key, as a backend can). Values that
// are not text are passed on as their JSON text ("3", "true").
//
// Java object operations: setListener(listener), initialize(int), fetch(), getRemoteConfigs().
// Listener calls (on the Java thread, after the answer delay): OnInitializeSucceeded,
// OnFetchSucceeded, OnFetchFailed. A missing, malformed or oversized file is a failed fetch with
// one warning that names the file (and the line and column of a syntax error).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Android/DesktopJavaBridge.h"

namespace ff::android {

using RemoteConfigEntries = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kRemoteConfigFileName = "remote_config.json";
// A backend's parameters are a few kilobytes; a larger file is refused as a failed fetch.
inline constexpr uintmax_t kMaxRemoteConfigBytes = 1u << 20;

// Reads a remote configuration file. Null (and *error set to a message that names the file, the
// line and column, the field and the fix) when it is missing, malformed or larger than
// kMaxRemoteConfigBytes.
std::optional<RemoteConfigEntries> ReadRemoteConfigFile(const std::string& path,
                                                        std::string* error);

class RemoteConfigStandIn final : public JavaClassStandIn {
  public:
    explicit RemoteConfigStandIn(StandInContext context);
    std::optional<JavaValue> CallStatic(std::string_view method, const JavaArgs& args) override;

  private:
    class Instance;
    std::shared_ptr<Instance> instance_;
};

}  // namespace ff::android
