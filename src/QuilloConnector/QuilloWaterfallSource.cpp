/*
 * Asks the cross-promotion server for this application's house ads and hands each unit's list to
 * its controller. Initialize waits for a definite advertising-identifier consent; from there
 * control runs to QueryServiceForAds, directly or after fetching the identifier, then to Send,
 * which repeats itself on failure, and at last to Process. The run's data lives in a shared State
 * that the continuations hold weakly. They check it before they touch `this`, so Deinitialize ends
 * the chain wherever it stands.
 */
#include "QuilloConnector/QuilloWaterfallSource.h"

#include "Advertisements/AdvertisementsService.h"
#include "ApplicationMetadata/IApplicationMetadataService.h"
#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Consent/IConsentService.h"
#include "Core/Core.h"
#include "Core/ReflectionUtility.h"
#include "CrossPromotion/AdUnitController.h"
#include "CrossPromotion/Targets.h"
#include "CrossPromotion/Transport.h"
#include "CrossPromotion/WebViewAdControllers.h"
#include "Logger/Log.h"
#include "Platform/Net/Http.h"
#include "QuilloConnector/QuilloImpressionTarget.h"
#include "QuilloConnector/QuilloPayloads.h"

namespace Orvane::QuilloConnector {

using CrossPromotion::AdUnit;

// Shared with the request continuations, which may outlive a stopped source.
struct QuilloWaterfallSource::State {
    // Needed besides the weak pointers: a source that was stopped but not destroyed still owns its
    // State, so a lock would succeed.
    bool active = true;
    // Set just before the first attempt, not when consent arrives, so a query given up on its
    // preconditions leaves it false.
    bool queried = false;
    ControllerLookup getController;
    QuilloConfigNode config;
    std::string appId;
    // The queue request in flight: a stopped source cancels it rather than leave a socket to
    // a silent server open until its time-out.
    ff::net::HttpHandle request;
};

// The continuations carry a raw `this`, so a source destroyed without being stopped must still
// disconnect, go inactive and cancel its request. After an explicit Deinitialize this repeats the
// same steps on an already inactive State.
QuilloWaterfallSource::~QuilloWaterfallSource() {
    Deinitialize();
}

void QuilloWaterfallSource::Register() {
    ReflectionUtility::Register<CrossPromotion::IWaterfallsSource, QuilloWaterfallSource>(
        {.fullName = "Orvane.QuilloConnector.QuilloWaterfallSource", .formerNames = {}});
    ReflectionUtility::Register<CrossPromotion::IImpressionTarget, QuilloImpressionTarget>(
        {.fullName = "Orvane.QuilloConnector.QuilloImpressionTarget", .formerNames = {}});
}

void QuilloWaterfallSource::Initialize(ControllerLookup getAdController) {
    // Each run gets a new State: `queried` starts false again, and continuations of an earlier run
    // can no longer lock theirs once it is released here.
    state_ = std::make_shared<State>();
    state_->getController = std::move(getAdController);
    state_->config = QuilloConfigNode::Current();
    // Without the metadata service the id stays empty, which QueryServiceForAds takes as a reason
    // not to ask.
    if (auto metadata = Core::GetService<IApplicationMetadataService>())
        state_->appId = metadata->StoreApplicationIdentifier();
    Log::Info("Initializing QUILLO waterfall source");
    auto consent = Core::GetService<IConsentService>();
    if (!consent) {
        Log::Warning(
            "[quillo] Consent Service implementation is not available in project. App might be "
            "liable for using IDFA w/o consent.");
        FetchIdentifierThenQuery();
        return;
    }
    ConsentStatus status = consent->GetConsentStatus(ConsentType::AdvertisingIdentifier);
    // Nothing is sent while the user has not answered. The handler below also ignores changes of
    // other consent types and changes back to Unknown.
    if (status == ConsentStatus::Unknown) {
        std::weak_ptr<State> weak = state_;
        consentConnection_ = consent->SubscribeConsentStatusChanged(
            [this, weak](ConsentType type, ConsentStatus changed) {
                auto state = weak.lock();
                if (!state || !state->active || type != ConsentType::AdvertisingIdentifier ||
                    changed == ConsentStatus::Unknown)
                    return;
                OnConsent(static_cast<int>(changed));
            });
        return;
    }
    OnConsent(static_cast<int>(status));
}

// The first definite answer ends the subscription. If the user denies and grants later in the same
// run, the query made with zeros stands and no second one follows.
void QuilloWaterfallSource::OnConsent(int status) {
    consentConnection_.Disconnect();
    if (state_->queried) return;  // once per run
    // Refusing consent costs the identifier, not the ads: a status other than Granted still
    // queries, with the zero identifier.
    if (static_cast<ConsentStatus>(status) == ConsentStatus::Granted)
        FetchIdentifierThenQuery();
    else
        QueryServiceForAds(kZeroIdentifier);
}

void QuilloWaterfallSource::Deinitialize() {
    consentConnection_.Disconnect();
    if (state_) {
        // Cleared before the cancel, so that if cancelling completes the request with an error,
        // the continuation returns instead of scheduling a retry.
        state_->active = false;
        state_->getController = nullptr;
        state_->request.Cancel();
    }
}

// This source has no signatures to offer. The task is already complete with an empty string when
// it is returned, so a caller does not wait.
ff::Task<std::string> QuilloWaterfallSource::GetSkAdNetworkSignatureAsync(const std::string&,
                                                                          AdUnit,
                                                                          const std::string&) {
    ff::TaskSource<std::string> none;
    none.SetResult("");
    return none.GetTask();
}

void QuilloWaterfallSource::FetchIdentifierThenQuery() {
    auto ads = Core::GetService<IAdvertisementsService>();
    if (!ads) {
        Log::Warning(
            "[quillo] Advertisements service is not available in the project, and the advertising "
            "identifier can't be fetched");
        QueryServiceForAds(kZeroIdentifier);
        return;
    }
    std::weak_ptr<State> weak = state_;
    ads->GetAdvertisingIdentifierStatusAsync().Then(
        [this, weak](const AdvertisingIdentifierStatusPtr& status) {
            auto state = weak.lock();
            if (!state || !state->active) return;
            if (!status) {
                Log::Error("[quillo] Error fetching Advertising Identifier. No status was given.");
                return;
            }
            // Starts from zeros, so an unsupported platform, a reported error and an empty
            // identifier all still lead to a query. Only a usable identifier replaces the value.
            std::string idfa = kZeroIdentifier;
            if (!status->IsSupported()) {
                Log::Info("[quillo] This platform does not support advertising identifier.");
            } else if (status->ErrorMessage()) {
                Log::Error("[quillo] There was an error fetching advertising identifier " +
                           *status->ErrorMessage());
            } else if (!status->AdvertisingIdentifier().empty()) {
                idfa = status->AdvertisingIdentifier();
            }
            QueryServiceForAds(idfa);
        });
}

// Requires a State, so Initialize must have run. An empty application id, a placeholder host or a
// node with every unit switched off each ends the run here, before anything is sent.
void QuilloWaterfallSource::QueryServiceForAds(const std::string& idfa) {
    const QuilloConfigNode& config = state_->config;
    if (state_->appId.empty()) {
        Log::Warning(
            "[quillo] App Id is not set in Quillo Config Node. Won't query service for ads.");
        return;
    }
    if (IsPlaceholderHost(CrossPromotion::HostOf(config.serviceUrl))) {
        // The shipped address stands for the publisher's server: asking it would only fail,
        // three times, at whatever moment the resolver answers.
        Log::InfoFormat(
            "[quillo] The service address {0} is a placeholder (a reserved domain that never "
            "resolves); no house ads are asked for.",
            config.serviceUrl);
        return;
    }
    QueuePayload payload;
    payload.idfa = idfa;
    payload.appId = state_->appId;
    payload.regionCode = SystemLocaleProvider::Region().twoLetterISORegionName;
    payload.deviceLanguage = SystemLocaleProvider::Culture().TwoLetterISOLanguageName();
    if (config.queryForBanners) payload.adUnits.push_back("banner");
    // The queue request calls embedded squares "video", whereas the impression event calls the
    // same unit "default"; the two names are not interchangeable.
    if (config.queryForEmbeddedSquare) payload.adUnits.push_back("video");
    if (config.queryForInterstitials) payload.adUnits.push_back("interstitial");
    if (config.queryForRewarded) payload.adUnits.push_back("rewarded");
    if (payload.adUnits.empty()) {
        Log::Warning(
            "[quillo] There's no ad unit for which 'Use' is marked as 'true' in the Quillo Config "
            "Node. Won't query service for ads.");
        return;
    }
    state_->queried = true;
    nlohmann::json json = payload.ToJson();
    // The body and its masked copy are built once and passed along, so each retry repeats the same
    // request and can log it without the identifiers. Attempts count from 1.
    Send(json.dump(), MaskedBody(json), 1);
}

// Makes one attempt and, when it fails, schedules the next with `attempt + 1`; the arguments carry
// the whole retry state. A 400, a 204 and a refused address end the chain, another success goes to
// Process, and the remaining outcomes are retried.
void QuilloWaterfallSource::Send(std::string body, std::string maskedBody, int attempt) {
    auto state = state_;
    std::string url = state->config.Endpoint("api/queue");
    // Read anew on each attempt, so a retry follows the policy in force at that moment. A refusal
    // is final and is not retried.
    auto policy = CrossPromotion::TransportPolicy::Current();
    if (std::string why = policy.Refusal(url); !why.empty()) {
        Log::ErrorFormat("[quillo] Not querying {0}: {1}", url, why);
        return;
    }
    Log::InfoFormat("Querying {0} on attempt {1} of {2}", url, attempt, kAttempts);
    ff::net::HttpRequestDef request = policy.Request(url, 0);
    request.method = "POST";
    request.body = body;
    request.headers.push_back({"Content-Type", "application/json"});
    // Both limits take the node's value. With the default of 20 seconds, a server that never
    // answers costs three attempts of 20 seconds and two gaps of 3, about 66 seconds, before the
    // source gives up.
    request.headersTimeout = state->config.requestTimeoutSeconds;
    request.stallTimeout = state->config.requestTimeoutSeconds;
    std::weak_ptr<State> weak = state;
    ff::TaskSource<ff::net::HttpResponse> answer;
    // The handle is kept so that Deinitialize can cancel the transfer. The completion callback
    // only settles `answer`; the handling hangs on that task.
    state->request = ff::net::HttpClient::Shared().Start(
        std::move(request), {.progress = {}, .completed = [answer](const ff::net::HttpResponse& r) {
                                 answer.SetResult(r);
                             }});
    answer.GetTask().Then(
        [this, weak, body, maskedBody, attempt](const ff::net::HttpResponse& response) {
            // Must come before any use of `this`, which may be gone by the time the answer
            // arrives.
            auto live = weak.lock();
            if (!live || !live->active) return;
            // Tested ahead of the retry path: the server rejected the request itself, and a retry
            // would send the identical body.
            if (response.error == ff::net::TransferError::None && response.status == 400) {
                Log::Error("[quillo] Bad Request. No retry attempts will be made.\nRequest sent:" +
                           maskedBody + "\nResponse received:" + response.body);
                return;
            }
            if (response.Succeeded()) {
                // Counts as a success but has no body, so it must not reach Process, which would
                // report it as unreadable.
                if (response.status == 204) {
                    Log::Info(
                        "[quillo] queue request was successful, but no content is available for "
                        "this app.");
                    return;
                }
                Process(response.body);
                return;
            }
            // A transport failure has no status: its reason (a refused certificate, a time-out)
            // says what went wrong.
            std::string code = response.error == ff::net::TransferError::None
                                   ? std::to_string(response.status)
                                   : "none (" +
                                         std::string(ff::net::TransferErrorName(response.error)) +
                                         ": " + response.errorMessage + ")";
            Log::WarningFormat(
                "[quillo] Could not fetch data from server on attempt {0} of {1}. Http return "
                "code: {2}. Waiting {3} seconds to retry.",
                attempt, kAttempts, code, static_cast<int>(kRetryDelaySeconds));
            // With three attempts, failures 1 and 2 go on to schedule another, and failure 3 stops
            // here.
            if (attempt >= kAttempts) {
                Log::ErrorFormat("[quillo] Could not fetch queue data after {0} failed attempts.",
                                 kAttempts);
                return;
            }
            ScheduleRetry(kRetryDelaySeconds, [this, weak, body, maskedBody, attempt] {
                // Checked again after the wait: between attempts there is no transfer to cancel,
                // so this test is what keeps a source stopped meanwhile from sending.
                auto alive = weak.lock();
                if (alive && alive->active) Send(body, maskedBody, attempt + 1);
            });
        });
}

void QuilloWaterfallSource::Process(const std::string& body) {
    std::string error;
    std::vector<std::string> warnings;
    auto response = ReadQueueResponse(body, error, warnings);
    // Logged before the response is tested, so that what the reader noted is not lost when it
    // gives no result.
    for (const auto& w : warnings) Log::Warning(w);
    if (!response) {
        Log::Warning("[quillo] Queue response was successful, but the response body is null! " +
                     error);
        return;
    }
    // A mismatch is only reported; the lists are still used.
    if (response->appId != state_->appId)
        Log::WarningFormat(
            "[quillo] Queue response has a different app id than queried!. Queried: `{0}` Got: "
            "`{1}`",
            state_->appId, response->appId);
    const QuilloConfigNode& config = state_->config;
    // `list` refers into `response`, so the table must not outlive it.
    struct Unit {
        bool enabled;
        const std::optional<std::vector<QueueElement>>& list;
        AdUnit unit;
        const char* name;
    };
    const Unit units[] = {
        {config.queryForBanners, response->banners, AdUnit::Banner, "banners"},
        {config.queryForEmbeddedSquare, response->embeddedSquares, AdUnit::EmbeddedSquare,
         "embedded squares"},
        {config.queryForInterstitials, response->interstitials, AdUnit::Interstitial,
         "interstitials"},
        {config.queryForRewarded, response->rewarded, AdUnit::Rewarded, "rewarded"},
    };
    int bannerWidth = CrossPromotion::BannerController::GetSupportedBannerSize().width;
    for (const Unit& u : units) {
        // A unit that was not asked for is passed over before the empty-queue warning, and its
        // list is ignored even if the server sent one.
        if (!u.enabled) continue;
        // An absent list and an empty one are treated alike: the controller is not called and
        // keeps what it has.
        if (!u.list || u.list->empty()) {
            Log::WarningFormat("[quillo] Response for {0} was successful, but the queue is empty!",
                               u.name);
            continue;
        }
        CrossPromotion::IAdUnitController* controller =
            state_->getController ? state_->getController(u.unit) : nullptr;
        if (!controller) {
            Log::Error("[quillo] Could not communicate with Ad Controller to set waterfalls data");
            continue;
        }
        std::vector<CrossPromotion::WaterfallEntry> entries;
        // A bad element costs only itself: of three elements with one lacking a needed asset, two
        // entries remain, in the server's order.
        for (const QueueElement& element : *u.list) {
            std::string why;
            if (auto entry =
                    ToWaterfallEntry(element, u.unit, config.bannerHtmlContainer, bannerWidth, why))
                entries.push_back(std::move(*entry));
            else
                Log::WarningFormat("[quillo] Skipping the {0} ad of {1}: {2}", u.name,
                                   element.appId, why);
        }
        // Called even when every element was skipped, in which case the controller receives an
        // empty list.
        controller->SetWaterfallsData(entries);
    }
}

}  // namespace Orvane::QuilloConnector
