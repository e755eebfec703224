// The renderer's FTGL fonts on their own: glyph quads laid out for y-down coordinates, 1-bit
// texture glyphs, a character width apart from the height, length-limited measuring, and
// files that are missing or damaged. Drawn inside a frame of a real window and read back.
#include "FrameFixture.h"
#include "KelFtglFonts.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// The renderer's fonts and the FreeType reference glyphs both load this file, so their pixels can
// be compared exactly. The tests need it to be installed.
const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const Rgba kBlack{0, 0, 0, 255};

// The box of the pixels that differ from the background: left, top, right, bottom (exclusive).
struct InkBox {
    // Starts inside out, so that the first pixel sets all four sides through min and max. Any
    // inked pixel makes right at least 1, which is why a negative right means that nothing was
    // drawn.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// One pixel at (5, 7) gives the box 5, 7, 6, 8: the + 1 makes the right and bottom sides
// exclusive.
InkBox inkOf(const FrameFixture& f, Rgba background)
{
    InkBox box;
    for (const auto& [x, y] : f.coverage(background)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
    }
    return box;
}

// The glyph FreeType itself renders for a character in 1-bit mode, as rows of 0/1 with its
// bearing: what a monochrome texture glyph must show, pixel for pixel.
struct MonoGlyph {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<int> bits;
};

// Returns a glyph with zero rows when any FreeType step fails, so callers that compare bits must
// first check that rows is above 0. Sizes are in 1/64 point and at 72 dpi a point is a pixel: 30
// pixels are passed as 1920. A width of 0 means the same as the height.
MonoGlyph freetypeMono(const char* path, unsigned pixels, FT_ULong code, FT_Render_Mode mode = FT_RENDER_MODE_MONO)
{
    MonoGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return glyph;
    if (FT_New_Face(library, path, 0, &face) == 0 && FT_Set_Char_Size(face, 0, pixels * 64, 72, 72) == 0 &&
        FT_Load_Char(face, code, kKelGlyphLoadFlags) == 0 && FT_Render_Glyph(face->glyph, mode) == 0) {
        const FT_Bitmap& b = face->glyph->bitmap;
        glyph.left = face->glyph->bitmap_left;
        glyph.top = face->glyph->bitmap_top;
        glyph.width = static_cast<int>(b.width);
        glyph.rows = static_cast<int>(b.rows);
        // Monochrome rows pack eight pixels into a byte, leftmost in the highest bit: column 10 is
        // bit 7 - 2 = 5 of byte 1. Normal mode has one byte per pixel, and any coverage above zero
        // counts as ink. Rows are stepped by pitch because they may be padded beyond the glyph's
        // width.
        for (int r = 0; r < glyph.rows; ++r)
            for (int c = 0; c < glyph.width; ++c)
                glyph.bits.push_back(mode == FT_RENDER_MODE_MONO ? (b.buffer[r * b.pitch + (c >> 3)] >> (7 - (c & 7))) & 1
                                                                 : b.buffer[r * b.pitch + c] != 0);
    }
    // The face belongs to the library and is released first. It is still null if the file could
    // not be opened.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyph;
}

// Draws a string of a texture font with the model-view origin at (x, y), in white.
void drawTexture(KelFtglTextureFont& font, const wchar_t* s, float x, float y)
{
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(x, y, 0);
    font.Render(s, -1);
    glPopMatrix();
}

} // namespace

TEST(FtglFonts, MonochromeTextureGlyphMatchesFreeTypesBitmapOnTheBaseline)
{
    FrameFixture f(96, 96);
    ASSERT_TRUE(f.ready());
    for (const wchar_t code : {L'g', L'H', L'Q'}) {
        SCOPED_TRACE(static_cast<char>(code));
        KelFtglTextureFont font(kSans, true);
        ASSERT_TRUE(kelSetCharSize(&font, 0, 30, 72));
        ASSERT_TRUE(f.beginFrame());
        clearTo(f.renderer(), 0, 0, 0);
        const wchar_t s[2] = {code, 0};
        drawTexture(font, s, 20, 60);
        f.endFrame();

        const MonoGlyph expected = freetypeMono(kSans, 30, code);
        // Guards the loops below: with an empty reference glyph they would compare nothing and
        // pass.
        ASSERT_GT(expected.rows, 0);
        // y-down: the glyph's top row lies bitmap_top above the baseline at y = 60.
        for (int r = 0; r < expected.rows; ++r)
            for (int c = 0; c < expected.width; ++c) {
                const Rgba p = f.pixel(20 + expected.left + c, 60 - expected.top + r);
                ASSERT_EQ(expected.bits[r * expected.width + c] != 0, p.r > 127) << "row " << r << " column " << c;
                ASSERT_TRUE(p.r == 0 || p.r == 255) << "a 1-bit glyph has no grey";
            }
        // The loops look only at pixels within the glyph's bitmap. The ink box covers the rest of
        // the window and fails if stray rows appear above or below the glyph.
        const InkBox ink = inkOf(f, kBlack);
        EXPECT_EQ(60 - expected.top, ink.top);
        EXPECT_EQ(60 - expected.top + expected.rows, ink.bottom);
    }
}

