/*
 * Shows picture ads in the game's own UI for calls meant for a Java ad component, and reports what
 * happens to them. CallStatic matches the call and posts the work to the main thread, where the
 * creative is loaded before a WebViewAdOverlay is made for it. Banners have one current slot and
 * the two full-screen formats share another, so a banner and a full-screen ad can be up together.
 * Presses and state changes end in Report, which goes through the Java thread to the rewarded
 * listener or to a named receiver.
 */
#include "Platform/Android/WebViewAdStandIn.h"

#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Android/ReceiverMessages.h"
#include "Platform/Android/WebViewAdNames.h"
#include "Platform/Data/Json.h"
#include "Platform/Render/PictureCheck.h"
#include "Platform/UI/UI.h"

namespace ff::android {
namespace {

constexpr int kSortingOrder = 29000;  // above the game, below the privacy popup
// Bounds the decoded size: 4096 x 4096 pixels at four bytes each is 64 MiB.
constexpr int kMaxPictureSide = 4096;

// Interstitial and rewarded ads share a slot, so a rewarded show is turned away while an
// interstitial is up.
Handle<WebViewAdOverlay>& CurrentHandle(WebViewAdFormat format) {
    static Handle<WebViewAdOverlay> fullScreen, banner;
    return format == WebViewAdFormat::Banner ? banner : fullScreen;
}

// A file that cannot be opened gives an empty string, not an error; it is left to DecodePicture to
// judge the bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string DecodeBase64(std::string_view text) {
    std::string out;
    uint32_t value = 0;  // wraps; only the low bits are read
    // Counts the bits collected beyond a full byte, starting one byte short. Each character adds
    // 6, and a byte is ready once the count reaches 0.
    int bits = -8;
    for (char c : text) {
        int digit;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        else
            continue;  // padding and line breaks
        value = (value << 6) | static_cast<uint32_t>(digit);
        bits += 6;
        if (bits >= 0) {
            // For "TQ==" the digits 19 and 16 make 1232 and bits stands at 4; 1232 >> 4 is 77, the
            // letter M. The four bits left over are dropped at the end.
            out.push_back(static_cast<char>((value >> bits) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

std::shared_ptr<Texture> DecodePicture(const std::string& bytes, const std::string& name) {
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int length = static_cast<int>(bytes.size());
    // The decoder reads more formats than PNG and JPEG, and crashes on some of them (PNM).
    if ((!picture::IsPng(data, bytes.size()) && !picture::IsJpeg(data, bytes.size())) ||
        !stbi_info_from_memory(data, length, &w, &h, &channels) || w > kMaxPictureSide ||
        h > kMaxPictureSide) {
        Debug::LogWarning("house ad: " + name + " is not a picture that can be shown");
        return nullptr;
    }
    // Refused like a picture that fails to decode: the caller reports the failed show.
    if (!picture::CheckBeforeDecoding(data, bytes.size()).empty()) return nullptr;
    // The last argument asks for four channels whatever the file holds; the row copy below counts
    // on four bytes per pixel.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) return nullptr;
    auto texture = std::make_shared<Texture>(w, h);
    auto& out = texture->MutablePixels();
    // With a height of 3, row 0 of the texture takes source row 2. The offsets are worked out in
    // size_t so that large pictures do not overflow int.
    for (int y = 0; y < h; ++y)  // the texture's rows run bottom to top
        std::copy_n(pixels + static_cast<size_t>(h - 1 - y) * w * 4, static_cast<size_t>(w) * 4,
                    out.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * w * 4));
    // The texture has its own copy by now, and the decoder's buffer must go back through the
    // decoder's own free function.
    stbi_image_free(pixels);
    return texture;
}

// The first <img src="..."> of a page: a data: URI, or a file name beside the page.
std::shared_ptr<Texture> FirstPictureOf(const std::string& htmlPath) {
    std::string html = ReadFile(htmlPath);
    // Plain text search, not HTML parsing: the tag has to be in lower case and the attribute in
    // double quotes. A missing tag passes npos on to src, so one test covers both failures.
    size_t img = html.find("<img");
    size_t src = img == std::string::npos ? img : html.find("src=\"", img);
    if (src == std::string::npos) {
        Debug::LogWarning("house ad: " + htmlPath + " references no picture");
        return nullptr;
    }
    // The 5 skips past src=" to the first character of the value. An attribute without a closing
    // quote gives an empty reference.
    size_t start = src + 5, end = html.find('"', start);
    std::string ref = html.substr(start, end == std::string::npos ? 0 : end - start);
    if (ref.rfind("data:", 0) == 0) {
        size_t comma = ref.find(',');
        // In "data:image/png;base64,AAAA" the marker is at 14 and the comma at 21, so it passes.
        // Without a marker find gives npos, which is greater than the comma's position, and the
        // reference is refused.
        if (comma == std::string::npos || ref.find(";base64") > comma) return nullptr;
        return DecodePicture(DecodeBase64(std::string_view(ref).substr(comma + 1)), htmlPath);
    }
    std::filesystem::path name(ref);
    // Only a relative name at or below the page's folder gets through. The test for ".." is on the
    // text, so it also refuses a name such as "a..b.png".
    if (name.is_absolute() || ref.find("..") != std::string::npos ||
        ref.find("://") != std::string::npos) {
        Debug::LogWarning("house ad: " + htmlPath + " references a picture that is not beside it");
        return nullptr;
    }
    std::filesystem::path beside = std::filesystem::path(htmlPath).parent_path() / name;
    return DecodePicture(ReadFile(beside.string()), beside.string());
}

RectTransform* AddRect(GameObject* parent, const char* name) {
    GameObject* o = GameObject::Create(name, parent);
    return o->AddComponent<RectTransform>();
}

// The creative path from the display contents {"$asset_path_0$": path}.
std::string CreativePath(const std::string& contents) {
    ff::data::Error error;
    // Contents that do not parse, or that lack the key, give an empty path. There is no report
    // here; the show fails later, when no picture loads from it.
    auto document = ff::data::Parse(contents, "web view contents", error);
    if (!document) return "";
    const ff::data::Value* path = document->root.Find("$asset_path_0$");
    return path ? path->AsString() : "";
}

}  // namespace

std::shared_ptr<Texture> LoadCreativePicture(const std::string& creativePath) {
    // The comparison is case-sensitive: other spellings of the extension, such as ".HTML", are
    // read as a picture file.
    std::string ext = std::filesystem::path(creativePath).extension().string();
    if (ext == ".html" || ext == ".htm") return FirstPictureOf(creativePath);
    return DecodePicture(ReadFile(creativePath), creativePath);
}

// Serves a banner that HideBanner switched off: the object, its picture and its listeners are
// still there, so nothing is built again.
void WebViewAdOverlay::ShowAgain() {
    gameObject()->SetActive(true);
    Report("OnBannerShown", "", "");
}

// A hidden banner still counts as current, since hiding does not set closed_. That is how a later
// show or unload finds it.
WebViewAdOverlay* WebViewAdOverlay::Current(WebViewAdFormat format) {
    WebViewAdOverlay* overlay = CurrentHandle(format).Get();
    return overlay && !overlay->closed_ ? overlay : nullptr;
}

void WebViewAdOverlay::Setup(WebViewAdFormat format, std::string id,
                             std::shared_ptr<Texture> picture, JavaProxyRef listener,
                             std::weak_ptr<JavaThread> thread) {
    // The fields come first because Build reads format_, and Report reads the format, the
    // identifier, the listener and the thread.
    format_ = format;
    id_ = std::move(id);
    listener_ = std::move(listener);
    thread_ = std::move(thread);
    CurrentHandle(format) = this;
    Build(picture);
    if (format_ == WebViewAdFormat::Interstitial)
        Report("OnAdShown", "", "");
    else if (format_ == WebViewAdFormat::Banner)
        Report("OnBannerShown", "", "");
    else
        Report("", "shown", "True");
}

void WebViewAdOverlay::Build(const std::shared_ptr<Texture>& picture) {
    gameObject()->AddComponent<RectTransform>();
    gameObject()->AddComponent<Canvas>()->SetSortingOrder(kSortingOrder);
    Handle<WebViewAdOverlay> self = this;
    bool banner = format_ == WebViewAdFormat::Banner;
    // Width over height. The fallback keeps the division below valid when there is no picture.
    float aspect = picture ? static_cast<float>(picture->width()) / picture->height() : 0.6f;
    if (!banner) {
        RectTransform* dim = AddRect(gameObject(), "Dim");
        dim->Stretch();
        dim->gameObject()->AddComponent<Image>()->SetColor({0, 0, 0, 0.8f});
    }
    // Canvas units of the 1080 x 1920 reference screen; a banner keeps the 320 x 50 shape.
    Vector2 size = banner ? Vector2{1080, 169} : Vector2{std::min(960.0f, 1500 * aspect), 0};
    // A 1080 x 1920 picture has an aspect of 0.5625 and becomes 843.75 x 1500; a square one is
    // held to 960 x 960. Thus neither 960 in width nor 1500 in height is exceeded. The banner's
    // 169 is 1080 * 50 / 320, rounded.
    if (!banner) size.y = size.x / aspect;
    RectTransform* area = AddRect(gameObject(), "Creative");
    area->SetSizeDelta(size);
    // Anchor and pivot both sit at the bottom centre, so the banner rests on the lower edge of the
    // screen whatever its height.
    if (banner) {
        area->SetAnchor({0.5f, 0});
        area->SetPivot({0.5f, 0});
    }
    auto* image = area->gameObject()->AddComponent<Image>();
    image->SetTexture(picture);
    auto* click = area->gameObject()->AddComponent<Button>();
    click->onClick().AddListener([self] {
        if (auto* o = self.Get()) o->PressPicture();
    });
    // Banners get no close button; they go by HideBanner, UnloadBanner or a replacement.
    if (banner) return;
    // A child of the creative, so it stays in the picture's top right corner for any picture size.
    RectTransform* close = AddRect(area->gameObject(), "Close Button");
    close->SetAnchor({1, 1});
    close->SetPivot({1, 1});
    close->SetAnchoredPosition({-16, -16});
    close->SetSizeDelta({110, 110});
    close->gameObject()->AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});
    close->gameObject()->AddComponent<Button>()->onClick().AddListener([self] {
        if (auto* o = self.Get()) o->PressClose();
    });
    RectTransform* label = AddRect(close->gameObject(), "Label");
    label->Stretch();
    auto* text = label->gameObject()->AddComponent<Text>();
    text->SetText("X");
    text->SetFontSize(64);
    text->SetColor(Color::White());
}

void WebViewAdOverlay::PressPicture() {
    // Presses on the picture are reported and nothing more: the ad stays open until it is closed.
    if (closed_) return;
    if (format_ == WebViewAdFormat::Interstitial)
        Report("OnAdClicked", "", "");
    else if (format_ == WebViewAdFormat::Banner)
        Report("OnBannerClicked", "", "");
    else
        Report("", "click", "");
}

void WebViewAdOverlay::PressClose() {
    if (closed_ || format_ == WebViewAdFormat::Banner) return;
    // Set first, so that a second press cannot report the ad as hidden, and so grant the reward,
    // twice.
    closed_ = true;
    Destroy(gameObject());
    if (format_ == WebViewAdFormat::Interstitial)
        Report("OnAdHidden", "", "");
    else
        Report("", "hidden", "True");  // watched to the end: the reward is earned
}

void WebViewAdOverlay::Unload() {
    if (closed_) return;
    // Makes Current return null straight away, so a banner shown next is built afresh instead of
    // being taken for this one.
    closed_ = true;
    Destroy(gameObject());
    Report("OnBannerUnloaded", "", "");
}

void WebViewAdOverlay::Report(const std::string& operation, const std::string& eventId,
                              const std::string& data) {
    // Everything the job needs is copied into locals. PressClose and Unload call this after
    // Destroy, and the job runs later on another thread, so it must not touch the overlay.
    std::string id = id_;
    std::string receiver(format_ == WebViewAdFormat::Banner ? WebViewAdNames::BannerReceiver
                                                            : WebViewAdNames::InterstitialReceiver);
    JavaProxyRef listener = listener_;
    auto send = [=] {
        // Only rewarded ads have a listener, and they use eventId and data; the others use
        // operation with the ad's identifier. Callers therefore leave the side that does not apply
        // empty.
        if (listener)
            listener->Invoke("OnAdEventReceived", {id, eventId, data});
        else
            ReceiverMessages::Send(receiver, operation, id);
    };
    // Without a Java thread the report is made right here, so it is not lost when that thread has
    // gone first.
    if (auto thread = thread_.lock())
        thread->Post(send);
    else
        send();
}

std::optional<JavaValue> WebViewAdStandIn::CallStatic(std::string_view method,
                                                      const JavaArgs& args) {
    // The format, the method name and the argument kinds must all agree. A ShowBanner call on the
    // interstitial class, for example, ends in nullopt.
    bool show = (format_ == WebViewAdFormat::Interstitial && method == "ShowInterstitial" &&
                 ArgsAre<std::string, std::string, std::string>(args)) ||
                (format_ == WebViewAdFormat::Banner && method == "ShowBanner" &&
                 ArgsAre<std::string, std::string, std::string>(args)) ||
                (format_ == WebViewAdFormat::Rewarded && method == "ShowRewarded" &&
                 ArgsAre<std::string, std::string, std::string, JavaProxyRef>(args));
    WebViewAdFormat format = format_;
    // These two calls carry no identifier and act on whichever banner is current when the posted
    // job runs. With none up they do nothing.
    if (format == WebViewAdFormat::Banner && (method == "HideBanner" || method == "UnloadBanner")) {
        if (!args.empty()) return std::nullopt;
        bool unload = method == "UnloadBanner";
        MainThread::Post([unload] {
            WebViewAdOverlay* banner = WebViewAdOverlay::Current(WebViewAdFormat::Banner);
            if (!banner) return;
            if (unload)
                banner->Unload();
            else
                banner->gameObject()->SetActive(false);
        });
        return JavaValue{};
    }
    if (!show) return std::nullopt;
    std::string id = Arg<std::string>(args, 0);
    std::string creative = CreativePath(Arg<std::string>(args, 2));
    // Stays null for the other formats, which is what makes Report choose the named receiver for
    // them.
    JavaProxyRef listener =
        format == WebViewAdFormat::Rewarded ? Arg<JavaProxyRef>(args, 3) : nullptr;
    std::weak_ptr<JavaThread> thread = context_.thread;
    MainThread::Post([=] {
        if (!Engine::HasCurrent()) return;
        if (WebViewAdOverlay* shown = WebViewAdOverlay::Current(format)) {
            if (format != WebViewAdFormat::Banner) {
                Debug::LogWarning("house ad: one is already showing; the second is not shown");
                return;
            }
            // The same banner shown again after a hide comes back; it replaces nothing.
            if (shown->Id() == id) {
                shown->ShowAgain();
                return;
            }
            // A banner shown over another replaces it; the old one learns it was overridden.
            std::string old = shown->Id();
            Destroy(shown->gameObject());
            ReceiverMessages::Send(std::string(WebViewAdNames::BannerReceiver), "OnBannerOverriden",
                                   old);
        }
        auto picture = LoadCreativePicture(creative);
        // No overlay exists yet whose Report could be used, so the failure is sent from here with
        // the same split: the listener for rewarded ads, a receiver for the others.
        if (!picture) {
            if (format == WebViewAdFormat::Rewarded)
                listener->Invoke("OnAdEventReceived", {id, "shown", "False"});
            else
                ReceiverMessages::Send(
                    std::string(format == WebViewAdFormat::Banner
                                    ? WebViewAdNames::BannerReceiver
                                    : WebViewAdNames::InterstitialReceiver),
                    format == WebViewAdFormat::Banner ? "OnBannerFailedToShow" : "OnAdFailedToShow",
                    id);
            return;
        }
        GameObject* object = GameObject::Create(format == WebViewAdFormat::Banner
                                                    ? WebViewAdOverlay::BannerObjectName
                                                    : WebViewAdOverlay::FullScreenObjectName);
        object->DontDestroyOnLoad();
        // Setup also sends the "shown" report, so it comes last, once the picture is loaded and
        // the object exists.
        object->AddComponent<WebViewAdOverlay>()->Setup(format, id, picture, listener, thread);
    });
    return JavaValue{};
}

}  // namespace ff::android
