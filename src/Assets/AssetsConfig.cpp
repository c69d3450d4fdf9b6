#include "Assets/AssetsConfig.h"

namespace Orvane::Assets {
namespace {

using nlohmann::json;

// Each reader leaves the default when the field is absent and answers false (with the field's
// path in `error`) when it has the wrong type.
bool ReadText(const json& node, const char* field, std::string& value, const std::string& where,
              std::string& error) {
    auto it = node.find(field);
    if (it == node.end() || it->is_null()) return true;
    if (!it->is_string()) {
        error = where + field + " must be text";
        return false;
    }
    value = it->get<std::string>();
    return true;
}

template <class T>
bool ReadNumber(const json& node, const char* field, T& value, const std::string& where,
                std::string& error) {
    auto it = node.find(field);
    if (it == node.end() || it->is_null()) return true;
    if (!it->is_number_integer() || (std::is_unsigned_v<T> && it->get<int64_t>() < 0)) {
        error = where + field + " must be a whole number" +
                (std::is_unsigned_v<T> ? " of 0 or more" : "");
        return false;
    }
    value = it->get<T>();
    return true;
}

bool ReadFlag(const json& node, const char* field, bool& value, const std::string& where,
              std::string& error) {
    auto it = node.find(field);
    if (it == node.end() || it->is_null()) return true;
    if (!it->is_boolean()) {
        error = where + field + " must be true or false";
        return false;
    }
    value = it->get<bool>();
    return true;
}

bool ReadServer(const json& node, const char* field, AssetsServerConfig& server,
                const std::string& where, std::string& error) {
    auto it = node.find(field);
    if (it == node.end() || it->is_null()) return true;
    if (!it->is_object()) {
        error = where + field + " must be an object";
        return false;
    }
    return ReadText(*it, "url", server.url, where + field + ".", error);
}

bool ReadVariant(const json& node, AssetsResourceVariant& v, const std::string& where,
                 std::string& error) {
    if (!node.is_object()) {
        error = where + " must be an object";
        return false;
    }
    std::string at = where + ".";
    return ReadText(node, "identifier", v.identifier, at, error) &&
           ReadText(node, "resourceName", v.resourceName, at, error) &&
           ReadNumber(node, "requiredVersion", v.requiredVersion, at, error) &&
           ReadText(node, "serverRelativePath", v.serverRelativePath, at, error) &&
           ReadServer(node, "customServerConfig", v.customServerConfig, at, error) &&
           ReadText(node, "streamingAssetsPath", v.streamingAssetsPath, at, error) &&
           ReadNumber(node, "versionInStreamingAssets", v.versionInStreamingAssets, at, error);
}

bool ReadResource(const json& node, AssetsResource& r, const std::string& where,
                  std::string& error) {
    if (!node.is_object()) {
        error = where + " must be an object";
        return false;
    }
    if (!ReadText(node, "identifier", r.identifier, where + ".", error)) return false;
    if (r.identifier.empty()) {
        error = where + ".identifier must not be empty";
        return false;
    }
    if (auto it = node.find("defaultVariant"); it != node.end() && !it->is_null()) {
        if (!ReadVariant(*it, r.defaultVariant, where + ".defaultVariant", error)) return false;
    }
    auto list = node.find("variants");
    if (list == node.end() || list->is_null()) return true;
    if (!list->is_array()) {
        error = where + ".variants must be a list";
        return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        AssetsResourceVariant v;
        if (!ReadVariant((*list)[i], v, where + ".variants[" + std::to_string(i) + "]", error))
            return false;
        r.variants.push_back(std::move(v));
    }
    return true;
}

}  // namespace

std::optional<AssetsConfigNode> AssetsConfigNode::FromJson(const json& node, std::string& error) {
    const std::string at = std::string(ConfigKey) + ".";
    if (!node.is_object()) {
        error = std::string(ConfigKey) + " must be an object";
        return std::nullopt;
    }
    AssetsConfigNode config;
    if (!ReadNumber(node, "timeout", config.timeout, at, error) ||
        !ReadNumber(node, "temporaryResourcesRetention", config.temporaryResourcesRetention, at,
                    error) ||
        !ReadServer(node, "serverConfig", config.serverConfig, at, error) ||
        !ReadFlag(node, "downloadOnStart", config.downloadOnStart, at, error))
        return std::nullopt;
    auto list = node.find("resources");
    if (list != node.end() && !list->is_null()) {
        if (!list->is_array()) {
            error = at + "resources must be a list";
            return std::nullopt;
        }
        for (size_t i = 0; i < list->size(); ++i) {
            AssetsResource r;
            if (!ReadResource((*list)[i], r, at + "resources[" + std::to_string(i) + "]", error))
                return std::nullopt;
            config.resources.push_back(std::move(r));
        }
    }
    return config;
}

}  // namespace Orvane::Assets
