// Colours and pens: what the host sets is what it reads back and what the pixels show; pen width
// and line types reach the GL line state; fills never leave the fill colour behind.
#include "FrameFixture.h"
#include "PixelProbes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

const Rgba kBlack{0, 0, 0, 0};

struct Bytes {
    BYTE r, g, b, a;
};

// The result of getColor is ignored here, so the four distinct starting values do the checking: if
// the call writes nothing, the caller gets 1, 2, 3, 4 back and its comparison fails, where zeroed
// bytes could pass for a real black.
Bytes readColor(IRenderer3* renderer, int which)
{
    Bytes out{1, 2, 3, 4};
    renderer->getColor(&out.r, &out.g, &out.b, &out.a, which);
    return out;
}

// Rows covered at column x of the last frame.
int rowsCovered(const FrameFixture& f, int x)
{
    // This counts rows that differ from the background and doesn't ask whether they touch, so it
    // gives a line's thickness only when nothing else was drawn in that column.
    int rows = 0;
    for (int y = 0; y < f.height(); ++y)
        rows += f.pixel(x, y) != kBlack;
    return rows;
}

} // namespace

TEST(Colors, FreshRendererHasTransparentBlackPenAndFill)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    // Selector 0 reads the pen and 2 the fill. The bytes are unsigned, so their sum is zero only
    // if all four are zero.
    for (int which : {0, 2}) {
        Bytes c = readColor(f.renderer(), which);
        EXPECT_EQ(0, c.r + c.g + c.b + c.a) << "selector " << which;
    }
    // Nothing drawn shows until the host sets its colours.
    f.frame([](IRenderer3* r) {
        // The rectangle with true uses both colours, pen for the outline and fill for the inside,
        // and the line uses the pen again. A visible default in either one would leave pixels
        // behind.
        r->rectangle(2, 2, 20, 20, true, 0);
        r->moveTo(1.0f, 30.0f, RAL_LINES);
        r->lineTo(40.0f, 30.0f, true);
    });
    EXPECT_TRUE(f.coverage(kBlack).empty());
}

TEST(Colors, EveryByteSurvivesTheRoundTripForPenAndFill)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    for (int v = 0; v < 256; ++v) {
        // The two values are never equal, since v = 255 - v has no whole solution. With v = 10 the
        // pen is 10, 245, 10, 245 and the fill 245, 10, 245, 10, so a mix-up of pen and fill, or
        // of neighbouring channels, shows at every step.
        const BYTE c = static_cast<BYTE>(v), d = static_cast<BYTE>(255 - v);
        r->setColor(c, d, c, d);
        r->setFillColor(d, c, d, c);
        Bytes pen = readColor(r, 0);
        Bytes fill = readColor(r, 2);
        ASSERT_TRUE(pen.r == c && pen.g == d && pen.b == c && pen.a == d) << "pen byte " << v;
        ASSERT_TRUE(fill.r == d && fill.g == c && fill.b == d && fill.a == c) << "fill byte " << v;
    }
}

TEST(Colors, UnknownSelectorFailsAndLeavesTheOutputs)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    f.renderer()->setColor(10, 20, 30, 40);
    for (int which : {1, 3, -1}) {
        // Each starting byte differs from the same channel of the pen set above (10, 20, 30, 40),
        // so even a single channel written before the refusal would be noticed.
        Bytes out{7, 8, 9, 10};
        int result = 0;
        const std::string log = f.captureLog(0x7FFFFFFF, [&] {
            result = f.renderer()->getColor(&out.r, &out.g, &out.b, &out.a, which);
        });
        EXPECT_EQ(1, result);
        EXPECT_TRUE(out.r == 7 && out.g == 8 && out.b == 9 && out.a == 10);
        EXPECT_NE(std::string::npos, log.find("ERROR: getColor(" + std::to_string(which) + ") not implemented yet\n"))
            << log;
    }
    // Missing outputs are refused, not written through.
    BYTE g = 0, b = 0, a = 0;
    // The selector is valid and the other three pointers are good, so the null red pointer alone
    // must cause the result 1.
    EXPECT_EQ(1, f.renderer()->getColor(nullptr, &g, &b, &a, 0));
}

