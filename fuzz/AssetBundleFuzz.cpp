// Bundles are downloaded: any bytes must open and read or be refused, and the entries of a
// bundle that reads whole must load.
#include <string>

#include "Assets/AssetBundle.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const fuzz::ScratchFile file("asset-bundle");
    std::string error;
    auto bundle = Orvane::Assets::AssetBundle::OpenIndex(file.Write(data, size), error);
    if (!bundle) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    while (!bundle->IsFullyRead()) {
        if (!bundle->ReadSome(4096, error)) return 0;
    }
    for (const std::string& name : bundle->GetAllAssetNames()) {
        if (name.empty() || name[0] == '/' ||
            ("/" + name + "/").find("/../") != std::string::npos) {
            __builtin_trap();
        }
        if (!bundle->LoadAsset(name)) __builtin_trap();
    }
    return 0;
}
