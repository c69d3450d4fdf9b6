// A house ad's creative is downloaded from the cross-promotion server: a picture, or a page
// whose first <img> names one (a data: URI or a file beside the page). Any bytes must show or
// be refused, and a picture that shows must have pixels to size the ad by. The first byte picks
// a page or a picture; beside the page lies one fixed picture, "beside.png".
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "Platform/Android/WebViewAdStandIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const fuzz::ScratchFolder folder("house-ad");
    // Pages in a folder of their own, so that what a page finds beside it never depends on the
    // pictures of earlier inputs.
    static const std::string page = [] {
        std::filesystem::create_directory(folder.path() / "page");
        static const uint8_t kPicture[] = {
            0x89, 'P',  'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0,    0,    13,   'I',  'H',
            'D',  'R',  0,    0,    0,    1,    0,    0,    0,    1,    8,    2,    0,    0,
            0,    0x90, 0x77, 0x53, 0xde, 0,    0,    0,    12,   'I',  'D',  'A',  'T',  0x08,
            0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
            0xb0, 0,    0,    0,    0,    'I',  'E',  'N',  'D',  0xae, 0x42, 0x60, 0x82};
        fuzz::WriteFile(folder.path() / "page" / "beside.png",
                        fuzz::Text(kPicture, sizeof kPicture));
        return (folder.path() / "page" / "creative.html").string();
    }();
    static const std::string picture = (folder.path() / "creative.png").string();
    if (size == 0) return 0;
    const std::string& path = data[0] & 1 ? page : picture;
    fuzz::WriteFile(path, fuzz::Text(data + 1, size - 1));
    auto texture = ff::android::LoadCreativePicture(path);
    if (!texture) return 0;
    if (texture->width() <= 0 || texture->height() <= 0 ||
        texture->pixels().size() != static_cast<size_t>(texture->width()) * texture->height() * 4) {
        __builtin_trap();
    }
    return 0;
}
