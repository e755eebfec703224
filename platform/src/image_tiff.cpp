// TIFF through libtiff's RGBA reader, which reads every photometric kind, bit depth and
// compression it knows; the first page is decoded. The reader hands out premultiplied alpha
// (it multiplies unassociated alpha itself), which is divided out here for GDI+'s straight
// alpha. libtiff's messages are kept off standard error.
#include "image_decode.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kelwin::image {

namespace {

struct Source {
    const uint8_t* data;
    toff_t size, at;
};

tmsize_t readSource(thandle_t handle, void* buffer, tmsize_t wanted)
{
    auto* source = static_cast<Source*>(handle);
    if (wanted <= 0 || source->at >= source->size)
        return 0;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(wanted), source->size - source->at);
    std::memcpy(buffer, source->data + source->at, n);
    source->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeSource(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekSource(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<Source*>(handle);
    const toff_t base = whence == SEEK_CUR ? source->at : whence == SEEK_END ? source->size : 0;
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    source->at = base + offset;
    return source->at;
}

int closeSource(thandle_t) { return 0; }
toff_t sizeSource(thandle_t handle) { return static_cast<Source*>(handle)->size; }

int mapSource(thandle_t handle, void** base, toff_t* size)
{
    auto* source = static_cast<Source*>(handle);
    *base = const_cast<uint8_t*>(source->data);
    *size = source->size;
    return 1;
}

void unmapSource(thandle_t, void*, toff_t) {}

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    TIFF* tiff;
    ~TiffCloser() { TIFFClose(tiff); }
};

// Reorders libtiff's R, G, B, A bytes to B, G, R, A and undoes the premultiplication.
void toStraightBgra(Image& image)
{
    uint8_t* p = image.bgra.data();
    for (size_t i = 0, n = image.bgra.size() / 4; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        unsigned r = p[0], g = p[1], b = p[2];
        if (a == 0) {
            r = g = b = 0;
        } else if (a < 255) {
            r = std::min(255u, (r * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            b = std::min(255u, (b * 255 + a / 2) / a);
        }
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
    }
}

} // namespace

Result decodeTiff(const uint8_t* data, size_t size, const Limits& limits, Image& out)
{
    Source source{data, size, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return Result::NoMemory;
    // One strip or tile buffer may not be larger than the pixels of the largest image allowed.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(limits.maxPixels * 4 + (1 << 20)));
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFF* tiff = TIFFClientOpenExt("image", "r", &source, readSource, writeSource, seekSource, closeSource,
                                   sizeSource, mapSource, unmapSource, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr)
        return Result::Damaged;
    TiffCloser closer{tiff};
    uint32_t width = 0, height = 0;
    char message[1024];
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFRGBAImageOK(tiff, message))
        return Result::Damaged;
    const Result sized = allocate(width, height, limits, out);
    if (sized != Result::Decoded)
        return sized;
    if (!TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(out.bgra.data()),
                                   ORIENTATION_TOPLEFT, 1))
        return Result::Damaged;
    toStraightBgra(out);
    return Result::Decoded;
}

} // namespace kelwin::image
