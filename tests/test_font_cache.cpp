// The font cache through the renderer's interface: what caching stores (absolute heights, point
// sizes at the device's resolution, the in-house face substitution), what it refuses, the
// legacy entry points, and activation of IDs that cannot be made.
#include "FrameFixture.h"
#include "KelDisplayListFont.h"
#include "KelLog.h"
#include "kelrenderogl_fonts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <malloc.h>

namespace {

// The record starts all zero and the copy stops one byte short, so the face is terminated even
// when it fills the field, and the bytes after it are zero, which whole-record comparisons rely
// on.
LOGFONTA font(const char* face, LONG height, LONG width = 0)
{
    LOGFONTA desc = {};
    desc.lfHeight = height;
    desc.lfWidth = width;
    strncpy(desc.lfFaceName, face, sizeof(desc.lfFaceName) - 1);
    return desc;
}

// Reads an entry back for checking. It uses EXPECT because gtest's ASSERT macros can only return
// from void functions; after a failed lookup the caller still gets a record and its own checks run
// too.
LOGFONTA cached(IRenderer3* r, int id, bool* isPointFont = nullptr)
{
    LOGFONTA out;
    // A non-zero fill makes any field the renderer leaves unwritten stand out instead of passing
    // for a stored zero.
    memset(&out, 0x55, sizeof(out));
    bool point = false;
    EXPECT_TRUE(r->getCachedFont(id, &out, &point)) << "id " << id;
    if (isPointFont != nullptr)
        *isPointFont = point;
    return out;
}

} // namespace

TEST(FontCache, CachingStoresTheAbsoluteHeightAndSubstitutesInHouseFaces)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    struct Case {
        const char* face;
        LONG height;
        const char* storedFace;
        LONG storedHeight;
    };
    // Replaced in-house faces are raised to at least 16: KELGR57 at 12 and KELN1230 at -9 both
    // store 16, while KELNM919 at 30 keeps 30. Small Fonts also becomes Arial but keeps its 9, so
    // the minimum does not come with every substitution. The match ignores case (kelGr57), and a
    // face that is kept, such as kelu, keeps its spelling.
    const Case cases[] = {
        {"Arial", -13, "Arial", 13},
        {"KELGR57", 12, "Arial", 16},
        {"kelGr57", 12, "Arial", 16},
        {"KELNM919", 30, "Arial", 30},
        {"KELN1230", -9, "Arial", 16},
        {"KELU", 12, "KELU", 12},
        {"kelu", 12, "kelu", 12},
        {"Gulim", 10, "Gulim", 10},
        {"DFMincho-Lt", 10, "DFMincho-Lt", 10},
        {"Small Fonts", 9, "Arial", 9},
        {"", 14, "Arial Unicode MS", 14},
        {"Liberation Serif", 14, "Liberation Serif", 14},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        LOGFONTA desc = font(c.face, c.height);
        // Each case takes a fresh ID, starting at 101, so no case can read an entry left by an
        // earlier one. The record is not const because cacheFont writes the stored face and height
        // back into it.
        ASSERT_EQ(0, f.renderer()->cacheFont(++id, &desc));
        // The caller's record carries the stored values.
        EXPECT_STREQ(c.storedFace, desc.lfFaceName);
        EXPECT_EQ(c.storedHeight, desc.lfHeight);
        bool point = true;
        const LOGFONTA stored = cached(f.renderer(), id, &point);
        // The comparison covers every byte, so fields the table does not mention, such as weight
        // and width, must also agree between the cache and the caller's record.
        EXPECT_EQ(0, memcmp(&stored, &desc, sizeof(desc)));
        EXPECT_FALSE(point);
    }
}

