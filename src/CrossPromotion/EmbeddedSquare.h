#pragma once
// The embedded square: a house ad the game draws itself. It plays the creative video into a
// render target that the caller supplies, on a video player it adds to the caller's host
// object, and with AutoDisplayNextCreation it moves on through the placement's ads by itself,
// each shown creation reporting an impression.
//
//   auto square = service->GetAd<EmbeddedSquare>();
//   square->Show(texture, screenObject, [](EmbeddedSquare&) { /* hide the screen */ });
//
// Main thread: Show() called elsewhere is queued for the main thread; everything else belongs
// to the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CrossPromotion/CrossPromoTypes.h"
#include "CrossPromotion/IAd.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Task.h"

namespace ff {
class GameObject;
class Texture;
class VideoPlayer;
}  // namespace ff

namespace Orvane::CrossPromotion {

class EmbeddedSquare final : public IAd, public std::enable_shared_from_this<EmbeddedSquare> {
  public:
    // Called once when the square goes away, so that the caller can hide what displayed it.
    using HideHandler = std::function<void(EmbeddedSquare&)>;

    EmbeddedSquare(std::string assetUrl, DisplayedAdInfo info);

    // Not supported (std::logic_error): the square needs a render target and a host object.
    void Show() override;
    // std::logic_error when retired; std::invalid_argument naming the first missing argument
    // ("hideElementDisplayingAdHandler", "host", "targetTexture"). The host must outlive the
    // square's show or be destroyed with it.
    void Show(std::shared_ptr<ff::Texture> targetTexture, ff::GameObject* host,
              HideHandler hideElementDisplayingAdHandler);
    // The placement's next ready creation on the same player and target; hides the square when
    // there is none. std::logic_error when retired.
    void Next();
    // One click dispatch at a time; then the configured behaviour (nothing, next, hide).
    // Errors are logged, never thrown.
    void Click() override;
    // Retires the square, removes its player and calls the hide handler. std::logic_error when
    // already retired.
    void Hide() override;
    void Destroy() override { Hide(); }
    // Reports one more impression when AutoExecuteImpression is clear (each show reports one
    // already). std::logic_error when retired.
    void Impress() override;

    [[nodiscard]] const std::string& AssetUrl() const { return assetUrl_; }
    [[nodiscard]] bool IsVideo() const { return isVideo_; }
    [[nodiscard]] const DisplayedAdInfo& CurrentlyDisplayedAdInfo() const { return info_; }
    [[nodiscard]] bool IsDestroyed() const { return isDestroyed_; }
    // The player on the host object while shown; null before the first show and after Hide.
    [[nodiscard]] ff::VideoPlayer* Player() const;
    [[nodiscard]] bool IsClickInProgress() const { return currentClickTask_.has_value(); }

    bool AutoExecuteImpression = true;
    bool AutoDisplayNextCreation = true;   // at the end of a video, show the next creation
    bool LoopCreationInManualMode = true;  // without auto-next: loop (else hide at the end)

  private:
    void InnerShow();
    void OnVideoEnd();
    void ReportImpression();

    std::string assetUrl_;
    bool isVideo_ = true;
    DisplayedAdInfo info_;
    bool isDestroyed_ = false;
    ff::Handle<ff::VideoPlayer> player_;
    ff::Handle<ff::GameObject> host_;
    std::shared_ptr<ff::Texture> targetTexture_;
    HideHandler hideElementDisplayingAd_;
    std::optional<ff::Task<bool>> currentClickTask_;
    ff::Connection endOfVideo_;
};

}  // namespace Orvane::CrossPromotion
