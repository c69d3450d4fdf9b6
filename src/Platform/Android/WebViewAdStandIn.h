#pragma once
// The desktop's web-view ad component: house interstitials and rewarded ads as a full-screen
// overlay, banners as a strip along the bottom of the screen, drawn with the engine's UI.
//
// No HTML engine is at hand, so the overlay shows a picture: the creative itself when it is
// one, or the first picture an HTML creative references (a file beside it, or a data: URI).
// The picture is the click area; the close button in its corner closes the ad. Reports go
// back from the Java thread as on the phone: interstitials and banners as messages to their
// receivers, rewarded ads through the listener handed over with the show.

#include <memory>
#include <string>

#include "Platform/Android/DesktopJavaBridge.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Texture.h"

namespace ff::android {

enum class WebViewAdFormat { Interstitial, Rewarded, Banner };

// The picture to show for a creative file; null when it cannot be read (logged).
[[nodiscard]] std::shared_ptr<Texture> LoadCreativePicture(const std::string& creativePath);

class WebViewAdOverlay final : public Component {
  public:
    static constexpr const char* FullScreenObjectName = "House Ad Overlay";
    static constexpr const char* BannerObjectName = "House Banner";

    // The full-screen ad or the banner showing now, or null.
    static WebViewAdOverlay* Current(WebViewAdFormat format);

    void Setup(WebViewAdFormat format, std::string id, std::shared_ptr<Texture> picture,
               JavaProxyRef listener, std::weak_ptr<JavaThread> thread);
    const std::string& Id() const { return id_; }

    void PressPicture();  // the click area
    void PressClose();    // closes an interstitial or rewarded ad
    void Unload();        // banners: removes the strip
    void ShowAgain();     // banners: a hidden strip comes back

  private:
    void Build(const std::shared_ptr<Texture>& picture);
    void Report(const std::string& operation, const std::string& eventId, const std::string& data);

    WebViewAdFormat format_ = WebViewAdFormat::Interstitial;
    std::string id_;
    JavaProxyRef listener_;
    std::weak_ptr<JavaThread> thread_;
    bool closed_ = false;
};

class WebViewAdStandIn final : public JavaClassStandIn {
  public:
    WebViewAdStandIn(WebViewAdFormat format, StandInContext context)
        : format_(format), context_(std::move(context)) {}
    std::optional<JavaValue> CallStatic(std::string_view method, const JavaArgs& args) override;

  private:
    WebViewAdFormat format_;
    StandInContext context_;
};

}  // namespace ff::android
