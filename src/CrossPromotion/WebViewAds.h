#pragma once
// The house ads that the platform's web-view component displays: the downloaded host page with
// the downloaded creative. Each ad is named by a fresh identifier in every report from the
// platform side; its controller turns those reports into the ad's events.

#include <memory>
#include <string>

#include "CrossPromotion/CrossPromoTypes.h"
#include "CrossPromotion/IAd.h"

namespace Orvane::CrossPromotion {

class WebViewAd : public IAd, public std::enable_shared_from_this<WebViewAd> {
  public:
    WebViewAd(AdUnit unit, std::string identifier, std::string localHostAssetUrl,
              std::string localContentAssetUrl, DisplayedAdInfo info);

    void Click() override;
    void Impress() override;

    [[nodiscard]] const std::string& Identifier() const { return identifier_; }
    [[nodiscard]] const std::string& LocalHostAssetUrl() const { return localHostAssetUrl_; }
    [[nodiscard]] const std::string& LocalContentAssetUrl() const { return localContentAssetUrl_; }
    [[nodiscard]] const DisplayedAdInfo& CurrentlyDisplayedAdInfo() const { return info_; }
    [[nodiscard]] bool IsDestroyed() const { return isDestroyed_; }
    [[nodiscard]] bool ImpressionTracked() const { return impressionTracked_; }
    void Retire() { isDestroyed_ = true; }

    // The JSON object handed to the web view: {"$asset_path_0$": <local creative path>}.
    [[nodiscard]] std::string DisplayContents() const;

  protected:
    // Throws std::logic_error when retired; logs the show and returns the contents.
    std::string PrepareShow(const char* format);

    AdUnit unit_;
    bool isDestroyed_ = false;
    bool impressionTracked_ = false;
    std::string identifier_;
    std::string localHostAssetUrl_;
    std::string localContentAssetUrl_;
    DisplayedAdInfo info_;
};

class Interstitial final : public WebViewAd {
  public:
    Interstitial(std::string id, std::string host, std::string content, DisplayedAdInfo info)
        : WebViewAd(AdUnit::Interstitial, std::move(id), std::move(host), std::move(content),
                    std::move(info)) {}
    void Show() override;
    void Hide() override;  // the platform view is not told
    void Destroy() override { Retire(); }
};

class Rewarded final : public WebViewAd {
  public:
    Rewarded(std::string id, std::string host, std::string content, DisplayedAdInfo info)
        : WebViewAd(AdUnit::Rewarded, std::move(id), std::move(host), std::move(content),
                    std::move(info)) {}
    ff::Event<bool> HiddenWithResult;  // the reward was earned

    void Show() override;
    void Hide() override { HideWithResult(false); }
    void Destroy() override { Retire(); }
    void HideWithResult(bool earned);
    [[nodiscard]] bool GrantReward() const { return grantReward_; }

  private:
    bool grantReward_ = false;
};

class Banner final : public WebViewAd {
  public:
    Banner(std::string id, std::string host, std::string content, DisplayedAdInfo info)
        : WebViewAd(AdUnit::Banner, std::move(id), std::move(host), std::move(content),
                    std::move(info)) {}
    void Show() override;
    void Hide() override;     // stays usable: a later Show() shows it again
    void Destroy() override;  // retires it and unloads the platform view
};

}  // namespace Orvane::CrossPromotion
