#pragma once
// Registers the privacy services with the framework core, in the order they must start:
// localization and application metadata (the popup reads them), then consent, then the
// advertising identifier; and the type names the "consent" node uses. Call
// SystemLocaleProvider::Initialize() before the core starts them. Safe to call again.

namespace Orvane::PrivacyServices {

void Register();

}  // namespace Orvane::PrivacyServices
