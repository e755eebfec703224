// Text drawing and measuring through the renderer's interface, in every font kind: the ink read
// from the pixels against the measured extent and the alignment, rotation, the vertical mode,
// the opaque box, labels that start outside the viewport, wide strings and bad input.
#include "FrameFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

const Rgba kBlack{0, 0, 0, 255};

struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right and bottom exclusive
    bool empty() const { return right < 0; }
};

std::ostream& operator<<(std::ostream& out, const InkBox& b)
{
    return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

// Pixels brighter than a faint anti-aliasing fringe, in [x0, x1) x [y0, y1).
InkBox inkOf(const FrameFixture& f, int x0 = 0, int y0 = 0, int x1 = 1 << 30, int y1 = 1 << 30)
{
    InkBox box;
    for (int y = std::max(0, y0); y < std::min(f.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(f.width(), x1); ++x) {
            const Rgba p = f.pixel(x, y);
            if (p.r + p.g + p.b < 3 * 96)
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
}

LOGFONTA face(const char* name, LONG height, LONG escapement = 0)
{
    LOGFONTA desc = {};
    desc.lfHeight = height;
    desc.lfEscapement = escapement;
    desc.lfWeight = 400;
    strncpy(desc.lfFaceName, name, sizeof(desc.lfFaceName) - 1);
    return desc;
}

// Caches and activates a font as `kind`, inside the open frame; false when refused.
bool useFont(IRenderer3* r, int id, int kind, LONG height, LONG escapement = 0, const char* name = "Arial")
{
    LOGFONTA desc = face(name, height, escapement);
    return r->cacheFont(id, &desc) == 0 && r->activateFont(id, kind) == 0;
}

// The pixel height FTGL fonts are sized to at 96 dots per inch, and that height again as their
// line step: points at 72 dots per inch, back to pixels.
int ftglPoints(int height) { return static_cast<int>(height * 72.0 / 96.0 + 0.5); }
int ftglStep(int height) { return static_cast<int>(ftglPoints(height) * 96.0 / 72.0 + 0.5); }

enum : unsigned { kLeft = 0, kRight = 2, kCenter = 6, kBottom = 8, kBaseline = 24, kVertical = 0x40 };

// Opens a frame cleared to black with a font cached and activated as `kind`; names the step that
// failed.
testing::AssertionResult blackFrameWithFont(FrameFixture& f, int id, int kind, LONG height, LONG escapement = 0,
                                            const char* name = "Arial")
{
    if (!f.ready())
        return testing::AssertionFailure() << "no renderer";
    if (!f.beginFrame())
        return testing::AssertionFailure() << "no frame";
    clearTo(f.renderer(), 0, 0, 0);
    if (!useFont(f.renderer(), id, kind, height, escapement, name))
        return testing::AssertionFailure() << "font " << name << " refused as kind " << kind;
    return testing::AssertionSuccess();
}

// Where the horizontal alignment puts the left end of text w wide drawn at x.
float alignedLeft(float x, int w, unsigned align)
{
    if ((align & kCenter) == kCenter)
        return x - static_cast<float>(w / 2);
    if (align & kRight)
        return x - static_cast<float>(w);
    return x;
}

} // namespace

// The ink of "HHHH" (no descenders, flat tops) against where the alignment puts the text.
TEST(Text, InkFollowsTheMeasuredExtentAndTheAlignment)
{
    struct Case {
        int kind;
        int height;
        unsigned align;
    };
    const Case cases[] = {
        {0, 13, kLeft | kBaseline}, {0, 24, kRight | kBaseline}, {0, 40, kCenter | kBaseline}, {0, 24, kLeft},
        {0, 24, kCenter | kBottom}, {1, 13, kLeft | kBaseline},  {1, 24, kRight},              {1, 30, kCenter | kBottom},
        {2, 13, kLeft | kBaseline}, {2, 24, kRight | kBaseline}, {2, 20, kCenter},             {2, 24, kLeft | kBottom},
    };
    const float x0 = 100, y0 = 60;
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " height " + std::to_string(c.height) + " align " +
                     std::to_string(c.align));
        FrameFixture f(200, 120);
        ASSERT_TRUE(blackFrameWithFont(f, ++id, c.kind, c.height));
        IRenderer3* r = f.renderer();
        int w = 0, h = 0;
        ASSERT_EQ(0, r->getTextExtent("HHHH", 4, &w, &h, 0));
        r->setTextColor(255, 255, 255, 255);
        ASSERT_EQ(0, r->text(x0, y0, "HHHH", 4, true, c.align));
        f.endFrame();
        const InkBox ink = inkOf(f);
        ASSERT_FALSE(ink.empty());

        const float left = alignedLeft(x0, w, c.align);
        const bool baseline = (c.align & kBaseline) == kBaseline;
        const bool bottom = !baseline && (c.align & kBottom);
        // Where the baseline lands: given, a cell height below the top, or above the bottom.
        float base = y0;
        if (!baseline && !bottom)
            base = c.kind == 2 ? y0 + c.height - 3 : y0 + ftglPoints(c.height);
        if (bottom) {
            EXPECT_LT(ink.bottom, y0) << "the text stands above its bottom, descender included";
            EXPECT_GT(ink.bottom, y0 - c.height / 2);
            base = static_cast<float>(ink.bottom);
        }
        EXPECT_NEAR(base, ink.bottom, 1) << ink;
        EXPECT_LT(ink.top, ink.bottom - c.height * 2 / 5) << ink;
        EXPECT_GE(ink.left, left) << ink;
        EXPECT_LE(ink.left, left + 4) << ink;
        // FTGL measures to the ink of the last glyph; GDI to its advance.
        if (c.kind == 2) {
            EXPECT_LE(ink.right, left + w) << ink << " w " << w;
            EXPECT_GT(ink.right, left + w * 3 / 4) << ink << " w " << w;
        } else {
            EXPECT_NEAR(left + w, ink.right, 1) << ink << " w " << w;
            EXPECT_EQ(ftglStep(c.height), h);
        }
    }
}

