// 3D text in glyph-texture fonts, read back as pixels: labels land where their anchors project
// (offsets in scaled glyph units, turning with the rotations),
// the text scale sizes the ink, queued text objects are drawn at end3D with the matrix they were
// queued with and nearest the eye first (equal distances in queue order), and bad input draws
// nothing.
#include "Scene3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int kSide = 128;
// A solid block, so that its ink fills its quad; and a ring, whose hole is blank texels.
const WCHAR kBlock[] = {0x2588, 0};
const WCHAR kRing[] = {'O', 0};
const WCHAR kBlank[] = {' ', 0};
const DWORD kRed = packed(255, 0, 0);
const DWORD kGreen = packed(0, 255, 0);

// Where a channel shows ink in the presented image (host pixels, rows from the top).
struct Ink {
    int count = 0;
    int left = kSide, right = -1, top = kSide, bottom = -1;
};

Ink inkOf(const FrameFixture& f, int Rgb::*channel)
{
    Ink ink;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (f.image().at(x, y).*channel < 128)
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

class Text3D : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.ready()); }
    IRenderer3* r() { return s.f.renderer(); }
    IRenderer3D2* d3() { return s.d3; }

    // A frame cleared to black, in 3D mode looking down -z from z = 10, with Arial 40 as `kind`.
    void frame(int kind, const std::function<void()>& draw)
    {
        s.frame([&] {
            LOGFONTA desc = {};
            desc.lfHeight = 40;
            desc.lfWeight = 400;
            std::strncpy(desc.lfFaceName, "Arial", sizeof(desc.lfFaceName) - 1);
            ASSERT_EQ(0, r()->cacheFont(7, &desc));
            ASSERT_EQ(0, r()->activateFont(7, kind));
            ASSERT_EQ(0, d3()->lookAt(0, 0, 10, 0, 0, 0, 0, 1, 0));
            draw();
        });
    }
    void frame(const std::function<void()>& draw) { frame(6, draw); }

    // One text object of labels with the same colour, no offsets and no rotations.
    int textObject(std::initializer_list<std::pair<Point3F, const WCHAR*>> labels, DWORD color)
    {
        std::vector<Point3F> anchors;
        std::vector<const WCHAR*> texts;
        for (const auto& label : labels) {
            anchors.push_back(label.first);
            texts.push_back(label.second);
        }
        const std::vector<DWORD> colors(anchors.size(), color);
        const std::vector<Point3F> offsets(anchors.size(), Point3F{0, 0, 0});
        int id = -5;
        EXPECT_EQ(0, d3()->createTextObject(&id, static_cast<int>(anchors.size()), anchors.data(), colors.data(),
                                            texts.data(), offsets.data(), nullptr, nullptr, 0, 0));
        return id;
    }

    Scene3D s{kSide, kSide};
};

} // namespace

TEST_F(Text3D, QueuedLabelLandsWhereItsAnchorProjectsWithTheMatrixItWasQueuedWith)
{
    struct Case {
        Point3F anchor;
        Point3F shift; // the transform in force when the object is queued
    } cases[] = {{{0, 0, 0}, {0, 0, 0}}, {{-2, 1.5f, 0}, {0, 0, 0}}, {{1, -1, 0}, {-2, 1, 2}}};
    for (const Case& c : cases) {
        WindowPoint at{}, right{};
        int width = 0, height = 0, top = 0;
        frame([&] {
            const int id = textObject({{c.anchor, kBlock}}, kRed);
            ASSERT_EQ(0, d3()->measureText3D(kBlock, -1, &width, &height, &top));
            Transform3D t{c.shift.x, c.shift.y, c.shift.z, 1, 1, 1, nullptr, 0, {}};
            ASSERT_EQ(0, d3()->computeTransform(&t));
            ASSERT_EQ(0, d3()->pushTransform(&t));
            const double scale = d3()->getTextScale();
            at = projectNow(c.anchor.x, c.anchor.y, c.anchor.z);
            right = projectNow(c.anchor.x + (width - 1) * scale, c.anchor.y, c.anchor.z);
            EXPECT_EQ(0, d3()->drawTextObject(id));
            // The transform is gone by end3D: the queue keeps the matrix it was asked with.
            EXPECT_EQ(0, d3()->popMatrix());
        });
        const Ink ink = inkOf(s.f, &Rgb::r);
        const std::string where = "anchor " + std::to_string(c.anchor.x) + "," + std::to_string(c.anchor.y);
        ASSERT_GT(ink.count, 0) << where;
        // Ink starts at the anchor's column and spans the measured width, within 2 pixels; it
        // hangs below the anchor's row.
        EXPECT_NEAR(at.x, ink.left, 2.0) << where;
        EXPECT_NEAR(right.x, ink.right + 1, 2.0) << where;
        EXPECT_GE(ink.top + 1.5, kSide - at.y) << where;
        EXPECT_GT(ink.bottom, kSide - at.y) << where;
        EXPECT_GT(width, 10) << where;
        EXPECT_GT(height, 10) << where;
    }
}

