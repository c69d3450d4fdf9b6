#include "Platform/Android/DesktopDevice.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Platform/Data/Json.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Random.h"
#include "Platform/Storage/Directories.h"

namespace ff::android {
namespace {

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& LocaleOverride() {
    static std::string locale;
    return locale;
}

std::string FilePath(const char* name) {
    return Directories::Data() + "/" + name;
}

// Several fallbacks are the values already in `s`, so the defaults declared in the struct apply
// when a field is absent. Pass freshly constructed settings: installedPackages is appended to, not
// replaced.
void ReadSettings(ff::data::Field root, DesktopDeviceSettings& s) {
    s.locale = root["locale"].String("");
    s.limitAdTracking = root["limitAdTracking"].Bool(false);
    s.advertisingIdentifier = root["advertisingIdentifier"].String("");
    s.advertisingInfoError = root["advertisingInfoError"].String("");
    s.advertisingInfoAnswers = root["advertisingInfoAnswers"].Bool(true);
    s.answerDelaySeconds = root["answerDelaySeconds"].Number(s.answerDelaySeconds, {.min = 0});
    s.privacyPopupAnswer = root["privacyPopupAnswer"].Enum<HeadlessPopupAnswer>(
        {{"accept", HeadlessPopupAnswer::Accept},
         {"leave", HeadlessPopupAnswer::Leave},
         {"none", HeadlessPopupAnswer::None}},
        HeadlessPopupAnswer::Accept);
    s.privacyPopupAnswerAfterSeconds =
        root["privacyPopupAnswerAfterSeconds"].Number(s.privacyPopupAnswerAfterSeconds, {.min = 0});
    s.packageName = root["packageName"].String(s.packageName);
    for (ff::data::Field item : root["installedPackages"].OptionalItems())
        s.installedPackages.push_back(item.String());
}

}  // namespace

// The first variable that is set and not empty decides, even when it names no real locale:
// LC_ALL=C with LANG=de_DE.UTF-8 gives an empty result, not German.
std::string DesktopDevice::ProcessLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string locale = value;
        if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "";
        return locale;
    }
    return "";
}

void DesktopDevice::SplitLocale(const std::string& locale, std::string& language,
                                std::string& country) {
    // Encoding and modifier are cut off first: "pt_BR.UTF-8" becomes "pt_BR", which splits at
    // index 2 into "pt" and "BR". Without a separator, "de" gives "de" and an empty country.
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    size_t sep = base.find_first_of("_-");
    language = base.substr(0, sep);
    country = sep == std::string::npos ? "" : base.substr(sep + 1);
    // The cast to unsigned char is needed because tolower and toupper are undefined for negative
    // char values.
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void DesktopDevice::SetLocaleOverride(std::string locale) {
    std::lock_guard lock(Mutex());
    LocaleOverride() = std::move(locale);
}

DesktopDeviceSettings DesktopDevice::Read() {
    DesktopDeviceSettings settings;
    std::string path = FilePath(FileName);
    if (std::filesystem::exists(path)) {
        ff::data::Error parseError;
        auto document = ff::data::ParseFile(path, parseError);
        if (!document) {
            Debug::LogWarning(parseError.ToString() + "; the device defaults are used");
        } else {
            ff::data::Reader reader(*document);
            if (reader.Root().ExpectObject()) ReadSettings(reader.Root(), settings);
            // Printed after the fields are read, since reading them is what collects the errors.
            for (const ff::data::Error& error : reader.errors())
                Debug::LogWarning(error.ToString() + "; its default is used");
        }
    }
    // Later sources fill in only what is still missing, except the override, which replaces the
    // file's value. The mutex is not recursive, so code run under it must not call Read or
    // SetLocaleOverride.
    std::lock_guard lock(Mutex());
    if (!LocaleOverride().empty()) settings.locale = LocaleOverride();
    if (settings.locale.empty()) settings.locale = ProcessLocale();
    return settings;
}

// A configured identifier is returned before the file is touched and is not saved there.
std::string DesktopDevice::AdvertisingIdentifier(const DesktopDeviceSettings& settings) {
    if (!settings.advertisingIdentifier.empty()) return settings.advertisingIdentifier;
    // Held from the read to the write, so two threads asking for the first time get the same
    // identifier instead of each making one.
    std::lock_guard lock(Mutex());
    std::string path = FilePath("advertising_identifier.txt");
    std::string id;
    if (std::ifstream in(path); in) std::getline(in, id);
    if (!id.empty()) return id;
    id = Random::NewGuid();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << id << '\n';
    if (!out)
        Debug::LogWarning(path +
                          ": cannot be written; the advertising identifier changes "
                          "with every run until the data folder is writable");
    return id;
}

}  // namespace ff::android
