#pragma once
// The house-ad server the promo scene shows ads from: the one `--promo-server URL` (or the
// page's address) names, else, on the desktop, a test server the scene starts for itself.

#include <memory>
#include <string>

namespace ff::app {

// Fills `url` with the server's address, or leaves it empty (logged) when there is none. The
// result keeps a server the scene started running until it is dropped; it is empty when the
// address names a server of someone else's.
[[nodiscard]] std::shared_ptr<void> StartPromoSceneServer(std::string& url);

}  // namespace ff::app
