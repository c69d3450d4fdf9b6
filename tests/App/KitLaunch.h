#pragma once
// The program started with its framework services and the kit's test SDKs, as the house-ad and
// network-fault tests launch it: remote values and a quick mediation written to the data
// folder, a store in memory past the first session, and nothing left of an earlier run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "App/HouseAds.h"
#include "App/Program.h"
#include "Platform/Android/Android.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"

namespace kit_launch {

// Starts the program on the data folder `data` with `remoteValues` as the remote
// configuration; null, with a test failure, when it does not start.
inline std::unique_ptr<ff::app::Program> Start(const std::filesystem::path& data,
                                               const nlohmann::json& remoteValues, uint64_t seed) {
    std::ofstream(data / "remote_config.json") << remoteValues.dump();
    // Interstitials close after a second and ads load at once, so a test sees many of them.
    std::ofstream(data / "test_sdks.json")
        << nlohmann::json{{"mediation", {{"interstitialSeconds", 1}, {"loadDelaySeconds", 0.2}}}}
               .dump();
    ff::Directories::Configure(data.string());
    ff::Settings::UseBackend(ff::MakeMemorySettings());
    ff::Settings::SetInt("VELKIT_FIRST_SESSION", 0);
    ff::sdk::GameAnalytics::Install(nullptr);
    ff::android::Java::SetBridge(nullptr);
    ff::SceneManager::Reset();
    ff::app::ProgramOptions options;
    options.seed = seed;
    std::string error;
    auto program = ff::app::Program::Start(options, error);
    EXPECT_TRUE(program) << error;
    return program;
}

// Stops the program and undoes what its run set for the whole process.
inline void Stop(std::unique_ptr<ff::app::Program>& program) {
    program.reset();
    ff::SceneManager::Reset();
    ff::Settings::UseBackend(nullptr);
    ff::android::Java::SetBridge(nullptr);
    ff::app::SetPromoServerUrl("");
}

}  // namespace kit_launch
