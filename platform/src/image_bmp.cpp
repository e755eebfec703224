// BMP, read here: no maintained Debian library reads it on its own without a toolkit around it,
// and the format is small. Read are the core (OS/2 1.x) header and the info header with its
// later versions (V2 to V5); 1, 4 and 8 bits per pixel through the palette, 16 and 32 bits with
// the default channel layout or with bit fields, and 24 bits. Rows stand bottom-up unless the
// height is negative. As on Windows, 32-bit pixels carry alpha only where the header gives an
// alpha mask; without one they are opaque. Run-length compressed 8- and 4-bit bitmaps are read
// too; pixels their runs skip stay transparent. Embedded JPEG or PNG bitmaps are not read (a
// damaged file here).
#include "image_decode.h"

#include <algorithm>
#include <cstring>

namespace kelwin::image {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0;
    uint32_t max = 0;
    explicit Channel(uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        max = mask >> shift;
    }
    uint8_t operator()(uint32_t pixel, uint8_t absent = 0) const
    {
        if (mask == 0)
            return absent;
        return static_cast<uint8_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

struct Header {
    int64_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = kRgb, colorsUsed = 0;
    size_t paletteAt = 0, paletteEntry = 4;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
};

bool readHeader(const uint8_t* data, size_t size, Header& h)
{
    if (size < 14 + 12)
        return false;
    const uint8_t* info = data + 14;
    const uint32_t infoSize = le32(info);
    if (infoSize == 12) {
        h.width = le16(info + 4);
        h.height = le16(info + 6);
        if (le16(info + 8) != 1)
            return false;
        h.bitCount = le16(info + 10);
        h.paletteAt = 14 + 12;
        h.paletteEntry = 3;
        return true;
    }
    if ((infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) ||
        size < 14 + static_cast<size_t>(infoSize))
        return false;
    h.width = static_cast<int32_t>(le32(info + 4));
    h.height = static_cast<int32_t>(le32(info + 8));
    if (le16(info + 12) != 1)
        return false;
    h.bitCount = le16(info + 14);
    h.compression = le32(info + 16);
    h.colorsUsed = le32(info + 32);
    h.paletteAt = 14 + infoSize;
    // Masks follow a 40-byte header; later versions carry them inside.
    const uint8_t* masks = info + 40;
    size_t maskCount = infoSize >= 56 ? 4 : infoSize >= 52 ? 3 : 0;
    if (infoSize == 40 && (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
        maskCount = h.compression == kAlphaBitFields ? 4 : 3;
        if (size < h.paletteAt + 4 * maskCount)
            return false;
        h.paletteAt += 4 * maskCount;
    }
    for (size_t i = 0; i < maskCount; ++i)
        h.masks[i] = le32(masks + 4 * i);
    return true;
}

// Colour table entries: B, G, R (and a reserved byte after the core header's).
struct Palette {
    const uint8_t* entries;
    uint32_t count;
    size_t entrySize;
    void put(uint8_t* pixel, unsigned index) const
    {
        if (index < count)
            std::memcpy(pixel, entries + index * entrySize, 3);
        // An index past the palette stays black, as GDI draws it.
        pixel[3] = 255;
    }
};

// The runs of an RLE8 or RLE4 bitmap, bottom row first; pixels past the right edge are dropped.
// The data must reach its end-of-bitmap mark (or fill the last row), as a cut file does not.
Result decodeRuns(const uint8_t* in, size_t size, unsigned bits, const Palette& palette, Image& out)
{
    const int64_t width = out.width, height = out.height;
    int64_t x = 0, y = 0;
    size_t at = 0;
    auto nibble = [bits](const uint8_t* bytes, unsigned i) -> unsigned {
        return bits == 8 ? bytes[i] : i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 15;
    };
    while (at + 2 <= size && y < height) {
        const unsigned count = in[at], value = in[at + 1];
        at += 2;
        if (count > 0) {
            // RLE4 runs alternate the two nibbles of their byte.
            for (unsigned i = 0; i < count && x < width; ++i, ++x)
                palette.put(out.row(static_cast<uint32_t>(height - 1 - y)) + 4 * x,
                            bits == 8 ? value : i % 2 == 0 ? value >> 4 : value & 15);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return Result::Decoded;
        } else if (value == 2) {
            if (at + 2 > size)
                return Result::Damaged;
            x += in[at];
            y += in[at + 1];
            at += 2;
        } else {
            const size_t bytes = bits == 8 ? value : (value + 1) / 2;
            if (at + bytes > size)
                return Result::Damaged;
            for (unsigned i = 0; i < value && x < width; ++i, ++x)
                palette.put(out.row(static_cast<uint32_t>(height - 1 - y)) + 4 * x, nibble(in + at, i));
            at += std::min((bytes + 1) & ~static_cast<size_t>(1), size - at);
        }
    }
    return y >= height ? Result::Decoded : Result::Damaged;
}

} // namespace

Result decodeBmp(const uint8_t* data, size_t size, const Limits& limits, Image& out)
{
    Header h;
    if (!readHeader(data, size, h) || h.width <= 0 || h.height == 0)
        return Result::Damaged;
    const bool topDown = h.height < 0;
    const int64_t height = topDown ? -h.height : h.height;
    const uint32_t bits = h.bitCount;
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    const bool runs = (bits == 8 && h.compression == kRle8) || (bits == 4 && h.compression == kRle4);
    if (runs && topDown)
        return Result::Damaged; // run-length bitmaps are bottom-up only
    if (bits <= 8 ? (bits != 1 && bits != 4 && bits != 8) || (h.compression != kRgb && !runs)
                  : bits == 24 ? h.compression != kRgb
                               : (bits != 16 && bits != 32) || (h.compression != kRgb && !fields))
        return Result::Damaged;
    if (!fields) {
        // The layouts without masks; their alpha is never read.
        const uint32_t rgb16[4] = {0x7C00, 0x03E0, 0x001F, 0}, rgb32[4] = {0xFF0000, 0xFF00, 0xFF, 0};
        std::memcpy(h.masks, bits == 16 ? rgb16 : rgb32, sizeof h.masks);
    }

    const uint8_t* palette = data + h.paletteAt;
    uint32_t colors = 0;
    if (bits <= 8) {
        colors = h.colorsUsed == 0 || h.colorsUsed > (1u << bits) ? 1u << bits : h.colorsUsed;
        if (h.paletteAt + static_cast<uint64_t>(colors) * h.paletteEntry > size)
            return Result::Damaged;
    }
    const uint64_t stride = (static_cast<uint64_t>(h.width) * bits + 31) / 32 * 4;
    const uint32_t offBits = le32(data + 10);
    if (static_cast<uint64_t>(h.width) > limits.maxSide || static_cast<uint64_t>(height) > limits.maxSide)
        return Result::TooLarge;
    if (offBits > size || (!runs && stride * height > size - offBits))
        return Result::Damaged;
    const Result sized = allocate(h.width, height, limits, out);
    if (sized != Result::Decoded)
        return sized;
    const Palette colours{palette, colors, h.paletteEntry};
    if (runs)
        return decodeRuns(data + offBits, size - offBits, bits, colours, out);

    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* in = data + offBits + r * stride;
        uint8_t* pixel = out.row(static_cast<uint32_t>(topDown ? r : height - 1 - r));
        for (int64_t x = 0; x < h.width; ++x, pixel += 4) {
            if (bits <= 8) {
                const unsigned bit = static_cast<unsigned>(x * bits);
                colours.put(pixel, (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
            } else if (bits == 24) {
                std::memcpy(pixel, in + 3 * x, 3);
                pixel[3] = 255;
            } else {
                const uint32_t value = bits == 16 ? le16(in + 2 * x) : le32(in + 4 * x);
                pixel[0] = blue(value);
                pixel[1] = green(value);
                pixel[2] = red(value);
                pixel[3] = alpha(value, 255);
            }
        }
    }
    return Result::Decoded;
}

} // namespace kelwin::image
