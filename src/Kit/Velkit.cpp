/*
 * Brings the kit up as consent and configuration allow, and holds the static operations the game
 * calls. StartVelkit makes one object that outlives scene changes, and Boot gives it its
 * configuration, child components and service subscriptions. Consent changes, core start-up and
 * the social SDK's answer lead back to CheckAndInitProviders, which may run many times because its
 * start-up steps guard themselves. Ads start through WaitBeforeInitAdsProvider and InitAds, after
 * which ad events flow to the analytics tracker and the static events. The object may be gone when
 * a callback fires, so callbacks that need it check a handle.
 */
#include "Kit/Velkit.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "CloudBridges/ICrashReportService.h"
#include "CloudBridges/IRemoteConfigService.h"
#include "Consent/IConsentService.h"
#include "Core/Core.h"
#include "Kit/DecisionLog.h"
#include "Kit/Mechanisms.h"
#include "Kit/MediationAdsProvider.h"
#include "Kit/RemoteSwitches.h"
#include "Kit/SdkCoreModules.h"
#include "Kit/TesterGUI.h"
#include "Logger/Log.h"
#include "Platform/Android/IsoCountryCodes.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Sdk/Sdks.h"
#include "Platform/Storage/Settings.h"

namespace kit {
namespace {

using Orvane::ConsentStatus;
using Orvane::ConsentType;

// Kept outside the component because it must outlast it: wasDestroyed still has to be readable
// after the object is gone.
struct ClassState {
    bool wasDestroyed = false;
    bool initializationComplete = false;
    ff::Handle<Velkit> instance;
};
ClassState& State() {
    static ClassState state;
    return state;
}

std::shared_ptr<Orvane::IConsentService> Consent() {
    return Orvane::Core::GetService<Orvane::IConsentService>();
}
std::shared_ptr<Orvane::IRemoteConfigService> Remote() {
    return Orvane::Core::GetService<Orvane::IRemoteConfigService>();
}
std::shared_ptr<Orvane::ICrashReportService> Crash() {
    return Orvane::Core::GetService<Orvane::ICrashReportService>();
}

// An absent consent service counts as every consent still Unknown.
ConsentStatus Status(ConsentType type) {
    auto consent = Consent();
    return consent ? consent->GetConsentStatus(type) : ConsentStatus::Unknown;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A missing setting counts as no. On such a host CheckAndInitProviders reports the start-up as
// complete without making an ads provider.
bool IsDevelopmentHost() {
    return ff::Settings::GetInt(Velkit::DevelopmentHostKey, 0) == 1;
}

// Unlike Instance, this does not start the kit, so plain reads and late calls have no side effect.
Velkit* Live() {
    if (State().wasDestroyed) return nullptr;
    return State().instance.Get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Events

#define VELKIT_EVENT(Name, ...)              \
    ff::Event<__VA_ARGS__>& Velkit::Name() { \
        static ff::Event<__VA_ARGS__> event; \
        return event;                        \
    }
// Each event is a static made at its first use. Listeners can therefore subscribe before the kit
// starts, and they stay subscribed through ResetForNewRun.
VELKIT_EVENT(InitializationStartEvent)
VELKIT_EVENT(InterstitialDisplayEvent)
VELKIT_EVENT(InterstitialClickEvent)
VELKIT_EVENT(InterstitialCloseEvent)
VELKIT_EVENT(InterstitialFailEvent)
VELKIT_EVENT(VideoDisplayEvent)
VELKIT_EVENT(VideoClickEvent)
VELKIT_EVENT(VideoSuccessEvent)
VELKIT_EVENT(VideoFailEvent)
VELKIT_EVENT(VideoCancelEvent)
VELKIT_EVENT(BannerDisplayEvent)
VELKIT_EVENT(ReceivedConversionData, const ConversionData&)
VELKIT_EVENT(BackFromBackgroundEvent)
VELKIT_EVENT(SocialInitComplete)
#undef VELKIT_EVENT

// ---------------------------------------------------------------------------------------------
// Start-up

void Velkit::StartVelkit() {
    ClassState& s = State();
    // Does nothing after a destruction, without an engine, or when the facade already exists, so
    // repeated calls are harmless.
    if (s.wasDestroyed || !ff::Engine::HasCurrent() || s.instance.Get()) return;
    ff::GameObject* object = ff::GameObject::Create("Velkit");
    object->DontDestroyOnLoad();
    Velkit* velkit = object->AddComponent<Velkit>();
    // Stored before Boot, because Boot reads local parameters through Live, which would otherwise
    // find no facade and answer "". A nested Instance call would also create a second object.
    s.instance = velkit;
    velkit->Boot();
}

// Starts the kit on demand. The answer is null after a destruction or without an engine, so
// callers have to check it.
Velkit* Velkit::Instance() {
    if (State().wasDestroyed) return nullptr;
    StartVelkit();
    return State().instance.Get();
}

// Clears wasDestroyed, without which StartVelkit refuses to run again. It does not destroy an
// existing facade, just forgets it.
void Velkit::ResetForNewRun() {
    State() = {};
}

void Velkit::Boot() {
    // Comes first because local parameters read "" until it is done, and CheckAndInitProviders
    // below may already hand the attribution keys to a provider that is made once.
    LoadConfiguration();
    auto* interstitial = ff::GameObject::Create("InterstitialMechanism", gameObject())
                             ->AddComponent<InterstitialMechanism>();
    interstitialMechanism_ = interstitial;
    interstitial->Initialize();
    auto* rewarded = ff::GameObject::Create("RewardedMechanism", gameObject())
                         ->AddComponent<RewardedMechanism>();
    rewardedMechanism_ = rewarded;
    rewarded->Initialize();

    // A missing key reads as 1, which marks the first session. The 0 is written at once, so the
    // next run is a later session even if this one ends early; isFirstSession_ keeps the answer
    // for this run.
    if (ff::Settings::GetInt(FirstSessionKey, 1) == 1) {
        isFirstSession_ = true;
        ff::Settings::SetInt(FirstSessionKey, 0);
    }
    // Restores an earlier permanent DisableAds.
    if (ff::Settings::GetInt(NoAdsKey, 0) == 1) noAds_ = true;

    ff::Handle<Velkit> self = this;
    if (auto consent = Consent())
        consentChanged_ =
            consent->SubscribeConsentStatusChanged([self](ConsentType, ConsentStatus) {
                // Raised on the thread that changed the status; the check belongs to the main one.
                ff::MainThread::Post([self] {
                    auto* v = self.Get();
                    if (!v) return;
                    // Before InitAds there is no provider to tell; InitAds passes on the consent
                    // status of its own moment.
                    if (v->adsProvider_)
                        v->adsProvider_->SetConsent(Status(ConsentType::PrivacyPolicy) ==
                                                    ConsentStatus::Granted);
                    v->CheckAndInitProviders();
                });
            });

    // A fetch that ends before the ads wait for it must still count.
    if (auto remote = Remote()) {
        // Success and failure both count, so a failed fetch does not hold the ads back.
        remoteSeenOk_ = remote->RemoteConfigLoadingSucceeded().Subscribe(
            [self](const Orvane::RemoteConfigTable&) {
                if (auto* v = self.Get()) v->remoteOutcomeSeen_ = true;
            });
        remoteSeenFail_ = remote->RemoteConfigLoadingFailed().Subscribe([self] {
            if (auto* v = self.Get()) v->remoteOutcomeSeen_ = true;
        });
        // The first fetch outcome, good or bad, ends both subscriptions, so a later fetch in this
        // run no longer opens the tester overlay.
        auto testerDone = [self] {
            if (auto* v = self.Get()) {
                v->testerOk_.Disconnect();
                v->testerFail_.Disconnect();
            }
        };
        testerOk_ = remote->RemoteConfigLoadingSucceeded().Subscribe(
            [self, testerDone](const Orvane::RemoteConfigTable&) {
                testerDone();
                auto* v = self.Get();
                if (v && ReadSwitch(switches::TESTER_GUI_ON) &&
                    !v->gameObject()->FindChild(TesterGUI::ObjectName))
                    ff::GameObject::Create(TesterGUI::ObjectName, v->gameObject())
                        ->AddComponent<TesterGUI>();
            });
        testerFail_ = remote->RemoteConfigLoadingFailed().Subscribe(testerDone);
    }

    ff::GameObject::Create("DeviceRegionMechanism", gameObject());
    // Made before the call to CheckAndInitProviders, whose last step reports through it.
    analyticsTracker_ =
        ff::GameObject::Create("AnalyticsTracker", gameObject())->AddComponent<AnalyticsTracker>();

    // Covers consents answered before the kit started, for which no change event will come.
    CheckAndInitProviders();
    // The core may already be up, in which case its steps run now; the subscription covers a
    // success that comes later.
    if (Orvane::Core::IsInitialized()) OnCoreInitialization();
    coreUp_ = Orvane::Core::InitializationSucceeded().Subscribe([self] {
        if (auto* v = self.Get()) v->OnCoreInitialization();
    });
}

void Velkit::LoadConfiguration() {
    std::string path = LocalConfigurationPath();
    std::ifstream file(path, std::ios::binary);
    // A missing or unreadable configuration does not stop the start-up: configuration_ stays empty
    // and defaults apply where the readers have them.
    if (!file) {
        Orvane::Log::Error("Velkit :: local configuration " + path +
                           " is missing; every local parameter reads \"\"");
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    configuration_ = ParseLocalConfiguration(text.str(), path, error);
    if (!configuration_) Orvane::Log::Error("Velkit :: " + error);
}

void Velkit::OnCoreInitialization() {
    Orvane::Log::Info("Velkit :: OnCoreInitialization");
    ff::Handle<Velkit> self = this;
    if (auto remote = Remote()) {
        // The fetch needs an initialised service, so it starts now or waits for the service's
        // event.
        if (remote->IsRemoteConfigInitialized()) {
            Orvane::Log::Info("Velkit :: OnCoreInitialization :: IsRemoteConfigInitialized");
            OnRemoteConfigReady();
        } else {
            remoteReady_ = remote->RemoteConfigInitializedSuccessful().Subscribe([self] {
                if (auto* v = self.Get()) v->OnRemoteConfigReady();
            });
        }
    }
    // The std::string is needed: a bare const char* would convert to bool and pick that overload,
    // since a built-in conversion beats one to a class.
    CrashReportSetCustomKey("Velkit Version", std::string(VelkitVersion::Version));
    for (const auto& [key, value] : SdkCoreModules::Modules()) CrashReportSetCustomKey(key, value);
    CheckAndInitProviders();
}

void Velkit::OnRemoteConfigReady() {
    remoteReady_.Disconnect();
    Orvane::Log::Info("Velkit :: OnCloudvexRemoteConfigInitializedSuccessfulEvent");
    Orvane::Log::Info("Velkit :: FetchRemoteConfig");
    if (auto remote = Remote()) remote->FetchRemoteConfig();
}

// Exact comparison: "true", " TRUE" and a missing key all count as false.
bool Velkit::IsLocalTrue(const char* key) const {
    return GetLocalParameter(key) == "TRUE";
}

// The order matters. Ads need the attribution provider of step 1, so while the analytics consent
// is Unknown neither starts, and a later consent change brings control back here. Attribution
// starts on a refusal as well as on a grant.
void Velkit::CheckAndInitProviders() {
    ff::Handle<Velkit> self = this;
    // 1. Attribution, once the analytics consent is answered either way.
    if (Status(ConsentType::Analytics) != ConsentStatus::Unknown && !attributionProvider_) {
        auto* provider = ff::GameObject::Create("AttributionProvider", gameObject())
                             ->AddComponent<AttributionProvider>();
        attributionProvider_ = provider;
        // Subscribed before Initialize so that no answer is missed. A failure or time-out without
        // data is not passed on to the game.
        conversionRelay_ = provider->ReceivedConversionData.Subscribe([self] {
            auto* v = self.Get();
            auto* p = v ? v->attributionProvider_.Get() : nullptr;
            if (p && p->GetConversionData())
                ReceivedConversionData().Invoke(*p->GetConversionData());
        });
        provider->Initialize(GetLocalParameter("Attrivo_appId"),
                             GetLocalParameter("Attrivo_devKey"));
    }
    // 2. Banner.
    if (!gameObject()->FindChild("BannerMechanism")) {
        auto* banner = ff::GameObject::Create("BannerMechanism", gameObject())
                           ->AddComponent<BannerMechanism>();
        banner->BannerShown.AddListener([] { BannerDisplayEvent().Invoke(); });
    }
    // 3. Ads.
    if (!adsInitialized_ && attributionProvider_) {
        if (IsDevelopmentHost()) {
            State().initializationComplete = true;
            adsInitialized_ = true;
            InitializationStartEvent().Invoke();
        } else if (IsLocalTrue("initialize_after_remote_config") && Remote() &&
                   !Remote()->IsRemoteConfigLoaded() && !remoteOutcomeSeen_) {
            // This method may run again during the wait, and the flag stops it from subscribing a
            // second time.
            if (!waitingForRemote_) {
                waitingForRemote_ = true;
                // Whichever outcome comes first drops both subscriptions, so a later fetch cannot
                // start the routine again.
                auto start = [self] {
                    auto* v = self.Get();
                    if (!v) return;
                    v->remoteWaitOk_.Disconnect();
                    v->remoteWaitFail_.Disconnect();
                    v->StartRoutine(v->WaitBeforeInitAdsProvider());
                };
                remoteWaitOk_ = Remote()->RemoteConfigLoadingSucceeded().Subscribe(
                    [start](const Orvane::RemoteConfigTable&) { start(); });
                remoteWaitFail_ = Remote()->RemoteConfigLoadingFailed().Subscribe(start);
            }
        } else {
            StartRoutine(WaitBeforeInitAdsProvider());
        }
    }
    // 4. and 5. Social SDK.
    auto social = ff::sdk::Sdks::Social();
    if (social && !isSocialInitStarted_ && !social->IsInitialized()) {
        // Set before the call, so a check that runs before the answer arrives does not initialise
        // the SDK twice.
        isSocialInitStarted_ = true;
        social->Initialize(GetLocalParameter("Sociam_appId"), "en_US", [self] {
            ff::MainThread::Post([self] {
                if (auto* v = self.Get()) v->OnSocialInitComplete();
            });
        });
    }
    // When the SDK had to be initialised first, this part is reached through OnSocialInitComplete,
    // which calls this method again.
    if (social && social->IsInitialized()) {
        if (!isSocialCcpaSet_ && Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted) {
            social->SetDataProcessingOptions({});
            isSocialCcpaSet_ = true;
        }
        // No flag guards this one, so a change from granted to denied reaches the SDK at the next
        // check. Unknown leaves the SDK's setting alone.
        ConsentStatus tracking = Status(ConsentType::AdvertisingIdentifier);
        if (tracking != ConsentStatus::Unknown)
            social->SetAdvertiserTrackingEnabled(tracking == ConsentStatus::Granted);
    }
    // 6.
    if (auto* tracker = analyticsTracker_.Get()) tracker->TrackNoTablet();
}

void Velkit::OnSocialInitComplete() {
    SocialInitComplete().Invoke();
    CheckAndInitProviders();
}

// The first key wins whenever it is present, even with an empty value; the second spelling is read
// just when the first is absent. "3.5" gives 3.5 and "0" gives no delay, while "", "abc" and "-1"
// give 6.
float Velkit::FirstSessionWaitSeconds() const {
    std::string text = GetLocalParameter("deeplink_wait_time");
    if (!configuration_ || !configuration_->contains("deeplink_wait_time"))
        text = GetLocalParameter("deepling_wait_time");
    constexpr float DefaultSeconds = 6;
    if (text.empty()) return DefaultSeconds;
    std::optional<float> seconds = ParseSeconds(text);
    return seconds && *seconds >= 0 ? *seconds : DefaultSeconds;
}

ff::Routine Velkit::WaitBeforeInitAdsProvider() {
    // Set before the first suspension, so a check during the waits below does not start a second
    // routine.
    adsInitialized_ = true;
    ff::Handle<Velkit> self = this;
    co_await ff::WaitForEndOfFrame{};
    // The facade may be destroyed during a wait, so the handle is tested after each one before a
    // member is touched.
    if (!self) co_return;
    bool waitForDeeplink = IsLocalTrue("wait_for_deeplink");
    if (isFirstSession_ && waitForDeeplink) {
        float seconds = FirstSessionWaitSeconds();
        Orvane::Log::Info("Velkit :: first session: ads wait " + std::to_string(seconds) + " s");
        co_await ff::WaitForSecondsRealtime{seconds};
        if (!self) co_return;
    }
    // Data that came (or a time-out that fired) during the wait counts: nothing waits on an
    // answer that was already given.
    auto* attribution = attributionProvider_.Get();
    // This wait is bounded by the attribution time-out. If both clocks start together, a first
    // session that has waited 6 s waits at most about 4 s more, because the 10 s time-out then
    // raises the event. Later sessions skip the fixed wait but can still wait here.
    if (waitForDeeplink && attribution && !attribution->HasConversionData()) {
        conversionForInit_ = attribution->ReceivedConversionData.Subscribe([self] {
            if (auto* v = self.Get()) v->InitAds();
        });
        co_return;
    }
    InitAds();
}

void Velkit::InitAds() {
    // ReceivedConversionData can be raised twice, by the time-out and by a late answer; dropping
    // the subscription keeps the second from coming back here.
    conversionForInit_.Disconnect();
    // Leaves before the completion flag is set, so InitializationComplete stays false and no start
    // event is raised.
    if (!Consent()) {
        Orvane::Log::Error("Velkit :: no consent service; ads stay off in this run");
        return;
    }
    if (State().initializationComplete) return;
    State().initializationComplete = true;
    // Listeners run before the provider exists, so InitializationComplete is already true for them
    // while no ad can be asked from the provider yet.
    InitializationStartEvent().Invoke();
    bool manualCaching = IsLocalTrue("manual_interstitial_caching");
    auto* provider = ff::GameObject::Create("MediationAdsProvider", gameObject())
                         ->AddComponent<MediationAdsProvider>();
    adsProvider_ = provider;
    // Consent and event subscriptions come before Initialize, so the provider starts with the
    // right consent and events raised during its start are not lost. SetAdEvents also dereferences
    // adsProvider_, which must be set by then.
    provider->SetConsent(Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted);
    SetAdEvents();
    // The setting is inverted: "TRUE" for manual caching turns automatic caching off, and the game
    // then calls StartCachingInterstitial itself.
    provider->Initialize(!manualCaching);
    if (auto* banner = BannerMechanism::Instance()) banner->SetAdsProvider(provider);
    if (auto* m = interstitialMechanism_.Get()) m->SetAdsProvider(provider);
    if (auto* m = rewardedMechanism_.Get()) m->SetAdsProvider(provider);
    Orvane::Log::Info(std::string("Velkit :: ads started (") +
                      (isFirstSession_ ? "first session" : "later session") + ")");
}

void Velkit::SetAdEvents() {
    ff::Handle<Velkit> self = this;
    // Looks the tracker up at the time of each event, so a destroyed facade or tracker means no
    // report rather than a dangling pointer.
    auto tracker = [self]() -> AnalyticsTracker* {
        auto* v = self.Get();
        return v ? v->analyticsTracker_.Get() : nullptr;
    };
    auto* i = interstitialMechanism_.Get();
    auto* r = rewardedMechanism_.Get();
    if (i) {
        adEvents_.push_back(
            i->InterstitialCloseEvent.Subscribe([] { InterstitialCloseEvent().Invoke(); }));
        // The analytics report goes out before the game's listeners run, so it does not depend on
        // what they do.
        adEvents_.push_back(i->InterstitialDisplayEvent.Subscribe([tracker](const std::string& p) {
            if (auto* t = tracker()) t->TrackDisplay(AdType::Interstitial, p);
            InterstitialDisplayEvent().Invoke();
        }));
        adEvents_.push_back(
            i->InterstitialClickEvent.Subscribe([] { InterstitialClickEvent().Invoke(); }));
        adEvents_.push_back(
            i->InterstitialFailEvent.Subscribe([] { InterstitialFailEvent().Invoke(); }));
    }
    if (r) {
        adEvents_.push_back(r->VideoCachedSuccessfulEvent.Subscribe([tracker] {
            if (auto* t = tracker()) t->TrackFill(AdType::Rewarded);
        }));
        adEvents_.push_back(r->VideoCanceledEvent.Subscribe([tracker] {
            VideoCancelEvent().Invoke();
            if (auto* t = tracker()) t->TrackFill(AdType::Rewarded);
        }));
        adEvents_.push_back(r->VideoClickEvent.Subscribe([] { VideoClickEvent().Invoke(); }));
        adEvents_.push_back(r->VideoSuccessEvent.Subscribe([] { VideoSuccessEvent().Invoke(); }));
        adEvents_.push_back(r->VideoFailEvent.Subscribe([tracker](const std::string& p) {
            if (auto* t = tracker()) t->TrackAdFail(AdType::Rewarded, p);
            VideoFailEvent().Invoke();
        }));
        adEvents_.push_back(r->VideoDisplayEvent.Subscribe([tracker](const std::string& p) {
            if (auto* t = tracker()) t->TrackDisplay(AdType::Rewarded, p);
            VideoDisplayEvent().Invoke();
        }));
    }
    adEvents_.push_back(adsProvider_->BannerShowEvent.Subscribe([tracker] {
        if (auto* t = tracker()) t->TrackDisplay(AdType::Banner, "");
        BannerDisplayEvent().Invoke();
    }));
}

void Velkit::OnDestroy() {
    // Keeps a late call to Instance during shutdown from creating a new facade.
    State().wasDestroyed = true;
    State().initializationComplete = false;
}

// ---------------------------------------------------------------------------------------------
// Operations

bool Velkit::InitializationComplete() {
    // Also true on a development host, where no ads provider was made.
    return State().initializationComplete;
}

// "" stands for a missing key, a missing configuration and a kit that has not started; a caller
// cannot tell them apart.
std::string Velkit::GetLocalParameter(const std::string& key) {
    Velkit* v = Live();
    if (!v || !v->configuration_) return "";
    auto it = v->configuration_->find(key);
    return it == v->configuration_->end() ? "" : it->second;
}

// Needs no facade. It answers "" until a configuration is loaded, so a switch read too early gets
// its default or local value.
std::string Velkit::GetRemoteParameter(const std::string& key) {
    auto remote = Remote();
    if (!remote || !remote->IsRemoteConfigLoaded()) return "";
    auto it = remote->RemoteConfig().find(key);
    return it == remote->RemoteConfig().end() ? "" : it->second;
}

// An empty remote value cannot blank a local one: remote "" and local "5" give "5".
std::string Velkit::GetParameter(const std::string& key) {
    std::string remote = GetRemoteParameter(key);
    return remote.empty() ? GetLocalParameter(key) : remote;
}

// Stops interstitials and banners from being shown; rewarded videos do not consult noAds_. Without
// the permanent flag nothing is written, so the choice ends with the run.
void Velkit::DisableAds(bool pernament) {
    Velkit* v = Instance();
    if (!v) return;
    v->noAds_ = true;
    if (pernament) ff::Settings::SetInt(NoAdsKey, 1);
}

// Answers false while the kit is not running, even when a permanent choice is stored, because Boot
// is what loads it.
bool Velkit::AreAdsDisabled() {
    Velkit* v = Live();
    return v && v->noAds_;
}

bool Velkit::IsInterstitialReady(const std::string& placement) {
    Velkit* v = Instance();
    auto* m = v ? v->interstitialMechanism_.Get() : nullptr;
    return m && !v->noAds_ && m->IsInterstitialReady(placement);
}

bool Velkit::IsRewardedReady(const std::string& placement) {
    Velkit* v = Instance();
    auto* m = v ? v->rewardedMechanism_.Get() : nullptr;
    return m && m->IsRewardedReady(placement);
}

bool Velkit::IsRewardedShowed() {
    Velkit* v = Instance();
    auto* m = v ? v->rewardedMechanism_.Get() : nullptr;
    return m && m->IsRewardedShowed();
}

void Velkit::ShowInterstitial(const std::string& placement) {
    Velkit* v = Instance();
    auto* m = v ? v->interstitialMechanism_.Get() : nullptr;
    if (!m) return;
    if (v->noAds_) {
        LogAdDecision(AdType::Interstitial, placement, AdOutcome::Skipped, "ads disabled");
        return;
    }
    // The banner is told just when an ad is ready, so it does not react to one that will not
    // appear. The show call is made either way and leaves the not-ready case to the mechanism.
    if (m->IsInterstitialReady(placement))
        if (auto* banner = BannerMechanism::Instance()) banner->FullscreenAdShowed();
    m->ShowInterstitial(placement);
}

void Velkit::ShowRewarded(const std::string& placement) {
    Velkit* v = Instance();
    auto* m = v ? v->rewardedMechanism_.Get() : nullptr;
    if (!m) return;
    if (m->IsRewardedReady(placement))
        if (auto* banner = BannerMechanism::Instance()) banner->FullscreenAdShowed();
    m->ShowRewarded(placement);
}

void Velkit::ShowBanner() {
    // Has to come before the banner look-up: it may start the kit, and it is that start which
    // creates the BannerMechanism.
    Velkit* v = Instance();
    auto* banner = BannerMechanism::Instance();
    if (!v || !banner) return;
    if (v->noAds_) {
        LogAdDecision(AdType::Banner, "", AdOutcome::Skipped, "ads disabled");
        return;
    }
    banner->ShowBanner();
}

void Velkit::HideBanner() {
    Velkit* v = Instance();
    auto* banner = BannerMechanism::Instance();
    if (!v || v->noAds_ || !banner) return;
    banner->HideBanner(true);
}

void Velkit::StartCachingInterstitial() {
    Velkit* v = Instance();
    // A call before InitAds has made the provider is dropped, not remembered.
    if (v && !v->noAds_ && v->adsProvider_) v->adsProvider_->StartCachingInterstitial();
}

std::string Velkit::GetAppId() {
    return GetLocalParameter("appId");
}

// Asks at most once per facade. When the switch says no, the flag stays unset and a later call can
// try again; once the switch says yes, the attempt is used up even if the consent service is
// absent or the answer was already Denied.
void Velkit::SetReviewMode(bool reviewMode) {
    Velkit* v = Instance();
    if (!v || !reviewMode || v->reviewPopupShowed_) return;
    if (!ReadSwitch(switches::VELKIT_SHOW_IDFA_POPUP)) return;
    v->reviewPopupShowed_ = true;
    auto consent = Consent();
    if (!consent || Status(ConsentType::AdvertisingIdentifier) == ConsentStatus::Denied) return;
    // Catches what the call itself throws; the task it returns is dropped, so the player's answer
    // is not awaited here.
    try {
        (void)consent->AskForConsentAsync(ConsentType::AdvertisingIdentifier);
    } catch (const std::exception& e) {
        Orvane::Log::Error(std::string("Error while showing popup: ") + e.what());
    }
}

// The country service answers alpha-3 ("DEU"); the kit reports alpha-2.
std::string Velkit::GetDeviceRegion() {
    namespace android = ff::android;
    auto bridge = android::Java::Bridge();
    auto countryClass = bridge->FindClass(android::JavaNames::CountryServiceClass);
    // A missing class, service or answer gives "" instead of an error, so callers have to expect
    // an unknown region.
    if (!countryClass) return "";
    auto service = android::JavaAsObject(
        bridge->GetStaticField(countryClass, android::JavaNames::CountryServiceInstance));
    if (!service) return "";
    android::JavaValue answer = bridge->Call(service, android::JavaNames::GetIsoCountry);
    const std::string* country = android::JavaAs<std::string>(answer);
    // Upper-cased first, so "deu" is looked up as "DEU".
    return country ? android::IsoCountryCodes::Alpha2(Upper(*country)) : "";
}

// The result says that the dialog is over, not that consent was given: it is true after either
// answer, and at once when there is no consent service.
ff::Task<bool> Velkit::ShowConsent() {
    ff::TaskSource<bool> done;
    auto consent = Consent();
    if (!consent) {
        done.SetResult(true);
        return done.GetTask();
    }
    consent->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics)
        .Then([done](const Orvane::ConsentViewResult&) { done.SetResult(true); });
    return done.GetTask();
}

// Uses Live, so reporting a missing video does not start the kit.
void Velkit::TrackNoRewardedVideo(const std::string& placement) {
    Velkit* v = Live();
    if (auto* t = v ? v->analyticsTracker_.Get() : nullptr)
        t->TrackAdFail(AdType::Rewarded, placement);
}

// As in the crash report calls below, the value is silently dropped when there is no crash
// service, so keys set before the core is up may be lost.
void Velkit::CrashReportSetCustomKey(const std::string& key, const std::string& value) {
    if (auto crash = Crash()) crash->SetCustomKey(key, std::string_view(value));
}
void Velkit::CrashReportSetCustomKey(const std::string& key, int value) {
    if (auto crash = Crash()) crash->SetCustomKey(key, static_cast<int32_t>(value));
}
void Velkit::CrashReportSetCustomKey(const std::string& key, float value) {
    if (auto crash = Crash()) crash->SetCustomKey(key, value);
}
void Velkit::CrashReportSetCustomKey(const std::string& key, bool value) {
    if (auto crash = Crash()) crash->SetCustomKey(key, value);
}
void Velkit::CrashReportLogMessage(const std::string& message) {
    if (auto crash = Crash()) crash->LogMessage(message);
}
void Velkit::CrashReportSetUserId(const std::string& identifier) {
    if (auto crash = Crash()) crash->SetUserId(identifier);
}
void Velkit::CrashReportLogException(const std::exception& exception) {
    if (auto crash = Crash()) crash->LogException(exception);
}
void Velkit::SetCrashReportCollectionEnabled(bool enabled) {
    if (auto crash = Crash()) crash->SetCollectionEnabled(enabled);
}

void Velkit::OnApplicationPause(bool paused) {
    Velkit* v = Live();
    if (!v) return;
    // Raised on the change from paused to running, so a first or repeated "not paused" call raises
    // nothing. isPaused_ is updated after the listeners have run.
    if (v->isPaused_ && !paused) BackFromBackgroundEvent().Invoke();
    v->isPaused_ = paused;
}

}  // namespace kit
