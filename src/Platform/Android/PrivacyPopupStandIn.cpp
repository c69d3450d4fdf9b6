/*
 * Shows a consent popup in the game's own UI and reports its acceptance the way the Java side
 * would. CallStatic stores the pause flag and, on a show request, creates the overlay on the main
 * thread, directly or through a posted job. Setup then keeps the texts, pauses clock and audio if
 * asked, and builds the widgets. Accepting undoes the pause, destroys the object and sends the
 * closed message by way of the Java thread. One process-wide handle to the current overlay keeps a
 * second popup from opening beside the first.
 */
#include "Platform/Android/PrivacyPopupStandIn.h"

#include "Platform/Android/AddressOpener.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Android/EngineTimer.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/ReceiverMessages.h"
#include "Platform/Audio/Audio.h"
#include "Platform/UI/UI.h"

namespace ff::android {
namespace {

// Canvas units of the 1080 x 1920 reference screen.
constexpr Vector2 kPanelSize{940, 1240};
constexpr int kSortingOrder = 30000;  // above every game canvas

const Color kPanelColor = Color::FromHex(0x1B2233);
const Color kLinkColor = Color::FromHex(0x2F4A7A);
const Color kAcceptColor = Color::FromHex(0x2E9E5B);
const Color kCancelColor = Color::FromHex(0xFFB347);

// A handle rather than a raw pointer, so that Current can tell when the overlay has been
// destroyed.
Handle<PrivacyPopupOverlay>& CurrentHandle() {
    static Handle<PrivacyPopupOverlay> current;
    return current;
}

RectTransform* AddRect(GameObject* parent, const char* name, Vector2 position, Vector2 size) {
    GameObject* o = GameObject::Create(name, parent);
    auto* rect = o->AddComponent<RectTransform>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

Text* AddText(GameObject* parent, const char* name, const std::string& text, float size,
              Color color, Vector2 position, Vector2 box) {
    RectTransform* rect = AddRect(parent, name, position, box);
    auto* label = rect->gameObject()->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    return label;
}

Button* AddButton(GameObject* parent, const char* name, const std::string& label, float size,
                  Color color, Vector2 position, Vector2 box) {
    RectTransform* rect = AddRect(parent, name, position, box);
    rect->gameObject()->AddComponent<Image>()->SetColor(color);
    auto* button = rect->gameObject()->AddComponent<Button>();
    Text* text = AddText(rect->gameObject(), "Label", label, size, Color::White(), {}, box);
    text->rectTransform()->Stretch();
    return button;
}

}  // namespace

// An accepted overlay stops counting as soon as closed_ is set, even if its handle still resolves,
// so a new popup can be shown without waiting for the old object to go.
PrivacyPopupOverlay* PrivacyPopupOverlay::Current() {
    PrivacyPopupOverlay* overlay = CurrentHandle().Get();
    return overlay && !overlay->closed_ ? overlay : nullptr;
}

void PrivacyPopupOverlay::Setup(PrivacyPopupTexts texts, bool pauseApp,
                                std::weak_ptr<JavaThread> javaThread) {
    texts_ = std::move(texts);
    javaThread_ = std::move(javaThread);
    CurrentHandle() = this;
    if (pauseApp) {
        paused_ = true;
        // Both old values are saved before either is changed, so Resume can put back a clock that
        // ran at 0.5, or leave audio paused that was paused already.
        timeScaleBefore_ = Time::TimeScale();
        audioPausedBefore_ = Audio::IsPaused();
        Time::SetTimeScale(0);
        Audio::Pause();
    }
    Build();
}

void PrivacyPopupOverlay::Build() {
    GameObject* root = gameObject();
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(kSortingOrder);

    // The dimmed screen takes every touch that misses the panel: the game below stays
    // untouchable, and such a tap is an attempt to leave.
    RectTransform* dim = AddRect(root, "Dim", {}, {});
    dim->Stretch();
    dim->gameObject()->AddComponent<Image>()->SetColor({0, 0, 0, 0.72f});
    Button* outside = dim->gameObject()->AddComponent<Button>();
    outside->pressedColor = Color::White();
    // The listeners capture this handle instead of `this`; a click that arrives after the overlay
    // is gone then finds null and does nothing.
    Handle<PrivacyPopupOverlay> self = this;
    outside->onClick().AddListener([self] {
        if (auto* o = self.Get()) o->PressOutside();
    });

    RectTransform* panel = AddRect(root, "Panel", {}, kPanelSize);
    panel->gameObject()->AddComponent<Image>()->SetColor(kPanelColor);
    GameObject* p = panel->gameObject();
    AddText(p, "Title", texts_.title, 68, Color::White(), {0, 520}, {860, 130});
    AddText(p, "Description", texts_.description, 46, Color::FromHex(0xD5DBE6), {0, 250},
            {840, 380});
    Button* privacy = AddButton(p, "Privacy Policy Button", texts_.ppButton, 46, kLinkColor,
                                {0, -20}, {780, 124});
    privacy->onClick().AddListener([self] {
        if (auto* o = self.Get()) o->PressPrivacyPolicy();
    });
    // The two link buttons are 150 units apart and 124 high, which leaves a gap of 26 between
    // them. A taller button needs its neighbours moved too.
    Button* terms = AddButton(p, "Terms of Service Button", texts_.tosButton, 46, kLinkColor,
                              {0, -170}, {780, 124});
    terms->onClick().AddListener([self] {
        if (auto* o = self.Get()) o->PressTermsOfService();
    });
    Text* cancel =
        AddText(p, "Cancel Message", texts_.cancelMessage, 38, kCancelColor, {0, -320}, {840, 130});
    // Built now but hidden, so the first tap beside the panel only has to switch it on. The active
    // flag is the sole record of whether it is shown.
    cancelMessage_ = cancel->gameObject();
    cancel->gameObject()->SetActive(false);
    // AnswerHeadless finds this button, and "Dim", by object name; renaming either one here means
    // renaming it there.
    Button* accept = AddButton(p, "Accept Button", texts_.acknowledgeButton, 54, kAcceptColor,
                               {0, -490}, {780, 150});
    accept->onClick().AddListener([self] {
        if (auto* o = self.Get()) o->PressAccept();
    });
}

bool PrivacyPopupOverlay::IsCancelMessageShown() const {
    GameObject* message = cancelMessage_.Get();
    return message && message->activeSelf();
}

void PrivacyPopupOverlay::PressAccept() {
    // Set before anything else happens, so a second press cannot send the closed message twice.
    if (closed_) return;
    closed_ = true;
    // The clock and audio come back at once instead of waiting for OnDestroy, whose own Resume
    // call then finds paused_ false and changes nothing.
    Resume();
    Destroy(gameObject());
    std::string receiver(JavaNames::PrivacyPopupReceiver);
    std::string operation(JavaNames::PrivacyPopupClosedOperation);
    // If the Java thread has already gone, the message is sent from here. Send queues for the main
    // thread in both cases, so the receiver is not called inside this press.
    if (auto java = javaThread_.lock())
        java->Post([receiver, operation] { ReceiverMessages::Send(receiver, operation, ""); });
    else
        ReceiverMessages::Send(receiver, operation, "");
}

void PrivacyPopupOverlay::PressOutside() {
    // The popup stays open and no message goes out. Further taps leave the text showing, since
    // nothing hides it again.
    if (GameObject* message = cancelMessage_.Get()) message->SetActive(true);
}

void PrivacyPopupOverlay::PressPrivacyPolicy() {
    AddressOpener::Open(texts_.ppUrl);
}

void PrivacyPopupOverlay::PressTermsOfService() {
    AddressOpener::Open(texts_.tosUrl);
}

void PrivacyPopupOverlay::Resume() {
    // Clearing paused_ makes the restore happen once; a second run would overwrite a time scale
    // that the game has set since.
    if (!paused_) return;
    paused_ = false;
    Time::SetTimeScale(timeScaleBefore_);
    Audio::SetPaused(audioPausedBefore_);
}

void PrivacyPopupOverlay::OnDestroy() {
    Resume();  // also when the overlay goes without an answer (shut-down)
}

PrivacyPopupStandIn::PrivacyPopupStandIn(StandInContext context) : context_(std::move(context)) {}

namespace {

void AnswerHeadless(Handle<PrivacyPopupOverlay> overlay) {
    DesktopDeviceSettings settings = DesktopDevice::Read();
    if (settings.privacyPopupAnswer == HeadlessPopupAnswer::None) return;
    HeadlessPopupAnswer answer = settings.privacyPopupAnswer;
    // The timer keeps a handle because the popup may be answered or destroyed before the delay is
    // over.
    EngineTimer::After(settings.privacyPopupAnswerAfterSeconds, [overlay, answer] {
        PrivacyPopupOverlay* o = overlay.Get();
        if (!o) return;
        // The answer clicks the real button, so it takes the same listener path as a player's
        // press. Clicking "Dim" shows the cancel message and leaves the popup open.
        GameObject* button = o->gameObject()->FindDescendant(
            answer == HeadlessPopupAnswer::Accept ? "Accept Button" : "Dim");
        if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->Click();
    });
}

}  // namespace

std::optional<JavaValue> PrivacyPopupStandIn::CallStatic(std::string_view method,
                                                         const JavaArgs& args) {
    if (method == "ConfigureTosAndPrivacyPopup" || method == "ConfigureTosAndPrivacyPolicyPopup") {
        if (!ArgsAre<bool>(args)) return std::nullopt;
        // Atomic because calls can come from threads other than the main one. The value lasts for
        // later shows until it is configured again, and starts as true.
        pauseApp_ = Arg<bool>(args, 0);
        return JavaValue{};
    }
    if (method != "ShowTosAndPrivacyPolicyPopup" ||
        !ArgsAre<std::string, std::string, std::string, std::string, std::string, std::string,
                 std::string, std::string>(args))
        return std::nullopt;
    // The fields are filled by position, so the struct's order must match the Java argument order:
    // terms before privacy, for the buttons as well as the addresses.
    PrivacyPopupTexts texts{Arg<std::string>(args, 0), Arg<std::string>(args, 1),
                            Arg<std::string>(args, 2), Arg<std::string>(args, 3),
                            Arg<std::string>(args, 4), Arg<std::string>(args, 5),
                            Arg<std::string>(args, 6), Arg<std::string>(args, 7)};
    if (!Engine::HasCurrent()) return JavaValue{false};
    // Copied at the time of the call, so a configure call that follows cannot change a show that
    // is already queued.
    bool pause = pauseApp_;
    std::weak_ptr<JavaThread> java = context_.thread;
    // Checks the engine and the current overlay again, because either can change while the job
    // waits in the queue.
    auto show = [texts, pause, java] {
        if (!Engine::HasCurrent()) return;
        if (PrivacyPopupOverlay::Current()) {
            Debug::LogWarning("Privacy popup: already showing; the second one is not shown");
            return;
        }
        GameObject* object = GameObject::Create(PrivacyPopupOverlay::ObjectName);
        object->DontDestroyOnLoad();
        auto* overlay = object->AddComponent<PrivacyPopupOverlay>();
        overlay->Setup(texts, pause, java);
        if (Application::IsHeadless()) AnswerHeadless(overlay);
    };
    // Off the main thread, true means only that the show was queued; the job may still find
    // another popup up and log a warning.
    if (!MainThread::IsMainThread()) {
        MainThread::Post(show);
        return JavaValue{true};
    }
    // On the main thread the answer is known at once, so the caller gets false instead of the
    // warning inside the job.
    if (PrivacyPopupOverlay::Current()) return JavaValue{false};
    show();
    return JavaValue{true};
}

}  // namespace ff::android