// Hosts pass Windows' character-height form, a negative height, as point sizes too: it is
// stored as it is and every kind of font reads its magnitude as the em.
TEST(Text, NegativePointHeightsAreCharacterHeightsForEveryKind)
{
    int id = 0;
    for (const int kind : {0, 1, 2, 6}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        FrameFixture f(200, 120);
        ASSERT_TRUE(f.ready());
        ASSERT_TRUE(f.beginFrame());
        IRenderer3* r = f.renderer();
        clearTo(r, 0, 0, 0);
        const LOGFONTA tenPoints = face("Arial", -100);
        ASSERT_EQ(0, r->cachePointFont(++id, &tenPoints));
        LOGFONTA stored;
        bool point = false;
        ASSERT_TRUE(r->getCachedFont(id, &stored, &point));
        EXPECT_EQ(-13, stored.lfHeight) << "96 x -100 / 720 = -13.33, truncated, no absolute value";
        EXPECT_TRUE(point);
        ASSERT_EQ(0, r->activateFont(id, kind));
        int w = 0, h = 0;
        ASSERT_EQ(0, r->getTextExtent("HHHH", 4, &w, &h, 0));
        EXPECT_GT(h, 8);
        EXPECT_LT(h, 30);
        r->setTextColor(255, 255, 255, 255);
        ASSERT_EQ(0, r->text(20, 60, "HHHH", 4, true, kBaseline));
        f.endFrame();
        const InkBox ink = inkOf(f);
        ASSERT_FALSE(ink.empty());
        // The capitals of a 13-pixel em stand about 9 pixels tall.
        EXPECT_GE(ink.bottom - ink.top, 7) << ink;
        EXPECT_LE(ink.bottom - ink.top, 12) << ink;
    }
}

TEST(Text, EscapementTurnsTextureTextToReadUpward)
{
    FrameFixture f(120, 160);
    ASSERT_TRUE(blackFrameWithFont(f, 1, 0, 30, 900));
    IRenderer3* r = f.renderer();
    int w = 0, h = 0;
    ASSERT_EQ(0, r->getTextExtent("HHHH", 4, &w, &h, 0));
    r->setTextColor(255, 255, 255, 255);
    ASSERT_EQ(0, r->text(60, 140, "HHHH", 4, true, kBaseline));
    f.endFrame();
    const InkBox ink = inkOf(f);
    // Turned a quarter counter-clockwise about the origin: the baseline is the column x = 60,
    // the letters stand left of it, and the string runs up from y = 140.
    EXPECT_NEAR(60, ink.right, 1) << ink;
    EXPECT_LT(ink.left, 60 - 10) << ink;
    EXPECT_NEAR(140 - w, ink.top, 1) << ink;
    EXPECT_LE(ink.bottom, 140) << ink;
    EXPECT_GT(ink.bottom, 140 - 5) << ink;
}

