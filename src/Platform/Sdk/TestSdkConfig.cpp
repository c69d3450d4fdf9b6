/*
 * Reads the test SDK settings from a JSON file over a set of built-in defaults. LoadFile hands
 * ReadConfig to the data reader, which walks the mediation, attribution and social sections and
 * fills the matching struct. A missing file gives the defaults silently, while a file that cannot
 * be read as a config is logged and gives the defaults too.
 */
#include "Platform/Sdk/TestSdkConfig.h"

#include <filesystem>

#include "Platform/Data/Json.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

namespace ff::sdk {
namespace {

// Each read passes the field's present value as the fallback, so an omitted key keeps the default
// from the struct. A new setting needs the same pattern, plus a range where negative values or
// shares above 1 make no sense.
void ReadMediation(data::Field f, TestMediationConfig& m) {
    const data::Range share{.min = 0, .max = 1};
    const data::Range positive{.min = 0};
    m.initDelaySeconds = f["initDelaySeconds"].Number(m.initDelaySeconds, positive);
    m.loadDelaySeconds = f["loadDelaySeconds"].Number(m.loadDelaySeconds, positive);
    m.fillRate = f["fillRate"].Number(m.fillRate, share);
    m.failureCode = f["failureCode"].Int(m.failureCode);
    m.displayFailRate = f["displayFailRate"].Number(m.displayFailRate, share);
    m.interstitialSeconds = f["interstitialSeconds"].Number(m.interstitialSeconds, positive);
    m.rewardedSeconds = f["rewardedSeconds"].Number(m.rewardedSeconds, positive);
    m.revenue = f["revenue"].Number(m.revenue, positive);
    m.bannerRevenue = f["bannerRevenue"].Number(m.bannerRevenue, positive);
    m.rewardAfterHidden = f["rewardAfterHidden"].Bool(m.rewardAfterHidden);
    m.headlessAnswer =
        f["headlessAnswer"].Enum<OverlayAnswer>({{"watch", OverlayAnswer::WatchToEnd},
                                                 {"close", OverlayAnswer::CloseEarly},
                                                 {"none", OverlayAnswer::None}},
                                                m.headlessAnswer);
    m.answerInWindow = f["answerInWindow"].Bool(m.answerInWindow);
    m.closeEarlyAfterSeconds =
        f["closeEarlyAfterSeconds"].Number(m.closeEarlyAfterSeconds, positive);
    // The range is exactly that of uint32_t, so a value inside it survives the cast unchanged.
    m.seed = static_cast<uint32_t>(f["seed"].Int64(m.seed, {.min = 0, .max = 4294967295.0}));
}

void ReadAttribution(data::Field f, TestAttributionConfig& a) {
    a.answerDelaySeconds = f["answerDelaySeconds"].Number(a.answerDelaySeconds, {.min = 0});
    a.answers = f["answers"].Bool(a.answers);
    a.fails = f["fails"].Bool(a.fails);
    // Written in the file as a real JSON object, then turned back into text, since the listener
    // receives the conversion data as a string. Without the key the default text stays.
    if (data::Field conversion = f["conversionData"];
        conversion.Exists() && conversion.ExpectObject())
        a.conversionJson = conversion.value()->Dump();
    a.attributionId = f["attributionId"].String(a.attributionId);
}

void ReadConfig(data::Field root, TestSdkConfig& out) {
    if (!root.ExpectObject()) return;
    if (root["mediation"].Exists()) ReadMediation(root["mediation"], out.mediation);
    if (root["attribution"].Exists()) ReadAttribution(root["attribution"], out.attribution);
    if (root["social"].Exists())
        out.social.initDelaySeconds =
            root["social"]["initDelaySeconds"].Number(out.social.initDelaySeconds, {.min = 0});
}

}  // namespace

std::string TestSdkConfig::DefaultPath() {
    return (std::filesystem::path(Directories::Data()) / "test_sdks.json").string();
}

TestSdkConfig TestSdkConfig::LoadDefault() {
    return LoadFile(DefaultPath());
}

TestSdkConfig TestSdkConfig::LoadFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined is treated like a
    // missing file.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::string error;
    auto config = data::ReadFile<TestSdkConfig>(path, ReadConfig, error);
    if (!config) {
        Debug::LogError("test SDKs: " + error +
                        "\n  fix or delete the file; the defaults are used");
        // The defaults are returned whole, so no settings from a rejected file are mixed in.
        return {};
    }
    return *config;
}

}  // namespace ff::sdk