TEST(FontCache, PointSizesBecomePixelsAtTheDeviceResolution)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    // The pixel heights expected below hold only at 96 dots per inch, so another resolution stops
    // the test here.
    ASSERT_EQ(96, r->getDeviceCaps(LOGPIXELSY));
    const LOGFONTA ten = font("KELGR57", 100);
    // Heights are in tenths of a point, hence the divisor 720, which is 72 points an inch times
    // 10. A height of 100 is therefore a 10-point font.
    ASSERT_EQ(0, r->cachePointFont(7, &ten));
    bool point = false;
    LOGFONTA stored = cached(r, 7, &point);
    EXPECT_EQ(13, stored.lfHeight) << "96 x 100 / 720 = 13.33, truncated";
    EXPECT_STREQ("KELGR57", stored.lfFaceName) << "point fonts keep their face";
    EXPECT_TRUE(point);

    const LOGFONTA negative = font("Arial", -100);
    // This route converts first and then caches as an ordinary font: -9600 / 720 is -13.33, cut
    // toward zero to -13 and stored as 13. The entry therefore does not carry the point mark that
    // cachePointFont leaves.
    ASSERT_EQ(0, r->setPointFont(8, &negative, 0));
    stored = cached(r, 8, &point);
    EXPECT_EQ(13, stored.lfHeight) << "-13, then made positive by cacheFont";
    EXPECT_FALSE(point);

    // cacheFontWithNewId chooses the ID and caches in either way.
    int id = 0;
    // Passing true takes the point route, so the same description again gives 13 with the point
    // mark set. The entry is found under the ID written back to the variable.
    ASSERT_EQ(0, r->cacheFontWithNewId(&id, &ten, true, 0));
    stored = cached(r, id, &point);
    EXPECT_EQ(13, stored.lfHeight);
    EXPECT_TRUE(point);
}

TEST(FontCache, RecachingReplacesAndDeletingForgets)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    LOGFONTA a = font("Arial", 12), b = font("Arial", 20);
    ASSERT_EQ(0, r->cacheFont(3, &a));
    ASSERT_EQ(0, r->cacheFont(3, &b));
    // The second description under ID 3 wins: 20 is read back, not the 12 cached first.
    EXPECT_EQ(20, cached(r, 3).lfHeight);
    EXPECT_EQ(0, r->deleteFont(3));
    EXPECT_FALSE(r->isFontCached(3));
    LOGFONTA out;
    // Without this fill, a failed lookup that left the output alone could look the same as one
    // that zeroed it.
    memset(&out, 0x55, sizeof(out));
    EXPECT_FALSE(r->getCachedFont(3, &out));
    const LOGFONTA zero = {};
    EXPECT_EQ(0, memcmp(&zero, &out, sizeof(out))) << "the output is zeroed first";
    EXPECT_EQ(0, r->deleteFont(3)) << "an ID that is not cached changes nothing";
    EXPECT_EQ(1, r->activateFont(3, 0));
}

TEST(FontCache, BadDescriptionsAreRefusedWithAnError)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    struct Case {
        const char* what;
        LONG height, width;
        bool point;
    };
    // The most negative height has no positive counterpart in 32 bits, so an absolute height
    // cannot be formed from it. For the point case, 96 x 2147483647 is 206158430112, far past 32
    // bits before the division by 720 is reached.
    const Case cases[] = {
        {"most negative height", INT_MIN, 0, false},
        {"huge height", 100000, 0, false},
        {"negative width", 12, -5, false},
        {"huge width", 12, 1 << 30, false},
        {"point size overflowing 32 bits", INT_MAX, 0, true},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LOGFONTA desc = font("Arial", c.height, c.width);
        const std::string log = f.captureLog(1, [&] {
            // Only the chosen branch is evaluated, so the ID advances once per case and still
            // names this case in the check after the capture.
            EXPECT_EQ(1, c.point ? r->cachePointFont(++id, &desc) : r->cacheFont(++id, &desc));
        });
        EXPECT_NE(std::string::npos, log.find("ERROR: font size out of range")) << log;
        // A refused description must leave no entry behind, or a later activation would find a
        // size the cache had already rejected.
        EXPECT_FALSE(r->isFontCached(id));
    }
    // Each of the three entry points must refuse a null description itself, with exactly one
    // record apiece.
    const std::string log = f.captureLog(1, [&] {
        EXPECT_EQ(1, r->cacheFont(50, nullptr));
        EXPECT_EQ(1, r->cachePointFont(51, nullptr));
        EXPECT_EQ(1, r->setPointFont(52, nullptr, 0));
    });
    EXPECT_EQ(3u, occurrences(log, "ERROR: no font description"));
}

