// WebP through libwebp: a still image is decoded straight into BGRA; an animation through the
// demuxing decoder, which composes the first frame on the canvas. Both hand out straight alpha.
// The canvas size is checked before either decoder allocates anything.
#include "image_decode.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

namespace kelwin::image {

namespace {

struct AnimCloser {
    WebPAnimDecoder* decoder;
    ~AnimCloser() { WebPAnimDecoderDelete(decoder); }
};

Result firstFrame(const uint8_t* data, size_t size, const Limits& limits, Image& out)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return Result::Damaged;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData input{data, size};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&input, &options);
    if (decoder == nullptr)
        return Result::Damaged;
    AnimCloser closer{decoder};
    WebPAnimInfo info;
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetInfo(decoder, &info) || !WebPAnimDecoderGetNext(decoder, &canvas, &timestamp))
        return Result::Damaged;
    const Result sized = allocate(info.canvas_width, info.canvas_height, limits, out);
    if (sized == Result::Decoded)
        std::memcpy(out.bgra.data(), canvas, out.bgra.size());
    return sized;
}

} // namespace

Result decodeWebp(const uint8_t* data, size_t size, const Limits& limits, Image& out)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK || features.width <= 0 || features.height <= 0)
        return Result::Damaged;
    const uint64_t width = static_cast<uint64_t>(features.width), height = static_cast<uint64_t>(features.height);
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        return Result::TooLarge;
    if (features.has_animation)
        return firstFrame(data, size, limits, out);
    const Result sized = allocate(width, height, limits, out);
    if (sized != Result::Decoded)
        return sized;
    if (WebPDecodeBGRAInto(data, size, out.bgra.data(), out.bgra.size(), static_cast<int>(4 * width)) == nullptr)
        return Result::Damaged;
    return Result::Decoded;
}

} // namespace kelwin::image
