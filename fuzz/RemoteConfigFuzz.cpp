// remote_config.json stands for what the cloud sends: any bytes must read or be refused.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Platform/Android/RemoteConfigStandIn.h"
#include "Platform/Engine/Debug.h"

namespace {

std::string ScratchFile() {
    static const std::string path = [] {
        ff::Debug::SetStandardErrorEnabled(false);
        auto name = "ff-fuzz-remote-config-" + std::to_string(getpid()) + ".json";
        return (std::filesystem::temp_directory_path() / name).string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::string error;
    ff::android::ReadRemoteConfigFile(path, &error);
    return 0;
}
