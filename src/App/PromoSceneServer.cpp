/*
 * Settles which server the promo scene uses: a configured address wins and yields no handle;
 * otherwise a child server is started and lives as long as the returned pointer.
 */
#include "App/PromoSceneServer.h"

#include "App/HouseAds.h"
#include "App/PromoServerProcess.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

namespace ff::app {

std::shared_ptr<void> StartPromoSceneServer(std::string& url) {
    url = PromoServerUrl();
    if (!url.empty()) return nullptr;
    auto server = std::shared_ptr<PromoServerProcess>(new PromoServerProcess(),
                                                      [](PromoServerProcess* process) {
                                                          process->Stop();
                                                          delete process;
                                                      });
    std::string error;
    // On failure `url` is still the empty string assigned above, which tells the caller there is
    // no server.
    if (!server->Start(Directories::Data() + "/promo_server", error)) {
        Debug::LogError("promo: the test server did not start: " + error);
        return nullptr;
    }
    url = server->Url();
    return server;
}

}  // namespace ff::app
