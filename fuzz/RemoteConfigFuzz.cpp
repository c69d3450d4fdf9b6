// remote_config.json stands for what the cloud sends: any bytes must read or be refused.
#include <string>

#include "FuzzSupport.h"
#include "Platform/Android/RemoteConfigStandIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const fuzz::ScratchFile file("remote-config");
    std::string error;
    ff::android::ReadRemoteConfigFile(file.Write(data, size), &error);
    return 0;
}