TEST(FontCache, FaceNamesAreReadOnlyWithinTheirBytes)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    LOGFONTA desc = font("", 12);
    // All 32 bytes are filled, leaving no terminator, so code that treats the face as a plain C
    // string would run past the field.
    memset(desc.lfFaceName, 'Q', sizeof(desc.lfFaceName));
    desc.lfWeight = 0x7E7E7E7E; // what follows the name in a larger host record would be read next
    std::string log = f.captureLog(0x28, [&] { EXPECT_EQ(0, f.renderer()->cacheFont(9, &desc)); });
    // The newline straight after the 32 letters shows that reading stopped at the end of the
    // field; a stray byte in between would break the match.
    EXPECT_NE(std::string::npos, log.find("name=" + std::string(32, 'Q') + "\n")) << log;
    // No file answers to such a face: the activation fails with a record, nothing else.
    log = f.captureLog(1, [&] { EXPECT_EQ(1, f.renderer()->activateFont(9, 0)); });
    EXPECT_NE(std::string::npos, log.find("ERROR: no font file for face " + std::string(32, 'Q') + "\n")) << log;
}

TEST(FontCache, LegacyEntryPointsWarnAndRemember)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    const LOGFONTA desc = font("Arial", 12);
    std::string log = f.captureLog(1, [&] {
        EXPECT_EQ(0, r->setFont(4, &desc, 2)) << "hint 2 only remembers the description";
        // A null description reuses the one remembered for the same ID by the call before. ID 5
        // has none, so the next call answers 1.
        EXPECT_EQ(0, r->setFont(4, nullptr, 2)) << "remembered";
        EXPECT_EQ(1, r->setFont(5, nullptr, 1)) << "nothing remembered for 5";
    });
    // Every call warns, the failing one included, which makes three.
    EXPECT_EQ(3u, occurrences(log, "ERROR: DONT CALL THIS!!!!\n"));
    EXPECT_FALSE(r->isFontCached(4)) << "the legacy descriptions are not the cache";
    // This overload takes the size first and the hint third. It answers 0 even for a hint it does
    // not know, so only the record tells the caller.
    log = f.captureLog(1, [&] { EXPECT_EQ(0, r->setFont(12, 0, 3, "Arial")); });
    EXPECT_NE(std::string::npos, log.find("OpenGL: ERROR !!!! FontHint unknown !!! type=3\n")) << log;
    // Here too the result is 0 although the size is refused, so the check rests on the log.
    log = f.captureLog(1, [&] { EXPECT_EQ(0, r->setFont(-5000, 0, 0, nullptr)); });
    EXPECT_NE(std::string::npos, log.find("ERROR: font size out of range")) << log;
}

TEST(FontCache, ActivationNeedsARenderingContext)
{
    // The renderer is made directly from the module, without FrameFixture, so it has no rendering
    // context. Caching a description still works in that state; only activation needs the context.
    ModuleHost host;
    IUnknown* object = host.createRenderer();
    ASSERT_NE(nullptr, object);
    auto* r = queryFace<IRenderer3>(object, IID_IRenderer3);
    LOGFONTA desc = font("Arial", 12);
    ASSERT_EQ(0, r->cacheFont(1, &desc));
    StderrCapture capture;
    r->setLogMask(1);
    EXPECT_EQ(1, r->activateFont(1, 0));
    // Starting at -1 shows that a failed measurement writes zeros rather than leaving the sizes
    // alone.
    int w = -1, h = -1;
    EXPECT_EQ(1, r->getTextExtent("abc", 3, &w, &h, 0));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    EXPECT_EQ(1, r->text(1.0f, 1.0f, "abc", 3, true, 0));
    r->setLogMask(0);
    const std::string log = capture.finish();
    EXPECT_NE(std::string::npos, log.find("ERROR: no rendering context to activate font ID=1\n")) << log;
    EXPECT_NE(std::string::npos, log.find("ERROR:  m_currentFont == NULL, s=abc\n")) << log;
    // The queried interface and the original object are released separately, while the host that
    // made them is still in scope.
    r->Release();
    object->Release();
}

