// Image files drawn through drawImage: every format decoded to its pixels and drawn with its
// lower-left corner at (x, y) the right way round, alpha blended, clipped by the view and the
// clip rectangle like everything else; the name cache (one decode per name, shared slots);
// damaged, truncated, oversized and unreadable files drawn as nothing with one error record.
#include "FrameFixture.h"
#include "ImageFiles.h"
#include "KelImageCache.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace {

const Rgb kBackground{64, 64, 64};

// An asymmetric picture of full-channel colours, which every lossless format keeps exactly:
// a mirror or a flip of it is a different picture.
Picture pattern(int width, int height)
{
    static const PicturePixel colours[8] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                            {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255},
                                            {255, 255, 255, 255}, {0, 0, 0, 255}};
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(colours[(x + 3 * y) % 8]);
    return p;
}

Picture filled(int width, int height, PicturePixel colour)
{
    return Picture{width, height, std::vector<PicturePixel>(static_cast<size_t>(width) * height, colour)};
}

// Two colours only, for 1-bit files; still asymmetric.
Picture twoColours(int width, int height)
{
    Picture p = filled(width, height, {255, 255, 255, 255});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x * x + y) % 3 == 0)
                p.at(x, y) = {255, 0, 0, 255};
    return p;
}

Picture greys(int width, int height)
{
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto v = static_cast<uint8_t>(10 + 45 * x + 17 * y);
            p.pixels.push_back({v, v, v, 255});
        }
    return p;
}

Rgb blend(const PicturePixel& p, const Rgb& under)
{
    auto mix = [&](int top, int bottom) { return (top * p.a + bottom * (255 - p.a) + 127) / 255; };
    return Rgb{mix(p.r, under.r), mix(p.g, under.g), mix(p.b, under.b)};
}

bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class Images : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(f.ready()); }
    IRenderer3* r() { return f.renderer(); }
    std::string file(const std::string& name) const { return (temp.path() / name).string(); }
    // One frame over the grey background, drawing what `draw` draws.
    void frame(const std::function<void(IRenderer3*)>& draw)
    {
        f.frame([&](IRenderer3* renderer) {
            clearTo(renderer, kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f);
            draw(renderer);
        });
    }
    void drawFrame(const std::string& name, int x, int y)
    {
        frame([&](IRenderer3* renderer) { EXPECT_EQ(0, renderer->drawImage(name.c_str(), x, y)); });
    }
    // The window shows `picture` with its lower-left corner at (x, y) and nothing else; window
    // pixels outside `visible` (host coordinates) show the background.
    void expectPicture(const Picture& picture, int x, int y, const RECT& visible, int tolerance = 0)
    {
        int wrong = 0;
        for (int wy = 0; wy < f.height(); ++wy)
            for (int wx = 0; wx < f.width(); ++wx) {
                const int px = wx - x, py = wy - (y - picture.height);
                const bool inside = px >= 0 && py >= 0 && px < picture.width && py < picture.height &&
                                    wx >= visible.left && wx < visible.right && wy >= visible.top &&
                                    wy < visible.bottom;
                const Rgb want = inside ? blend(picture.at(px, py), kBackground) : kBackground;
                const Rgb got = shown(wx, wy);
                if (!near(got, want, tolerance) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << wx << ", " << wy << ") is " << got << ", wanted " << want;
            }
        EXPECT_EQ(0, wrong);
    }
    void expectPicture(const Picture& picture, int x, int y, int tolerance = 0)
    {
        expectPicture(picture, x, y, RECT{0, 0, f.width(), f.height()}, tolerance);
    }
    Rgb shown(int x, int y) const
    {
        const Rgba p = f.pixel(x, y);
        return Rgb{p.r, p.g, p.b};
    }
    void expectNothingDrawn()
    {
        for (int wy = 0; wy < f.height(); ++wy)
            for (int wx = 0; wx < f.width(); ++wx)
                if (!(shown(wx, wy) == kBackground)) {
                    ADD_FAILURE() << "pixel (" << wx << ", " << wy << ") was drawn";
                    return;
                }
    }

    TempFolder temp;
    FrameFixture f{64, 48};
};