TEST(Text, VerticalModeStacksCentredCharacters)
{
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        FrameFixture f(100, 160);
        ASSERT_TRUE(blackFrameWithFont(f, 1, kind, 24));
        IRenderer3* r = f.renderer();
        int w = 0, h = 0;
        ASSERT_EQ(0, r->getTextExtent("WIW", 3, &w, &h, kVertical));
        EXPECT_EQ(3 * w, h) << "width one line step, height three";
        r->setTextColor(255, 255, 255, 255);
        ASSERT_EQ(0, r->text(30, 30, "WIW", 3, true, kVertical | kRight));
        f.endFrame();
        // Three rows of ink, one step apart, the first on the baseline y = 30.
        const int step = kind == 2 ? 24 : ftglStep(24);
        const InkBox first = inkOf(f, 0, 0, 100, 31), second = inkOf(f, 0, 31, 100, 31 + step),
                     third = inkOf(f, 0, 31 + step, 100, 31 + 2 * step);
        ASSERT_FALSE(first.empty() || second.empty() || third.empty());
        EXPECT_NEAR(30, first.bottom, 1);
        EXPECT_NEAR(30 + step, second.bottom, 1);
        EXPECT_NEAR(30 + 2 * step, third.bottom, 1);
        EXPECT_GE(first.left, 30) << "the right flag is ignored";
        if (kind != 2) {
            // The narrow I stands in the middle of the W's column.
            EXPECT_NEAR((first.left + first.right) / 2.0, (second.left + second.right) / 2.0, 2.0);
        }
    }
}

TEST(Text, OpaqueTextFillsTheMeasuredBoxInTheBackColour)
{
    FrameFixture f(160, 80);
    ASSERT_TRUE(blackFrameWithFont(f, 1, 0, 24));
    IRenderer3* r = f.renderer();
    int w = 0, h = 0;
    ASSERT_EQ(0, r->getTextExtent("Axis", 4, &w, &h, 0));
    r->setBackColor(0, 0, 255, 40);
    r->setTextColor(255, 255, 255, 255);
    ASSERT_EQ(0, r->text(20, 50, "Axis", 4, false, kBaseline));
    BYTE c[4];
    r->getColor(&c[0], &c[1], &c[2], &c[3], 0);
    EXPECT_EQ((std::array<BYTE, 4>{0, 0, 255, 255}), (std::array<BYTE, 4>{c[0], c[1], c[2], c[3]}))
        << "the pen keeps the background colour, opaque";
    f.endFrame();
    const Rgba blue{0, 0, 255, 255};
    EXPECT_EQ(blue, f.pixel(21, 50 - h + 1));
    EXPECT_EQ(blue, f.pixel(20 + w - 1, 50 - h + 1));
    EXPECT_EQ(kBlack, f.pixel(20 + w + 1, 49));
    EXPECT_EQ(kBlack, f.pixel(21, 51)) << "the box ends on the baseline";
    EXPECT_EQ(kBlack, f.pixel(19, 45));
}

// A label that starts left of or below the viewport shows what of it lies inside.
TEST(Text, LabelsStartingOutsideTheViewportAreClipped)
{
    struct Case {
        int kind;
        float x, y;
    };
    const Case cases[] = {{0, -6, 40}, {1, -6, 40}, {1, 20, 70}, {2, 20, 70}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        FrameFixture f(120, 64);
        ASSERT_TRUE(blackFrameWithFont(f, ++id, c.kind, 24));
        IRenderer3* r = f.renderer();
        int w = 0, h = 0;
        r->getTextExtent("HHHH", 4, &w, &h, 0);
        r->setTextColor(255, 255, 255, 255);
        // y 70 is 6 rows below a 64-row viewport: the tops of the letters show.
        ASSERT_EQ(0, r->text(c.x, c.y, "HHHH", 4, true, kBaseline));
        f.endFrame();
        const InkBox ink = inkOf(f);
        ASSERT_FALSE(ink.empty());
        if (c.x < 0) {
            EXPECT_EQ(0, ink.left);
            EXPECT_NEAR(c.x + w, ink.right, 4) << ink;
        } else {
            EXPECT_EQ(64, ink.bottom) << ink;
            EXPECT_LT(ink.top, 64 - 5) << ink;
        }
    }
}

TEST(Text, DisplayListFontsRefuseNegativePositionsButDrawTheBox)
{
    FrameFixture f(120, 64);
    ASSERT_TRUE(blackFrameWithFont(f, 1, 2, 20));
    IRenderer3* r = f.renderer();
    r->setBackColor(255, 0, 0, 255);
    r->setTextColor(255, 255, 255, 255);
    const std::string log = f.captureLog(1, [&] { EXPECT_EQ(0, r->text(-1, 30, "HH", 2, false, kBaseline)); });
    f.endFrame();
    EXPECT_NE(std::string::npos, log.find("BAD TEXT DRAW. fInX=-1.000000, fInY=30.000000\n")) << log;
    EXPECT_EQ((Rgba{255, 0, 0, 255}), f.pixel(2, 28));
    for (const Rgba& p : f.pixels())
        ASSERT_NE(255, p.g) << "no white glyph pixel";
}

