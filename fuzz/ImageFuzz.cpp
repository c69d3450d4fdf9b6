// Pictures come from downloads (remote asset textures) and from the data folder (saved paint,
// which a crash or the player can damage): any bytes must decode or be refused, and a picture
// that decodes must hold every pixel its size promises. The first byte picks the reader.
#include <filesystem>
#include <string>
#include <system_error>

#include "Assets/TextureLoader.h"
#include "FuzzSupport.h"
#include "Platform/Paint/PaintStorage.h"
#include "Platform/Storage/Directories.h"

namespace {

void LoadTexture(std::string_view bytes) {
    auto result = Orvane::Assets::TextureLoader::LoadMemory(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "remote.png");
    if (!result.texture) {
        if (result.error.empty()) __builtin_trap();
        return;
    }
    const ff::Texture& texture = *result.texture;
    const Orvane::Assets::TextureLimits limits;
    if (texture.width() <= 0 || texture.height() <= 0 || texture.width() > limits.maxSide ||
        texture.height() > limits.maxSide ||
        texture.pixels().size() != static_cast<size_t>(texture.width()) * texture.height() * 4) {
        __builtin_trap();
    }
}

void LoadPaint(std::string_view bytes) {
    static const fuzz::ScratchFolder data("paint");
    static const std::string path = [&] {
        ff::Directories::Configure(data.path().string());
        std::error_code ignored;
        std::filesystem::create_directories(ff::PaintStorage::Folder(), ignored);
        return ff::PaintStorage::PathFor("part");
    }();
    fuzz::WriteFile(path, bytes);
    auto image = ff::PaintStorage::Load("part");
    if (!image) return;
    if (image->width <= 0 || image->height <= 0 ||
        image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    if (size == 0) return 0;
    const std::string_view bytes = fuzz::Text(data + 1, size - 1);
    if (data[0] & 1)
        LoadPaint(bytes);
    else
        LoadTexture(bytes);
    return 0;
}
