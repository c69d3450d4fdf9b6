/*
 * Saves RGBA images as PNG files and reads them back, as plain pixels or as a texture. PathFor
 * turns a name into a path, and an empty path ends the call. Saving encodes in memory, writes a
 * temporary file and renames it; loading reads the whole file and checks its kind and size before
 * decoding. Nothing is kept between calls, and a failed save, load or delete is logged here and
 * returned as false, nullopt or null.
 */
#include "Platform/Paint/PaintStorage.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Platform/Engine/Debug.h"
#include "Platform/Render/PictureCheck.h"
#include "Platform/Render/Texture.h"
#include "Platform/Storage/Directories.h"

namespace ff {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameLength = 128;
constexpr int kMaxDimension = 8192;             // larger images are not paint we wrote
constexpr uintmax_t kMaxFileBytes = 64u << 20;  // the same, before reading the file

void LogPaintError(std::string_view name, const std::string& what) {
    Debug::LogError("Paint '" + std::string(name) + "': " + what);
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool ReadFile(const std::string& path, std::string_view name, std::vector<uint8_t>& out) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        LogPaintError(name, "no saved paint at " + path);
        return false;
    }
    uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        LogPaintError(name, ec ? "cannot read " + path + ": " + ec.message()
                               : path + " is too large to be saved paint");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and leave its flags alone, so this catches a
    // file that could not be opened. An empty file passes, with `out` empty.
    if (!in && !in.eof()) {
        LogPaintError(name, "cannot read " + path);
        return false;
    }
    return true;
}

}  // namespace

bool PaintStorage::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, valid: as a signed char they would be
    // negative and count as below 0x20.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::string PaintStorage::Folder() {
    return (fs::path(Directories::PersistentData()) / "paint").string();
}

std::string PaintStorage::PathFor(std::string_view name) {
    if (!IsValidName(name)) {
        LogPaintError(name, "not a valid paint name (one file name without '/', '\\' or '..')");
        return {};
    }
    // The extension is appended, not replaced, so "car.v2" becomes "car.v2.png".
    return (fs::path(Folder()) / (std::string(name) + ".png")).string();
}

bool PaintStorage::Save(std::string_view name, const PaintImage& image) {
    std::string path = PathFor(name);
    if (path.empty()) return false;
    // The encoder reads height rows of width * 4 bytes without knowing the vector's length, so the
    // size must match exactly: 2x3 needs 24 bytes. The sign tests come first because a negative
    // value cast to size_t would turn huge.
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxDimension ||
        image.height > kMaxDimension ||
        image.rgba.size() !=
            static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        LogPaintError(name, "image of " + std::to_string(image.width) + "x" +
                                std::to_string(image.height) + " with " +
                                std::to_string(image.rgba.size()) + " bytes cannot be saved");
        return false;
    }
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4)) {
        LogPaintError(name, "PNG encoding failed");
        return false;
    }
    std::error_code ec;
    // The result is not looked at here: without the folder the stream below cannot open, and that
    // is what gets reported.
    fs::create_directories(Folder(), ec);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the test below; left to the
        // destructor, the error would go unseen.
        out.flush();
        if (!out) {
            LogPaintError(name, "cannot write " + temp);
            fs::remove(temp, ec);
            return false;
        }
    }
    // The stream was closed at the end of its block, so a complete file takes the old one's place.
    fs::rename(temp, path, ec);
    if (ec) {
        LogPaintError(name, "cannot replace " + path + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::optional<PaintImage> PaintStorage::Load(std::string_view name, int expectedWidth,
                                             int expectedHeight) {
    std::string path = PathFor(name);
    if (path.empty()) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, name, bytes)) return std::nullopt;
    if (!picture::IsPng(bytes.data(), bytes.size())) {
        LogPaintError(name, path + " is not a PNG image");
        return std::nullopt;
    }
    // Fits an int because ReadFile refuses files over 64 MiB.
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The header first: a wrong size is refused without decoding the whole file.
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
        LogPaintError(name, path + " is not a readable image: " + stbi_failure_reason());
        return std::nullopt;
    }
    // expectedWidth alone switches the exact comparison on; at 0, expectedHeight is ignored and
    // just the upper limit counts. With 256x4 expected, a 256x5 file is refused.
    if (w > kMaxDimension || h > kMaxDimension ||
        (expectedWidth > 0 && (w != expectedWidth || h != expectedHeight))) {
        LogPaintError(name, path + " is " + std::to_string(w) + "x" + std::to_string(h) +
                                (expectedWidth > 0 ? ", expected " + std::to_string(expectedWidth) +
                                                         "x" + std::to_string(expectedHeight)
                                                   : std::string(", too large")));
        return std::nullopt;
    }
    if (std::string problem = picture::CheckBeforeDecoding(bytes.data(), bytes.size());
        !problem.empty()) {
        LogPaintError(name, path + " is " + problem);
        return std::nullopt;
    }
    // The last argument makes stb return four channels whatever the file holds, so the copy below
    // can count on width * height * 4 bytes; `channels` receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!pixels) {
        LogPaintError(name, path + " cannot be decoded: " + stbi_failure_reason());
        return std::nullopt;
    }
    PaintImage image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return image;
}

std::shared_ptr<Texture> PaintStorage::LoadTexture(std::string_view name) {
    auto image = Load(name);
    if (!image) return nullptr;
    auto texture = std::make_shared<Texture>(image->width, image->height);
    std::vector<uint8_t>& pixels = texture->MutablePixels();
    const size_t row = static_cast<size_t>(image->width) * 4;
    for (int y = 0; y < image->height; ++y) {
        // File rows run top to bottom, texture rows bottom to top.
        const uint8_t* src = image->rgba.data() + static_cast<size_t>(y) * row;
        // With height 3, file row 0 lands in texture row 2, row 1 stays and row 2 lands in row 0.
        std::copy(src, src + row,
                  pixels.begin() + static_cast<std::ptrdiff_t>(
                                       static_cast<size_t>(image->height - 1 - y) * row));
    }
    return texture;
}

bool PaintStorage::Exists(std::string_view name) {
    // Tested here as well because PathFor would log an error for what is merely a question.
    if (!IsValidName(name)) return false;
    std::error_code ec;
    return fs::is_regular_file(PathFor(name), ec);
}

bool PaintStorage::Delete(std::string_view name) {
    std::string path = PathFor(name);
    if (path.empty()) return false;
    std::error_code ec;
    // Removing a file that is not there sets no error, so deleting a missing name returns true.
    fs::remove(path, ec);
    if (ec) LogPaintError(name, "cannot delete " + path + ": " + ec.message());
    return !ec;
}

}  // namespace ff
