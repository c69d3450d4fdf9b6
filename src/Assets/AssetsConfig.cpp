/*
 * Turns the "CoreAssets" JSON node into an AssetsConfigNode. Read hands Fill to ReadDocument, and
 * Fill walks the resources and uses ReadVariant and ReadServer for the nested objects.
 */
#include "Assets/AssetsConfig.h"

namespace Orvane::Assets {
namespace {

using ff::data::Field;

// The upper bound is the largest uint32_t, so the casts in ReadVariant keep the value; 4294967296
// would otherwise wrap to 0.
constexpr ff::data::Range Version{.min = 0, .max = 4294967295.0};

AssetsServerConfig ReadServer(Field field) {
    return {field["url"].String("")};
}

AssetsResourceVariant ReadVariant(Field field) {
    AssetsResourceVariant v;
    // An absent variant keeps the struct's defaults, among them a required version of 1.
    if (!field.Exists()) return v;
    field.ExpectObject();
    v.identifier = field["identifier"].String("");
    v.resourceName = field["resourceName"].String("");
    v.requiredVersion = static_cast<uint32_t>(field["requiredVersion"].Int64(1, Version));
    v.serverRelativePath = field["serverRelativePath"].String("");
    v.customServerConfig = ReadServer(field["customServerConfig"]);
    v.streamingAssetsPath = field["streamingAssetsPath"].String("");
    v.versionInStreamingAssets =
        static_cast<uint32_t>(field["versionInStreamingAssets"].Int64(1, Version));
    return v;
}

void Fill(Field root, AssetsConfigNode& config) {
    root.ExpectObject();
    // The fallback is the value already in `config`, 60000 in a fresh node.
    config.timeout = root["timeout"].Int(config.timeout, {.min = 1});
    config.temporaryResourcesRetention =
        root["temporaryResourcesRetention"].Int(config.temporaryResourcesRetention, {.min = 0});
    config.serverConfig = ReadServer(root["serverConfig"]);
    for (Field item : root["resources"].OptionalItems()) {
        AssetsResource r;
        item.ExpectObject();
        r.identifier = item["identifier"].String();
        // The Exists test limits this message to an identifier that is present but empty.
        if (item["identifier"].Exists() && r.identifier.empty())
            item["identifier"].Fail("must not be empty");
        r.defaultVariant = ReadVariant(item["defaultVariant"]);
        for (Field v : item["variants"].OptionalItems()) r.variants.push_back(ReadVariant(v));
        config.resources.push_back(std::move(r));
    }
}

}  // namespace

std::optional<AssetsConfigNode> AssetsConfigNode::Read(const ff::data::Document& node,
                                                       std::string& error) {
    return ff::data::ReadDocument<AssetsConfigNode>(node, Fill, error);
}

}  // namespace Orvane::Assets