TEST_F(Text3D, TextScaleSizesTheInk)
{
    const double scales[] = {0.03, 0.06};
    Ink inks[2];
    for (int i = 0; i < 2; ++i) {
        frame([&] {
            d3()->setTextScale(scales[i]);
            EXPECT_EQ(scales[i], d3()->getTextScale());
            EXPECT_EQ(0, d3()->drawText3D({-1, 1, 0}, {0, 0, 0}, nullptr, 0, kRed, kBlock, 0, 0));
        });
        inks[i] = inkOf(s.f, &Rgb::r);
        ASSERT_GT(inks[i].count, 0) << scales[i];
    }
    const double wide = inks[1].right - inks[1].left + 1, narrow = inks[0].right - inks[0].left + 1;
    const double tall = inks[1].bottom - inks[1].top + 1, low = inks[0].bottom - inks[0].top + 1;
    EXPECT_NEAR(2.0, wide / narrow, 0.2);
    EXPECT_NEAR(2.0, tall / low, 0.2);
    EXPECT_NEAR(4.0, static_cast<double>(inks[1].count) / inks[0].count, 0.5);
}

// An "L" reads upright and unmirrored: its stem at the left of the ink, its foot at the bottom.
TEST_F(Text3D, GlyphsStandUprightAndUnmirrored)
{
    const WCHAR kL[] = {'L', 0};
    frame([&] {
        d3()->setTextScale(0.06);
        EXPECT_EQ(0, d3()->drawText3D({-1, 1, 0}, {0, 0, 0}, nullptr, 0, kRed, kL, 0, 0));
    });
    const Ink ink = inkOf(s.f, &Rgb::r);
    ASSERT_GT(ink.count, 0);
    const int midX = (ink.left + ink.right) / 2, midY = (ink.top + ink.bottom) / 2;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x) {
            if (s.f.image().at(x, y).r < 128)
                continue;
            (x < midX ? left : right) += 1;
            (y < midY ? top : bottom) += 1;
        }
    EXPECT_GT(left, 2 * right);
    EXPECT_GT(bottom, top);
}

TEST_F(Text3D, NearLabelShowsOverFarOneAndFarInkThroughItsBlankTexels)
{
    // A green block far back and a red ring in front; the queue gets the far one first.
    frame([&] {
        d3()->setTextScale(0.15);
        const int far = textObject({{{-2.1f, 3.5f, -4}, kBlock}}, kGreen);
        d3()->setTextScale(0.04);
        const int near = textObject({{{-0.5f, 0.6f, 2}, kRing}}, kRed);
        EXPECT_EQ(0, d3()->drawTextObject(far));
        EXPECT_EQ(0, d3()->drawTextObject(near));
    });
    const Ink red = inkOf(s.f, &Rgb::r), green = inkOf(s.f, &Rgb::g);
    ASSERT_GT(red.count, 0);
    ASSERT_GT(green.count, 0);
    // The ring lies inside the block on the screen: its ink is red, its hole shows the block.
    ASSERT_GT(red.left, green.left);
    ASSERT_LT(red.right, green.right);
    ASSERT_GT(red.top, green.top);
    ASSERT_LT(red.bottom, green.bottom);
    const int cx = (red.left + red.right) / 2, cy = (red.top + red.bottom) / 2;
    EXPECT_EQ((Rgb{0, 255, 0}), s.f.image().at(cx, cy)) << "the ring's hole";
    int redOverBlock = 0;
    for (int y = red.top; y <= red.bottom; ++y)
        for (int x = red.left; x <= red.right; ++x)
            redOverBlock += s.f.image().at(x, y) == Rgb{255, 0, 0} ? 1 : 0;
    EXPECT_GT(redOverBlock, 20) << "the ring's ink in front of the block";
}