TEST(FontCache, HintsNormaliseByAcceleration)
{
    struct Case {
        int hint;
        bool accelerated;
        int kind;
    };
    // Without acceleration 0 and 2 both fall back to 1, while 4 becomes 6 in either case. Unknown
    // values such as 3 and -1 pass through unchanged, leaving the activation to report them.
    const Case cases[] = {
        {0, true, 0}, {1, true, 1}, {2, true, 2}, {4, true, 6}, {6, true, 6}, {3, true, 3},
        {0, false, 1}, {1, false, 1}, {2, false, 1}, {4, false, 6}, {6, false, 6}, {-1, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, kelNormalizeFontHint(c.hint, c.accelerated)) << c.hint << " " << c.accelerated;
}

TEST(FontCache, AnIdKeepsTheKindItWasFirstMadeWith)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    LOGFONTA desc = font("Arial", 12);
    ASSERT_EQ(0, r->cacheFont(1, &desc));
    // Hint 3 fails before any font object exists, so the ID has no kind yet and the next
    // activation can still choose one.
    std::string log = f.captureLog(1, [&] { EXPECT_EQ(1, r->activateFont(1, 3)); });
    EXPECT_NE(std::string::npos, log.find("OpenGL: ERROR !!!! FontHint unknown !!! type=3\n")) << log;
    EXPECT_TRUE(r->isFontCached(1)) << "a failed activation keeps the entry for a later one";
    // Hint 4 makes a glyph-texture font; asking for another kind later keeps it.
    ASSERT_EQ(0, r->activateFont(1, 4));
    // Asking for kind 2 succeeds but must not remake the font. The deletion counts prove it: a
    // remake would give a second KelDisplayListFont record besides the one for ID 2.
    ASSERT_EQ(0, r->activateFont(1, 2));
    ASSERT_EQ(0, r->cacheFont(2, &desc));
    ASSERT_EQ(0, r->activateFont(2, 2));
    ASSERT_EQ(0, r->cacheFont(3, &desc));
    ASSERT_EQ(0, r->activateFont(3, 0));
    // IDs 1, 2 and 3 hold one font of each class, so each class is deleted once. ID 3 was
    // activated last, so it alone is reported as the current font.
    log = f.captureLog(8, [&] {
        r->deleteFont(1);
        r->deleteFont(2);
        r->deleteFont(3);
    });
    EXPECT_EQ(1u, occurrences(log, "Deleting CTextureFont font\n")) << log;
    EXPECT_EQ(1u, occurrences(log, "Deleting KelDisplayListFont font\n")) << log;
    EXPECT_EQ(1u, occurrences(log, "Deleting FTFont font\n")) << log;
    EXPECT_EQ(1u, occurrences(log, "Deleting current font. ID=3\n")) << log;
}

TEST(FontCache, FontsThatCannotBeMadeLeaveNoCurrentFont)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    ASSERT_TRUE(f.beginFrame());
    LOGFONTA zero = font("Arial", 0), good = font("Arial", 12);
    // A zero height passes the cache's range check; it is refused only when activation tries to
    // size the font file.
    ASSERT_EQ(0, r->cacheFont(1, &zero));
    ASSERT_EQ(0, r->cacheFont(2, &good));
    ASSERT_EQ(0, r->activateFont(2, 0));
    // 1500 is likewise accepted by the cache but exceeds what kind 6 can take, so the two limits
    // are separate.
    LOGFONTA tall = font("Arial", 1500);
    ASSERT_EQ(0, r->cacheFont(3, &tall));
    const std::string log = f.captureLog(1, [&] {
        EXPECT_EQ(1, r->activateFont(1, 0));
        EXPECT_EQ(1, r->activateFont(3, 6)) << "too tall for a glyph-texture font";
    });
    EXPECT_NE(std::string::npos, log.find("ERROR: font file ")) << log;
    EXPECT_NE(std::string::npos, log.find(" cannot be used at 0 points\n")) << log;
    EXPECT_NE(std::string::npos, log.find("t was not valid. Deleting it\n")) << log;
    int w = 0, h = 0;
    EXPECT_EQ(0, r->getTextExtent("x", 1, &w, &h, 0)) << "font 2 stays current";
    EXPECT_GT(h, 0);
    f.endFrame();
}