TEST(Colors, FillSelectorTracesUnderItsOwnName)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    f.renderer()->setFillColor(1, 2, 3, 4);
    // The read goes through getColor with selector 2, yet the trace has to carry the name
    // _getFillColor. The search starts at the colon, so whatever precedes it in the log line is
    // left open.
    const std::string log = f.captureLog(0x60, [&] { readColor(f.renderer(), 2); });
    EXPECT_NE(std::string::npos, log.find(":_getFillColor <---> r:1 g:2 b:3 a:4\n")) << log;
}

// The packed forms take 0x00BBGGRR with alpha 255 and ignore the top byte.
TEST(Colors, PackedOverloadsForwardTheUnpackedColour)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    struct Case {
        const char* name;
        // Wrapping each call in a function of one COLORREF lets overloads with different parameter
        // lists share one loop; which is the selector that reads the colour back.
        std::function<void(COLORREF)> set;
        int which;
    } cases[] = {
        {"setColor", [r](COLORREF c) { r->setColor(c); }, 0},
        {"setPen", [r](COLORREF c) { r->setPen(c, 3, 0); }, 0},
        {"setFillColor", [r](COLORREF c) { r->setFillColor(c); }, 2},
    };
    for (const Case& c : cases) {
        // The two values differ only in the top byte and must read back alike: the low byte 0x99
        // is red, 0x66 green and 0x33 blue, with alpha 255 both times.
        for (COLORREF packed : {0x00336699u, 0xFF336699u}) {
            c.set(packed);
            Bytes got = readColor(r, c.which);
            EXPECT_TRUE(got.r == 0x99 && got.g == 0x66 && got.b == 0x33 && got.a == 255) << c.name << " " << packed;
        }
    }
    // The text colours are checked through the trace, in decimal: 0x336699 gives r 153, g 102, b
    // 51, and 0x112233 gives r 51, g 34, b 17.
    const std::string log = f.captureLog(0x60, [&] {
        r->setTextColor(0xFF336699u);
        r->setBackColor(0x00112233u);
    });
    EXPECT_NE(std::string::npos, log.find("<---> setTextColor r:153 g:102 b:51 a:255\n")) << log;
    EXPECT_NE(std::string::npos, log.find(":setBackColor <---> setTextBackColor r:51 g:34 b:17 a:255\n"))
        << log;
}

TEST(Colors, ClearColorAppliesToTheNextClear)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    f.renderer()->setClearColor(0x00336699u);
    // The frame body is empty, so the pixel can get its colour from the clear alone.
    f.frame([](IRenderer3*) {});
    EXPECT_EQ((Rgba{0x99, 0x66, 0x33, 255}), f.pixel(5, 5));
    f.renderer()->setClearColor(10, 200, 30, 255);
    f.frame([](IRenderer3*) {});
    EXPECT_EQ((Rgba{10, 200, 30, 255}), f.pixel(40, 40));
}

// A horizontal batch line across the window in pens of several widths.
TEST(Colors, PenWidthSetsTheLineWidthWithZeroMeaningOne)
{
    struct Case {
        BYTE width;
        float lineWidth;
    } cases[] = {{0, 1.0f}, {1, 1.0f}, {3, 3.0f}, {7, 7.0f}};
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    for (const Case& c : cases) {
        GLfloat width = 0;
        f.frame([&](IRenderer3* r) {
            r->setPen(255, 255, 255, 255, c.width, 0);
            glGetFloatv(GL_LINE_WIDTH, &width);
            r->moveTo(0.0f, 30.0f, RAL_LINES);
            r->lineTo(63.0f, 30.0f, true);
        });
        EXPECT_EQ(c.lineWidth, width) << "width " << int(c.width);
        // Column 20 lies well inside the line from 0 to 63, away from its ends. A wide horizontal
        // GL line covers as many rows per column as its width, so width 7 gives 7 rows and width 0
        // gives 1.
        EXPECT_EQ(static_cast<int>(c.lineWidth), rowsCovered(f, 20)) << "width " << int(c.width);
    }
}

