// Image files decoded from memory into GDI+'s 32bppARGB layout: B, G, R, A bytes, straight
// alpha, top row first, rows of 4 x width bytes.
//
// Each format has its reader; decode() picks one by the leading bytes. The readers check the
// size an image claims against the limits before they allocate its pixels, so a small damaged
// file never costs more memory than the limits allow. Nothing here touches files or GL, so the
// fuzz target links these units alone.
#pragma once

#include "kelwin/gdiplus_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelwin::image {

struct Limits {
    uint64_t maxSide = KEL_IMAGE_MAX_SIDE;
    uint64_t maxPixels = KEL_IMAGE_MAX_PIXELS;
    // Above plausiblePixels, an image may have at most pixelsPerByte pixels for each byte of
    // its file (inputBytes, which decode() sets).
    uint64_t plausiblePixels = KEL_IMAGE_PLAUSIBLE_PIXELS;
    uint64_t pixelsPerByte = KEL_IMAGE_PIXELS_PER_BYTE;
    uint64_t inputBytes = 0;
};

enum class Result { Decoded, Unknown, Damaged, TooLarge, NoMemory };

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgra;
    uint8_t* row(uint32_t y) { return bgra.data() + static_cast<size_t>(y) * width * 4; }
};

// On any result but Decoded, `out` is left empty (0 x 0, no pixels).
Result decode(const uint8_t* data, size_t size, const Limits& limits, Image& out);

// For the readers: checks the size against the limits and gives `out` zeroed (transparent black)
// pixels of that size.
Result allocate(uint64_t width, uint64_t height, const Limits& limits, Image& out);

Result decodePng(const uint8_t* data, size_t size, const Limits& limits, Image& out);
Result decodeJpeg(const uint8_t* data, size_t size, const Limits& limits, Image& out);
Result decodeGif(const uint8_t* data, size_t size, const Limits& limits, Image& out);
Result decodeTiff(const uint8_t* data, size_t size, const Limits& limits, Image& out);
Result decodeWebp(const uint8_t* data, size_t size, const Limits& limits, Image& out);
Result decodeBmp(const uint8_t* data, size_t size, const Limits& limits, Image& out);

} // namespace kelwin::image
