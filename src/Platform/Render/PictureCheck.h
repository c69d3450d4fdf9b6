#pragma once
// Checks a picture from outside (a download, a file in the data folder) before the image decoder
// sees it. The decoder trusts its input further than it should: it reads PNM and other formats
// too (and crashed on a 16-bit PNM), and on a PNG with damaged pixel data it asked for 2 GB,
// depending on memory it had not written. Only PNG and JPEG reach it, and a PNG only when its
// compressed pixel data is one whole stream within the file that holds no more than its size
// needs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ff::picture {

bool IsPng(const uint8_t* data, size_t size);
bool IsJpeg(const uint8_t* data, size_t size);

// Empty when the bytes may go to the decoder, else what is wrong with them. Decompresses a PNG's
// pixel data once without keeping it, so call it after the size from the header was checked.
std::string CheckBeforeDecoding(const uint8_t* data, size_t size);

}  // namespace ff::picture