TEST(FontCache, ALostContextRefusesActivationAndText)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    LOGFONTA desc = font("Arial", 12);
    ASSERT_EQ(0, r->cacheFont(1, &desc));
    ASSERT_EQ(0, r->cacheFont(2, &desc));
    // Font 1 is made and current before the context goes, so the text call below fails for want of
    // a context and not for want of a font. Font 2 is only cached, so its activation would have to
    // make one.
    ASSERT_EQ(0, r->activateFont(1, 1));
    DestroyWindow(f.window());
    wglMakeCurrent(nullptr, nullptr);
    const std::string log = f.captureLog(1, [&] {
        EXPECT_EQ(1, r->text(1, 20, "abc", 3, true, 0));
        EXPECT_EQ(1, r->activateFont(2, 1));
    });
    EXPECT_NE(std::string::npos, log.find("ERROR: no rendering context to draw text\n")) << log;
    EXPECT_NE(std::string::npos, log.find("ERROR: no rendering context to activate font ID=2\n")) << log;
}

// The display-list font on its own, where GDI or the lists fail.
TEST(DisplayListFont, FailuresLeaveItInvalidWithTheirRecords)
{
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.beginFrame());
    HDC dc = GetDC(f.window());
    StderrCapture capture;
    kellog::setMask(0x7FFFFFFF);
    {
        // Constructing the font directly bypasses cacheFont, which refuses negative widths.
        LOGFONTA negativeWidth = font("Arial", 12, -3); // GDI takes a negative width's magnitude
        KelDisplayListFont taken(5, &negativeWidth, false, dc);
        EXPECT_TRUE(taken.IsValid());
    }
    {
        // With no device context wglUseFontBitmaps fails, and the object reports that through
        // IsValid. The braces destroy each font while the capture, the frame and the window's
        // device context still exist.
        const LOGFONTA desc = font("Arial", 12);
        KelDisplayListFont noDc(5, &desc, false, nullptr);
        EXPECT_FALSE(noDc.IsValid());
    }
    kellog::setMask(0);
    const std::string log = capture.finish();
    EXPECT_NE(std::string::npos, log.find("Info: b=0, h=")) << log;
    EXPECT_NE(std::string::npos, log.find("return = 0\n")) << log;
    EXPECT_NE(std::string::npos, log.find("ERROR!!! wglUseFontBitmaps returned an error ")) << log;
    ReleaseDC(f.window(), dc);
    f.endFrame();
}

// What an activation creates, by the hint, the height and the target.
TEST(FontCache, KindsOfFtglFontByHintHeightAndTarget)
{
    struct Case {
        int hint;
        LONG height;
        const char* record;
    };
    // Hint 1 switches at height 20: up to 20 gives a bitmap font, 21 a pixmap font. Hint 0 gives a
    // texture font at both heights tried.
    const Case cases[] = {
        {0, 13, "Creating FTGLTextureFont font."}, {0, 40, "Creating FTGLTextureFont font."},
        {1, 20, "Creating FTGLBitmapFont font."},  {1, 21, "Creating FTGLPixmapFont font."},
    };
    FrameFixture f;
    ASSERT_TRUE(f.ready());
    IRenderer3* r = f.renderer();
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hint) + " " + std::to_string(c.height));
        LOGFONTA desc = font("Arial", c.height);
        ASSERT_EQ(0, r->cacheFont(++id, &desc));
        const std::string log = f.captureLog(8, [&] { EXPECT_EQ(0, r->activateFont(id, c.hint)); });
        EXPECT_NE(std::string::npos, log.find(c.record)) << log;
    }
    // On a printer page every kind but 6 is an FTGL raster font, a pixmap at any height.
    HDC page = KelCreatePrinterDC(200, 100, 300);
    const RECT printable = {0, 0, 200, 100};
    ASSERT_EQ(0, r->beginPrinting(page, &printable, 0));
    // Height 12 with hint 1 would be a bitmap font in a window, so a pixmap here comes from the
    // printer target. Fresh IDs are needed because an ID keeps the kind it was first made with.
    for (const int hint : {0, 1, 2}) {
        LOGFONTA desc = font("Arial", 12);
        ASSERT_EQ(0, r->cacheFont(++id, &desc));
        const std::string log = f.captureLog(8, [&] { EXPECT_EQ(0, r->activateFont(id, hint)); });
        EXPECT_NE(std::string::npos, log.find("Creating FTGLPixmapFont font.")) << hint << log;
    }
    // Printing ends before the page's device context is deleted, so the renderer is not left
    // drawing to a dead one.
    r->endPrinting();
    DeleteDC(page);
}

