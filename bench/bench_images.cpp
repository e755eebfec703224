// Images, two questions side by side in one run.
//
// Drawing a cached 512 x 512 picture, per call: the module's drawImage, glDrawPixels of the same
// bottom-up BGRA block issued directly in the same context (the limit on this driver), and cairo
// painting an image surface onto another (cairo_set_source_surface + cairo_paint). Each round
// times a batch of every way in a shuffled order, finishing the GL work inside the batch.
//
// The first draw of a 2000 x 2000 PNG and JPEG: drawImage of a name not seen before (read,
// decode, cache, draw) against the decoding library alone turning the same file into BGRA.
// Every round uses a new name for the same file, so each draw decodes.
//
// The tables show the median per call over the rounds, the spread (fastest and slowest round)
// and the ratios to the reference way.
#include "FrameFixture.h"
#include "ImageFiles.h"
#include "TempFolder.h"

#include <GL/gl.h>
#include <cairo.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

const int kWidth = 1024, kHeight = 768;
const int kSide = 512;
const int kDraws = 20; // per batch
const int kRounds = 15;
const int kBigSide = 2000;
const int kDecodeRounds = 7;

// A picture with smooth areas and fine detail, as photographs and logos have.
Picture picture(int side)
{
    Picture p{side, side, {}};
    p.pixels.reserve(static_cast<size_t>(side) * side);
    unsigned state = 2463534242u;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = static_cast<int>(state % 24);
            p.pixels.push_back({uint8_t((x * 255 / side + noise) & 255), uint8_t((y * 255 / side + noise) & 255),
                                uint8_t(((x + y) * 127 / side) & 255), 255});
        }
    return p;
}

struct Way {
    const char* name;
    std::function<void()> call;
    std::vector<double> perCallUs;
};

// Rounds of every way in a shuffled order; the per-call time of each batch of `calls`.
void measure(std::vector<Way>& ways, int rounds, int calls, unsigned seed)
{
    std::mt19937 shuffle(seed);
    std::vector<size_t> order(ways.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (int round = 0; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (size_t i : order) {
            const auto start = std::chrono::steady_clock::now();
            ways[i].call();
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            ways[i].perCallUs.push_back(us / calls);
        }
    }
}

void print(std::vector<Way>& ways, size_t reference, const char* unit, double scale)
{
    std::vector<double> medians;
    for (Way& way : ways) {
        std::sort(way.perCallUs.begin(), way.perCallUs.end());
        medians.push_back(way.perCallUs[way.perCallUs.size() / 2]);
    }
    printf("| %-38s | %10s | %21s | %8s |\n", "way", (std::string("median ") + unit).c_str(),
           (std::string("spread (min-max) ") + unit).c_str(), "ratio");
    printf("|%s|%s|%s|%s|\n", std::string(40, '-').c_str(), std::string(12, '-').c_str(), std::string(23, '-').c_str(),
           std::string(10, '-').c_str());
    for (size_t i = 0; i < ways.size(); ++i)
        printf("| %-38s | %10.2f | %9.2f - %-9.2f | %7.2fx |\n", ways[i].name, medians[i] / scale,
               ways[i].perCallUs.front() / scale, ways[i].perCallUs.back() / scale, medians[i] / medians[reference]);
}

std::vector<uint8_t> decodePngAlone(const std::string& path)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> out;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return out;
    png.format = PNG_FORMAT_BGRA;
    out.resize(PNG_IMAGE_SIZE(png));
    png_image_finish_read(&png, nullptr, out.data(), 0, nullptr);
    return out;
}

