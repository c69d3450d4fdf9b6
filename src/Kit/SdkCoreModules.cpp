/*
 * Holds a fixed list of name and value pairs and finds a value by walking the list from the front.
 */
#include "Kit/SdkCoreModules.h"

namespace kit {

const std::vector<std::pair<std::string, std::string>>& SdkCoreModules::Modules() {
    static const std::vector<std::pair<std::string, std::string>> modules = {
        {"Core", "3.4.0.112/beta"},
        {"Logger", "2.1.3.40/beta"},
        {"Consent", "2.6.1.77/beta"},
        {"CloudBridges", "3.0.2.58/beta"},
        {"Advertisements", "1.8.0.31/beta"},
        {"CrossPromotion", "2.2.0.45/beta"},
        {"QuilloConnector", "1.5.1.19/beta"},
        {"PrivacyPolicySystemPopup", "1.3.0.22/beta"},
        {"Bundle Version", "1.0.0"},
        {"Product Name", "Figure Forge"},
        {"Application Identifier", "com.fenmoor.figureforge"},
    };
    return modules;
}

const std::string& SdkCoreModules::Get(const std::string& name) {
    // Get returns a reference, so the fallback must outlive the call; a static one serves every
    // absent name.
    static const std::string empty;
    for (const auto& [key, value] : Modules())
        if (key == name) return value;
    return empty;
}

}  // namespace kit