TEST(Text, WideStringsAreUtf16)
{
    FrameFixture f(200, 64);
    ASSERT_TRUE(f.ready());
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        ASSERT_TRUE(f.beginFrame());
        IRenderer3* r = f.renderer();
        ASSERT_TRUE(useFont(r, 10 + kind, kind, 20));
        int nw = 0, nh = 0, ww = 0, wh = 0;
        ASSERT_EQ(0, r->getTextExtent("Hex", 3, &nw, &nh, 0));
        ASSERT_EQ(0, r->getTextExtent(u"Hex", 3, &ww, &wh, 0));
        EXPECT_EQ(nw, ww);
        EXPECT_EQ(nh, wh);
        // A pair outside the BMP, lone surrogates at both ends and a length past the end.
        const WCHAR* strings[] = {u"H\U0001F600H", u"\xD800H", u"H\xDBFF", u"\xDC00\xDC00", u"\x00B5m \x03A9"};
        for (const WCHAR* s : strings) {
            int w = -1, h = -1;
            EXPECT_EQ(0, r->getTextExtent(s, -1, &w, &h, 0));
            EXPECT_GE(w, 0);
            EXPECT_EQ(0, r->text(10, 40, s, 1000, true, kBaseline));
            EXPECT_EQ(0, r->text(10, 40, s, 2, false, kVertical));
        }
        f.endFrame();
    }
}

TEST(Text, BadInputGetsAStatusAndARecord)
{
    FrameFixture f(64, 64);
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    IRenderer3* r = f.renderer();
    int w = -1, h = -1;
    std::string log = f.captureLog(0x21, [&] {
        EXPECT_EQ(1, r->text(1, 1, static_cast<const char*>(nullptr), 3, true, 0));
        EXPECT_EQ(1, r->text(1, 1, "abc", 3, true, 0)) << "no current font";
        EXPECT_EQ(1, r->getTextExtent("abc", 3, &w, &h, 0));
    });
    EXPECT_NE(std::string::npos, log.find("text string was NULL\n")) << log;
    EXPECT_NE(std::string::npos, log.find("ERROR:  m_currentFont == NULL, s=abc\n")) << log;
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);

    ASSERT_TRUE(useFont(r, 1, 0, 16));
    log = f.captureLog(1, [&] {
        EXPECT_EQ(1, r->text(1, 1, "abc", 0, true, 0));
        EXPECT_EQ(1, r->text(1, 1, "", -1, true, 0));
        EXPECT_EQ(1, r->text(1, 1, "abc", -2, true, 0));
        EXPECT_EQ(1, r->getTextExtent(u"abc", -7, &w, &h, 0));
        EXPECT_EQ(0, r->getTextExtent("abc", 3, nullptr, nullptr, 0)) << "outputs may be left out";
        EXPECT_EQ(1, r->getTextExtent(static_cast<const WCHAR*>(nullptr), 3, &w, &h, 0));
    });
    EXPECT_EQ(2u, occurrences(log, "ERROR: bad text length")) << log;
    // A length past the terminator reads up to it.
    int longW = 0, exactW = 0;
    r->getTextExtent("abc", 1 << 30, &longW, &h, 0);
    r->getTextExtent("abc", -1, &exactW, &h, 0);
    EXPECT_EQ(exactW, longW);
    f.endFrame();
}

TEST(Text, TextPrintsOnThePage)
{
    FrameFixture f(64, 64);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    ASSERT_TRUE(f.beginFrame());
    ASSERT_TRUE(useFont(r, 1, 0, 20));
    f.endFrame();

    HDC page = KelCreatePrinterDC(400, 200, 192);
    const RECT printable = {0, 0, 400, 200};
    ASSERT_EQ(0, r->beginPrinting(page, &printable, 0));
    EXPECT_FALSE(r->isFontCached(1)) << "fonts belong to the window's context and went with it";
    int w = 0, h = 0;
    EXPECT_EQ(1, r->getTextExtent("Page", 4, &w, &h, 0)) << "no current font on the page";
    ASSERT_EQ(0, r->setViewport(0, 0, 400, 200, 0, 0, 400, 200));
    // Point sizes follow the printer's resolution: 10 points are 26 pixels at 192 dpi.
    LOGFONTA ten = face("Arial", 100);
    ASSERT_EQ(0, r->cachePointFont(2, &ten));
    LOGFONTA stored;
    ASSERT_TRUE(r->getCachedFont(2, &stored));
    EXPECT_EQ(26, stored.lfHeight);
    ASSERT_EQ(0, r->activateFont(2, 0)) << "every kind but 6 prints as an FTGL raster font";
    r->setTextColor(255, 255, 255, 255);
    ASSERT_EQ(0, r->getTextExtent("PAGE", 4, &w, &h, 0));
    ASSERT_EQ(0, r->text(50, 100, "PAGE", 4, true, kBaseline));
    EXPECT_EQ(0, r->endPrinting());

    const DcPixels pixels(page, 400, 200);
    InkBox ink;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            if (pixels.at(x, y).r > 128) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    ASSERT_FALSE(ink.empty()) << "the text is on the page";
    EXPECT_NEAR(100, ink.bottom, 1) << ink;
    EXPECT_GE(ink.left, 50);
    EXPECT_NEAR(50 + w, ink.right, 2) << ink;
    DeleteDC(page);
}

