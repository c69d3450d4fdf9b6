#include "Platform/Android/DesktopDevice.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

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

bool ReadBool(const nlohmann::json& root, const char* field, bool fallback, std::string& bad) {
    if (!root.contains(field)) return fallback;
    if (root[field].is_boolean()) return root[field].get<bool>();
    bad = field;
    return fallback;
}
std::string ReadText(const nlohmann::json& root, const char* field, std::string fallback,
                     std::string& bad) {
    if (!root.contains(field)) return fallback;
    if (root[field].is_string()) return root[field].get<std::string>();
    bad = field;
    return fallback;
}
double ReadSeconds(const nlohmann::json& root, const char* field, double fallback,
                   std::string& bad) {
    if (!root.contains(field)) return fallback;
    if (root[field].is_number() && root[field].get<double>() >= 0) return root[field].get<double>();
    bad = field;
    return fallback;
}

void Apply(const nlohmann::json& root, DesktopDeviceSettings& s, const std::string& path) {
    std::string bad;
    s.locale = ReadText(root, "locale", s.locale, bad);
    s.limitAdTracking = ReadBool(root, "limitAdTracking", s.limitAdTracking, bad);
    s.advertisingIdentifier = ReadText(root, "advertisingIdentifier", "", bad);
    s.advertisingInfoError = ReadText(root, "advertisingInfoError", "", bad);
    s.advertisingInfoAnswers = ReadBool(root, "advertisingInfoAnswers", true, bad);
    s.answerDelaySeconds = ReadSeconds(root, "answerDelaySeconds", s.answerDelaySeconds, bad);
    s.privacyPopupAnswerAfterSeconds =
        ReadSeconds(root, "privacyPopupAnswerAfterSeconds", s.privacyPopupAnswerAfterSeconds, bad);
    s.packageName = ReadText(root, "packageName", s.packageName, bad);
    std::string answer = ReadText(root, "privacyPopupAnswer", "accept", bad);
    if (answer == "accept")
        s.privacyPopupAnswer = HeadlessPopupAnswer::Accept;
    else if (answer == "leave")
        s.privacyPopupAnswer = HeadlessPopupAnswer::Leave;
    else if (answer == "none")
        s.privacyPopupAnswer = HeadlessPopupAnswer::None;
    else
        bad = "privacyPopupAnswer";
    if (!bad.empty())
        Debug::LogWarning(path + ": field \"" + bad +
                          "\" has the wrong kind of value (see the defaults in the docs); its "
                          "default is used");
}

}  // namespace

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
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    size_t sep = base.find_first_of("_-");
    language = base.substr(0, sep);
    country = sep == std::string::npos ? "" : base.substr(sep + 1);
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
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream bytes;
        bytes << in.rdbuf();
        nlohmann::json root = nlohmann::json::parse(bytes.str(), nullptr, false);
        if (root.is_object())
            Apply(root, settings, path);
        else
            Debug::LogWarning(path +
                              ": is not a JSON object of device settings; fix it or delete it to "
                              "use the defaults");
    }
    std::lock_guard lock(Mutex());
    if (!LocaleOverride().empty()) settings.locale = LocaleOverride();
    if (settings.locale.empty()) settings.locale = ProcessLocale();
    return settings;
}

std::string DesktopDevice::AdvertisingIdentifier(const DesktopDeviceSettings& settings) {
    if (!settings.advertisingIdentifier.empty()) return settings.advertisingIdentifier;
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
