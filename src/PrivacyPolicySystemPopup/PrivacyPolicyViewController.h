#pragma once
// The receiver of the native popup's answer ("core_default_pp_tos_view"): its
// NativePopupClosed message raises PopupClosed (the message text is ignored). Destroyed is
// raised when the receiver goes, so that a popup whose answer can no longer arrive does not
// keep its asker waiting. Main thread.

#include "NativeUtilities/NativeProxyReceiver.h"
#include "Platform/Engine/Event.h"

namespace Orvane {

class PrivacyPolicyViewController final : public NativeProxyReceiver {
  public:
    PrivacyPolicyViewController() {
        AddOperation("NativePopupClosed", [this](const std::string&) { PopupClosed.Invoke(); });
    }
    ff::Event<> PopupClosed;
    ff::Event<> Destroyed;

  protected:
    void OnDestroy() override { Destroyed.Invoke(); }
};

}  // namespace Orvane
