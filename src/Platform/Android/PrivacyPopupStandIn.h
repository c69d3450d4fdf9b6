#pragma once
// The desktop's native privacy-policy popup: an in-game overlay on a canvas above everything
// else, drawn with the engine's UI. It shows the title, the text, buttons that open the
// privacy-policy and terms-of-service links (AddressOpener) and the accept button; a tap
// beside the panel shows the cancel message. Accepting closes the overlay and sends
// NativePopupClosed to the receiver "core_default_pp_tos_view" from the Java thread, as the
// phone does. While it is up it pauses the game clock and audio when configured to.
//
// Headless runs answer by themselves after `privacyPopupAnswerAfterSeconds` of engine time, as
// DesktopDevice's "privacyPopupAnswer" says (accept by default), so seeded runs repeat.

#include <memory>
#include <string>

#include "Platform/Android/DesktopJavaBridge.h"
#include "Platform/Engine/Engine.h"

namespace ff::android {

struct PrivacyPopupTexts {
    std::string title, description, tosButton, ppButton, acknowledgeButton, tosUrl, ppUrl,
        cancelMessage;
};

// The overlay's component, on the object "Privacy Policy Popup". Main thread only.
class PrivacyPopupOverlay final : public Component {
  public:
    static constexpr const char* ObjectName = "Privacy Policy Popup";

    // The overlay showing now, or null.
    static PrivacyPopupOverlay* Current();

    void Setup(PrivacyPopupTexts texts, bool pauseApp, std::weak_ptr<JavaThread> javaThread);

    const PrivacyPopupTexts& texts() const { return texts_; }
    bool IsCancelMessageShown() const;

    // What the buttons do (tests and headless answers press them through the UI model).
    void PressAccept();
    void PressOutside();
    void PressPrivacyPolicy();
    void PressTermsOfService();

  protected:
    void OnDestroy() override;

  private:
    void Build();
    void Resume();

    PrivacyPopupTexts texts_;
    std::weak_ptr<JavaThread> javaThread_;
    bool paused_ = false;
    float timeScaleBefore_ = 1;
    bool audioPausedBefore_ = false;
    bool closed_ = false;
    Handle<GameObject> cancelMessage_;
};

class PrivacyPopupStandIn final : public JavaClassStandIn {
  public:
    explicit PrivacyPopupStandIn(StandInContext context);
    std::optional<JavaValue> CallStatic(std::string_view method, const JavaArgs& args) override;

  private:
    StandInContext context_;
    std::atomic<bool> pauseApp_{true};
};

}  // namespace ff::android