TEST(Colors, LineTypesSelectTheirStipple)
{
    // GL reads a stipple pattern from its lowest bit. Type 3, 0x3CFF, therefore means 8 pixels on,
    // 2 off, 4 on, 2 off. Type 0 is solid, with stippling switched off.
    struct Case {
        int type;
        GLint pattern;
        bool enabled;
    } cases[] = {{0, 0xFFFF, false}, {1, 0x00FF, true}, {2, 0x3333, true}, {3, 0x3CFF, true},
                 {4, 0xCCFF, true},  {5, 0x003F, true}, {6, 0x03FF, true}, {7, 0x0303, true}};
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    for (const Case& c : cases) {
        f.renderer()->setPen(255, 255, 255, 255, 1, c.type);
        GLint pattern = 0, repeat = 0;
        glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
        glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &repeat);
        EXPECT_EQ(c.pattern, pattern) << "type " << c.type;
        EXPECT_EQ(1, repeat) << "type " << c.type;
        EXPECT_EQ(c.enabled, glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE) << "type " << c.type;
    }
    f.endFrame();
}

// Line type 1 (0x00FF): eight pixels on, eight off, from the start of the line.
TEST(Colors, DashedPenDrawsItsPattern)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    f.frame([](IRenderer3* r) {
        r->setPen(255, 255, 255, 255, 1, 1);
        r->moveTo(0.0f, 10.0f, RAL_LINES);
        r->lineTo(48.0f, 10.0f, true);
    });
    // The line starts at x = 0, so x / 8 numbers the runs directly: 0 to 7 drawn, 8 to 15 blank,
    // and so on. The last run checked, 40 to 47, is a blank one.
    for (int x = 0; x < 48; ++x)
        EXPECT_EQ((x / 8) % 2 == 0, f.pixel(x, 10) != kBlack) << "x " << x;
}

TEST(Colors, UnknownLineTypeKeepsTheStippleButAppliesWidthAndColour)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    for (int type : {8, -1}) {
        // Each pass first sets type 2 with width 1 and another colour, so the second pass doesn't
        // lean on the first and both the kept stipple 0x3333 and the new width 5 can be told apart
        // from leftovers.
        f.renderer()->setPen(1, 2, 3, 4, 1, 2);
        int result = -1;
        const std::string log =
            f.captureLog(1, [&] { result = f.renderer()->setPen(200, 100, 50, 255, 5, type); });
        // An unknown type is logged as an error, but the call still reports success; a caller
        // can't detect it from the result.
        EXPECT_EQ(0, result);
        EXPECT_NE(std::string::npos, log.find("ERROR: Line type(" + std::to_string(type) + ") not implemented yet\n"))
            << log;
        GLint pattern = 0;
        GLfloat width = 0;
        glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(0x3333, pattern);
        EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
        EXPECT_EQ(5.0f, width);
        Bytes pen = readColor(f.renderer(), 0);
        EXPECT_TRUE(pen.r == 200 && pen.g == 100 && pen.b == 50 && pen.a == 255);
    }
    f.endFrame();
}

TEST(Colors, SetColorResetsThePenToOnePixelSolid)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    // A wide, stippled pen comes first so that setColor has something to undo.
    f.renderer()->setPen(9, 9, 9, 255, 6, 3);
    f.renderer()->setColor(10, 20, 30, 40);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(1.0f, width);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    // GL holds the current colour as floats, so byte 10 comes back as 10 / 255, about 0.039.
    EXPECT_FLOAT_EQ(10 / 255.0f, current[0]);
    EXPECT_FLOAT_EQ(40 / 255.0f, current[3]);
    f.endFrame();
}