struct FormatCase {
    const char* name;
    std::function<Picture()> picture;
    std::function<bool(const std::string&, const Picture&)> write;
};

} // namespace

// Every lossless format and kind gives back its exact pixels, drawn upright and unmirrored with
// the lower-left corner at (x, y): host columns x .. x + w - 1, rows y - h .. y - 1.
TEST_F(Images, EveryFormatDrawsItsPixelsWithTheLowerLeftCornerAtThePoint)
{
    const FormatCase cases[] = {
        {"png-rgba8", [] { return pattern(5, 3); }, [](auto& p, auto& pic) { return writePng(p, pic); }},
        {"png-rgba16", [] { return pattern(5, 3); },
         [](auto& p, auto& pic) { return writePng(p, pic, PngKind::Rgba16); }},
        {"png-palette", [] { return pattern(5, 3); },
         [](auto& p, auto& pic) { return writePng(p, pic, PngKind::Palette); }},
        {"png-grey", [] { return greys(5, 3); }, [](auto& p, auto& pic) { return writePng(p, pic, PngKind::Grey); }},
        {"gif", [] { return pattern(5, 3); }, [](auto& p, auto& pic) { return writeGif(p, pic); }},
        {"gif-interlaced", [] { return pattern(3, 11); }, [](auto& p, auto& pic) { return writeGif(p, pic, true); }},
        {"gif-animated", [] { return pattern(5, 3); },
         [](auto& p, auto& pic) { return writeGif(p, pic, false, filled(5, 3, {0, 255, 0, 255})); }},
        {"tiff", [] { return pattern(5, 3); }, [](auto& p, auto& pic) { return writeTiff(p, pic, false); }},
        {"webp", [] { return pattern(5, 3); }, [](auto& p, auto& pic) { return writeWebp(p, pic); }},
        {"webp-animated", [] { return pattern(5, 3); },
         [](auto& p, auto& pic) { return writeWebp(p, pic, filled(5, 3, {0, 255, 0, 255})); }},
        {"bmp-1bit", [] { return twoColours(5, 3); },
         [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Palette1); }},
        {"bmp-8bit", [] { return pattern(5, 3); },
         [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Palette8); }},
        {"bmp-16bit", [] { return pattern(5, 3); }, [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Rgb16); }},
        {"bmp-24bit", [] { return pattern(5, 3); }, [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Rgb24); }},
        {"bmp-top-down", [] { return pattern(5, 3); },
         [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Rgb24TopDown); }},
        {"bmp-32bit-fields", [] { return pattern(5, 3); },
         [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Argb32Fields); }},
        {"bmp-rle8", [] { return pattern(7, 3); }, [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Rle8); }},
        {"bmp-rle4", [] { return pattern(7, 3); }, [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Rle4); }},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = c.picture();
        const std::string path = file(c.name);
        ASSERT_TRUE(c.write(path, picture));
        drawFrame(path, 10, 30);
        expectPicture(picture, 10, 30);
    }
}

