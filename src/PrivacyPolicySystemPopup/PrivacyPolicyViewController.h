#pragma once
// The receiver of the native popup's answer ("core_default_pp_tos_view"): its
// NativePopupClosed message raises PopupClosed (the message text is ignored). Main thread.

#include "NativeUtilities/NativeProxyReceiver.h"
#include "Platform/Engine/Event.h"

namespace Orvane {

class PrivacyPolicyViewController final : public NativeProxyReceiver {
  public:
    PrivacyPolicyViewController() {
        AddOperation("NativePopupClosed", [this](const std::string&) { PopupClosed.Invoke(); });
    }
    ff::Event<> PopupClosed;
};

}  // namespace Orvane