TEST_F(Text3D, QueueDrawsNearestCentreFirstAndEqualDistancesInQueueOrder)
{
    // Two blocks at the same place: at equal depth the one drawn last shows. The green object's
    // centre is moved by a label without ink or by one without text; the red one's is the block.
    const Point3F at = {-1, 1, -4};
    struct Case {
        const char* what;
        bool blankLabel; // an extra label: a blank one at `extra`, or one of no text
        Point3F extra;
        bool greenQueuedFirst;
        bool greenShows;
    } cases[] = {
        {"green centre nearer", true, {-1, 1, 8}, true, false},
        {"green centre nearer, queued last", true, {-1, 1, 8}, false, false},
        {"green centre farther", true, {-1, 1, -30}, true, true},
        {"green centre halved by a label of no text", false, {0, 0, 0}, false, false},
        {"equal centres, green queued first", false, {-1, 1, -4}, true, false},
        {"equal centres, green queued last", false, {-1, 1, -4}, false, true},
    };
    for (const Case& c : cases) {
        frame([&] {
            const int red = textObject({{at, kBlock}}, kRed);
            int green = -1;
            if (c.blankLabel)
                green = textObject({{at, kBlock}, {c.extra, kBlank}}, kGreen);
            else if (c.extra.z == at.z)
                green = textObject({{at, kBlock}}, kGreen);
            else
                green = textObject({{at, kBlock}, {c.extra, nullptr}}, kGreen);
            d3()->drawTextObject(c.greenQueuedFirst ? green : red);
            d3()->drawTextObject(c.greenQueuedFirst ? red : green);
        });
        const Ink red = inkOf(s.f, &Rgb::r), green = inkOf(s.f, &Rgb::g);
        const Ink& shown = c.greenShows ? green : red;
        const Ink& hidden = c.greenShows ? red : green;
        EXPECT_GT(shown.count, 100) << c.what;
        EXPECT_LT(hidden.count, shown.count / 10) << c.what;
    }
}

