/*
 * Builds the settings of the simulated device afresh on each read: defaults first, then the fields
 * of the JSON file in the data folder, then the locale override and the process locale. Bad input
 * ends in a logged warning and default values, so callers get a usable result without an error
 * path. The override and the stored advertising identifier outlive a single read, and one mutex
 * guards both. Callers pass the settings they have read to the identifier lookup, which touches
 * its own file only when those settings name no identifier.
 */
#include "Platform/Android/DesktopDevice.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Platform/Android/ProcessLocale.h"
#include "Platform/Data/Json.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Random.h"
#include "Platform/Storage/Directories.h"

namespace ff::android {
namespace {

// Not recursive: a function that holds this lock must not call another one here that takes it, or
// the thread blocks on itself.
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
// Hold Mutex() while using the returned reference. An empty string means that no override is set.
std::string& LocaleOverride() {
    static std::string locale;
    return locale;
}

std::string FilePath(const char* name) {
    return Directories::Data() + "/" + name;
}

void ReadSettings(ff::data::Field root, DesktopDeviceSettings& s) {
    s.locale = root["locale"].String("");
    s.limitAdTracking = root["limitAdTracking"].Bool(false);
    s.advertisingIdentifier = root["advertisingIdentifier"].String("");
    s.advertisingInfoError = root["advertisingInfoError"].String("");
    s.advertisingInfoAnswers = root["advertisingInfoAnswers"].Bool(true);
    // The fallback is the value already in `s`, so the number is written once, in the struct's
    // initializer: without this key the delay stays 0.2.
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

std::string DesktopDevice::ProcessLocale() {
    // A name before `::` is looked up among types and namespaces only, so this reaches the class
    // ProcessLocale and not the method of the same name.
    return ProcessLocale::Name();
}

void DesktopDevice::SplitLocale(const std::string& locale, std::string& language,
                                std::string& country) {
    LocaleCodes codes = ProcessLocale::Split(locale);
    language = std::move(codes.language);
    country = std::move(codes.country);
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
            // A document whose root is not an object, such as a list, leaves the defaults
            // untouched. The loop below logs the reader's errors in either case.
            if (reader.Root().ExpectObject()) ReadSettings(reader.Root(), settings);
            for (const ff::data::Error& error : reader.errors())
                Debug::LogWarning(error.ToString() + "; its default is used");
        }
    }
    // Taken only now, so that the lock is not held while the file is read and parsed. With the
    // override "pt-BR" and "de-DE" in the file the result is "pt-BR"; with the override cleared it
    // is "de-DE".
    std::lock_guard lock(Mutex());
    if (!LocaleOverride().empty()) settings.locale = LocaleOverride();
    if (settings.locale.empty()) settings.locale = ProcessLocale();
    return settings;
}

std::string DesktopDevice::AdvertisingIdentifier(const DesktopDeviceSettings& settings) {
    if (!settings.advertisingIdentifier.empty()) return settings.advertisingIdentifier;
    // Held from the read to the write, so two threads that both find no identifier cannot each
    // make one: the second waits and then reads the first one's file.
    std::lock_guard lock(Mutex());
    std::string path = FilePath("advertising_identifier.txt");
    std::string id;
    if (std::ifstream in(path); in) std::getline(in, id);
    // A missing file and an empty first line both leave `id` empty and lead to a new identifier,
    // which replaces the file's content.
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