TEST(Text, StatisticsOverlayIsDrawnInTheCurrentFontAndKeepsTheTextColour)
{
    FrameFixture f(240, 80);
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    const auto greyPixels = [&](int x0, int y0) {
        int n = 0;
        for (int y = y0; y < f.height(); ++y)
            for (int x = x0; x < f.width(); ++x)
                n += f.pixel(x, y) == Rgba{120, 120, 120, 255};
        return n;
    };

    // Without a current font there is no overlay.
    ASSERT_TRUE(f.beginFrame());
    clearTo(r, 0, 0, 0);
    r->endRendering(true);
    f.presented();
    EXPECT_EQ(0, greyPixels(0, 0));

    ASSERT_TRUE(blackFrameWithFont(f, 1, 1, 12));
    r->setTextColor(255, 0, 0, 255);
    r->endRendering(true);
    f.presented();
    // Three right-aligned lines whose bottoms are 4, 16 and 28 pixels above the bottom edge.
    EXPECT_GT(greyPixels(120, 80 - 40), 30);
    EXPECT_EQ(greyPixels(0, 0), greyPixels(120, 80 - 40)) << "all in the corner";

    ASSERT_TRUE(f.beginFrame());
    clearTo(r, 0, 0, 0);
    ASSERT_EQ(0, r->text(10, 40, "HH", 2, true, kBaseline));
    f.endFrame();
    int red = 0;
    for (const Rgba& p : f.pixels())
        red += p == Rgba{255, 0, 0, 255};
    EXPECT_GT(red, 10) << "the host's text colour is back";
    EXPECT_EQ(0, greyPixels(0, 0)) << "no overlay when not asked";

    // The kinds whose text waits to be drawn with other text show the overlay in the frame too.
    for (const int kind : {0, 2, 6}) {
        ASSERT_TRUE(blackFrameWithFont(f, 10 + kind, kind, 12));
        r->endRendering(true);
        f.presented();
        EXPECT_GT(greyPixels(120, 80 - 40), 30) << "kind " << kind;
    }
}