TEST_F(Text3D, BadInputDrawsNothingAndAnswersClearly)
{
    const WCHAR unterminated[3] = {'I', 'W', 'I'};
    frame([&] {
        const Point3F anchor = {-1, 1, 0};
        const WCHAR* none = nullptr;
        EXPECT_EQ(1, d3()->createTextObject(nullptr, 1, &anchor, &kRed, &none, nullptr, nullptr, nullptr, 0, 0));
        EXPECT_EQ(0, d3()->drawText3D(anchor, {0, 0, 0}, nullptr, 0, kRed, nullptr, 0, 0));
        EXPECT_EQ(0, d3()->drawText3D(anchor, {0, 0, 0}, nullptr, 0, kRed, kBlank + 1, 0, 0));
        // Unknown IDs, a deleted object, an object of another kind and null arrays draw nothing.
        EXPECT_EQ(0, d3()->drawTextObject(12345));
        const int deleted = textObject({{anchor, kBlock}}, kRed);
        EXPECT_EQ(0, d3()->drawTextObject(deleted));
        EXPECT_EQ(0, d3()->deleteTextObject(deleted));
        const Point3F quad[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        const DWORD fill[4] = {kRed, kRed, kRed, kRed};
        int quadId = -1;
        ASSERT_EQ(0, d3()->createQuadObject(&quadId, quad, fill, fill, 4, true));
        EXPECT_EQ(0, d3()->drawTextObject(quadId));
        int empty = -1;
        EXPECT_EQ(0, d3()->createTextObject(&empty, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0));
        EXPECT_EQ(0, d3()->drawTextObject(empty));

        // Measuring reads no further than the length; below -1 nothing.
        int w1 = -1, h1 = -1, w3 = -1, h3 = -1, top = 0;
        EXPECT_EQ(0, d3()->measureText3D(unterminated, 1, &w1, &h1, &top));
        EXPECT_EQ(0, d3()->measureText3D(unterminated, 3, &w3, &h3, &top));
        EXPECT_GT(w1, 0);
        EXPECT_GT(w3, 2 * w1);
        EXPECT_EQ(0, d3()->measureText3D(unterminated, -2, &w1, &h1, &top));
        EXPECT_EQ(0, w1);
        EXPECT_EQ(0, h1);
        EXPECT_EQ(0, d3()->measureText3D(nullptr, -1, &w1, &h1, &top));
        EXPECT_EQ(0, w1);
    });
    EXPECT_EQ(0, inkOf(s.f, &Rgb::r).count);

    // With a font of another kind current, 3D text draws and measures nothing.
    frame(0, [&] {
        const int id = textObject({{{-1, 1, 0}, kBlock}}, kRed);
        EXPECT_EQ(0, d3()->drawTextObject(id));
        EXPECT_EQ(0, d3()->drawText3D({-1, 1, 0}, {0, 0, 0}, nullptr, 0, kRed, kBlock, 0, 0));
        int w = -1, h = -1, top = 0;
        EXPECT_EQ(0, d3()->measureText3D(kBlock, -1, &w, &h, &top));
        EXPECT_EQ(0, w);
        EXPECT_EQ(0, h);
    });
    EXPECT_EQ(0, inkOf(s.f, &Rgb::r).count);
}

TEST_F(Text3D, QueueIsEmptiedByEveryEnd3D)
{
    int id = -1;
    frame([&] {
        id = textObject({{{-1, 1, 0}, kBlock}}, kRed);
        EXPECT_EQ(0, d3()->drawTextObject(id));
    });
    ASSERT_GT(inkOf(s.f, &Rgb::r).count, 0);
    // Queued outside 3D mode, or by an earlier frame's end3D: nothing left to draw next frame.
    ASSERT_TRUE(s.f.beginFrame());
    EXPECT_EQ(0, d3()->drawTextObject(id));
    EXPECT_EQ(0, d3()->end3D());
    s.f.endFrame();
    frame([] {});
    EXPECT_EQ(0, inkOf(s.f, &Rgb::r).count);
}

TEST_F(Text3D, OffsetIsInScaledGlyphUnitsAndTurnsWithTheRotations)
{
    const Rotation3D halfTurn[1] = {{0, 0, 1, 180}};
    struct Case {
        const char* what;
        const Rotation3D* rotations;
        float offsetX;
        double edgeX;   // where the ink's leading edge must be, in world x, before the scale
        bool leftEdge;  // the edge is the ink's left one (else its right one)
        bool belowRow;  // the ink hangs below the anchor's row (else it stands above it)
    } cases[] = {
        {"offset along x", nullptr, 200, 200, true, true},
        {"turned half round", halfTurn, 0, 0, false, false},
        {"turned half round, offset along the turned x", halfTurn, 200, -200, false, false},
    };
    const double scale = 0.01;
    for (const Case& c : cases) {
        WindowPoint edge{}, anchor{};
        frame([&] {
            d3()->setTextScale(scale);
            EXPECT_EQ(0, d3()->drawText3D({0, 0, 0}, {c.offsetX, 0, 0}, c.rotations, c.rotations ? 1 : 0, kRed,
                                          kBlock, 0, 0));
            edge = projectNow(c.edgeX * scale, 0, 0);
            anchor = projectNow(0, 0, 0);
        });
        const Ink ink = inkOf(s.f, &Rgb::r);
        ASSERT_GT(ink.count, 0) << c.what;
        EXPECT_NEAR(edge.x, c.leftEdge ? ink.left : ink.right + 1, 2.0) << c.what;
        const double row = kSide - anchor.y;
        if (c.belowRow)
            EXPECT_GT(ink.bottom, row) << c.what;
        else
            EXPECT_LT(ink.top, row) << c.what;
    }
}