// JPEG is lossy: each quadrant of a picture of four colours keeps its colour within a tolerance,
// which still tells a mirrored or flipped picture apart. Grey and (Adobe) CMYK files included.
TEST_F(Images, JpegFilesKeepTheirColoursInPlace)
{
    const struct {
        const char* name;
        JpegKind kind;
        PicturePixel quadrants[4]; // top-left, top-right, bottom-left, bottom-right
    } cases[] = {
        {"rgb", JpegKind::Rgb, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
        {"grey", JpegKind::Grey, {{30, 30, 30, 255}, {110, 110, 110, 255}, {170, 170, 170, 255}, {240, 240, 240, 255}}},
        {"cmyk", JpegKind::Cmyk, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture{32, 16, {}};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                picture.pixels.push_back(c.quadrants[(y < 8 ? 0 : 2) + (x < 16 ? 0 : 1)]);
        const std::string path = file(std::string("q.") + c.name + ".jpg");
        ASSERT_TRUE(writeJpeg(path, picture, c.kind));
        drawFrame(path, 4, 40);
        // Quadrant centres, away from the edges where the blocks meet.
        for (int q = 0; q < 4; ++q) {
            const int cx = 4 + (q % 2) * 16 + 8, cy = 24 + (q / 2) * 8 + 4;
            EXPECT_TRUE(near(shown(cx, cy), blend(c.quadrants[q], kBackground), 12))
                << "quadrant " << q << " is " << shown(cx, cy);
        }
        EXPECT_EQ(kBackground, shown(3, 30));
        EXPECT_EQ(kBackground, shown(20, 40));
    }
}

// Pixels that the runs of a run-length BMP skip (a delta, a line ended early) stay transparent;
// a run past the right edge is cut there.
TEST_F(Images, RunLengthBitmapsLeaveSkippedPixelsTransparent)
{
    const PicturePixel red{255, 0, 0, 255}, none{0, 0, 0, 0};
    // Bottom row: two red, then a move one right and one up; there one red, and a run of five
    // that the edge cuts to one; then the end of the bitmap.
    const std::vector<uint8_t> runs = {2, 0, 0, 2, 1, 1, 1, 0, 5, 0, 0, 1};
    ASSERT_TRUE(writeBytes(file("runs.bmp"), bmpRunLength(5, 2, 8, {red}, runs)));
    drawFrame(file("runs.bmp"), 10, 30);
    expectPicture(Picture{5, 2, {none, none, none, red, red, red, red, none, none, none}}, 10, 30);
}

// Straight alpha blends over what is drawn below; GIF has only a transparent index.
TEST_F(Images, AlphaBlendsOverTheFrame)
{
    Picture translucent{4, 1, {{255, 0, 0, 128}, {0, 255, 0, 255}, {0, 0, 0, 0}, {255, 255, 255, 64}}};
    Picture cutOut{4, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}}};
    const FormatCase cases[] = {
        {"png", [&] { return translucent; }, [](auto& p, auto& pic) { return writePng(p, pic); }},
        {"png-palette", [&] { return translucent; }, [](auto& p, auto& pic) { return writePng(p, pic, PngKind::Palette); }},
        {"tiff", [&] { return translucent; }, [](auto& p, auto& pic) { return writeTiff(p, pic, true); }},
        {"webp", [&] { return translucent; }, [](auto& p, auto& pic) { return writeWebp(p, pic); }},
        {"bmp-32bit-fields", [&] { return translucent; },
         [](auto& p, auto& pic) { return writeBmp(p, pic, BmpKind::Argb32Fields); }},
        {"gif", [&] { return cutOut; }, [](auto& p, auto& pic) { return writeGif(p, pic); }},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = c.picture();
        const std::string path = file(c.name);
        ASSERT_TRUE(c.write(path, picture));
        drawFrame(path, 20, 20);
        expectPicture(picture, 20, 20, 2);
    }
}

// A picture whose lower-left corner lies outside the view is cut by the view, not dropped; the
// clip rectangle cuts pictures as it cuts every primitive.
TEST_F(Images, PicturesAreClippedNotDropped)
{
    const Picture picture = pattern(5, 3);
    const std::string path = file("clip.png");
    ASSERT_TRUE(writePng(path, picture));
    const struct {
        const char* name;
        int x, y;
    } corners[] = {
        {"inside", 10, 30}, {"left of the view", -2, 2}, {"below the view", 30, 50},
        {"right of and below the view", 62, 49}, {"above the view", 20, -1},
    };
    for (const auto& c : corners) {
        SCOPED_TRACE(c.name);
        drawFrame(path, c.x, c.y);
        expectPicture(picture, c.x, c.y);
    }

    const RECT clip{11, 28, 13, 40};
    frame([&](IRenderer3* renderer) {
        renderer->setClipRect(&clip);
        renderer->drawImage(path.c_str(), 10, 30);
        renderer->drawImage(path.c_str(), 12, 50);
        renderer->resetClipRect();
    });
    expectPicture(picture, 10, 30, clip);
}