// The fill colour is used for fills only; outlines after it keep the pen colour.
TEST(Colors, FillsHandThePenColourBack)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
    GLfloat afterFill[4] = {};
    f.frame([&](IRenderer3* r) {
        r->setColor(255, 0, 0, 255);
        r->setFillColor(0, 255, 0, 255);
        r->rectangle(2, 2, 12, 12, false, 0);
        r->filledRectangle(20, 2, 30, 12);
        // The read must come right after the fill, before the next rectangle sets any colour: red
        // 1 and green 0 show that the pen is current again.
        glGetFloatv(GL_CURRENT_COLOR, afterFill);
        r->rectangle(40, 2, 50, 12, true, 0);
    });
    EXPECT_TRUE(showsPixels(f.image(), {
        {2, 2, red},
        {6, 6, kBlack},
        {25, 6, green},
    }));
    EXPECT_EQ(1.0f, afterFill[0]);
    EXPECT_EQ(0.0f, afterFill[1]);
    EXPECT_TRUE(showsPixels(f.image(), {
        {40, 2, red},
        {45, 6, green},
    }));
}

TEST(Colors, PenChangeInsideAStripContinuesFromTheLastPoint)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    IRenderer3* r = f.renderer();
    r->setColor(255, 0, 0, 255);
    std::string log;
    auto prims = f.feedback([&] {
        r->moveTo(0.0f, 0.0f, RAL_LINE_STRIP);
        r->lineTo(10.0f, 0.0f, false);
        // Changing the pen in the middle of a strip ends that primitive and opens a new one at the
        // last point, (10, 0). Hence two primitives, although moveTo is called once.
        log = f.captureLog(0x60, [&] { r->setPen(0, 0, 255, 255, 2, 0); });
        r->lineTo(10.0f, 10.0f, true);
    });
    f.endFrame();
    EXPECT_NE(std::string::npos, log.find("Changing render pen while drawing.")) << log;
    ASSERT_EQ(2u, prims.size());
    // Two strips: red (0.5,0.5)-(10.5,0.5), then blue from (10.5,0.5) on.
    EXPECT_FLOAT_EQ(1.0f, prims[0].vertices[0].r);
    // Vertices come back with half a pixel added to each coordinate, so point (10, 0) reads as
    // (10.5, 0.5).
    EXPECT_FLOAT_EQ(10.5f, prims[1].vertices[0].x);
    EXPECT_FLOAT_EQ(0.5f, prims[1].vertices[0].y);
    EXPECT_FLOAT_EQ(10.5f, prims[1].vertices[1].y);
    EXPECT_FLOAT_EQ(1.0f, prims[1].vertices[0].b);
}

TEST(Colors, PenChangeInsideSeparateSegmentsClosesTheBatch)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    IRenderer3* r = f.renderer();
    r->setColor(255, 0, 0, 255);
    std::string log;
    auto prims = f.feedback([&] {
        r->moveTo(0.0f, 0.0f, RAL_LINES);
        r->lineTo(10.0f, 0.0f, false);
        r->setPen(0, 0, 255, 255, 1, 0);
        // Separate segments aren't resumed as a strip is: after the pen change, lineTo has no
        // starting point, logs the error and adds nothing. Only the first segment is left in the
        // feedback.
        log = f.captureLog(0x60, [&] { r->lineTo(10.0f, 10.0f, false); });
    });
    f.endFrame();
    EXPECT_NE(std::string::npos, log.find("ERROR: No MoveTo() called.")) << log;
    EXPECT_EQ(1u, prims.size());
}

// A pen change before the first lineTo leaves the pending batch as it is.
TEST(Colors, PenChangeBeforeTheFirstLineKeepsThePendingBatch)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    IRenderer3* r = f.renderer();
    auto prims = f.feedback([&] {
        r->moveTo(0.0f, 0.0f, RAL_LINES);
        r->setPen(0, 0, 255, 255, 1, 0);
        r->lineTo(10.0f, 0.0f, true);
    });
    f.endFrame();
    ASSERT_EQ(1u, prims.size());
    // A fresh pen is transparent black, so blue at the start vertex can only come from setPen,
    // even though moveTo ran before it.
    EXPECT_FLOAT_EQ(1.0f, prims[0].vertices[0].b);
}
