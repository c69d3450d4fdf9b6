#include "App/PromoSceneServer.h"

#include "App/HouseAds.h"
#include "Platform/Engine/Debug.h"

namespace ff::app {

// A page cannot run a server of its own: the test server is a program beside it.
std::shared_ptr<void> StartPromoSceneServer(std::string& url) {
    url = PromoServerUrl();
    if (url.empty())
        Debug::LogError("promo: no server; give one in the page's address (?promo=URL)");
    return nullptr;
}

}  // namespace ff::app
