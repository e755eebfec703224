// GIF through giflib, record by record up to the first image, which is all that is decoded: an
// animation gives its first frame. The frame is placed on the file's logical screen, which is
// transparent where the frame does not reach; the transparent index of the frame's graphic
// control block and indices past the colour map are transparent too.
#include "image_decode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelwin::image {

namespace {

struct Source {
    const uint8_t* data;
    size_t size, at;
};

int readSource(GifFileType* gif, GifByteType* buffer, int wanted)
{
    auto* source = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(wanted), source->size - source->at);
    std::memcpy(buffer, source->data + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The rows of a frame in the order an interlaced frame stores them.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

constexpr uint64_t kMaxScreenPerFrame = 4;

Result readFrame(GifFileType* gif, int transparent, const Limits& limits, Image& out)
{
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return Result::Damaged;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
        return Result::Damaged;
    // The frame's own size bounds the decoding work even where it lies off the screen.
    if (static_cast<uint64_t>(frame.Width) * frame.Height > limits.maxPixels)
        return Result::TooLarge;
    uint64_t width = gif->SWidth, height = gif->SHeight;
    const uint64_t reachedWidth = static_cast<uint64_t>(frame.Left) + frame.Width;
    const uint64_t reachedHeight = static_cast<uint64_t>(frame.Top) + frame.Height;
    if (width == 0 || height == 0) {
        width = reachedWidth;
        height = reachedHeight;
    }
    // A large screen of which the frame fills less than a quarter, even counted from the
    // screen's corner, is transparent padding: refused as a picture too large.
    if (width * height > limits.plausiblePixels &&
        width * height / kMaxScreenPerFrame > std::min(width, reachedWidth) * std::min(height, reachedHeight))
        return Result::TooLarge;
    const Result sized = allocate(width, height, limits, out);
    if (sized != Result::Decoded)
        return sized;
    std::vector<GifPixelType> line(frame.Width);
    for (int y : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            return Result::Damaged;
        const uint64_t top = static_cast<uint64_t>(frame.Top) + y;
        if (top >= height)
            continue;
        uint8_t* row = out.row(static_cast<uint32_t>(top));
        for (int x = 0; x < frame.Width && static_cast<uint64_t>(frame.Left) + x < width; ++x) {
            const int index = line[x];
            if (index == transparent || index >= map->ColorCount)
                continue;
            uint8_t* pixel = row + 4 * (static_cast<size_t>(frame.Left) + x);
            pixel[0] = map->Colors[index].Blue;
            pixel[1] = map->Colors[index].Green;
            pixel[2] = map->Colors[index].Red;
            pixel[3] = 255;
        }
    }
    return Result::Decoded;
}

} // namespace

Result decodeGif(const uint8_t* data, size_t size, const Limits& limits, Image& out)
{
    Source source{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, readSource, &error);
    if (gif == nullptr)
        return Result::Damaged;
    GifCloser closer{gif};
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return Result::Damaged;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return readFrame(gif, transparent, limits, out);
        if (type == TERMINATE_RECORD_TYPE)
            return Result::Damaged;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return Result::Damaged;
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
                transparent = (block[1] & 1) != 0 ? block[4] : -1;
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return Result::Damaged;
        }
    }
}

} // namespace kelwin::image
