#pragma once
// Saved paint on disk: PNG images by name in the "paint" folder of the persistent data
// folder (<persistent>/paint/<name>.png).
//
// A name is one file name: not empty, at most 128 bytes, no "/" or "\", no "..", no control
// characters, not starting with "."; other names are refused (logged) so that nothing is
// read or written outside the folder. Writes go to a temporary file that then replaces the
// old one, so a crash leaves either the old or the new image, never half of one.
// Any thread, with one writer per name at a time (a save writes "<name>.png.tmp" first).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

class Texture;

// 8-bit RGBA pixels, row 0 at the top (file order).
struct PaintImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
};

class PaintStorage {
  public:
    static bool IsValidName(std::string_view name);
    // The file for `name`, or "" (logged) for an invalid name.
    static std::string PathFor(std::string_view name);
    static std::string Folder();

    // False (logged with the reason) when the name is bad or the file cannot be written.
    static bool Save(std::string_view name, const PaintImage& image);
    // Nothing (logged with the reason) when the name is bad, the file is missing or is no PNG
    // (another picture format counts as damage: saved paint is only ever written as PNG).
    // With `expectedWidth`/`expectedHeight` above 0 an image of another size is refused
    // before it is decoded.
    static std::optional<PaintImage> Load(std::string_view name, int expectedWidth = 0,
                                          int expectedHeight = 0);
    // The saved image as a texture (rows bottom to top, as textures hold them); null on failure.
    static std::shared_ptr<Texture> LoadTexture(std::string_view name);

    static bool Exists(std::string_view name);
    static bool Delete(std::string_view name);  // true when nothing is left under the name
};

}  // namespace ff