TEST(FtglFonts, AntialiasedTextureGlyphsHaveGreyEdges)
{
    FrameFixture f(96, 64);
    ASSERT_TRUE(f.ready());
    KelFtglTextureFont font(kSans, false);
    ASSERT_TRUE(kelSetCharSize(&font, 0, 30, 72));
    ASSERT_TRUE(f.beginFrame());
    clearTo(f.renderer(), 0, 0, 0);
    drawTexture(font, L"O", 10, 40);
    f.endFrame();
    // The round outline of an O crosses pixels partly, so smoothing must leave values strictly
    // between 0 and 255. The 1-bit font in the test before allows none.
    int grey = 0;
    for (const Rgba& p : f.pixels())
        grey += p.r > 0 && p.r < 255;
    EXPECT_GT(grey, 10);
}

TEST(FtglFonts, WidthIsSetApartFromTheHeight)
{
    FrameFixture f(32, 32);
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    struct Case {
        unsigned width, height;
    };
    // The second entry, 20 by 20, is the reference for the others. Width 0 must match it exactly,
    // while 40 and 10 must come out at about twice and half its width. The tolerances allow for
    // text that does not scale perfectly evenly.
    const Case cases[] = {{0, 20}, {20, 20}, {40, 20}, {10, 20}};
    std::vector<float> widths, heights;
    for (const Case& c : cases) {
        KelFtglPixmapFont font(kSans);
        ASSERT_TRUE(kelSetCharSize(&font, c.width, c.height, 72));
        const FTBBox box = font.BBox(L"MMMM", 4);
        widths.push_back(box.Upper().Xf() - box.Lower().Xf());
        heights.push_back(box.Upper().Yf() - box.Lower().Yf());
        // The face size is the height alone, also where the width differs from it.
        EXPECT_EQ(c.height, font.FaceSize());
    }
    f.endFrame();
    EXPECT_FLOAT_EQ(widths[0], widths[1]) << "width 0 is the height";
    EXPECT_NEAR(widths[2] / widths[1], 2.0f, 0.15f);
    EXPECT_NEAR(widths[3] / widths[1], 0.5f, 0.1f);
    for (float h : heights)
        EXPECT_FLOAT_EQ(heights[1], h) << "the glyph height does not follow the width";
}

TEST(FtglFonts, LengthLimitsMeasuringAndDrawing)
{
    FrameFixture f(128, 48);
    ASSERT_TRUE(f.ready());
    KelFtglTextureFont font(kSans, true);
    ASSERT_TRUE(kelSetCharSize(&font, 0, 20, 72));
    ASSERT_TRUE(f.beginFrame());
    // Measuring one character of "Wide" must equal measuring the whole string "W", so the limit
    // cuts the text before it is laid out.
    const FTBBox first = font.BBox(L"Wide", 1);
    const FTBBox alone = font.BBox(L"W", -1);
    EXPECT_FLOAT_EQ(alone.Upper().Xf(), first.Upper().Xf());
    EXPECT_LT(first.Upper().Xf(), font.BBox(L"Wide", 4).Upper().Xf());

    clearTo(f.renderer(), 0, 0, 0);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(4, 30, 0);
    font.Render(L"Wide", 1);
    glPopMatrix();
    f.endFrame();
    const InkBox ink = inkOf(f, kBlack);
    ASSERT_FALSE(ink.empty());
    // The origin is at x = 4 and the box's right edge is cut to an integer, so one pixel is added
    // back. An "i" drawn after the W would put ink past this bound.
    EXPECT_LE(ink.right, 4 + static_cast<int>(alone.Upper().Xf()) + 1) << "only the W is drawn";
}