// Glyph-texture fonts (kind 6): text at whole pixels, m_height72 below the top of the glyph
// cells; measured by GDI+ (with its padding) or GDI.
TEST(Text, GlyphTextureTextFollowsItsMeasuredExtent)
{
    struct Case {
        unsigned align;
        LONG escapement;
        bool gdi;
    };
    const Case cases[] = {{kLeft | kBaseline, 0, false}, {kRight | kBaseline, 0, false},
                          {kCenter | kBaseline, 0, true}, {kLeft | kBaseline, 900, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("align " + std::to_string(c.align) + " escapement " + std::to_string(c.escapement));
        FrameFixture f(200, 160);
        ASSERT_TRUE(f.ready());
        IRenderer3* r = f.renderer();
        f.features()->setFeatureEnabled(KEL_FEATURE_GDI_FONT_RENDERING, c.gdi);
        ASSERT_TRUE(blackFrameWithFont(f, 1, 6, 24, c.escapement));
        int w = 0, h = 0;
        ASSERT_EQ(0, r->getTextExtent("HHHH", 4, &w, &h, 0));
        r->setTextColor(255, 255, 255, 255);
        ASSERT_EQ(0, r->text(100.4f, 120, "HHHH", 4, true, c.align));
        f.endFrame();
        const InkBox ink = inkOf(f);
        ASSERT_FALSE(ink.empty());
        const float left = alignedLeft(100, w, c.align);
        if (c.escapement == 0) {
            EXPECT_GE(ink.left, left) << ink << " w " << w;
            EXPECT_LE(ink.right, left + w) << ink << " w " << w;
            EXPECT_GT(ink.right - ink.left, w * 2 / 3) << ink << " w " << w;
            EXPECT_LE(ink.bottom, 120) << ink;
            EXPECT_GT(ink.bottom, 120 - 10) << ink;
        } else {
            // Reading upward from the position, moved right by the measured height.
            EXPECT_LE(ink.right, 100 + h) << ink << " h " << h;
            EXPECT_GT(ink.left, 100) << ink;
            EXPECT_LE(ink.bottom, 120) << ink;
            EXPECT_GE(ink.top, 120 - w) << ink << " w " << w;
            EXPECT_GT(ink.bottom - ink.top, w * 2 / 3) << ink;
        }
    }
}

// Glyph-texture text measures the glyphs it draws: a pair outside the Basic Multilingual Plane
// has a glyph for each of its halves (the replacement glyph), and is measured as two of those;
// a label of blanks draws nothing. GDI and GDI+ alike.
TEST(Text, GlyphTextureTextMeasuresTheGlyphsItDraws)
{
    const WCHAR* strings[] = {u"\xD83D\xDE00", u"H\U0001F600H", u"\xDC00H\xD800", u"\xFFFD\xFFFD"};
    for (const bool gdi : {false, true})
        for (size_t i = 0; i < std::size(strings); ++i) {
            SCOPED_TRACE(std::string(gdi ? "GDI" : "GDI+") + " string " + std::to_string(i));
            const WCHAR* s = strings[i];
            FrameFixture f(320, 100);
            ASSERT_TRUE(f.ready());
            IRenderer3* r = f.renderer();
            f.features()->setFeatureEnabled(KEL_FEATURE_GDI_FONT_RENDERING, gdi);
            ASSERT_TRUE(blackFrameWithFont(f, 1, 6, 40));
            int w = 0, h = 0;
            ASSERT_EQ(0, r->getTextExtent(s, -1, &w, &h, 0));
            r->setTextColor(255, 255, 255, 255);
            ASSERT_EQ(0, r->text(20, 80, s, -1, true, kLeft | kBaseline));
            f.endFrame();
            const InkBox ink = inkOf(f);
            ASSERT_FALSE(ink.empty());
            EXPECT_GE(ink.left, 20) << ink << " w " << w;
            EXPECT_LE(ink.right, 20 + w) << ink << " w " << w;
            EXPECT_GT(ink.right - ink.left, w / 2) << ink << " w " << w;
        }
    for (const char* blanks : {" ", "   "}) {
        FrameFixture f(120, 60);
        ASSERT_TRUE(f.ready());
        ASSERT_TRUE(blackFrameWithFont(f, 1, 6, 24));
        f.renderer()->setTextColor(255, 255, 255, 255);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(0, f.renderer()->text(10, 40, blanks, -1, true, kLeft | kBaseline));
        f.endFrame();
        EXPECT_TRUE(inkOf(f).empty()) << inkOf(f);
    }
}

TEST(Text, GlyphTextureFontsSwitchRenderingAndStackVertically)
{
    FrameFixture f(120, 160);
    ASSERT_TRUE(blackFrameWithFont(f, 1, 6, 20));
    IRenderer3* r = f.renderer();
    int w = 0, h = 0;
    ASSERT_EQ(0, r->getTextExtent("AB", 2, &w, &h, 0));
    // Switching to GDI while the font is current renders its glyphs again through GDI.
    f.features()->setFeatureEnabled(KEL_FEATURE_GDI_FONT_RENDERING, 1);
    EXPECT_TRUE(f.features()->isFeatureEnabled(KEL_FEATURE_GDI_FONT_RENDERING));
    r->setTextColor(255, 255, 255, 255);
    int vw = 0, vh = 0;
    ASSERT_EQ(0, r->getTextExtent(u"AB", 2, &vw, &vh, kVertical));
    EXPECT_EQ(2 * vw, vh);
    ASSERT_EQ(0, r->text(30, 40, u"AB", 2, true, kVertical));
    f.endFrame();
    const InkBox first = inkOf(f, 0, 0, 120, 41), second = inkOf(f, 0, 41, 120, 41 + vw);
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty()) << "the second character one line step below";
}

