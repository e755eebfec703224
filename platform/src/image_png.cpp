// PNG through libpng's simplified reader, which expands palettes, grey, transparency chunks and
// 16-bit samples into 8-bit BGRA with straight alpha.
#include "image_decode.h"

#include <png.h>

#include <cstring>

namespace kelwin::image {

Result decodePng(const uint8_t* data, size_t size, const Limits& limits, Image& out)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return Result::Damaged;
    const Result sized = allocate(png.width, png.height, limits, out);
    if (sized != Result::Decoded) {
        png_image_free(&png);
        return sized;
    }
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png, nullptr, out.bgra.data(), static_cast<png_int_32>(4 * out.width), nullptr))
        return Result::Damaged;
    return Result::Decoded;
}

} // namespace kelwin::image
