// Frame-buffer snapshots: IDs and answers, the tile grid a rectangle makes, a picture drawn back
// exactly as it was captured (across several tiles, with partial last ones), and every texture
// given back by delete, deleteAllObjects and printing.
#include "PixelProbes.h"
#include "Scene3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

// The texture names alive in the current context.
std::set<GLuint> liveTextures()
{
    GLuint probe = 0;
    // glGenTextures hands out a name nothing uses yet, and that name is the upper bound of the
    // scan, so names above it are not looked at.
    glGenTextures(1, &probe);
    std::set<GLuint> live;
    // glIsTexture answers true only once a name has been bound, so a name that was merely
    // generated does not count as alive.
    for (GLuint name = 1; name < probe; ++name)
        if (glIsTexture(name))
            live.insert(name);
    // The probe name goes back at once, so that counting does not itself change what the next
    // count finds.
    glDeleteTextures(1, &probe);
    return live;
}

// A picture in which nearly every pixel differs from its neighbours, so that a tile drawn one
// pixel off, flipped or cut short shows.
void drawNoise(int width, int height, int seed)
{
    glBegin(GL_POINTS);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps without undefined behaviour, so large products are fine.
            // At x = 0, y = 0 and seed 1, h is 83492791 (0x04F9FFB7), whose three low bytes give
            // the colour (183, 255, 249).
            const unsigned h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(seed) * 83492791u;
            glColor4ub(h & 0xFF, (h >> 8) & 0xFF, (h >> 16) & 0xFF, 255);
            // The half puts the point on the pixel's centre. On a whole coordinate it would sit on
            // the border between pixels, and rounding would decide which one it fills.
            glVertex2f(x + 0.5f, y + 0.5f);
        }
    glEnd();
}

// Gives each test its own scene of 600 x 560 pixels. The helpers call the module directly and open
// no frame themselves, so a test calls them between the start and end of a frame.
class Snapshots : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs on a scene that is
    // not ready.
    void SetUp() override { ASSERT_TRUE(s.ready()); }
    IRenderer3* r() { return s.f.renderer(); }
    IRenderer3D2* d3() { return s.d3; }
    int create()
    {
        // No snapshot has the ID -5, so a call that answers 0 without writing the ID still shows
        // in the tests that compare it.
        int id = -5;
        EXPECT_EQ(0, d3()->createSnapshot(&id));
        return id;
    }
    // The textures a rectangle of this size makes.
    size_t tilesOf(float width, float height)
    {
        const int id = create();
        // Counted after the snapshot is created, so that the difference holds only what setting
        // the rectangle adds.
        const size_t before = liveTextures().size();
        EXPECT_EQ(0, d3()->setSnapshotRect(id, 3, 4, 3 + width, 4 + height));
        const size_t made = liveTextures().size() - before;
        // Deleted before returning, so that one measurement leaves nothing behind for the next.
        d3()->deleteSnapshot(id);
        return made;
    }
    // Leaves a margin around the largest picture compared pixel by pixel, which spans 30 to 570
    // across and 40 to 440 down, so that stray pixels have somewhere to show.
    Scene3D s{600, 560};
};

} // namespace

