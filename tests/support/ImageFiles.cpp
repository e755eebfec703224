/*
 * Encodes small in-memory pictures into PNG, JPEG, GIF, TIFF, WebP and BMP files. The first five
 * go through their format libraries, while BMP files are assembled byte by byte in a vector and
 * then written in one go. Indexed formats first collect a picture's distinct colours and then
 * store each pixel as its position in that list, so both steps must use the same palette. For GIF
 * and WebP, a second picture of width 0 means that there is only one frame.
 */
#include "ImageFiles.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// The byte order matches what the PNG and WebP writers below declare for their input, four bytes a
// pixel without row padding.
std::vector<uint8_t> Picture::bgra() const
{
    std::vector<uint8_t> out;
    out.reserve(pixels.size() * 4);
    for (const PicturePixel& p : pixels)
        out.insert(out.end(), {p.b, p.g, p.r, p.a});
    return out;
}

namespace {

// The distinct colours of a picture, in order of first use (at most 256 are kept).
std::vector<PicturePixel> paletteOf(const Picture& picture)
{
    std::vector<PicturePixel> colours;
    for (const PicturePixel& p : picture.pixels)
        if (std::find(colours.begin(), colours.end(), p) == colours.end() && colours.size() < 256)
            colours.push_back(p);
    return colours;
}

// The colour has to be in the palette. A miss gives the palette's size cut to a byte, so with 256
// entries it would come out as index 0.
uint8_t indexOf(const std::vector<PicturePixel>& palette, const PicturePixel& p)
{
    return static_cast<uint8_t>(std::find(palette.begin(), palette.end(), p) - palette.begin());
}

void put16(std::vector<uint8_t>& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
// Low byte first, as BMP fields are stored: 54 becomes 54, 0, 0, 0. A negative value cast to
// unsigned keeps its two's complement bytes.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

} // namespace

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writePng(const std::string& path, const Picture& picture, PngKind kind)
{
    png_image png;
    // The simplified API expects a cleared structure with its version set before any other use;
    // the opaque pointer in particular must be null.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(picture.width);
    png.height = static_cast<png_uint_32>(picture.height);
    // These buffers live outside the switch because data points into one of them and is read only
    // after it.
    std::vector<uint8_t> buffer;
    std::vector<uint16_t> wide;
    std::vector<uint8_t> colourMap;
    const void* data = nullptr;
    switch (kind) {
    case PngKind::Rgba8:
        png.format = PNG_FORMAT_BGRA;
        buffer = picture.bgra();
        data = buffer.data();
        break;
    case PngKind::Rgba16:
        // The simplified writer takes 16-bit samples as linear light with premultiplied alpha;
        // samples of 0 and full scale mean the same in every encoding.
        png.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
        // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0 and 255 becomes
        // 65535.
        for (const PicturePixel& p : picture.pixels)
            wide.insert(wide.end(), {uint16_t(p.r * 257), uint16_t(p.g * 257), uint16_t(p.b * 257), uint16_t(p.a * 257)});
        data = wide.data();
        break;
    case PngKind::Grey:
        // Only the red channel is stored, so the picture should already be grey if nothing is to
        // be lost.
        png.format = PNG_FORMAT_GRAY;
        for (const PicturePixel& p : picture.pixels)
            buffer.push_back(p.r);
        data = buffer.data();
        break;
    case PngKind::Palette: {
        png.format = PNG_FORMAT_RGBA_COLORMAP;
        const std::vector<PicturePixel> palette = paletteOf(picture);
        for (const PicturePixel& p : palette)
            colourMap.insert(colourMap.end(), {p.r, p.g, p.b, p.a});
        // The entry count must match the colour map built above, since the library reads that many
        // RGBA entries from it.
        png.colormap_entries = static_cast<png_uint_32>(palette.size());
        for (const PicturePixel& p : picture.pixels)
            buffer.push_back(indexOf(palette, p));
        data = buffer.data();
        break;
    }
    }
    // The first 0 keeps 16-bit samples from being reduced to 8 bits; the second, the row stride,
    // means tightly packed rows.
    return png_image_write_to_file(&png, path.c_str(), 0, data, 0, colourMap.empty() ? nullptr : colourMap.data()) != 0;
}

bool writeJpeg(const std::string& path, const Picture& picture, JpegKind kind, int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The standard error handler ends the process on a fatal libjpeg error, which is why the calls
    // below have no results to check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    // The component count and colour space must agree and be set before jpeg_set_defaults, which
    // derives the file's own colour space from them. The quality follows because the defaults
    // would overwrite it.
    info.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Cmyk ? 4 : 3;
    info.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Four bytes a pixel fit the widest case, CMYK; grey and RGB rows fill only the front of the
    // buffer.
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 4);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* out = row.data();
        for (int x = 0; x < picture.width; ++x) {
            const PicturePixel& p = picture.at(x, y);
            if (kind == JpegKind::Grey) {
                *out++ = p.r;
            } else if (kind == JpegKind::Cmyk) {
                // Inverted CMYK, as the Adobe marker that libjpeg writes announces: for colours
                // of full channels, C = R, M = G, Y = B and K = 255 give the colour back.
                out = std::copy_n(std::initializer_list<uint8_t>{p.r, p.g, p.b, 255}.begin(), 4, out);
            } else {
                out = std::copy_n(std::initializer_list<uint8_t>{p.r, p.g, p.b}.begin(), 3, out);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered output may reach the disk only here, so a failed close counts as a failed write.
    return std::fclose(file) == 0;
}

bool writeGif(const std::string& path, const Picture& picture, bool interlaced, const Picture& second)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr)
        return false;
    // Selects GIF89a, the version that defines the graphics control extension written before each
    // frame.
    EGifSetGifVersion(gif, true);
    std::vector<PicturePixel> palette = paletteOf(picture);
    // Both frames share one global colour table, so their distinct colours together have to fit
    // into 256 entries.
    for (const PicturePixel& p : paletteOf(second))
        if (std::find(palette.begin(), palette.end(), p) == palette.end())
            palette.push_back(p);
    GifColorType colours[256] = {};
    int transparent = -1;
    for (size_t i = 0; i < palette.size() && i < 256; ++i) {
        colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
        // GIF allows one transparent index per frame, so the first fully transparent colour takes
        // it. Partial alpha is not kept.
        if (palette[i].a == 0 && transparent < 0)
            transparent = static_cast<int>(i);
    }
    // The table is always made with 256 entries, as giflib accepts only powers of two; unused ones
    // stay black. The screen descriptor call takes its own copy, so the map can be freed before
    // the file is closed.
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map) == GIF_OK;
    for (const Picture* frame : {&picture, &second}) {
        if (frame->width == 0)
            continue;
        // The bytes are the transparency flag, the delay in hundredths of a second with its low
        // byte first (10 is 0.1 s), and the transparent index. The extension applies to the next
        // image only, hence one for each frame.
        const GifByteType control[4] = {GifByteType(transparent >= 0 ? 1 : 0), 10, 0,
                                        GifByteType(transparent >= 0 ? transparent : 0)};
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
        ok = ok && EGifPutImageDesc(gif, 0, 0, frame->width, frame->height, interlaced, nullptr) == GIF_OK;
        std::vector<int> order;
        if (interlaced) {
            // giflib stores lines in the order they are handed over, so the four interlace passes
            // are laid out here. For a height of 10 the order is 0, 8, then 4, then 2, 6, then 1,
            // 3, 5, 7, 9.
            const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < frame->height; y += steps[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < frame->height; ++y)
                order.push_back(y);
        }
        std::vector<GifPixelType> line(static_cast<size_t>(frame->width));
        for (int y : order) {
            for (int x = 0; x < frame->width; ++x)
                line[static_cast<size_t>(x)] = indexOf(palette, frame->at(x, y));
            ok = ok && EGifPutLine(gif, line.data(), frame->width) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    // The close stands before ok in the condition so that the file is closed even after an earlier
    // step failed.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool writeTiff(const std::string& path, const Picture& picture, bool alpha)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        return false;
    const uint16_t samples = alpha ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(picture.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(picture.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // One strip holds the whole image.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(picture.height));
    if (alpha) {
        // Unassociated alpha tells readers that the colours are not premultiplied, which is how
        // the pixels are copied below.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    bool ok = true;
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * samples);
    for (int y = 0; y < picture.height && ok; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const PicturePixel& p = picture.at(x, y);
            const uint8_t values[4] = {p.r, p.g, p.b, p.a};
            // Copies the first 3 or 4 values, so alpha falls away when the file has no alpha
            // sample.
            std::memcpy(row.data() + static_cast<size_t>(x) * samples, values, samples);
        }
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

bool writeWebp(const std::string& path, const Picture& picture, const Picture& second)
{
    if (second.width == 0) {
        const std::vector<uint8_t> bgra = picture.bgra();
        uint8_t* encoded = nullptr;
        const size_t size = WebPEncodeLosslessBGRA(bgra.data(), picture.width, picture.height, 4 * picture.width, &encoded);
        const bool ok = size != 0 && writeBytes(path, std::vector<uint8_t>(encoded, encoded + size));
        WebPFree(encoded);
        return ok;
    }
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return false;
    config.lossless = 1;
    // The first picture sets the canvas size, and the encoder refuses a frame of another size, so
    // both pictures must match.
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(picture.width, picture.height, &options);
    bool ok = encoder != nullptr;
    int timestamp = 0;
    for (const Picture* frame : {&picture, &second}) {
        WebPPicture pic;
        ok = ok && WebPPictureInit(&pic);
        // Has to be set before the import, which otherwise converts the pixels to YUV and loses
        // the exact colours.
        pic.use_argb = 1;
        pic.width = frame->width;
        pic.height = frame->height;
        const std::vector<uint8_t> bgra = frame->bgra();
        ok = ok && WebPPictureImportBGRA(&pic, bgra.data(), 4 * frame->width);
        ok = ok && WebPAnimEncoderAdd(encoder, &pic, timestamp, &config);
        WebPPictureFree(&pic);
        timestamp += 100;
    }
    WebPData data;
    WebPDataInit(&data);
    // The null frame marks the end of the animation. With frames at 0 and 100 ms it comes at 200,
    // giving the last one a duration of 100 ms too.
    ok = ok && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) && WebPAnimEncoderAssemble(encoder, &data);
    ok = ok && writeBytes(path, std::vector<uint8_t>(data.bytes, data.bytes + data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return ok;
}

// Wraps run data in a BMP header and colour table. The runs are appended unchecked, so a caller
// may pass broken ones; the size fields still follow their real length.
std::vector<uint8_t> bmpRunLength(int width, int height, int bits, const std::vector<PicturePixel>& palette,
                                  const std::vector<uint8_t>& runs)
{
    // File header, info header and four bytes per colour: with 2 colours the runs start at byte
    // 62.
    const uint32_t offBits = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    std::vector<uint8_t> out{'B', 'M'};
    put32(out, offBits + static_cast<uint32_t>(runs.size()));
    put32(out, 0);
    put32(out, offBits);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, bits == 8 ? 1 : 2); // BI_RLE8 or BI_RLE4
    put32(out, static_cast<uint32_t>(runs.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<uint32_t>(palette.size()));
    put32(out, 0);
    for (const PicturePixel& p : palette)
        out.insert(out.end(), {p.b, p.g, p.r, 0});
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}

namespace {

// Each row: its first three pixels as an absolute run, the rest as runs of equal pixels, then
// the end of the line; the end of the bitmap after the top row.
std::vector<uint8_t> encodeRuns(const Picture& picture, const std::vector<PicturePixel>& palette, int bits)
{
    std::vector<uint8_t> runs;
    for (int y = picture.height - 1; y >= 0; --y) {
        int x = 0;
        // An absolute run needs at least three pixels, because after a 0 byte the values 0, 1 and
        // 2 mean end of line, end of bitmap and a position jump. Narrower rows use equal-pixel
        // runs alone.
        if (picture.width >= 3) {
            const uint8_t a = indexOf(palette, picture.at(0, y)), b = indexOf(palette, picture.at(1, y)),
                          c = indexOf(palette, picture.at(2, y));
            // Absolute data is padded to an even length. Three 8-bit indices need a zero byte;
            // three 4-bit ones already fill two bytes, so 1, 2, 3 becomes 0x12, 0x30. Four-bit
            // indices require a palette of at most 16 colours.
            if (bits == 8)
                runs.insert(runs.end(), {0, 3, a, b, c, 0});
            else
                runs.insert(runs.end(), {0, 3, uint8_t(a << 4 | b), uint8_t(c << 4)});
            x = 3;
        }
        while (x < picture.width) {
            const uint8_t index = indexOf(palette, picture.at(x, y));
            int n = 1;
            // The count is a single byte, so 300 equal pixels become runs of 255 and 45.
            while (x + n < picture.width && n < 255 && indexOf(palette, picture.at(x + n, y)) == index)
                ++n;
            // A 4-bit run alternates between the high and low half of its byte, so both carry the
            // index: 5 becomes 0x55.
            runs.insert(runs.end(), {uint8_t(n), bits == 8 ? index : uint8_t(index << 4 | index)});
            x += n;
        }
        runs.insert(runs.end(), {0, 0});
    }
    runs.insert(runs.end(), {0, 1});
    return runs;
}

} // namespace

bool writeBmp(const std::string& path, const Picture& picture, BmpKind kind)
{
    if (kind == BmpKind::Rle8 || kind == BmpKind::Rle4) {
        const int bits = kind == BmpKind::Rle8 ? 8 : 4;
        const std::vector<PicturePixel> palette = paletteOf(picture);
        return writeBytes(path, bmpRunLength(picture.width, picture.height, bits, palette,
                                             encodeRuns(picture, palette, bits)));
    }
    const int bits = kind == BmpKind::Palette1   ? 1
                     : kind == BmpKind::Palette8 ? 8
                     : kind == BmpKind::Rgb16    ? 16
                     : kind == BmpKind::Argb32Fields ? 32
                                                     : 24;
    const bool v5 = kind == BmpKind::Argb32Fields;
    // The 124-byte V5 header has room for an alpha mask, which the 40-byte one lacks.
    const uint32_t infoSize = v5 ? 124 : 40;
    const std::vector<PicturePixel> palette = bits <= 8 ? paletteOf(picture) : std::vector<PicturePixel>{};
    const uint32_t paletteSize = static_cast<uint32_t>(palette.size()) * 4;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and give a
    // stride of 16.
    const uint32_t stride = (static_cast<uint32_t>(picture.width) * bits + 31) / 32 * 4;
    const uint32_t offBits = 14 + infoSize + paletteSize;
    std::vector<uint8_t> out{'B', 'M'};
    put32(out, offBits + stride * picture.height);
    put32(out, 0);
    put32(out, offBits);
    put32(out, infoSize);
    put32(out, static_cast<uint32_t>(picture.width));
    // A negative height marks rows stored from the top down; the row loop below has to choose its
    // order by the same test.
    put32(out, static_cast<uint32_t>(kind == BmpKind::Rgb24TopDown ? -picture.height : picture.height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, v5 ? 3 : 0); // BI_BITFIELDS or BI_RGB
    put32(out, stride * picture.height);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<uint32_t>(palette.size()));
    put32(out, 0);
    if (v5) {
        // Red, green, blue and alpha masks, matching pixels stored as B, G, R, A since the lowest
        // byte comes first. The rest of the header is filled with zeros up to its full size.
        for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            put32(out, mask);
        out.resize(14 + infoSize, 0);
    }
    for (const PicturePixel& p : palette)
        out.insert(out.end(), {p.b, p.g, p.r, 0});
    for (int r = 0; r < picture.height; ++r) {
        // Here r is the row's place in the file and y its place in the picture: at height 4 a
        // bottom-up file starts with y = 3.
        const int y = kind == BmpKind::Rgb24TopDown ? r : picture.height - 1 - r;
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < picture.width; ++x) {
            const PicturePixel& p = picture.at(x, y);
            if (bits <= 8) {
                const unsigned bit = static_cast<unsigned>(x * bits);
                // The leftmost pixel goes into the highest bits: at 1 bit, x = 10 lands in byte 1
                // with a shift of 5. A one-bit image must have no more than two colours, or larger
                // indices would spill into neighbouring pixels.
                row[bit / 8] |= static_cast<uint8_t>(indexOf(palette, p) << (8 - bits - bit % 8));
            } else if (bits == 16) {
                // Five bits a channel with the top bit clear, the layout of 16-bit BMPs without
                // masks: pure red gives 0x7C00, stored as 0x00, 0x7C.
                const uint32_t v = (p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
            } else {
                // At 24 bits only the first three bytes are copied, which leaves alpha out.
                std::copy_n(std::initializer_list<uint8_t>{p.b, p.g, p.r, p.a}.begin(), bits / 8, row.begin() + x * (bits / 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return writeBytes(path, out);
}

// Builds a 24-bit BMP header with no pixel data behind it, whatever dimensions it announces, so
// huge or negative sizes cost no memory here.
std::vector<uint8_t> bmpHeaderOnly(int32_t width, int32_t height)
{
    std::vector<uint8_t> out{'B', 'M'};
    put32(out, 54);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    // The fields so far take 30 bytes; the zeros up to 54 stand for no compression and no colour
    // table.
    out.resize(54, 0);
    return out;
}
