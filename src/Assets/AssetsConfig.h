#pragma once
// The "CoreAssets" configuration node: the server, the configured resources and the cache's
// time limits.
//
//   "CoreAssets": {"timeout": 60000, "temporaryResourcesRetention": 7,
//                  "serverConfig": {"url": "http://127.0.0.1:8472/files/"},
//                  "resources": [{"identifier": "logo",
//                                 "defaultVariant": {"serverRelativePath": "logo.png"},
//                                 "variants": []}]}

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Data/Json.h"

namespace Orvane::Assets {

class AssetRequest;

struct AssetsServerConfig {
    std::string url;  // base address of the server
};

struct AssetsResourceVariant {
    std::string identifier;    // may be empty (the default variant)
    std::string resourceName;  // the bundle's name, to find it among loaded bundles
    uint32_t requiredVersion = 1;
    std::string serverRelativePath;
    AssetsServerConfig customServerConfig;  // used when its url is not empty
    std::string streamingAssetsPath;        // a copy shipped with the app, or empty
    uint32_t versionInStreamingAssets = 1;
    // The request downloading this variant right now; main thread only.
    std::shared_ptr<AssetRequest> DownloadRequest;
};

struct AssetsResource {
    std::string identifier;
    AssetsResourceVariant defaultVariant;
    std::vector<AssetsResourceVariant> variants;
    [[nodiscard]] bool HasVariants() const { return !variants.empty(); }
};

struct AssetsConfigNode {
    static constexpr const char* ConfigKey = "CoreAssets";
    int timeout = 60000;                  // milliseconds, for every download
    int temporaryResourcesRetention = 7;  // days since last access
    AssetsServerConfig serverConfig;
    std::vector<AssetsResource> resources;

    // The node as read; nothing (and `error`, one fault a line, naming file, line and field)
    // when any field does not fit.
    [[nodiscard]] static std::optional<AssetsConfigNode> Read(const ff::data::Document& node,
                                                              std::string& error);
};
using AssetsConfig = AssetsConfigNode;

}  // namespace Orvane::Assets