// A damaged or cut file of any format is an empty image: nothing drawn, one error record, and
// the second draw does not try again.
TEST_F(Images, DamagedAndTruncatedFilesDrawNothing)
{
    const Picture picture = pattern(16, 16);
    const struct {
        const char* name;
        size_t signature; // bytes kept before the damage
        std::function<bool(const std::string&)> write;
    } formats[] = {
        {"png", 8, [&](auto& p) { return writePng(p, picture); }},
        {"jpg", 3, [&](auto& p) { return writeJpeg(p, picture); }},
        {"gif", 6, [&](auto& p) { return writeGif(p, picture); }},
        {"tif", 4, [&](auto& p) { return writeTiff(p, picture, false); }},
        {"webp", 12, [&](auto& p) { return writeWebp(p, picture); }},
        {"bmp", 2, [&](auto& p) { return writeBmp(p, picture, BmpKind::Rgb24); }},
        {"rle.bmp", 2, [&](auto& p) { return writeBmp(p, picture, BmpKind::Rle8); }},
    };
    for (const auto& format : formats) {
        const std::string whole = file(std::string("whole.") + format.name);
        ASSERT_TRUE(format.write(whole));
        const std::vector<uint8_t> bytes = readBytes(whole);
        std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
        std::vector<uint8_t> damaged = bytes;
        std::fill(damaged.begin() + format.signature, damaged.end(), 0);
        for (const auto& variant : {std::make_pair("truncated", truncated), std::make_pair("damaged", damaged)}) {
            SCOPED_TRACE(std::string(format.name) + " " + variant.first);
            const std::string path = file(std::string(variant.first) + "." + format.name);
            ASSERT_TRUE(writeBytes(path, variant.second));
            const std::string log = f.captureLog(1, [&] {
                drawFrame(path, 10, 30);
                expectNothingDrawn();
                drawFrame(path, 10, 30);
                expectNothingDrawn();
            });
            EXPECT_EQ(1u, occurrences(log, "ERROR drawImage: cannot decode " + path + " (GDI+ status 1), not drawn\n"))
                << log;
        }
    }
}

// Names that are no image file: each one an empty image with its status in the record, and no
// name blocks the caller (a FIFO without a writer, a device without end).
TEST_F(Images, NamesThatAreNoImageFileDrawNothing)
{
    std::filesystem::create_directories(temp.path() / "folder");
    ASSERT_EQ(0, mkfifo(file("fifo").c_str(), 0600));
    ASSERT_TRUE(writeBytes(file("notes.png"), {'h', 'e', 'l', 'l', 'o'}));
    const struct {
        std::string name;
        int status;
    } cases[] = {
        {file("missing.png"), 10}, {file("folder"), 2}, {file("fifo"), 2},
        {"/dev/zero", 2},          {file("notes.png"), 13}, {file("bad\xff\xfe name.png"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = f.captureLog(1, [&] { drawFrame(c.name, 10, 30); });
        expectNothingDrawn();
        EXPECT_EQ(1u, occurrences(log, "ERROR drawImage: cannot decode " + c.name + " (GDI+ status " +
                                           std::to_string(c.status) + "), not drawn\n"))
            << log;
    }
    const std::string log = f.captureLog(1, [&] { frame([](IRenderer3* renderer) { EXPECT_EQ(0, renderer->drawImage(nullptr, 1, 1)); }); });
    EXPECT_EQ(1u, occurrences(log, "ERROR drawImage: no file name\n")) << log;
    expectNothingDrawn();
}

// Images larger than the limit are refused before their pixels are allocated; one at the limit
// is drawn.
TEST_F(Images, ImagesAboveTheSizeLimitAreRefused)
{
    const std::string limitRecord =
        " is larger than 16384 pixels a side or 268435456 pixels in all, or than its file can hold, not drawn\n";
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
        bool drawn;
    } cases[] = {
        {"wide.png", [](auto& p) { return writePng(p, filled(16385, 1, {255, 0, 0, 255})); }, false},
        {"tall.gif", [](auto& p) { return writeGif(p, filled(1, 16385, {255, 0, 0, 255})); }, false},
        {"claims.bmp", [](auto& p) { return writeBytes(p, bmpHeaderOnly(100000, 100000)); }, false},
        {"claims-top-down.bmp", [](auto& p) { return writeBytes(p, bmpHeaderOnly(16384, -16385)); }, false},
        {"at-the-limit.png", [](auto& p) { return writePng(p, filled(16384, 1, {255, 0, 0, 255})); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        ASSERT_TRUE(c.write(path));
        const std::string log = f.captureLog(1, [&] { drawFrame(path, 0, 10); });
        EXPECT_EQ(c.drawn ? 0u : 1u, occurrences(log, "ERROR drawImage: " + path + limitRecord)) << log;
        EXPECT_EQ(c.drawn, shown(5, 9) == (Rgb{255, 0, 0}));
    }
}

// A 1-bit grey PNG of one colour, written row by row: a few kilobytes for millions of pixels.
bool writeFlatPng(const std::string& path, uint32_t width, uint32_t height)
{
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool written = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row((width + 7) / 8, 0xFF);
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, row.data());
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return fclose(out) == 0 && written;
}

// A progressive JPEG that claims 16384 x 16384 grey pixels and holds the start of one DC scan:
// read as it stands, the decoder fills the rest in grey without a word.
std::vector<uint8_t> jpegClaimingHugeScan()
{
    std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x40, 0x00, 0x40, 0x00, 0x01, 0x01, 0x11, 0x00};
    out.insert(out.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01});
    out.insert(out.end(), 15, 0);
    out.insert(out.end(), {0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xD9});
    return out;
}

