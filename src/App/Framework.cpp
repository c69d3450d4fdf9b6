#include "App/Framework.h"

#include <string>

#include "App/HouseAds.h"
#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Assets/AssetsService.h"
#include "CloudBridges/CloudBridges.h"
#include "Core/Core.h"
#include "Core/FrameworkConfig.h"
#include "Game/Fenmoor/CrashReportManager.h"
#include "Kit/Velkit.h"
#include "NativeUtilities/NativeProxyUtility.h"
#include "Platform/Android/Android.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/TestSdks.h"
#include "PrivacyPolicySystemPopup/PrivacyServices.h"

namespace ff::app {

std::unique_ptr<Framework> Framework::Start(Engine& engine) {
    std::unique_ptr<Framework> framework(new Framework());
    framework->javaClock_ = android::Java::FollowEngineClock(engine);
    // Before any service starts: their nodes and the logger's outputs come from this file. A
    // broken file is logged once (file, line, column) and every service keeps its defaults,
    // also when an earlier run in this process had read a good one: its nodes go.
    if (!Orvane::FrameworkConfig::LoadDefault().ok) Orvane::FrameworkConfig::Clear();
    // The privacy services first: analytics and crash reports read consent when they start.
    Orvane::SystemLocaleProvider::Initialize();
    Orvane::PrivacyServices::Register();
    Orvane::CloudBridges::RegisterServices();
    // After the crash reports, so that they are up when the hook starts forwarding.
    if (!Orvane::Core::GetService<Fenmoor::CrashReportManager>())
        Orvane::Core::RegisterService(std::make_shared<Fenmoor::CrashReportManager>());
    if (!Orvane::Core::GetService<Orvane::Assets::IAssetsService>())
        Orvane::Core::RegisterService(std::make_shared<Orvane::Assets::AssetsService>());
    // After consent, metadata and assets, which it reads: the house ads that the kit's
    // mechanisms consult before (or instead of) mediated ones.
    RegisterHouseAds();
    Orvane::NativeProxyUtility::InstallRouter();
    // The outside SDKs of the kit: their test builds, knobs from test_sdks.json.
    sdk::InstallTestSdks(sdk::TestSdkConfig::LoadDefault());
    kit::Velkit::ResetForNewRun();

    std::weak_ptr<Listeners> weak = framework->listeners_;
    Orvane::Core::Initialize([weak](bool succeeded) {
        if (!succeeded) {
            Debug::LogError("framework: the services did not start; the game goes on without them");
            return;
        }
        auto listeners = weak.lock();
        auto remote = Orvane::Core::GetService<Orvane::IRemoteConfigService>();
        if (!listeners || !remote) return;
        listeners->remoteLoaded = remote->RemoteConfigLoadingSucceeded().Subscribe(
            [](const Orvane::RemoteConfigTable& table) {
                Debug::Log("remote configuration: " + std::to_string(table.size()) + " values");
            });
        listeners->remoteFailed = remote->RemoteConfigLoadingFailed().Subscribe([] {
            Debug::LogWarning("remote configuration: fetch failed; built-in defaults stay");
        });
    });
    // The kit asks for the remote configuration once the backend says it is ready.
    kit::Velkit::StartVelkit();
    return framework;
}

Framework::~Framework() {
    listeners_.reset();
    Orvane::Core::ShutDown(true);
    sdk::Sdks::Clear();
    javaClock_.Disconnect();
}

}  // namespace ff::app
