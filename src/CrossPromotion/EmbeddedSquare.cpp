/*
 * Plays house-ad videos into the caller's texture and walks one square through a placement's
 * creations until it is retired. Show() stores the target and host, and InnerShow() starts the
 * video and reports the impression; the end of the video or a click then leads to Next(), which
 * loads another creation into the same square and runs InnerShow() again, or to Hide(). Hide() is
 * final: it sets isDestroyed_, which the public operations check first.
 */
#include "CrossPromotion/EmbeddedSquare.h"

#include <stdexcept>

#include "Core/Core.h"
#include "Core/ThreadUtility.h"
#include "CrossPromotion/CrossPromoService.h"
#include "Logger/Log.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Video/VideoPlayer.h"

namespace Orvane::CrossPromotion {

EmbeddedSquare::EmbeddedSquare(std::string assetUrl, DisplayedAdInfo info)
    : assetUrl_(std::move(assetUrl)), info_(std::move(info)) {}

ff::VideoPlayer* EmbeddedSquare::Player() const {
    return player_.Get();
}

void EmbeddedSquare::Show() {
    throw std::logic_error(
        "Show() is not supported for the embedded square: cast the ad to EmbeddedSquare and call "
        "Show(targetTexture, host, hideElementDisplayingAdHandler) with a render target and a "
        "host object.");
}

void EmbeddedSquare::Show(std::shared_ptr<ff::Texture> targetTexture, ff::GameObject* host,
                          HideHandler hideElementDisplayingAdHandler) {
    // The checks come before the first assignment, so a rejected call leaves the handler, host and
    // target of an earlier show in place.
    if (isDestroyed_) throw std::logic_error(kDisposedMessage);
    if (!hideElementDisplayingAdHandler)
        throw std::invalid_argument("hideElementDisplayingAdHandler");
    if (!host) throw std::invalid_argument("host");
    if (!targetTexture) throw std::invalid_argument("targetTexture");
    hideElementDisplayingAd_ = std::move(hideElementDisplayingAdHandler);
    host_ = host;
    targetTexture_ = std::move(targetTexture);
    // The player is a component of a scene object: it is only touched on the main thread.
    std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
    // A square without a shared owner gives the queued call nothing to hold weakly, so it is shown
    // at once on the calling thread.
    if (ThreadUtility::IsMainThread() || weak.expired()) return InnerShow();
    ThreadUtility::ExecuteOnMainThread([weak] {
        // The square may be released or hidden before the main thread gets here; the queued show
        // is then dropped.
        if (auto self = weak.lock(); self && !self->isDestroyed_) self->InnerShow();
    });
}

void EmbeddedSquare::InnerShow() {
    ff::GameObject* host = host_.Get();
    if (!host) {
        Log::Warning("[CP] The embedded square's host object is gone; the square is hidden.");
        return Hide();
    }
    ff::VideoPlayer* player = player_.Get();
    // Next() comes through here with the player still in place and reuses it; a component is added
    // only when the handle is empty.
    if (!player) player_ = player = host->AddComponent<ff::VideoPlayer>();
    player->SetTargetTexture(targetTexture_);
    // Subscribed once however often the square is shown.
    endOfVideo_ = player->loopPointReached.Subscribe([this](ff::VideoPlayer&) { OnVideoEnd(); });
    // Looping needs auto-next off and LoopCreationInManualMode on. With the defaults, both true,
    // the video plays once and its end brings up the next creation.
    player->SetLooping(!AutoDisplayNextCreation && LoopCreationInManualMode);
    player->SetUrl(assetUrl_);
    player->Play();
    Shown();
    Log::Info("[CP] Show embedded square with promoted app id " + info_.promotedAppId + ".");
    ReportImpression();
}

// Besides reporting, ExecuteImpression moves the placement's queue on, which is why a later Next()
// is offered a different creation.
void EmbeddedSquare::ReportImpression() {
    if (auto service = Core::GetService<CrossPromoService>())
        service->ExecuteImpression(AdUnit::EmbeddedSquare, info_);
}

void EmbeddedSquare::OnVideoEnd() {
    // Dropped before Next(), whose InnerShow() subscribes anew. When the video loops in manual
    // mode neither branch runs, and later loops go unheard.
    endOfVideo_.Disconnect();
    if (AutoDisplayNextCreation)
        Next();
    else if (!LoopCreationInManualMode)
        Hide();
}

void EmbeddedSquare::Next() {
    if (isDestroyed_) throw std::logic_error(kDisposedMessage);
    auto service = Core::GetService<CrossPromoService>();
    auto next = service ? std::dynamic_pointer_cast<EmbeddedSquare>(
                              service->GetAd(AdUnit::EmbeddedSquare, info_.placementIdentifier))
                        : nullptr;
    // Covers a missing service as well as a placement with no ready ad.
    if (!next) return Hide();
    // The square obtained from the service only carries data: its address and info are copied and
    // it is let go, while this one keeps its player, texture, host and listeners.
    assetUrl_ = next->assetUrl_;
    isVideo_ = next->isVideo_;
    info_ = next->info_;
    InnerShow();
}

void EmbeddedSquare::Click() {
    try {
        // Thrown inside the try, so clicking a retired square ends as a log entry, not an
        // exception for the caller.
        if (isDestroyed_) throw std::logic_error(kDisposedMessage);
        if (currentClickTask_) return;  // a second tap while the first is dispatched
        auto service = Core::GetService<CrossPromoService>();
        if (service) {
            // Has to precede the behaviour below: Next() overwrites info_, and the click must be
            // reported for the creation that was tapped.
            currentClickTask_ = service->ExecuteClickAsync(AdUnit::EmbeddedSquare, info_);
            std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
            // The dispatch can outlast the square, hence the weak reference. Clearing the task is
            // what lets the next click through.
            currentClickTask_->Then([weak](const bool&) {
                if (auto self = weak.lock()) self->currentClickTask_.reset();
            });
        }
        Clicked();
        // Missing service or configuration: the default behaviour, the next creation.
        EmbeddedSquareBehaviourOnClick behaviour =
            service ? service->Config().embeddedSquareConfiguration.behaviourOnClick
                    : EmbeddedSquareBehaviourOnClick::ShowNextVideo;
        switch (behaviour) {
            case EmbeddedSquareBehaviourOnClick::DoNothing:
                return;
            case EmbeddedSquareBehaviourOnClick::Hide:
                return Hide();
            case EmbeddedSquareBehaviourOnClick::ShowNextVideo:
                return Next();
        }
        throw std::out_of_range("behaviourOnClick");
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] Exception during click.\n{0}", e.what());
    }
}

void EmbeddedSquare::Hide() {
    if (isDestroyed_) throw std::logic_error(kDisposedMessage);
    // Set before any outside code runs, so a hide handler or Hidden listener that calls Hide()
    // again gets the exception, not a second teardown.
    isDestroyed_ = true;
    endOfVideo_.Disconnect();
    if (ff::VideoPlayer* player = player_.Get()) {
        player->Stop();
        ff::Destroy(player);
    }
    player_.Reset();
    // Moved out first: the handler may drop the caller's last reference to the square.
    auto self = weak_from_this().lock();
    HideHandler handler = std::move(hideElementDisplayingAd_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    hideElementDisplayingAd_ = nullptr;
    if (handler) handler(*this);
    host_.Reset();
    targetTexture_.reset();
    Hidden();
    Hidden.RemoveAllListeners();
}

void EmbeddedSquare::Impress() {
    if (isDestroyed_) throw std::logic_error(kDisposedMessage);
    if (!AutoExecuteImpression) ReportImpression();
}

}  // namespace Orvane::CrossPromotion
