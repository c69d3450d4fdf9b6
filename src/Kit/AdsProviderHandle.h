#pragma once
// The ads provider as the facade and the mechanisms hold it: a component of the facade's
// object tree, seen through its interface. Empty once the provider's object is destroyed, so
// no holder reads a provider that is gone. Main thread only.

#include <concepts>

#include "Kit/IAdsProvider.h"
#include "Platform/Engine/Engine.h"

namespace kit {

class AdsProviderHandle {
  public:
    AdsProviderHandle() = default;
    template <class P>
    requires std::derived_from<P, ff::Component> && std::derived_from<P, IAdsProvider>
    AdsProviderHandle(P* provider) : component_(provider), provider_(provider) {}

    [[nodiscard]] IAdsProvider* Get() const { return component_.IsValid() ? provider_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    IAdsProvider* operator->() const { return Get(); }

  private:
    ff::Handle<ff::Component> component_;
    IAdsProvider* provider_ = nullptr;  // read only while component_ is valid
};

}  // namespace kit