// Small files that claim huge pictures (a GIF whose logical screen dwarfs its one frame, a
// run-length BMP that ends at once, a flat PNG, a JPEG with the start of a scan) are refused like
// images above the limits, with the same record, before their pixels are allocated; so is a GIF
// whose screen dwarfs its frame however long its file. A GIF whose frame fills its screen is
// drawn.
TEST_F(Images, SmallFilesClaimingHugePicturesAreRefused)
{
    const std::string record =
        " is larger than 16384 pixels a side or 268435456 pixels in all, or than its file can hold, not drawn\n";
    // A GIF of 8 x 4 pixels on a screen of the given size, with a comment of `padding` bytes
    // before the frame.
    const auto gifOnScreen = [](const std::string& path, uint16_t width, uint16_t height, size_t padding = 0) {
        if (!writeGif(path, filled(8, 4, {255, 0, 0, 255})))
            return false;
        std::vector<uint8_t> bytes = readBytes(path);
        bytes[6] = static_cast<uint8_t>(width), bytes[7] = static_cast<uint8_t>(width >> 8);
        bytes[8] = static_cast<uint8_t>(height), bytes[9] = static_cast<uint8_t>(height >> 8);
        const size_t colours = (bytes[10] & 0x80) != 0 ? 3u << ((bytes[10] & 7) + 1) : 0;
        std::vector<uint8_t> comment = {0x21, 0xFE};
        for (size_t left = padding; left > 0; left -= std::min<size_t>(left, 255)) {
            comment.push_back(static_cast<uint8_t>(std::min<size_t>(left, 255)));
            comment.insert(comment.end(), std::min<size_t>(left, 255), 'x');
        }
        comment.push_back(0);
        if (padding > 0)
            bytes.insert(bytes.begin() + 13 + static_cast<std::ptrdiff_t>(colours), comment.begin(), comment.end());
        return writeBytes(path, bytes);
    };
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
        bool drawn;
    } cases[] = {
        {"screen.gif", [&](auto& p) { return gifOnScreen(p, 16384, 16384); }, false},
        {"wide-screen.gif", [&](auto& p) { return gifOnScreen(p, 16384, 1100); }, false},
        {"padded-screen.gif", [&](auto& p) { return gifOnScreen(p, 16384, 1100, 40000); }, false},
        {"own-screen.gif", [&](auto& p) { return gifOnScreen(p, 8, 4); }, true},
        {"ends-at-once.bmp", [](auto& p) { return writeBytes(p, bmpRunLength(16384, 16384, 8, {{255, 0, 0, 255}}, {0, 1})); }, false},
        {"flat.png", [](auto& p) { return writeFlatPng(p, 8192, 4096); }, false},
        {"scan-start.jpg", [](auto& p) { return writeBytes(p, jpegClaimingHugeScan()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        ASSERT_TRUE(c.write(path));
        const std::string log = f.captureLog(1, [&] { drawFrame(path, 0, 10); });
        EXPECT_EQ(c.drawn ? 0u : 1u, occurrences(log, "ERROR drawImage: " + path + record)) << log;
        EXPECT_EQ(c.drawn ? 0u : 1u, occurrences(log, "ERROR")) << log;
        EXPECT_EQ(c.drawn, shown(5, 9) == (Rgb{255, 0, 0}));
    }
}

// The cache's pixels stay within its budget: past it, the images drawn least recently are
// dropped and decoded again when they come back, while the others keep being drawn as first
// read. A budget of 0 keeps the image drawn last alone.
TEST_F(Images, TheCacheKeepsItsBudgetDroppingTheLeastRecentlyDrawn)
{
    IRenderFeatures* features = f.features();
    ASSERT_NE(nullptr, features);
    EXPECT_TRUE(features->isFeatureEnabled(KEL_FEATURE_IMAGE_CACHE_MEGABYTES));
    features->setFeatureEnabled(KEL_FEATURE_IMAGE_CACHE_MEGABYTES, 1); // four images of 256 x 256
    const Picture red = filled(256, 256, {255, 0, 0, 255}), green = filled(256, 256, {0, 255, 0, 255});
    // Names relative to the test's folder, so that no two share a slot.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
    const auto name = [&](char c) { return std::string(1, c) + ".png"; };
    for (char c : std::string("abcde"))
        ASSERT_TRUE(writePng(name(c), red));
    for (char c : std::string("abcd"))
        drawFrame(name(c), 0, 40);
    for (char c : std::string("abcde"))
        ASSERT_TRUE(writePng(name(c), green));
    drawFrame(name('a'), 0, 40); // drawn last now
    drawFrame(name('e'), 0, 40); // a fifth: b, the least recently drawn, goes
    const struct {
        char name;
        Rgb shown;
    } expected[] = {{'a', {255, 0, 0}}, {'c', {255, 0, 0}}, {'d', {255, 0, 0}}, {'b', {0, 255, 0}}};
    for (const auto& e : expected) {
        drawFrame(name(e.name), 0, 40);
        EXPECT_EQ(e.shown, shown(5, 30)) << e.name;
    }

    features->setFeatureEnabled(KEL_FEATURE_IMAGE_CACHE_MEGABYTES, 0);
    EXPECT_FALSE(features->isFeatureEnabled(KEL_FEATURE_IMAGE_CACHE_MEGABYTES));
    ASSERT_TRUE(writePng(name('a'), filled(256, 256, {0, 0, 255, 255})));
    ASSERT_TRUE(writePng(name('b'), filled(256, 256, {255, 255, 0, 255})));
    drawFrame(name('a'), 0, 40);
    EXPECT_EQ((Rgb{0, 0, 255}), shown(5, 30)) << "dropped when the budget shrank";
    drawFrame(name('b'), 0, 40);
    drawFrame(name('b'), 0, 40);
    EXPECT_EQ((Rgb{255, 255, 0}), shown(5, 30));
    features->setFeatureEnabled(KEL_FEATURE_IMAGE_CACHE_MEGABYTES, -1);
    EXPECT_TRUE(features->isFeatureEnabled(KEL_FEATURE_IMAGE_CACHE_MEGABYTES));
    std::filesystem::current_path(before);
}

// A name is decoded once: a file changed on disk keeps being drawn as it was first read.
TEST_F(Images, AFileIsReadOncePerName)
{
    const std::string path = file("once.png");
    ASSERT_TRUE(writePng(path, filled(4, 4, {255, 0, 0, 255})));
    drawFrame(path, 10, 30);
    ASSERT_TRUE(writePng(path, filled(4, 4, {0, 255, 0, 255})));
    drawFrame(path, 10, 30);
    expectPicture(filled(4, 4, {255, 0, 0, 255}), 10, 30);
}

// Names that agree in their first 10 bytes share a slot: the later one takes it over, and the
// earlier one is decoded again when it comes back (and takes the slot back).
TEST_F(Images, NamesSharingTheirFirstTenBytesShareASlot)
{
    const std::string first = file("first.png"), second = file("second.png");
    ASSERT_EQ(CImageCache::_hashImageName(first.c_str()), CImageCache::_hashImageName(second.c_str()));
    const Picture red = filled(4, 4, {255, 0, 0, 255}), green = filled(4, 4, {0, 255, 0, 255}),
                  blue = filled(4, 4, {0, 0, 255, 255}), white = filled(4, 4, {255, 255, 255, 255});
    ASSERT_TRUE(writePng(first, red));
    ASSERT_TRUE(writePng(second, green));
    drawFrame(first, 10, 30);
    drawFrame(second, 10, 30);
    expectPicture(green, 10, 30);
    ASSERT_TRUE(writePng(first, blue));
    ASSERT_TRUE(writePng(second, white));
    drawFrame(first, 10, 30); // its slot leads to the second name now: read again
    expectPicture(blue, 10, 30);
    drawFrame(second, 10, 30); // and back
    expectPicture(white, 10, 30);
    drawFrame(second, 10, 30); // now cached under its slot
    expectPicture(white, 10, 30);
}

// The slot of a name depends on its first 10 bytes only (values of the one-at-a-time hash).
TEST(ImageCache, SlotsComeFromTheFirstTenBytes)
{
    const struct {
        const char* name;
        int slot;
    } cases[] = {
        {"", 0}, {"a", 242}, {"logo.png", 500}, {"ABCDEFGHIJ", 527}, {"image_0001.png", 363}, {"image_0001.jpg", 363},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, CImageCache::_hashImageName(c.name)) << c.name;
}

// add keeps the first image of a name; a name that takes a slot over drops the entry it led to,
// so names sharing a slot drawn in turn keep one entry, not one a draw.
TEST(ImageCache, AddKeepsOneEntryASlot)
{
    CImageCache cache;
    auto image = [](int width) {
        auto made = std::make_unique<CachedImage>();
        made->width = width;
        return made;
    };
    EXPECT_EQ(nullptr, cache.find("image_0001.png"));
    EXPECT_EQ(1, cache.add("image_0001.png", image(1))->width);
    EXPECT_EQ(1, cache.add("image_0001.png", image(2))->width);
    EXPECT_EQ(1u, cache.entryCount());
    EXPECT_EQ(3, cache.add("image_0001.jpg", image(3))->width);
    EXPECT_EQ(nullptr, cache.find("image_0001.png"));
    EXPECT_EQ(3, cache.find("image_0001.jpg")->width);
    EXPECT_EQ(4, cache.add("image_0001.png", image(4))->width);
    EXPECT_EQ(1u, cache.entryCount());
    for (int i = 0; i < 100; ++i)
        cache.add(i % 2 == 0 ? "image_0001.jpg" : "image_0001.png", image(i));
    EXPECT_EQ(1u, cache.entryCount());
    EXPECT_EQ(3, cache.add("a", image(3))->width);
    EXPECT_EQ(2u, cache.entryCount());
    EXPECT_EQ(nullptr, cache.find("IMAGE_0001.png"));
    cache.clear();
    EXPECT_EQ(0u, cache.entryCount());
    EXPECT_EQ(nullptr, cache.find("image_0001.png"));
}

// File names are UTF-8: a name beyond ASCII reaches its file.
TEST_F(Images, AUtf8NameReachesItsFile)
{
    const Picture picture = pattern(5, 3);
    const std::string path = file("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88.png");
    ASSERT_TRUE(writePng(path, picture));
    drawFrame(path, 10, 30);
    expectPicture(picture, 10, 30);
}

// A picture drawn between beginSurface and endSurface lands in the surface, and comes back in
// place when the surface is pasted at another spot.
TEST_F(Images, PicturesDrawnIntoASurfaceComeBackWithIt)
{
    const Picture picture = pattern(5, 3);
    const std::string path = file("surface.png");
    ASSERT_TRUE(writePng(path, picture));
    int id = -1;
    ASSERT_EQ(0, r()->createSurface(&id));
    frame([&](IRenderer3* renderer) {
        renderer->beginSurface(id, 0, 0, 16, 16);
        clearTo(renderer, kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f);
        renderer->drawImage(path.c_str(), 4, 12);
        renderer->endSurface(id);
        renderer->drawSurface(id, 20, 8, 36, 24);
    });
    expectPicture(picture, 24, 20);
    r()->deleteSurface(id);
}