std::vector<uint8_t> decodeJpegAlone(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return out;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    out.resize(static_cast<size_t>(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return out;
}

} // namespace

int main()
{
    TempFolder temp;
    FrameFixture f(kWidth, kHeight);
    if (!f.ready()) {
        fprintf(stderr, "no renderer\n");
        return 1;
    }
    IRenderer3* r = f.renderer();
    const Picture small = picture(kSide);
    const std::string smallPng = (temp.path() / "small.png").string();
    writePng(smallPng, small);

    // The same block the module caches: bottom row first.
    std::vector<uint8_t> bottomUp(static_cast<size_t>(kSide) * kSide * 4);
    const std::vector<uint8_t> topDown = small.bgra();
    for (int y = 0; y < kSide; ++y)
        std::memcpy(&bottomUp[static_cast<size_t>(kSide - 1 - y) * kSide * 4], &topDown[static_cast<size_t>(y) * kSide * 4],
                    static_cast<size_t>(kSide) * 4);
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    unsigned char* data = cairo_image_surface_get_data(source);
    const int stride = cairo_image_surface_get_stride(source);
    for (int y = 0; y < kSide; ++y) // opaque, so premultiplied is the same; cairo's ARGB32 is B, G, R, A in memory here
        std::memcpy(data + static_cast<size_t>(y) * stride, &topDown[static_cast<size_t>(y) * kSide * 4],
                    static_cast<size_t>(kSide) * 4);
    cairo_surface_mark_dirty(source);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(target);

    auto place = [](int n, int* x, int* y) {
        *x = (n * 37) % (kWidth - kSide);
        *y = kSide + (n * 53) % (kHeight - kSide);
    };
    f.beginFrame();
    r->drawImage(smallPng.c_str(), 0, kSide); // decoded and cached here
    std::vector<Way> draws = {
        {"drawImage (module), cached",
         [&] {
             for (int n = 0; n < kDraws; ++n) {
                 int x, y;
                 place(n, &x, &y);
                 r->drawImage(smallPng.c_str(), x, y);
             }
             glFinish();
         },
         {}},
        {"glDrawPixels (raw GL)",
         [&] {
             for (int n = 0; n < kDraws; ++n) {
                 int x, y;
                 place(n, &x, &y);
                 glRasterPos2i(x, y);
                 glDrawPixels(kSide, kSide, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
             }
             glFinish();
         },
         {}},
        {"cairo set_source_surface + paint",
         [&] {
             for (int n = 0; n < kDraws; ++n) {
                 int x, y;
                 place(n, &x, &y);
                 cairo_set_source_surface(cr, source, x, y - kSide);
                 cairo_paint(cr);
             }
             cairo_surface_flush(target);
         },
         {}},
    };
    for (Way& way : draws)
        way.call(); // warm-up
    measure(draws, kRounds, kDraws, 20261218u);
    f.endFrame();
    printf("Drawing a cached %d x %d picture into a %d x %d window, %d draws a batch, %d rounds (us per draw)\n\n",
           kSide, kSide, kWidth, kHeight, kDraws, kRounds);
    print(draws, 1, "us", 1.0);

    // First draws of big files. Each name is new: the same file behind a longer run of "./".
    const Picture big = picture(kBigSide);
    const std::string bigPng = (temp.path() / "big.png").string(), bigJpeg = (temp.path() / "big.jpg").string();
    writePng(bigPng, big);
    writeJpeg(bigJpeg, big, JpegKind::Rgb, 90);
    int fresh = 0;
    auto newName = [&](const char* file) {
        std::string name = temp.path().string() + "/";
        for (int i = 0; i <= fresh; ++i)
            name += "./";
        ++fresh;
        return name + file;
    };
    size_t sink = 0;
    f.beginFrame();
    std::vector<Way> decodes = {
        {"PNG: drawImage, first draw (module)",
         [&] {
             r->drawImage(newName("big.png").c_str(), 0, kHeight);
             glFinish();
         },
         {}},
        {"PNG: libpng alone, file to BGRA", [&] { sink += decodePngAlone(bigPng).size(); }, {}},
        {"JPEG: drawImage, first draw (module)",
         [&] {
             r->drawImage(newName("big.jpg").c_str(), 0, kHeight);
             glFinish();
         },
         {}},
        {"JPEG: libjpeg-turbo alone, file to BGRA", [&] { sink += decodeJpegAlone(bigJpeg).size(); }, {}},
    };
    for (Way& way : decodes)
        way.call(); // warm-up: page cache, first allocations
    measure(decodes, kDecodeRounds, 1, 20261219u);
    f.endFrame();
    printf("\nFirst draw of a %d x %d file (%zu KiB PNG, %zu KiB JPEG), %d rounds (ms per file; ratio to the "
           "library alone)\n\n",
           kBigSide, kBigSide, readBytes(bigPng).size() / 1024, readBytes(bigJpeg).size() / 1024, kDecodeRounds);
    std::vector<Way> png(decodes.begin(), decodes.begin() + 2), jpeg(decodes.begin() + 2, decodes.end());
    print(png, 1, "ms", 1000.0);
    print(jpeg, 1, "ms", 1000.0);
    if (sink == 0)
        printf("(nothing decoded)\n");

    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
    return 0;
}
