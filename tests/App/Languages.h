#pragma once
// Runs in the player's language: the device set to a language, as `--locale` sets it, and the
// localization service started on the shipped texts (or on the texts of `directory`). Made
// before the run's ProgramRun, whose end shuts the service down.

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Core/Core.h"
#include "Localization/LocalizationService.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Android/DesktopJavaBridge.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Storage/Directories.h"

namespace test_support {

// The nine shipped languages, the long ones (German, Russian) among them.
inline const char* const kShippedLanguages[] = {"en", "de", "fr", "es", "pt",
                                                "it", "tr", "pl", "ru"};

class ScopedLanguage {
  public:
    explicit ScopedLanguage(const std::string& code, const std::string& directory = {}) {
        ff::android::DesktopDevice::SetLocaleOverride(code);
        // The device's language is read through the Java side, as on a phone.
        ff::android::Java::SetBridge(std::make_shared<ff::android::DesktopJavaBridge>(
            ff::android::DesktopJavaOptions{.answerDelay = std::chrono::milliseconds(0),
                                            .dataDir = {},
                                            .publishedRemoteConfig = {}}));
        Orvane::SystemLocaleProvider::Initialize();
        ff::android::Java::SetBridge(nullptr);
        Orvane::Core::RegisterService(std::make_shared<Orvane::LocalizationService>(directory));
        Orvane::Core::Initialize();
    }
    ~ScopedLanguage() {
        Orvane::Core::ShutDown(true);
        ff::android::DesktopDevice::SetLocaleOverride("");
        Orvane::SystemLocaleProvider::ResetForTests();
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

// A shipped language file, key to text.
inline std::map<std::string, std::string> ShippedTexts(const std::string& code) {
    std::ifstream in(std::string(FF_TEST_CONTENT_DIR) + "/localization/" + code + ".json");
    return nlohmann::json::parse(in, nullptr, false).get<std::map<std::string, std::string>>();
}

}  // namespace test_support
