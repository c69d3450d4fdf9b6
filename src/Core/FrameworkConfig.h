#pragma once
// The framework's configuration nodes: one JSON object per key ("consent", "ads",
// "CrossPromo", ...), read from framework_config.json in the streaming assets (content/).
//
// The file is one JSON object keyed by node name; each value is the node's record, whose
// fields and defaults belong to the service that reads it. Lookups are thread-safe and
// answer a shared, immutable copy of the node: a document whose root is the node's value and
// whose messages name the file and the path from the node's key, so a service reads it with
// ff::data::Reader and its faults point into framework_config.json:
//
//   auto node = FrameworkConfig::GetNode("consent");
//   ff::data::Reader reader(*node);
//   bool mask = reader.Root()["maskAdvertisingIdentifierValueWhenNotRequired"].Bool(true);
//   for (const auto& e : reader.errors()) Log::Warning(e.ToString() + "; its default is used");

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Data/Json.h"
#include "Platform/Engine/Event.h"

namespace Orvane {

struct FrameworkConfigLoadResult {
    bool ok = true;
    std::string error;  // names the file, the line and column, and what is wrong
};

class FrameworkConfig {
  public:
    static constexpr const char* FileName = "framework_config.json";

    // <streaming assets>/framework_config.json
    [[nodiscard]] static std::string DefaultPath();

    // Replaces every node with the file's. A missing or malformed file keeps the nodes that
    // were there and answers an error (also logged).
    static FrameworkConfigLoadResult LoadFile(const std::string& path);
    static FrameworkConfigLoadResult LoadDefault() { return LoadFile(DefaultPath()); }
    // The same for text; `sourceName` names it in errors.
    static FrameworkConfigLoadResult LoadText(std::string_view text,
                                              std::string_view sourceName = "framework config");

    // The node under `key`, or null when there is none (then the service uses its defaults).
    // Loads the default file on first use when nothing was loaded yet.
    [[nodiscard]] static std::shared_ptr<const ff::data::Document> GetNode(std::string_view key);
    [[nodiscard]] static bool HasNode(std::string_view key) { return GetNode(key) != nullptr; }

    // Sets or removes (null) one node; for tests and tools.
    static void SetNode(std::string_view key, std::shared_ptr<const ff::data::Document> node);
    static void Clear();

    // Called after the nodes changed (a load, SetNode, Clear), on the thread that changed
    // them, outside any lock. Keep the connection for as long as you listen.
    [[nodiscard]] static ff::Connection SubscribeChanged(std::function<void()> listener);

  private:
    static FrameworkConfigLoadResult Adopt(const ff::data::Document& document);
};

}  // namespace Orvane
