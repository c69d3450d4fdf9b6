/*
 * Loads the texts of the device language and of English into two maps at start, then answers
 * lookups from them. Files are parsed into locals and moved into the members under mutex_, which
 * lookups also take, so a reader never sees a half-replaced set. Before OnInitialize runs, the
 * maps and the language code are empty.
 */
#include "Localization/LocalizationService.h"

#include <filesystem>

#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Logger/Log.h"
#include "Platform/Data/Json.h"
#include "Platform/Storage/Directories.h"

namespace Orvane {

LocalizationService::LocalizationService(std::string directory)
    : directory_(std::move(directory)) {}

std::optional<LocalizationService::Texts> LocalizationService::ReadFile(const std::string& path,
                                                                        bool logMissing) {
    // With logMissing false an absent file is an expected outcome and returns quietly; a file that
    // exists but cannot be used still reaches the error log.
    if (!logMissing && !std::filesystem::exists(path)) return std::nullopt;
    std::string error;
    auto texts = ff::data::ReadFile<Texts>(
        path,
        [](ff::data::Field root, Texts& out) {
            // If a key comes up twice, emplace keeps the first text.
            for (ff::data::Field entry : root.Members())
                out.emplace(std::string(entry.key()), entry.String());
        },
        error);
    if (!texts)
        Log::ErrorFormat(
            "{0} cannot use '{1}': {2}. The file must be one JSON object of keys to "
            "texts.",
            "LocalizationService", path, error);
    return texts;
}

void LocalizationService::OnInitialize() {
    std::string dir =
        directory_.empty() ? ff::Directories::StreamingAssets() + "/localization" : directory_;
    std::string wanted = SystemLocaleProvider::Culture().TwoLetterISOLanguageName();
    Texts fallback = ReadFile(dir + "/" + FallbackLanguage + ".json", true).value_or(Texts{});
    std::string language = FallbackLanguage;
    // Starts as a copy because fallback is stored too. With "ru" and a usable ru.json it is
    // replaced; without one, it stays English and language stays "en".
    Texts texts = fallback;
    if (!wanted.empty() && wanted != FallbackLanguage) {
        if (auto own = ReadFile(dir + "/" + wanted + ".json", false)) {
            language = wanted;
            texts = std::move(*own);
        } else {
            Log::InfoFormat(
                "{0} has no texts for the device language '{1}'; it falls back to '{2}'.",
                "LocalizationService", wanted, FallbackLanguage);
        }
    }
    // Locked after the file reading, so lookups do not wait for the disk.
    std::lock_guard lock(mutex_);
    language_ = language;
    texts_ = std::move(texts);
    fallback_ = std::move(fallback);
}

// language_ is kept, so Language() still answers the last code.
void LocalizationService::OnDeinitialize() {
    std::lock_guard lock(mutex_);
    texts_.clear();
    fallback_.clear();
}

std::string LocalizationService::GetString(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // Presence decides, not content: a key with an empty text returns "" without trying English or
    // warning.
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