// A face of the private font table is drawn from its file beside the program: the fixture
// "Karvelund Proportional Unicode" is Liberation Serif renamed, whose I has serifs; a face no
// file or family answers to is drawn in the sans-serif default, whose I is a bare stem.
TEST(Text, PrivateFacesComeFromTheFilesBesideTheProgram)
{
    struct Case {
        const char* face;
        bool serifs;
    };
    const Case cases[] = {{"Karvelund Proportional Unicode", true},
                          {"karvelund proportional unicode", true},
                          {"Karvelund Prop Unicode B", false}, // in the table, but no file here
                          {"No Such Face", false}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        FrameFixture f(64, 64);
        ASSERT_TRUE(blackFrameWithFont(f, ++id, 6, 48, 0, c.face));
        IRenderer3* r = f.renderer();
        r->setTextColor(255, 255, 255, 255);
        ASSERT_EQ(0, r->text(10, 50, "I", 1, true, kBaseline));
        f.endFrame();
        const InkBox ink = inkOf(f);
        ASSERT_FALSE(ink.empty());
        if (c.serifs)
            EXPECT_GE(ink.right - ink.left, 10) << ink;
        else
            EXPECT_LE(ink.right - ink.left, 7) << ink;
    }
}

// Display-list fonts have lists for codes 0-255 only: a wide character beyond draws nothing
// (its list name would belong to something else), the characters around it draw.
TEST(Text, DisplayListFontsDrawNothingForCodesAbove255)
{
    FrameFixture f(120, 64);
    ASSERT_TRUE(blackFrameWithFont(f, 1, 2, 24));
    IRenderer3* r = f.renderer();
    // The list that code 0x141 would call: something else's, filling the window white.
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    ASSERT_GT(base, 0);
    ASSERT_EQ(GL_FALSE, glIsList(static_cast<GLuint>(base + 0x141)));
    glNewList(static_cast<GLuint>(base + 0x141), GL_COMPILE);
    glColor4f(1, 1, 1, 1);
    glRecti(0, 0, 120, 64);
    glEndList();
    r->setTextColor(255, 255, 255, 255);
    ASSERT_EQ(0, r->text(10, 40, u"\x0141\x4E00\xFFFF", 3, true, kBaseline));
    f.endFrame();
    EXPECT_TRUE(inkOf(f).empty()) << inkOf(f);
    glDeleteLists(static_cast<GLuint>(base + 0x141), 1);

    ASSERT_TRUE(f.beginFrame());
    clearTo(r, 0, 0, 0);
    ASSERT_EQ(0, r->text(10, 40, u"H\x0141H", 3, true, kBaseline));
    f.endFrame();
    EXPECT_FALSE(inkOf(f).empty());
}

// A Linux host holds UTF-8; Windows-1252 stays the narrow code page until the host says so.
TEST(Text, NarrowStringsAreReadInTheAnsiCodePage)
{
    const char utf8[] = "25 \xC2\xB0" "C \xC2\xB1" "3 \xC2\xB5s";
    const WCHAR* meant = u"25 \u00B0C \u00B13 \u00B5s";
    const WCHAR* asWindows1252 = u"25 \u00C2\u00B0C \u00C2\u00B13 \u00C2\u00B5s";
    FrameFixture f(240, 48);
    ASSERT_TRUE(f.ready());
    // The pixels and the extent of one string drawn alone in a frame of its own.
    auto drawn = [&](int kind, auto s, int len, int* width) {
        EXPECT_TRUE(blackFrameWithFont(f, 20 + kind, kind, 20));
        f.renderer()->setTextColor(255, 255, 255, 255);
        int height = 0;
        EXPECT_EQ(0, f.renderer()->getTextExtent(s, len, width, &height, 0));
        EXPECT_EQ(0, f.renderer()->text(8, 32, s, len, true, kBaseline));
        f.endFrame();
        return f.pixels();
    };
    for (const int kind : {0, 1, 2, 6}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        int wMeant = 0, wUtf8 = 0, w1252 = 0, wNarrow = 0;
        const auto pixelsMeant = drawn(kind, meant, -1, &wMeant);
        const auto pixels1252 = drawn(kind, asWindows1252, -1, &w1252);
        ASSERT_NE(pixelsMeant, pixels1252);
        EXPECT_EQ(drawn(kind, utf8, -1, &wNarrow), pixels1252);
        EXPECT_EQ(wNarrow, w1252);
        ASSERT_TRUE(KelSetAnsiCodePage(CP_UTF8));
        EXPECT_EQ(drawn(kind, utf8, -1, &wUtf8), pixelsMeant);
        EXPECT_EQ(wUtf8, wMeant);
        // The length counts bytes: the first four are "25 " and the degree sign.
        int wPrefix = 0, wWidePrefix = 0;
        EXPECT_EQ(drawn(kind, utf8, 5, &wPrefix), drawn(kind, meant, 4, &wWidePrefix));
        EXPECT_EQ(wPrefix, wWidePrefix);
        ASSERT_TRUE(KelSetAnsiCodePage(1252));
    }
}

