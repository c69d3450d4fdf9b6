#pragma once
// Velkit: the one entry point through which the game reaches ads, attribution, analytics and
// crash reports. Public header of the kit.
//
// The facade starts itself on first use (StartVelkit or any operation), reads the local
// configuration, creates the mechanisms and the trackers, and starts the outside SDKs in a
// fixed order: attribution once the analytics consent is answered; ads after that, and, when
// the configuration says so, after the remote configuration and the install-attribution
// answer (in the first session also after a fixed wait). Every operation is safe before the
// mechanisms exist and after the facade is destroyed: it answers false or "" or does
// nothing. Main thread only; SDK callbacks are brought to the main thread before they get
// here. With the remote switch TESTER_GUI_ON the facade also carries a hidden tester screen
// (TesterGUI.h).
//
// Sections: 1. operations  2. events  3. the component

#include <memory>
#include <optional>
#include <string>

#include "Kit/AdsProviderHandle.h"
#include "Kit/IAdsProvider.h"
#include "Kit/LocalConfiguration.h"
#include "Kit/Trackers.h"
#include "Platform/Engine/Engine.h"

namespace kit {

class InterstitialMechanism;
class RewardedMechanism;

class Velkit final : public ff::Component {
  public:
    // Settings keys (ints).
    static constexpr const char* FirstSessionKey = "VELKIT_FIRST_SESSION";
    static constexpr const char* NoAdsKey = "VELKIT_NO_ADS";
    // 1 = behave as the development host: no provider, the mechanisms answer from house ads
    // only and ads count as started.
    static constexpr const char* DevelopmentHostKey = "VELKIT_DEVELOPMENT_HOST";

    // 1. Operations -------------------------------------------------------------------------
    static void StartVelkit();
    static Velkit* Instance();  // null after destruction
    static bool InitializationComplete();
    static std::string GetLocalParameter(const std::string& key);
    static std::string GetRemoteParameter(const std::string& key);
    static std::string GetParameter(const std::string& key);
    static void DisableAds(bool pernament);
    static bool AreAdsDisabled();
    // False while ads are disabled: a show would be ignored, so the caller must not wait.
    static bool IsInterstitialReady(const std::string& placement);
    static bool IsRewardedReady(const std::string& placement);
    static bool IsRewardedShowed();
    static void ShowInterstitial(const std::string& placement);
    static void ShowRewarded(const std::string& placement);
    static void ShowBanner();
    static void HideBanner();
    static void StartCachingInterstitial();
    static std::string GetAppId();
    static void SetReviewMode(bool reviewMode);
    static std::string GetDeviceRegion();
    static ff::Task<bool> ShowConsent();  // true once the consent view closed
    static void TrackNoRewardedVideo(const std::string& placement);
    static void CrashReportSetCustomKey(const std::string& key, const std::string& value);
    static void CrashReportSetCustomKey(const std::string& key, int value);
    static void CrashReportSetCustomKey(const std::string& key, float value);
    static void CrashReportSetCustomKey(const std::string& key, bool value);
    static void CrashReportLogMessage(const std::string& message);
    static void CrashReportSetUserId(const std::string& identifier);
    static void CrashReportLogException(const std::exception& exception);
    static void SetCrashReportCollectionEnabled(bool enabled);
    // The app went to the background (true) or came back (false); the program calls it.
    static void OnApplicationPause(bool paused);

    // A new run of the program in the same process (tests launch it twice) starts from
    // scratch: forgets the destroyed facade so that a fresh one can start.
    static void ResetForNewRun();

    // 2. Events ----------------------------------------------------------------------------
    static ff::Event<>& InitializationStartEvent();
    static ff::Event<>& InterstitialDisplayEvent();
    static ff::Event<>& InterstitialClickEvent();
    static ff::Event<>& InterstitialCloseEvent();
    static ff::Event<>& InterstitialFailEvent();
    static ff::Event<>& VideoDisplayEvent();
    static ff::Event<>& VideoClickEvent();
    static ff::Event<>& VideoSuccessEvent();
    static ff::Event<>& VideoFailEvent();
    static ff::Event<>& VideoCancelEvent();
    static ff::Event<>& BannerDisplayEvent();
    static ff::Event<const ConversionData&>& ReceivedConversionData();
    static ff::Event<>& BackFromBackgroundEvent();
    static ff::Event<>& SocialInitComplete();

    // 3. The component -----------------------------------------------------------------------
    bool isFirstSession() const { return isFirstSession_; }
    bool adsInitialized() const { return adsInitialized_; }
    const std::optional<LocalConfiguration>& configuration() const { return configuration_; }
    IAdsProvider* adsProvider() const { return adsProvider_.Get(); }
    AttributionProvider* attributionProvider() const { return attributionProvider_.Get(); }
    // Seconds of the first-session wait the local configuration asks for.
    float FirstSessionWaitSeconds() const;

  protected:
    void OnDestroy() override;

  private:
    void Boot();
    void LoadConfiguration();
    void OnCoreInitialization();
    void OnRemoteConfigReady();
    void CheckAndInitProviders();
    ff::Routine WaitBeforeInitAdsProvider();
    void InitAds();
    void SetAdEvents();
    void OnSocialInitComplete();
    bool IsLocalTrue(const char* key) const;

    std::optional<LocalConfiguration> configuration_;
    AdsProviderHandle adsProvider_;  // a component of a child object
    ff::Handle<AttributionProvider> attributionProvider_;
    ff::Handle<AnalyticsTracker> analyticsTracker_;
    ff::Handle<InterstitialMechanism> interstitialMechanism_;
    ff::Handle<RewardedMechanism> rewardedMechanism_;
    bool isPaused_ = false;
    bool isFirstSession_ = false;
    bool noAds_ = false;
    bool adsInitialized_ = false;
    bool waitingForRemote_ = false;
    bool remoteOutcomeSeen_ = false;  // a fetch ended (either way) since start-up
    bool isSocialCcpaSet_ = false;
    bool reviewPopupShowed_ = false;
    bool isSocialInitStarted_ = false;
    ff::Connection consentChanged_, coreUp_, coreDown_, remoteReady_, remoteSeenOk_,
        remoteSeenFail_, remoteWaitOk_, remoteWaitFail_, conversionForInit_, conversionRelay_,
        testerOk_, testerFail_;
    std::vector<ff::Connection> adEvents_;
};

}  // namespace kit
