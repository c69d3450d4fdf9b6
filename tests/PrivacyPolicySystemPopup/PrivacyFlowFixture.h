#pragma once
// A headless "device" for the privacy flow: an engine stepping fixed frames, the desktop Java
// bridge with its stand-ins following the engine's clock, a temporary data folder (where
// device_settings.json lives), the shipped content and framework configuration, and settings
// that outlive a restart of the framework, as the settings file does between runs.

#include <gtest/gtest.h>

#include <memory>

#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "CloudBridges/CloudBridges.h"
#include "Consent/Consent.h"
#include "Core/Core.h"
#include "Core/FrameworkConfig.h"
#include "Core/ReflectionUtility.h"
#include "NativeUtilities/NativeProxyUtility.h"
#include "Platform/Android/Android.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Android/PrivacyPopupStandIn.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "PrivacyPolicySystemPopup/PrivacyPolicyView.h"
#include "PrivacyPolicySystemPopup/PrivacyServices.h"

namespace Orvane::test {

class PrivacyFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::SceneManager::Reset();
        ff::Directories::Configure(data.path());
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ASSERT_TRUE(
            FrameworkConfig::LoadFile(std::string(FF_TEST_CONTENT_DIR) + "/framework_config.json")
                .ok);
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        ff::Application::SetHeadless(true);
        ff::android::DesktopDevice::SetLocaleOverride("en-US");
        engine = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 7});
        ff::android::Java::SetBridge(std::make_shared<ff::android::DesktopJavaBridge>(
            ff::android::DesktopJavaOptions{.answerDelay = std::chrono::milliseconds(200),
                                            .dataDir = data.path(),
                                            .publishedRemoteConfig = {}}));
        javaClock = ff::android::Java::FollowEngineClock(*engine);
    }
    void TearDown() override {
        Core::ShutDown(true);
        javaClock.Disconnect();
        ff::android::Java::SetBridge(nullptr);
        engine.reset();
        ff::SceneManager::Reset();
        ff::android::DesktopDevice::SetLocaleOverride("");
        ff::Application::SetHeadless(false);
        SystemLocaleProvider::ResetForTests();
        ff::Settings::UseBackend(nullptr);
        ff::Directories::SetStreamingAssets("");
    }

    // One launch of the framework, as the program's start-up does it.
    void StartFramework() {
        SystemLocaleProvider::Initialize();
        PrivacyServices::Register();
        CloudBridges::RegisterServices();
        NativeProxyUtility::InstallRouter();
        Core::Initialize();
        ASSERT_TRUE(Core::IsInitialized());
    }
    // The end of a launch, as when the process ends: the popup and its receiver go too; the
    // settings stay.
    void StopFramework() {
        if (auto* overlay = ff::android::PrivacyPopupOverlay::Current())
            ff::Destroy(overlay->gameObject());
        NativeProxyUtility::RemoveNativeProxy(PrivacyPolicyView::ProxyObjectName);
        Core::ShutDown(true);
        RunSeconds(0.1f);  // receivers and overlays go at the end of the frame
    }

    void RunSeconds(float seconds) {
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) engine->Step();
    }
    // Steps frames until `done` holds or `seconds` of engine time passed.
    bool RunUntil(const std::function<bool()>& done, float seconds = 5) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) engine->Step();
        return done();
    }

    void WriteDevice(const std::string& json) {
        data.Write(ff::android::DesktopDevice::FileName, json);
    }

    static ConsentStatus Status(ConsentType type) {
        return Core::GetService<IConsentService>()->GetConsentStatus(type);
    }
    static int Stored(const char* type) {
        return ff::Settings::GetInt(std::string("consent_status_") + type, -1);
    }

    ff::test::EngineLogCapture log;
    ff::test::TempDataDir data;
    std::unique_ptr<ff::Engine> engine;
    ff::Connection javaClock;
};

}  // namespace Orvane::test
