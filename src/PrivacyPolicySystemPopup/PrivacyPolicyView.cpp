/*
 * Shows the native privacy popup and turns its close into a finished consent task. Show prepares
 * the granted answer, gets a named receiver object for the native side's reports, claims the
 * program-wide slot and then calls the Java popup. The receiver's close event leads to
 * ClosePending, which frees the slot and completes the task; losing the receiver or failing to
 * show the popup ends in an error result instead. Each of these endings clears the slot, so
 * another Show can follow.
 */
#include "PrivacyPolicySystemPopup/PrivacyPolicyView.h"

#include <optional>

#include "ApplicationMetadata/IApplicationMetadataService.h"
#include "Core/Core.h"
#include "Core/ReflectionUtility.h"
#include "Localization/ILocalizationService.h"
#include "Logger/Log.h"
#include "NativeUtilities/NativeProxyUtility.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "PrivacyPolicySystemPopup/PrivacyPolicyViewConfigNode.h"
#include "PrivacyPolicySystemPopup/PrivacyPolicyViewController.h"

namespace Orvane {
namespace {

namespace android = ff::android;

// What one Show call needs until its popup ends. The slot in Current keeps it alive, while the
// event listeners hold it weakly, so a late event can't revive it.
struct Pending {
    ff::TaskSource<ConsentViewResult> done;
    std::vector<ConsentState> granted;
    ff::Connection closed;
    ff::Connection receiverGone;
};
// The popup up now, program-wide. Main thread only.
std::shared_ptr<Pending>& Current() {
    static std::shared_ptr<Pending> current;
    return current;
}

// Filled by position in ChooseTexts, and every field is a string: a changed order would still
// compile but put texts in the wrong places.
struct PopupTexts {
    std::string title, content, privacyButton, termsButton, acknowledge, cancel;
};

PopupTexts ChooseTexts(const PrivacyPolicyViewConfigNode& config) {
    PopupTexts builtIn{config.popupTitleText,
                       config.popupContentText,
                       config.privacyPolicyButtonLabelText,
                       config.termsOfServiceButtonLabelText,
                       config.acknowledgeButtonLabelText,
                       config.cancelMessageText};
    auto localization = Core::GetService<ILocalizationService>();
    if (!localization) {
        // A missing service is an error only if the config asked for localization; either way the
        // popup gets the built-in texts.
        if (config.useLocalizationModule)
            Log::Error(
                "There is no Localization module in the project. Check your Privacy Policy View "
                "Config Node.");
        return builtIn;
    }
    if (!config.useLocalizationModule) return builtIn;
    // A key the language files lack keeps the built-in text rather than showing nothing.
    auto text = [&](const std::string& key, const std::string& fallback) {
        std::string found = localization->GetString(key);
        return found.empty() ? fallback : found;
    };
    return {text(config.popupTitleKey, builtIn.title),
            text(config.popupContentKey, builtIn.content),
            text(config.privacyPolicyButtonLabelKey, builtIn.privacyButton),
            text(config.termsOfServiceButtonLabelKey, builtIn.termsButton),
            text(config.acknowledgeButtonLabelKey, builtIn.acknowledge),
            text(config.cancelMessageKey, builtIn.cancel)};
}

// Calls the native popup; false when the bridge has no popup or refused to show it.
bool ShowNativePopup(const PrivacyPolicyViewConfigNode& config, const PopupTexts& texts,
                     const std::string& termsUrl, const std::string& privacyUrl) {
    auto bridge = android::Java::Bridge();
    auto popupClass = bridge->FindClass(android::JavaNames::PrivacyPopupClass);
    if (!popupClass) return false;
    // The pause choice is not an argument of the show call, so it has to be set beforehand.
    bridge->CallStatic(popupClass, "ConfigureTosAndPrivacyPolicyPopup",
                       {config.pauseAppWhenDisplayingPopup});
    // Arguments go by position, with terms before privacy for both labels and links, the reverse
    // of the order in PopupTexts.
    android::JavaValue shown =
        bridge->CallStatic(popupClass, "ShowTosAndPrivacyPolicyPopup",
                           {texts.title, texts.content, texts.termsButton, texts.privacyButton,
                            texts.acknowledge, termsUrl, privacyUrl, texts.cancel});
    // A result that is not a bool gives a null pointer here and counts as not shown, just like
    // false.
    const bool* ok = android::JavaAs<bool>(shown);
    return ok && *ok;
}

// Pass a shared_ptr of your own, not Current() itself: the parameter is a reference, and the reset
// below would empty it before its last use.
void ClosePending(const std::shared_ptr<Pending>& pending) {
    // This also keeps a late report for an earlier popup from finishing a newer one.
    if (Current() != pending) return;  // a second close report does nothing
    // Freed before the result is set, so code that continues from the task can call Show again.
    Current().reset();
    pending->closed.Disconnect();
    pending->receiverGone.Disconnect();
    NativeProxyUtility::RemoveNativeProxy(PrivacyPolicyView::ProxyObjectName);
    pending->done.SetResult(ConsentViewResult(pending->granted));
}

}  // namespace

bool PrivacyPolicyView::IsShowing() {
    return Current() != nullptr;
}

ff::Task<ConsentViewResult> PrivacyPolicyView::Show(std::vector<ConsentState> consentsStates) {
    if (Current())
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::string("Can't show multiple consent screens at once")));
    auto pending = std::make_shared<Pending>();
    // The answer is written in advance, whatever status came in, but it is delivered only when the
    // popup reports its close.
    for (ConsentState& state : consentsStates) state.consentStatus = ConsentStatus::Granted;
    pending->granted = std::move(consentsStates);
    ff::Task<ConsentViewResult> task = pending->done.GetTask();

    auto* controller =
        NativeProxyUtility::GetOrAddNativeProxy<PrivacyPolicyViewController>(ProxyObjectName);
    // The slot is not claimed yet, so this failure has nothing to undo.
    if (!controller) {
        Log::ErrorFormat("{0} cannot make the receiver '{1}'.", "PrivacyPolicyView",
                         ProxyObjectName);
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::string("Privacy policy popup could not be shown.")));
    }
    // Claimed before the native call, because ClosePending ignores a popup that does not hold the
    // slot.
    Current() = pending;
    std::weak_ptr<Pending> weak = pending;
    pending->closed = controller->PopupClosed.Subscribe([weak] {
        if (auto p = weak.lock()) ClosePending(p);
    });
    // If the receiver is destroyed first, no close can arrive through it any more. The task then
    // ends with an error rather than waiting for ever, and nothing is granted.
    pending->receiverGone = controller->Destroyed.Subscribe([weak] {
        auto p = weak.lock();
        if (!p || Current() != p) return;
        Current().reset();
        p->closed.Disconnect();
        p->done.SetResult(
            ConsentViewResult(std::string("Privacy policy popup closed without an answer.")));
    });

    // Both links stay empty without the metadata service, and the popup is still shown.
    std::string privacyUrl, termsUrl;
    if (auto metadata = Core::GetService<IApplicationMetadataService>()) {
        privacyUrl = metadata->GetPrivacyPolicyUrl();
        termsUrl = metadata->GetTermsOfServiceUrl();
    } else {
        Log::WarningFormat("{0} found no application metadata service; the popup has no links.",
                           "PrivacyPolicyView");
    }
    PrivacyPolicyViewConfigNode config = PrivacyPolicyViewConfigNode::Load();
    if (!ShowNativePopup(config, ChooseTexts(config), termsUrl, privacyUrl)) {
        Log::ErrorFormat("{0} the native popup '{1}' could not be shown.", "PrivacyPolicyView",
                         android::JavaNames::PrivacyPopupClass);
        // Undoes the claim by hand. The listeners are disconnected before the proxy is removed, so
        // its removal is not taken for a lost popup.
        Current().reset();
        pending->closed.Disconnect();
        pending->receiverGone.Disconnect();
        NativeProxyUtility::RemoveNativeProxy(ProxyObjectName);
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::string("Privacy policy popup could not be shown.")));
    }
    return task;
}

namespace PrivacyPolicySystemPopup {

void RegisterTypes() {
    // An empty result means the name is still unknown. Each view is checked by itself, so a
    // repeated call adds just what is absent.
    if (ReflectionUtility::ResolveTypeName(PrivacyPolicyView::TypeName).empty())
        ReflectionUtility::Register<IConsentView, PrivacyPolicyView>(
            {.fullName = PrivacyPolicyView::TypeName, .formerNames = {}});
    if (ReflectionUtility::ResolveTypeName(AdvertisingIdentifierConsentView::TypeName).empty())
        ReflectionUtility::Register<IConsentView, AdvertisingIdentifierConsentView>(
            {.fullName = AdvertisingIdentifierConsentView::TypeName, .formerNames = {}});
}

}  // namespace PrivacyPolicySystemPopup
}  // namespace Orvane
