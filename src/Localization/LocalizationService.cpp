#include "Localization/LocalizationService.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Logger/Log.h"
#include "Platform/Storage/Directories.h"

namespace Orvane {

LocalizationService::LocalizationService(std::string directory)
    : directory_(std::move(directory)) {}

std::optional<LocalizationService::Texts> LocalizationService::ReadFile(const std::string& path,
                                                                        bool logMissing) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (logMissing)
            Log::ErrorFormat("{0} cannot read '{1}'; put the language's texts there.",
                             "LocalizationService", path);
        return std::nullopt;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    nlohmann::json root = nlohmann::json::parse(bytes.str(), nullptr, false);
    if (!root.is_object()) {
        Log::ErrorFormat("{0} '{1}' must be one JSON object of keys to texts; fix it.",
                         "LocalizationService", path);
        return std::nullopt;
    }
    Texts texts;
    for (const auto& [key, value] : root.items()) {
        if (value.is_string())
            texts.emplace(key, value.get<std::string>());
        else
            Log::WarningFormat("{0} '{1}': the value of '{2}' is not a text and is left out.",
                               "LocalizationService", path, key);
    }
    return texts;
}

void LocalizationService::OnInitialize() {
    std::string dir =
        directory_.empty() ? ff::Directories::StreamingAssets() + "/localization" : directory_;
    std::string wanted = SystemLocaleProvider::Culture().TwoLetterISOLanguageName();
    Texts fallback = ReadFile(dir + "/" + FallbackLanguage + ".json", true).value_or(Texts{});
    std::string language = FallbackLanguage;
    Texts texts = fallback;
    if (!wanted.empty() && wanted != FallbackLanguage) {
        if (auto own = ReadFile(dir + "/" + wanted + ".json", false)) {
            language = wanted;
            texts = std::move(*own);
        } else {
            Log::InfoFormat("{0} has no texts for '{1}'; English is used.", "LocalizationService",
                            wanted);
        }
    }
    std::lock_guard lock(mutex_);
    language_ = language;
    texts_ = std::move(texts);
    fallback_ = std::move(fallback);
}

void LocalizationService::OnDeinitialize() {
    std::lock_guard lock(mutex_);
    texts_.clear();
    fallback_.clear();
}

std::string LocalizationService::GetString(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = texts_.find(key); it != texts_.end()) return it->second;
    if (auto it = fallback_.find(key); it != fallback_.end()) return it->second;
    Log::WarningFormat("{0} has no text for '{1}' in '{2}' or English.", "LocalizationService", key,
                       language_);
    return {};
}

std::string LocalizationService::Language() const {
    std::lock_guard lock(mutex_);
    return language_;
}

}  // namespace Orvane
