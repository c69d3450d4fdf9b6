#pragma once
// Build data: the kit's version and the framework modules in this build, copied into crash
// reports and sent with the attribution data.

#include <string>
#include <utility>
#include <vector>

namespace kit {

struct VelkitVersion {
    static constexpr const char* Version = "1.37.1";
};

class SdkCoreModules {
  public:
    // In insertion order: module name to "major.minor.patch.build/channel", then the
    // application entries.
    static const std::vector<std::pair<std::string, std::string>>& Modules();
    // The entry's value, or "" when absent.
    static const std::string& Get(const std::string& name);
};

}  // namespace kit