// A new context takes the fonts' lists and textures with the old one: the IDs stay cached and
// their next activation makes the objects anew, in the new context.
TEST(FontCache, CreatingTheContextAgainRemakesTheFontsOnTheirNextActivation)
{
    for (const int kind : {0, 1, 2, 6}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        FrameFixture f(96, 48);
        ASSERT_TRUE(f.ready());
        IRenderer3* r = f.renderer();
        LOGFONTA desc = font("Arial", 24);
        ASSERT_EQ(0, r->cacheFont(1, &desc));
        ASSERT_TRUE(f.beginFrame());
        // This activation makes the font's objects in the first context, so there is something to
        // lose when the context is created again.
        ASSERT_EQ(0, r->activateFont(1, kind));
        f.endFrame();
        ASSERT_EQ(0, r->initializeContext());
        EXPECT_TRUE(r->isFontCached(1));
        ASSERT_TRUE(f.beginFrame());
        clearTo(r, 0, 0, 0);
        EXPECT_EQ(1, r->text(4, 30, "HH", 2, true, 24)) << "no current font until activated again";
        ASSERT_EQ(0, r->activateFont(1, kind));
        r->setTextColor(255, 255, 255, 255);
        ASSERT_EQ(0, r->text(4, 30, "HH", 2, true, 24));
        f.endFrame();
        // White text on a black clear: a pixel counts when its red exceeds 200, so faint edge
        // pixels are left out, and more than 20 are required so that a few strays do not pass for
        // glyphs.
        int white = 0;
        for (const Rgba& p : f.pixels())
            white += p.r > 200;
        EXPECT_GT(white, 20) << "the glyphs come from the new context";
    }
}

namespace {

// The bytes the process has allocated and not freed: the heap in use and the large blocks
// mapped apart from it (the driver's texture storage among them).
long long allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // The sum is signed so that a later reading can be lower than an earlier one without the
    // difference wrapping.
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The address sanitizer's allocator keeps what is freed a while, and mallinfo2 does not see it.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kAllocationsSeen = false;
#else
constexpr bool kAllocationsSeen = true;
#endif

} // namespace

// Fonts cost what they draw: many fonts of the kinds that keep label pages, each drawing one
// short label, hold no more than a megabyte apiece, and the labels still show.
TEST(FontCache, FontsDrawingShortLabelsHoldLittleMemory)
{
    constexpr int kFonts = 120;
    for (const int kind : {0, 2, 6}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        FrameFixture f(160, 80);
        ASSERT_TRUE(f.ready());
        IRenderer3* r = f.renderer();
        // One font made and drawn first, so that what the kind makes once is not counted.
        const auto draw = [&](int id) {
            LOGFONTA desc = font("Arial", 40);
            // A failed ASSERT here returns from the lambda only, not from the test. In the loop
            // below nothing is then drawn on the cleared frame, and the lit check stops the test.
            ASSERT_EQ(0, r->cacheFont(id, &desc));
            ASSERT_EQ(0, r->activateFont(id, kind));
            r->setTextColor(255, 255, 255, 255);
            EXPECT_EQ(0, r->text(10, 60, "Ag", 2, true, 24));
        };
        ASSERT_TRUE(f.beginFrame());
        draw(1);
        f.endFrame();
        const long long before = allocatedBytes();
        for (int i = 0; i < kFonts; ++i) {
            ASSERT_TRUE(f.beginFrame());
            clearTo(r, 0, 0, 0);
            // IDs 100 to 219 are all new and none is deleted, so all 120 fonts are still held when
            // the memory is read.
            draw(100 + i);
            f.endFrame();
            bool lit = false;
            // The frame was cleared to black for this font, so one pixel with green above 128 is
            // enough to show that its label was drawn, and the search stops there.
            for (int y = 0; y < f.height() && !lit; ++y)
                for (int x = 0; x < f.width() && !lit; ++x)
                    lit = f.pixel(x, y).g > 128;
            ASSERT_TRUE(lit) << "font " << i << " drew nothing";
        }
        // This is an average, so one larger allocation is spread over all the fonts. The limit is
        // reached at a growth of 125829120 bytes, which is 120 x 1048576.
        const long long perFont = (allocatedBytes() - before) / kFonts;
        // Under the address sanitizer the drawing checks above still run; only the memory limit is
        // left out.
        if (kAllocationsSeen) {
            EXPECT_LT(perFont, 1024 * 1024) << perFont << " bytes a font";
        }
    }
}