namespace {

// A label drawn white on black in a font of `kind` made with smooth text `smooth`: its measured
// extent, its ink and how many of its pixels are neither background nor full ink.
struct SmoothLabel {
    int width = 0, height = 0;
    InkBox ink;
    int greyPixels = 0;
};

SmoothLabel drawSmoothLabel(int kind, int height, bool smooth, unsigned gdi = 0)
{
    SmoothLabel out;
    FrameFixture f(240, 80);
    if (!f.ready())
        return out;
    f.features()->setFeatureEnabled(KEL_FEATURE_SMOOTH_TEXT, smooth ? 1 : 0);
    f.features()->setFeatureEnabled(KEL_FEATURE_GDI_FONT_RENDERING, static_cast<int>(gdi));
    EXPECT_EQ(smooth, f.features()->isFeatureEnabled(KEL_FEATURE_SMOOTH_TEXT));
    if (!blackFrameWithFont(f, 1, kind, height))
        return out;
    IRenderer3* r = f.renderer();
    const char* label = "Wavy legs 0.5";
    r->getTextExtent(label, -1, &out.width, &out.height, 0);
    r->setTextColor(255, 255, 255, 255);
    r->text(20, 50, label, -1, true, kBaseline);
    f.endFrame();
    out.ink = inkOf(f);
    for (const Rgba& p : f.pixels())
        if (p.g > 0 && p.g < 255)
            ++out.greyPixels;
    return out;
}

} // namespace

// Smooth text changes only the coverage: the extent is the same, the ink box within the one pixel
// of fringe anti-aliasing may add or take away, and grey levels appear that 1-bit glyphs lack.
TEST(Text, SmoothTextKeepsTheMetricsAndAddsGreyLevels)
{
    struct Case {
        int kind;
        int height;
        unsigned gdi; // glyph-texture fonts: rendered by GDI (1) or GDI+ (0)
    };
    const Case cases[] = {
        {0, 11, 0}, {0, 13, 0}, {0, 20, 0}, {1, 11, 0}, {1, 13, 0}, {1, 20, 0}, {2, 11, 0}, {2, 13, 0},
        {2, 20, 0}, {6, 11, 0}, {6, 13, 0}, {6, 20, 0}, {6, 13, 1}, {6, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " height " + std::to_string(c.height) + " gdi " +
                     std::to_string(c.gdi));
        const SmoothLabel design = drawSmoothLabel(c.kind, c.height, false, c.gdi);
        const SmoothLabel smooth = drawSmoothLabel(c.kind, c.height, true, c.gdi);
        ASSERT_FALSE(design.ink.empty());
        ASSERT_FALSE(smooth.ink.empty());
        EXPECT_EQ(design.width, smooth.width);
        EXPECT_EQ(design.height, smooth.height);
        EXPECT_NEAR(design.ink.left, smooth.ink.left, 1) << design.ink << " " << smooth.ink;
        EXPECT_NEAR(design.ink.top, smooth.ink.top, 1) << design.ink << " " << smooth.ink;
        EXPECT_NEAR(design.ink.right, smooth.ink.right, 1) << design.ink << " " << smooth.ink;
        EXPECT_NEAR(design.ink.bottom, smooth.ink.bottom, 1) << design.ink << " " << smooth.ink;
        EXPECT_EQ(0, design.greyPixels);
        EXPECT_GT(smooth.greyPixels, 20);
    }
}

// A font keeps the rendering it was made with; the switch reaches the fonts activated after it.
TEST(Text, SmoothTextReachesFontsMadeAfterTheSwitch)
{
    const int kinds[] = {0, 1, 2, 6};
    for (const int kind : kinds) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        FrameFixture f(200, 80);
        EXPECT_FALSE(f.features()->isFeatureEnabled(KEL_FEATURE_SMOOTH_TEXT));
        ASSERT_TRUE(blackFrameWithFont(f, 1, kind, 13));
        IRenderer3* r = f.renderer();
        f.features()->setFeatureEnabled(KEL_FEATURE_SMOOTH_TEXT, 1);
        LOGFONTA later = face("Arial", 13);
        ASSERT_EQ(0, r->cacheFont(2, &later));
        ASSERT_EQ(0, r->activateFont(1, kind));
        r->setTextColor(255, 255, 255, 255);
        r->text(10, 30, "made before", -1, true, kBaseline);
        ASSERT_EQ(0, r->activateFont(2, kind));
        r->text(10, 70, "made after", -1, true, kBaseline);
        f.endFrame();
        int before = 0, after = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) {
                const Rgba p = f.pixel(x, y);
                if (p.g > 0 && p.g < 255)
                    ++(y < 40 ? before : after);
            }
        EXPECT_EQ(0, before);
        EXPECT_GT(after, 20);
    }
}
