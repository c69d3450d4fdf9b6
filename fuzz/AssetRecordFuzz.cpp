// The record beside each cached asset lives on the device's disk, where it can be cut short or
// damaged: any bytes must read or be refused.
#include "Assets/AssetMetadata.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const fuzz::ScratchFile file("asset-record");
    (void)Orvane::Assets::AssetMetadata::Read(file.Write(data, size));
    return 0;
}
