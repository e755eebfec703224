// Any bytes as a BMP file, straight into our own reader (past the check of its two magic bytes),
// with the same checks on the result as every format.
#include "image_decode.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kelwin::image::Limits limits;
    limits.maxSide = 2048;
    limits.maxPixels = 1 << 20;
    kelwin::image::Image image;
    if (kelwin::image::decodeBmp(data, size, limits, image) == kelwin::image::Result::Decoded &&
        (image.width == 0 || image.height == 0 || image.width > limits.maxSide || image.height > limits.maxSide ||
         image.bgra.size() != static_cast<size_t>(image.width) * image.height * 4))
        abort();
    return 0;
}