TEST(FtglFonts, RasterFontsDrawAtTheRasterPosition)
{
    FrameFixture f(96, 64);
    ASSERT_TRUE(f.ready());
    struct Case {
        std::unique_ptr<FTFont> font;
        FT_Render_Mode mode;
    };
    // Each font is paired with the FreeType mode that yields the same kind of bitmap, 1-bit or
    // smoothed, so the reference has the same edges.
    Case cases[] = {{std::make_unique<KelFtglBitmapFont>(kSans), FT_RENDER_MODE_MONO},
                    {std::make_unique<KelFtglPixmapFont>(kSans), FT_RENDER_MODE_NORMAL}};
    for (auto& [font, mode] : cases) {
        ASSERT_TRUE(kelSetCharSize(font.get(), 0, 24, 72));
        ASSERT_TRUE(f.beginFrame());
        clearTo(f.renderer(), 0, 0, 0);
        // The colour is set before glRasterPos2f() because GL stores the raster colour at that
        // call; a later change would not reach the glyph.
        glColor4f(1, 1, 1, 1);
        glRasterPos2f(10, 40);
        font->Render(L"H", 1);
        f.endFrame();
        const MonoGlyph expected = freetypeMono(kSans, 24, 'H', mode);
        const InkBox ink = inkOf(f, kBlack);
        EXPECT_EQ(40 - expected.top, ink.top);
        // The letter has no descender, so its last inked row is 39 and the exclusive bottom is the
        // baseline itself.
        EXPECT_EQ(40, ink.bottom) << "H stands on the baseline";
        EXPECT_EQ(10 + expected.left, ink.left);
    }
}

TEST(FtglFonts, MissingAndDamagedFilesAreRefusedOrDrawNothingWrong)
{
    FrameFixture f(64, 64);
    ASSERT_TRUE(f.ready());
    // A truncated copy: its table directory may still read, the glyph data is gone.
    std::ifstream in(kSans, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable font file would give an empty vector, and the truncated copy would then test
    // nothing but an empty file.
    ASSERT_GT(bytes.size(), 4096u);
    const std::string truncated = testing::TempDir() + "truncated.ttf";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a font opens it.
    std::ofstream(truncated, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 3));
    const std::string garbage = testing::TempDir() + "garbage.ttf";
    std::ofstream(garbage, std::ios::binary) << "not a font at all";

    ASSERT_TRUE(f.beginFrame());
    for (const std::string& path : {std::string("/nonexistent/font.ttf"), garbage, truncated}) {
        SCOPED_TRACE(path);
        KelFtglTextureFont font(path.c_str(), false);
        // Refusing the size is an accepted outcome for each of the three paths. A font that does
        // accept it has to get through measuring and drawing; no particular picture is expected.
        if (!kelSetCharSize(&font, 0, 20, 72))
            continue;
        // Whatever opened must measure and draw without reading outside its buffers.
        font.BBox(L"Truncated", -1);
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(2, 30, 0);
        font.Render(L"Truncated", -1);
        glPopMatrix();
    }
    f.endFrame();
    EXPECT_FALSE(kelSetCharSize(nullptr, 0, 20, 72));
    std::remove(truncated.c_str());
    std::remove(garbage.c_str());
}

TEST(FtglFonts, GlyphsBeyondThePageGoToNewPages)
{
    FrameFixture f(32, 32);
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    KelFtglTextureFont font(kSans, false);
    ASSERT_TRUE(kelSetCharSize(&font, 0, 200, 72));
    std::wstring alphabet;
    for (wchar_t c = L'A'; c <= L'Z'; ++c)
        alphabet += c;
    // Drawing comes before the page count is read, as the glyphs have to be placed on pages first.
    font.Render(alphabet.c_str(), -1);
    EXPECT_GT(font.pageCount(), 1u) << "26 glyphs of 200 pixels do not fit one 512 page";
    // Glyphs taller than a page get a page of their own size.
    KelFtglTextureFont huge(kSans, false);
    ASSERT_TRUE(kelSetCharSize(&huge, 0, 900, 72));
    huge.Render(L"W", 1);
    // Exactly one page: the oversized glyph must not leave a standard page beside its own.
    EXPECT_EQ(1u, huge.pageCount());
    f.endFrame();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
