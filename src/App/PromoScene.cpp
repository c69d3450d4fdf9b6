#include "App/PromoScene.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "Core/Core.h"
#include "Core/FrameworkConfig.h"
#include "CrossPromotion/CrossPromoService.h"
#include "CrossPromotion/Transport.h"
#include "Platform/Android/WebViewAdStandIn.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/UI/UI.h"
#include "QuilloConnector/QuilloConfig.h"
#include "QuilloConnector/QuilloWaterfallSource.h"
#include "promo_server/PromoServer.h"

namespace ff::app {
namespace {

namespace CP = Orvane::CrossPromotion;

std::string& ServerUrl() {
    static std::string url;
    return url;
}

std::shared_ptr<const ff::data::Document> Node(const nlohmann::json& json) {
    ff::data::Error error;
    auto document = ff::data::Parse(json.dump(), "promo scene", error);
    return document ? std::make_shared<const ff::data::Document>(std::move(*document)) : nullptr;
}

class PromoShowcase final : public Component {
  public:
    void Start() override {
        std::string url = ServerUrl();
        if (url.empty()) {
            server_ = std::make_unique<ff::tools::PromoServer>();
            ff::tools::PromoServerDef def;
            def.root = Directories::Data() + "/promo_server";
            if (!server_->Start(def)) {
                Debug::LogError("promo: the test server did not start");
                return;
            }
            url = server_->Url("/");
        }
        Debug::Log("promo: server " + url);
        // Plain http is for a server on this machine only; the policy refuses anything else.
        bool loopback = CP::IsLoopbackHost(CP::HostOf(url));
        Orvane::FrameworkConfig::SetNode(
            CP::CrossPromoConfigNode::ConfigKey,
            Node({{"waterfallsSource", "Orvane.QuilloConnector.QuilloWaterfallSource"},
                  {"allowPlainHttpForLocalTesting", loopback}}));
        std::string base = url.back() == '/' ? url : url + "/";
        Orvane::FrameworkConfig::SetNode(
            Orvane::QuilloConnector::QuilloConfigNode::ConfigKey,
            Node({{"serviceUrl", base}, {"bannerHtmlContainer", base + "creatives/host.html"}}));
        static bool registered = [] {
            CP::RegisterCrossPromotionTypes();
            Orvane::QuilloConnector::QuilloWaterfallSource::Register();
            return true;
        }();
        (void)registered;
        if (!Orvane::Core::GetService<CP::CrossPromoService>())
            Orvane::Core::RegisterService(std::make_shared<CP::CrossPromoService>());
    }

    void Update() override {
        auto service = Orvane::Core::GetService<CP::CrossPromoService>();
        if (!service || !service->IsInitialized()) return;
        if (!interstitial_ && service->IsAdAvailable(CP::AdUnit::Interstitial))
            Show(interstitial_ = service->GetAd<CP::Interstitial>(), "interstitial");
        if (!banner_ && service->IsAdAvailable(CP::AdUnit::Banner))
            Show(banner_ = service->GetAd<CP::Banner>(), "banner");
        // The interstitial closes by itself after a while, leaving the banner to be seen.
        auto* overlay =
            ff::android::WebViewAdOverlay::Current(ff::android::WebViewAdFormat::Interstitial);
        if (!overlay) return;
                if (++framesShown_ == kInterstitialFrames) {
            overlay->PressClose();
            Debug::Log("promo: interstitial closed");
        }
    }

    void OnDestroy() override {
        if (server_) server_->Stop();
    }

  private:
    template <class Ad>
    void Show(const std::shared_ptr<Ad>& ad, const char* format) {
        if (!ad) return;
        std::string line = std::string("promo: ") + format + " " +
                           ad->CurrentlyDisplayedAdInfo().promotedAppId + " shown";
        connections_.push_back(ad->Shown.Subscribe([line] { Debug::Log(line); }));
        ad->Show();
    }

    static constexpr int kInterstitialFrames = 240;  // four seconds at 60 frames a second
    int framesShown_ = 0;
    std::unique_ptr<ff::tools::PromoServer> server_;
    std::shared_ptr<CP::Interstitial> interstitial_;
    std::shared_ptr<CP::Banner> banner_;
    std::vector<Connection> connections_;
};

void BuildPromoScene(Scene& scene) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>()->Stretch();
    canvas->AddComponent<Canvas>();
    GameObject* backdrop = GameObject::Create("Backdrop", canvas);
    auto* rect = backdrop->AddComponent<RectTransform>();
    rect->Stretch();
    backdrop->AddComponent<Image>()->SetColor(Color::FromHex(0x22303F));
    GameObject* title = GameObject::Create("Title", canvas);
    auto* titleRect = title->AddComponent<RectTransform>();
    titleRect->SetAnchor({0.5f, 1});
    titleRect->SetPivot({0.5f, 1});
    titleRect->SetAnchoredPosition({0, -60});
    titleRect->SetSizeDelta({1000, 120});
    auto* text = title->AddComponent<Text>();
    text->SetText("House ads");
    text->SetFontSize(72);
    text->SetColor(Color::White());
    scene.CreateObject("Promo Showcase")->AddComponent<PromoShowcase>();
}

}  // namespace

void SetPromoServerUrl(std::string url) {
    ServerUrl() = std::move(url);
}

void RegisterPromoScene() {
    SceneManager::RegisterScene(kPromoSceneName, BuildPromoScene);
}

}  // namespace ff::app
