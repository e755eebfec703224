// Any bytes as an image file of any format, through the same readers as GdipCreateBitmapFromFile.
// A decoded image has its whole pixel block and stays within the limits; a failure leaves nothing.
// The limits are small here, so that a file claiming a large size costs the fuzzer little time.
#include "image_decode.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kelwin::image::Limits limits;
    limits.maxSide = 2048;
    limits.maxPixels = 1 << 20;
    kelwin::image::Image image;
    const kelwin::image::Result result = kelwin::image::decode(data, size, limits, image);
    if (result == kelwin::image::Result::Decoded) {
        if (image.width == 0 || image.height == 0 || image.width > limits.maxSide || image.height > limits.maxSide ||
            static_cast<uint64_t>(image.width) * image.height > limits.maxPixels ||
            image.bgra.size() != static_cast<size_t>(image.width) * image.height * 4)
            abort();
    } else if (image.width != 0 || image.height != 0 || !image.bgra.empty()) {
        abort();
    }
    return 0;
}
