#pragma once
// The house-ad (cross-promotion) service as the program starts it: registered with the other
// framework services and configured from framework_config.json, whose server address is https.
// `--promo-server URL` points it at another server; plain http is then allowed for a loopback
// address only, for local testing. Without a reachable server the service simply has no ads,
// and the kit's mechanisms serve mediated ones.

#include <string>

namespace ff::app {

// The server named on the command line; empty: the configured one. Set before the program
// starts.
void SetPromoServerUrl(std::string url);
[[nodiscard]] const std::string& PromoServerUrl();

// Writes the cross-promotion nodes for the server at `url` ("http://127.0.0.1:8480/").
void PointHouseAdsAt(const std::string& url);

// Registers the service and the types it names; once the core starts, the service asks the
// server for its queue. Call before the core starts.
void RegisterHouseAds();

}  // namespace ff::app
