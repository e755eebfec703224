// Picks the reader of an image by its leading bytes.
#include "image_decode.h"

#include <cstring>
#include <new>

namespace kelwin::image {

namespace {

// The size test runs first, so input too short for the signature never reaches memcmp; WEBP at
// offset 8 needs 12 bytes.
bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t length, size_t at = 0)
{
    return size >= at + length && std::memcmp(data + at, magic, length) == 0;
}

} // namespace

Result allocate(uint64_t width, uint64_t height, const Limits& limits, Image& out)
{
    if (width == 0 || height == 0 || width > limits.maxSide || height > limits.maxSide ||
        width * height > limits.maxPixels)
        return Result::TooLarge;
    // The division rounds down: past plausiblePixels, with 100 pixels per byte and a 50-byte file,
    // 4,999 pixels pass and 5,000 are refused.
    if (width * height > limits.plausiblePixels && width * height / limits.pixelsPerByte >= limits.inputBytes)
        return Result::TooLarge;
    try {
        out.bgra.assign(width * height * 4, 0);
    } catch (const std::bad_alloc&) {
        out = Image{};
        return Result::NoMemory;
    }
    out.width = static_cast<uint32_t>(width);
    out.height = static_cast<uint32_t>(height);
    return Result::Decoded;
}

Result decode(const uint8_t* data, size_t size, const Limits& given, Image& out)
{
    Limits limits = given;
    // Replaces whatever the caller put in inputBytes, since allocate() weighs the claimed pixels
    // against the real file size.
    limits.inputBytes = size;
    out = Image{};
    Result result = Result::Unknown;
    // Lengths are passed explicitly because the TIFF signatures contain a zero byte, which would
    // end a string comparison early.
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8))
        result = decodePng(data, size, limits, out);
    else if (startsWith(data, size, "\xff\xd8\xff", 3))
        result = decodeJpeg(data, size, limits, out);
    else if (startsWith(data, size, "GIF87a", 6) || startsWith(data, size, "GIF89a", 6))
        result = decodeGif(data, size, limits, out);
    else if (startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4))
        result = decodeTiff(data, size, limits, out);
    else if (startsWith(data, size, "RIFF", 4) && startsWith(data, size, "WEBP", 4, 8))
        result = decodeWebp(data, size, limits, out);
    else if (startsWith(data, size, "BM", 2))
        result = decodeBmp(data, size, limits, out);
    // A reader can fail after allocate() has filled in the size and some rows, so the partial
    // image is dropped here.
    if (result != Result::Decoded)
        out = Image{};
    return result;
}

} // namespace kelwin::image
