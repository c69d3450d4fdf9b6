#pragma once
// A screen (or a silent source) that asks the player for consent types. Views are named in
// the "consent" configuration node by type name and made through ReflectionUtility, without
// arguments; the consent service shows one view at a time.

#include <vector>

#include "Consent/ConsentTypes.h"
#include "Platform/Engine/Task.h"

namespace Orvane {

class IConsentView {
  public:
    virtual ~IConsentView() = default;
    // The mask of the types this view can ask for.
    [[nodiscard]] virtual ConsentType SupportedConsentTypes() const = 0;
    // Shows the view for the given current states; the task finishes (continuations on the
    // main thread) with the states the player chose, or an error. Called on the main thread.
    virtual ff::Task<ConsentViewResult> Show(std::vector<ConsentState> consentsStates) = 0;
};

}  // namespace Orvane
