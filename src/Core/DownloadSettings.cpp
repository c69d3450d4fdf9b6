/*
 * Reads the download limits from the configuration afresh on each call, starting from the struct's
 * defaults and replacing them field by field.
 */
#include "Core/DownloadSettings.h"

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {

DownloadSettings DownloadSettings::Current() {
    DownloadSettings settings;
    auto node = FrameworkConfig::GetNode(ConfigKey);
    // Without the node the struct's own defaults stand.
    if (!node) return settings;
    ff::data::Reader reader(*node);
    ff::data::Field root = reader.Root();
    // The current value is passed in as the fallback, so an absent field leaves the default, here
    // 8, in place.
    settings.maxConcurrentTransfers =
        root["maxConcurrentTransfers"].Int(settings.maxConcurrentTransfers, {.min = 1, .max = 64});
    settings.maxRedirects = root["maxRedirects"].Int(settings.maxRedirects, {.min = 0, .max = 50});
    settings.maxFileBytes = root["maxFileBytes"].Int64(settings.maxFileBytes, {.min = 0});
    settings.stallTimeout = root["stallTimeout"].Int(settings.stallTimeout, {.min = 0});
    settings.logProgress = root["logProgress"].Bool(settings.logProgress);
    settings.caFile = root["caFile"].String(settings.caFile);
    for (const auto& e : reader.errors()) Log::Warning(e.ToString() + "; its default is used");
    return settings;
}

}  // namespace Orvane