TEST_F(Snapshots, IdsAndAnswers)
{
    ASSERT_TRUE(s.f.beginFrame());
    // A quad object takes ID 0 first. If objects and snapshots shared one counter, the first
    // snapshot would then get 1 instead of 0.
    int object = -5;
    const Point3F quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const DWORD colours[4] = {};
    d3()->createQuadObject(&object, quad, colours, colours, 4, true);
    EXPECT_EQ(0, object);
    const int a = create(), b = create();
    EXPECT_EQ(0, a) << "snapshots count on their own";
    EXPECT_EQ(1, b);
    EXPECT_EQ(1, d3()->createSnapshot(nullptr));
    EXPECT_TRUE(d3()->snapshotExists(a));
    EXPECT_FALSE(d3()->snapshotExists(-1));
    EXPECT_FALSE(d3()->snapshotExists(7));

    // Every ordered comparison with a NaN is false, so a test for right < left alone would let
    // such a rectangle through.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The table is also the script: a braced list is evaluated from left to right, so the calls
    // run in row order while the array is built. Later rows depend on earlier ones, as "still
    // without a rectangle" shows that the refused rectangles left nothing behind and "second
    // delete" needs the first. Keep the order when adding rows.
    struct Case {
        const char* what;
        int expected;
        int got;
    } cases[] = {
        {"capture without a rectangle", 1, d3()->captureSnapshot(a)},
        {"draw without a rectangle", 1, d3()->drawSnapshot(a, 0, 0, 0, 0)},
        {"rectangle of an unknown ID", 3, d3()->setSnapshotRect(7, 0, 0, 10, 10)},
        {"capture of an unknown ID", 3, d3()->captureSnapshot(7)},
        {"draw of an unknown ID", 3, d3()->drawSnapshot(-1, 0, 0, 0, 0)},
        {"delete of an unknown ID", 3, d3()->deleteSnapshot(7)},
        {"negative width", 3, d3()->setSnapshotRect(a, 10, 0, 9, 10)},
        {"negative height", 3, d3()->setSnapshotRect(a, 0, 10, 10, 9)},
        {"width not a number", 3, d3()->setSnapshotRect(a, 0, 0, nan, 10)},
        {"infinite height", 3, d3()->setSnapshotRect(a, 0, 0, 10, inf)},
        {"a side no frame buffer holds", 3, d3()->setSnapshotRect(a, 0, 0, 1e9f, 10)},
        {"huge both ways", 3, d3()->setSnapshotRect(a, -1e30f, -1e30f, 1e30f, 1e30f)},
        {"a corner no frame buffer reaches", 3, d3()->setSnapshotRect(a, 2e9f, 0, 2e9f + 10, 10)},
        {"still without a rectangle", 1, d3()->captureSnapshot(a)},
        {"empty rectangle", 0, d3()->setSnapshotRect(a, 5, 5, 5, 5)},
        {"rectangle beyond the window", 0, d3()->setSnapshotRect(b, 500, 500, 900, 700)},
        {"capture beyond the window", 0, d3()->captureSnapshot(b)},
        {"draw beyond the window", 0, d3()->drawSnapshot(b, 0, 0, 0, 0)},
        {"delete", 0, d3()->deleteSnapshot(b)},
        {"second delete", 3, d3()->deleteSnapshot(b)},
        {"capture after delete", 3, d3()->captureSnapshot(b)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;
    EXPECT_FALSE(d3()->snapshotExists(b));
    // The deleted snapshot had ID 1, yet the next one gets 2.
    EXPECT_EQ(2, create()) << "IDs are not reused";
    s.f.endFrame();
}

TEST_F(Snapshots, TheRectangleSetsTheTileGrid)
{
    ASSERT_TRUE(s.f.beginFrame());
    // The counts fit floor(side / 256) + 1 tiles along each axis. 540 x 400 gives 3 x 2 = 6, a
    // side of 255 needs one tile and a side of exactly 256 already two, and an empty rectangle
    // still has one. The fraction in 511.9 does not round up to a third tile.
    const struct {
        float width, height;
        size_t tiles;
    } cases[] = {
        {0, 0, 1}, {255, 255, 1}, {300, 100, 2}, {100, 300, 2}, {256, 10, 2}, {540, 400, 6}, {511.9f, 256, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tiles, tilesOf(c.width, c.height)) << c.width << " x " << c.height;
    s.f.endFrame();
}

TEST_F(Snapshots, ADrawnSnapshotShowsTheCapturedPixels)
{
    // 540 x 400 at (30, 40): three columns and two rows, the last ones partly used.
    const int left = 30, top = 40, width = 540, height = 400;
    const int id = [&] {
        int out = -1;
        s.f.frame([&](IRenderer3*) { out = create(); });
        return out;
    }();
    // Fills the whole window with noise, captures the rectangle from it and returns the full
    // window as the reference. Setting the same rectangle again on the second call must not stop
    // the new capture from taking effect.
    auto capture = [&](int seed) {
        s.f.frame([&](IRenderer3*) {
            drawNoise(s.f.width(), s.f.height(), seed);
            EXPECT_EQ(0, d3()->setSnapshotRect(id, left, top, left + width, top + height));
            EXPECT_EQ(0, d3()->captureSnapshot(id));
        });
        return s.f.pixels();
    };
    // The reference covers the whole window, so the same x and y index both pictures and a
    // snapshot drawn in the wrong place fails too. Outside the rectangle only black passes, so the
    // frame must start out black. Alpha is not compared.
    auto expectShown = [&](const std::vector<Rgba>& captured, const char* what) {
        int wrong = 0, strays = 0;
        for (int y = 0; y < s.f.height(); ++y)
            for (int x = 0; x < s.f.width(); ++x) {
                const Rgba got = s.f.pixel(x, y), want = captured[static_cast<size_t>(y) * s.f.width() + x];
                const bool inside = x >= left && x < left + width && y >= top && y < top + height;
                if (inside && (got.r != want.r || got.g != want.g || got.b != want.b))
                    ++wrong;
                if (!inside && (got.r != 0 || got.g != 0 || got.b != 0))
                    ++strays;
            }
        EXPECT_EQ(0, wrong) << what << ": pixels inside that differ from the capture";
        EXPECT_EQ(0, strays) << what << ": pixels drawn outside the rectangle";
    };

    const std::vector<Rgba> first = capture(1);
    s.frame([&] {
        d3()->lookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
        EXPECT_EQ(0, d3()->drawSnapshot(id, 0, 0, 0, 0));
    });
    expectShown(first, "in 3D mode, first draw");

    // The second draw replays what the first compiled; the current colour does not tint it.
    s.f.frame([&](IRenderer3*) {
        clearTo(r(), 0, 0, 0);
        // Red with zero alpha is the harshest tint: multiplied into the picture it would remove
        // green and blue.
        glColor4ub(255, 0, 0, 0);
        EXPECT_EQ(0, d3()->drawSnapshot(id, 0, 0, 0, 0));
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(1.0f, colour[0]);
        EXPECT_EQ(0.0f, colour[3]) << "the current colour stays";
    });
    expectShown(first, "in 2D, replayed");

    // A new capture of another picture is what the next draw shows.
    const std::vector<Rgba> second = capture(2);
    // If both seeds gave the same picture, the last check would pass even when the second capture
    // did nothing.
    ASSERT_NE(first, second);
    s.f.frame([&](IRenderer3*) {
        clearTo(r(), 0, 0, 0);
        EXPECT_EQ(0, d3()->drawSnapshot(id, 0, 0, 0, 0));
    });
    expectShown(second, "after capturing again");
}

// Draws the same snapshot once in 2D and once between begin3D and end3D, and compares the matrices
// and the depth test around each draw, since a draw that leaked its own state would spoil whatever
// the host draws next.
TEST_F(Snapshots, DrawingIn3DModeStaysIn3DModeAndOutsideStaysOutside)
{
    ASSERT_TRUE(s.f.beginFrame());
    const int id = create();
    ASSERT_EQ(0, d3()->setSnapshotRect(id, 0, 0, 10, 10));
    ASSERT_EQ(0, d3()->captureSnapshot(id));
    const Matrix16 projection2D = glMatrix(GL_PROJECTION_MATRIX);

    EXPECT_EQ(0, d3()->drawSnapshot(id, 0, 0, 0, 0));
    EXPECT_EQ(projection2D.m, glMatrix(GL_PROJECTION_MATRIX).m);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    d3()->begin3D();
    d3()->lookAt(1, 2, 7, 0, 0, 0, 0, 1, 0);
    // Read after lookAt, so that the comparison covers the camera and not just the state begin3D
    // sets up.
    const Matrix16 modelView = glMatrix(GL_MODELVIEW_MATRIX), projection3D = glMatrix(GL_PROJECTION_MATRIX);
    EXPECT_EQ(0, d3()->drawSnapshot(id, 0, 0, 0, 0));
    EXPECT_EQ(modelView.m, glMatrix(GL_MODELVIEW_MATRIX).m);
    EXPECT_EQ(projection3D.m, glMatrix(GL_PROJECTION_MATRIX).m);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    d3()->end3D();
    s.f.endFrame();
}

TEST_F(Snapshots, ASizedSnapshotKeepsItsPlaceForTheSameSize)
{
    const int id = [&] {
        int out = -1;
        s.f.frame([&](IRenderer3*) {
            out = create();
            glColor4ub(0, 255, 0, 255);
            glRecti(10, 10, 30, 30);
            EXPECT_EQ(0, d3()->setSnapshotRect(out, 10, 10, 30, 30));
            // Same size elsewhere: the first position stays.
            EXPECT_EQ(0, d3()->setSnapshotRect(out, 200, 200, 220, 220));
            d3()->captureSnapshot(out);
        });
        return out;
    }();
    s.f.frame([&](IRenderer3*) {
        clearTo(r(), 0, 0, 0);
        d3()->drawSnapshot(id, 0, 0, 0, 0);
    });
    // Green here proves that the first position was both captured and drawn: a capture at (200,
    // 200) would have missed the green square.
    EXPECT_EQ(Rgb({0, 255, 0}), s.f.image().at(15, 15));
    EXPECT_EQ(Rgb({0, 0, 0}), s.f.image().at(205, 205));
}

TEST_F(Snapshots, TheSnapshotsOwnTexturesDecideTheDraw)
{
    ASSERT_TRUE(s.f.beginFrame());
    // No offscreen surface has this ID: the snapshot still draws.
    const int id = create();
    EXPECT_FALSE(r()->isSurfaceValid(id));
    // Remembered so that the loop below frees only the textures this snapshot made, two for a
    // width of 300, and leaves the others alone.
    const std::set<GLuint> before = liveTextures();
    ASSERT_EQ(0, d3()->setSnapshotRect(id, 0, 0, 300, 20));
    ASSERT_EQ(0, d3()->captureSnapshot(id));
    EXPECT_EQ(0, d3()->drawSnapshot(id, 0, 0, 0, 0));

    // Its textures freed behind its back: it answers 1 and draws nothing.
    for (GLuint name : liveTextures())
        if (before.count(name) == 0)
            glDeleteTextures(1, &name);
    // Wipes the picture of the successful draw, so that black at (5, 5) can only mean the refused
    // draw added nothing.
    clearTo(r(), 0, 0, 0);
    EXPECT_EQ(1, d3()->drawSnapshot(id, 0, 0, 0, 0));
    s.f.endFrame();
    EXPECT_EQ(Rgb({0, 0, 0}), s.f.image().at(5, 5));
    ASSERT_TRUE(s.f.beginFrame());
    // Deleting still answers 0 although the textures are already gone.
    EXPECT_EQ(0, d3()->deleteSnapshot(id));
    s.f.endFrame();
}

TEST_F(Snapshots, EveryTextureComesBack)
{
    ASSERT_TRUE(s.f.beginFrame());
    const size_t baseline = liveTextures().size();
    for (int i = 0; i < 300; ++i) {
        const int id = create();
        // Every size differs and some are set twice, so that tiles are made and remade.
        const float side = 10.0f + float(i % 40) * 13.0f;
        // Sides run from 10 to 517, so the grids range from one tile to 3 x 2. Every third
        // snapshot is then set again with width and height swapped, which must free the first
        // grid.
        d3()->setSnapshotRect(id, 0, 0, side, side / 2);
        if (i % 3 == 0)
            d3()->setSnapshotRect(id, 0, 0, side / 2, side);
        d3()->captureSnapshot(id);
        d3()->drawSnapshot(id, 0, 0, 0, 0);
        if (i % 5 != 0)
            d3()->deleteSnapshot(id);
    }
    EXPECT_LT(baseline, liveTextures().size()) << "every fifth snapshot is kept";

    // deleteAllObjects frees the kept ones; the ID sequence goes on.
    EXPECT_EQ(0, d3()->deleteAllObjects());
    // The 60 snapshots kept, those with i divisible by 5, must leave no texture behind.
    EXPECT_EQ(baseline, liveTextures().size());
    EXPECT_FALSE(d3()->snapshotExists(0));
    // The loop used the IDs 0 to 299, so a counter reset by deleteAllObjects would show here as 0.
    EXPECT_EQ(300, create());
    s.f.endFrame();
}

TEST_F(Snapshots, PrintingDropsThem)
{
    ASSERT_TRUE(s.f.beginFrame());
    const int id = create();
    ASSERT_EQ(0, d3()->setSnapshotRect(id, 0, 0, 600, 300));
    // The frame is closed before printing begins.
    r()->endRendering(false);

    HDC page = KelCreatePrinterDC(300, 200, 300);
    const RECT printable = {0, 0, 300, 200};
    ASSERT_EQ(0, r()->beginPrinting(page, &printable, 0));
    // Asked before endPrinting, which shows that the snapshot is already gone once beginPrinting
    // returns.
    EXPECT_FALSE(d3()->snapshotExists(id));
    EXPECT_EQ(3, d3()->captureSnapshot(id));
    EXPECT_EQ(0, r()->endPrinting());
    // The test owns the printer context and deletes it only after endPrinting has finished with
    // it.
    DeleteDC(page);
}
