#pragma once
// What the desktop stand-ins know about "the device": its locale, the limit-ad-tracking
// switch, the advertising identifier, the package name, and how headless runs answer the
// privacy popup. Read from device_settings.json in the data folder on every call, so a test
// or a player may change it between requests:
//
//   {
//     "locale": "de-DE",                  // default: --locale, else the process locale
//     "limitAdTracking": false,           // true: the player limits ad tracking
//     "advertisingIdentifier": "",        // empty: one made once and kept in the data folder
//     "advertisingInfoError": "",         // non-empty: the request answers this error
//     "advertisingInfoAnswers": true,     // false: the request never answers
//     "answerDelaySeconds": 0.2,          // seconds of the Java clock before the bridge answers
//     "privacyPopupAnswer": "accept",     // headless runs: "accept", "leave" or "none"
//     "privacyPopupAnswerAfterSeconds": 1.0,
//     "packageName": "com.figureforge.game",
//     "installedPackages": []             // other apps installed on the "device"
//   }
//
// A missing file gives the defaults; a malformed one is logged (file and fix) and gives them too.

#include <string>
#include <vector>

namespace ff::android {

enum class HeadlessPopupAnswer {
    Accept,  // press the accept button
    Leave,   // try to leave without accepting (the cancel message shows) and go no further
    None,    // leave the popup up
};

struct DesktopDeviceSettings {
    std::string locale;  // "de-DE", "pt_BR.UTF-8", ...; empty = the process locale
    bool limitAdTracking = false;
    std::string advertisingIdentifier;
    std::string advertisingInfoError;
    bool advertisingInfoAnswers = true;
    double answerDelaySeconds = 0.2;  // engine seconds
    HeadlessPopupAnswer privacyPopupAnswer = HeadlessPopupAnswer::Accept;
    double privacyPopupAnswerAfterSeconds = 1.0;  // engine seconds
    std::string packageName = "com.figureforge.game";
    std::vector<std::string> installedPackages;
};

class DesktopDevice {
  public:
    static constexpr const char* FileName = "device_settings.json";

    // The settings now (thread-safe). The locale is resolved: override, file, process.
    [[nodiscard]] static DesktopDeviceSettings Read();

    // --locale: wins over the file and the process locale; empty clears it. Thread-safe.
    static void SetLocaleOverride(std::string locale);

    // The process locale from LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8"); empty for C/POSIX.
    [[nodiscard]] static std::string ProcessLocale();

    // The identifier of this "device": the configured one, else one made once (from the
    // engine's seeded random source) and kept in advertising_identifier.txt in the data folder.
    [[nodiscard]] static std::string AdvertisingIdentifier(const DesktopDeviceSettings& settings);

    // Splits "de_DE.UTF-8" or "de-DE" into "de" and "DE" (either may come back empty).
    static void SplitLocale(const std::string& locale, std::string& language, std::string& country);
};

}  // namespace ff::android
