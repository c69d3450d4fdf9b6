// The desktop build reads the device it plays (device_settings.json) and the knobs of its test
// SDKs (test_sdks.json) from the data folder, where a tester writes them by hand: any bytes
// must read or fall back to the defaults, and what reads must stay in the ranges the stand-ins
// rely on. The first byte picks the file.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Data/Json.h"
#include "Platform/Sdk/TestSdkConfig.h"
#include "Platform/Storage/Directories.h"

namespace {

bool Delay(double seconds) {
    return std::isfinite(seconds) && seconds >= 0;
}
bool Share(double share) {
    return share >= 0 && share <= 1;
}

void ReadDevice() {
    const ff::android::DesktopDeviceSettings device = ff::android::DesktopDevice::Read();
    if (!Delay(device.answerDelaySeconds) || !Delay(device.privacyPopupAnswerAfterSeconds))
        __builtin_trap();
}

void ReadTestSdks(const std::string& path) {
    const ff::sdk::TestSdkConfig config = ff::sdk::TestSdkConfig::LoadFile(path);
    const ff::sdk::TestMediationConfig& m = config.mediation;
    if (!Share(m.fillRate) || !Share(m.displayFailRate)) __builtin_trap();
    for (double seconds : {m.initDelaySeconds, m.loadDelaySeconds, m.interstitialSeconds,
                           m.rewardedSeconds, m.closeEarlyAfterSeconds,
                           config.attribution.answerDelaySeconds, config.social.initDelaySeconds})
        if (!Delay(seconds)) __builtin_trap();
    // The stand-in hands the conversion data on as JSON: it must read as an object again.
    ff::data::Error error;
    auto conversion = ff::data::Parse(config.attribution.conversionJson, "conversion", error);
    if (!conversion || !conversion->root.IsObject()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const fuzz::ScratchFolder folder("desktop-files");
    static const bool configured = (ff::Directories::Configure(folder.path().string()), true);
    (void)configured;
    if (size == 0) return 0;
    const std::string_view bytes = fuzz::Text(data + 1, size - 1);
    if (data[0] & 1) {
        fuzz::WriteFile(folder.path() / ff::android::DesktopDevice::FileName, bytes);
        ReadDevice();
    } else {
        const std::string path = (folder.path() / "test_sdks.json").string();
        fuzz::WriteFile(path, bytes);
        ReadTestSdks(path);
    }
    return 0;
}
