// The platform calls as a host written for Windows makes them, each checked against the answer
// Windows gives: GDI+ fonts from LOGFONTs, OpenGL drawing reaching a DIB section's bits while
// the context is current, contexts shared between threads, windows destroyed under their
// context, buffers smaller or larger than a record, 24-bit bitmaps, stock fonts and last errors.
// Everything is drawn by the real layer and read back from real pixels.
#include <kelwin/kelwin.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Window formats ask for a back buffer, so SwapBuffers has something to show. The bitmap flags
// below leave PFD_DOUBLEBUFFER out: drawing has to go straight to the one buffer, the section's
// bits, without a swap.
constexpr DWORD kWindowFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
constexpr DWORD kBitmapFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;

// The sign of the height decides its meaning, as in GDI: 24 asks for a cell 24 pixels high,
// leading included, while -17 asks for an em of 17. The struct starts zeroed, so a face name cut
// at LF_FACESIZE - 1 still ends in a zero, and the bytes after a short name are zero too, which
// lets a test compare whole descriptions with memcmp.
LOGFONTA describe(const char* face, LONG height)
{
    LOGFONTA desc{};
    desc.lfHeight = height;
    desc.lfWeight = FW_NORMAL;
    std::strncpy(desc.lfFaceName, face, LF_FACESIZE - 1);
    return desc;
}

// Gives the DC the pixel format that wglCreateContext requires; without this step context creation
// fails with ERROR_INVALID_PIXEL_FORMAT. ChoosePixelFormat answers 0 when nothing matches, and
// that index is not passed on.
bool setFormat(HDC dc, DWORD flags)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int index = ChoosePixelFormat(dc, &pfd);
    return index != 0 && SetPixelFormat(dc, index, &pfd);
}

// The style leaves out WS_VISIBLE, so the window is created hidden. The caller owns it and
// destroys it.
HWND makeWindow(int width, int height)
{
    return CreateWindowExA(0, "KelTest", "host", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

// A top-down DIB section of 32 or 24 bits in its own memory DC.
struct Dib {
    // The negative height in the header makes row 0 the top row at the start of the bits, which
    // colour() relies on. If the section cannot be made the bitmap stays null, so tests whose
    // later steps depend on it check it first.
    Dib(int width, int height, WORD bitCount) : width(width), height(height), bitCount(bitCount)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // Keep what the DC held before: it has to go back in before the DC and the bitmap are
        // deleted.
        previous = SelectObject(dc, bitmap);
    }
    // The order matters. GDI does not delete a bitmap that is still selected into a DC, so the old
    // object goes back first, then the DC goes, then the bitmap.
    ~Dib()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Rows of a DIB are padded to 4 bytes. At 24 bits a width of 5 takes 15 bytes, and (15 + 3) &
    // ~3 gives 16; a width of 6 takes 18 and gives 20. At 32 bits a row is a multiple of 4
    // already.
    int stride() const { return bitCount == 24 ? (width * 3 + 3) & ~3 : width * 4; }
    // The pixel's colour as 0xRRGGBB, whichever the bit count.
    uint32_t colour(int x, int y) const
    {
        // A pixel is stored blue, green, red, so the bytes are put together in reverse. The fourth
        // byte of a 32-bit pixel is left out, which makes colours from both bit counts comparable.
        const BYTE* at = static_cast<const BYTE*>(bits) + y * stride() + x * (bitCount / 8);
        return (at[2] << 16) | (at[1] << 8) | at[0];
    }
    int width, height;
    WORD bitCount;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

// The buffer holds LF_FACESIZE units including the terminator and starts zeroed, so the loop has a
// zero to stop at. Copying into char16_t units lets names be compared as ordinary strings.
std::u16string familyName(GpFontFamily* family)
{
    WCHAR name[LF_FACESIZE] = {};
    EXPECT_EQ(GdipGetFamilyName(family, name, 0), Ok);
    std::u16string out;
    for (int i = 0; name[i] != 0; ++i)
        out.push_back(static_cast<char16_t>(name[i]));
    return out;
}

// Asks for the size first, then for the data in a buffer of that size. otmpFamilyName is declared
// as a pointer but holds a byte offset from the start of the record, so it is added to the
// buffer's address. An empty string is the answer when either call fails.
std::string outlineFamily(HDC dc)
{
    const UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
    std::vector<char> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
    if (size == 0 || GetOutlineTextMetricsA(dc, size, metrics) != size)
        return {};
    return buffer.data() + reinterpret_cast<size_t>(metrics->otmpFamilyName);
}

} // namespace

// GDI's font mapping sizes a face in whole pixels, and a GDI+ font made from a LOGFONT takes that
// em. A face with per-size device metrics (Windows' own Times New Roman) can map a cell to a
// smaller em than its design cell gives: there 12 -> 9 and 144 -> 127. Liberation Serif, which
// stands for it here, has none, so its ems are the design cell's share, rounded.
TEST(PlatformHostCalls, GdiplusFontFromACellHeightHasTheWholePixelEmGdiPicks)
{
    // Positive heights are cells and map to a smaller em; the negative one is the em itself, so
    // -17 gives 17. For Times New Roman 144 gives 130, a share of about 0.90, and the same share
    // of 12 is 10.8, which rounds to 11. A height of 1 must not round down to an em of 0.
    struct Case {
        const char* face;
        LONG height;
        REAL em;
    } cases[] = {
        {"Tahoma", 25, 21.0f},           {"Times New Roman", 12, 11.0f}, {"Times New Roman", 144, 130.0f},
        {"Arial", 24, 21.0f},            {"Arial", -17, 17.0f},          {"Arial", 1, 1.0f},
    };
    // Only the DC matters here: the font calls need one, and nothing is drawn on the 4 by 4
    // pixels.
    Dib screen(4, 4, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        const LOGFONTA desc = describe(c.face, c.height);
        GpFont* font = nullptr;
        ASSERT_EQ(GdipCreateFontFromLogfontA(screen.dc, &desc, &font), Ok);
        REAL size = 0;
        GdipGetFontSize(font, &size);
        EXPECT_EQ(size, c.em);
        GdipDeleteFont(font);
        // The same em as GDI's own font of the description.
        HFONT gdiFont = CreateFontIndirectA(&desc);
        // The metrics calls describe the font selected into the DC, so it has to be selected
        // before they are asked.
        SelectObject(screen.dc, gdiFont);
        TEXTMETRICA metrics{};
        ASSERT_TRUE(GetTextMetricsA(screen.dc, &metrics));
        // The cell's height less its internal leading is the em. For Tahoma at 25 the cell is 25
        // pixels and the em 21, so the leading has to come out as 4.
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, static_cast<LONG>(c.em));
        // A font still selected into a DC must not be deleted, so a stock font takes its place
        // first.
        SelectObject(screen.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(gdiFont);
    }
}

// Win32's software OpenGL draws into the section's memory, so a host reads the drawing from the
// bits once glFinish or glFlush returns, with the context still current.
TEST(PlatformHostCalls, DibSectionBitsHoldTheDrawingAtFinishAndFlush)
{
    // Both bit counts are tried with both calls, since either glFinish or glFlush alone has to
    // bring the pixels into the section. At 24 bits the 6-pixel rows take 18 bytes padded to 20,
    // so a wrong stride would show in the lower rows.
    struct Case {
        WORD bitCount;
        bool finish;
    } cases[] = {{32, true}, {32, false}, {24, true}, {24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitCount) + (c.finish ? " bits, glFinish" : " bits, glFlush"));
        Dib dib(6, 4, c.bitCount);
        ASSERT_NE(dib.bitmap, nullptr);
        ASSERT_TRUE(setFormat(dib.dc, kBitmapFlags));
        HGLRC context = wglCreateContext(dib.dc);
        ASSERT_TRUE(wglMakeCurrent(dib.dc, context));
        // Each colour fills a single channel, so swapped red and blue would be noticed, and each
        // differs from the one before, so bits left from the previous round cannot pass.
        for (const uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
            glClearColor((colour >> 16) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            c.finish ? glFinish() : glFlush();
            // The first and the last pixel of the 6 by 4 section are read, so an update that stops
            // short of the far corner fails.
            EXPECT_EQ(dib.colour(0, 0), colour);
            EXPECT_EQ(dib.colour(5, 3), colour);
        }
        EXPECT_EQ(wglGetCurrentContext(), context);
        // The context is let go while its DC still exists; the Dib's destructor deletes the DC
        // only at the end of this round.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
}

// The common call passes only the fixed record: what fits is filled, the size passed answered,
// and a name that is not in the copy has no offset leading past the buffer.
TEST(PlatformHostCalls, OutlineTextMetricsFillWhatFitsInASmallerBuffer)
{
    Dib screen(4, 4, 32);
    // The cast turns the temporary description into something whose address can be taken. It lives
    // until the end of this full expression, so the pointer is good for the call and no longer.
    HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 20));
    SelectObject(screen.dc, font);
    // With no buffer the call answers the bytes it needs: the fixed record and the name strings
    // behind it, hence more than sizeof(OUTLINETEXTMETRICA).
    const UINT full = GetOutlineTextMetricsA(screen.dc, 0, nullptr);
    ASSERT_GT(full, sizeof(OUTLINETEXTMETRICA));
    std::vector<char> whole(full);
    ASSERT_EQ(GetOutlineTextMetricsA(screen.dc, full, reinterpret_cast<OUTLINETEXTMETRICA*>(whole.data())), full);
    // A buffer larger than needed answers the bytes used, not the bytes offered.
    EXPECT_EQ(GetOutlineTextMetricsA(screen.dc, full + 100, reinterpret_cast<OUTLINETEXTMETRICA*>(whole.data())),
              full);
    const UINT fixed = sizeof(OUTLINETEXTMETRICA);
    // The four sizes cut at different places: right after the fixed record, in the middle of it,
    // just before its last pointer-sized field, and one byte short of the whole, where the record
    // is complete but the strings are not.
    for (const UINT size : {fixed, fixed / 2, fixed - static_cast<UINT>(sizeof(void*)), full - 1}) {
        SCOPED_TRACE(size);
        // The fill byte marks what has not been written. The 16 spare bytes keep buffer[size]
        // readable for each size and show any write past it.
        std::vector<char> buffer(full + 16, '\x5A');
        auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
        ASSERT_EQ(GetOutlineTextMetricsA(screen.dc, size, metrics), size);
        // otmSize keeps reporting the full size even in a cut copy, so a host can see from it how
        // large a buffer to bring.
        EXPECT_EQ(metrics->otmSize, full);
        EXPECT_EQ(metrics->otmTextMetrics.tmHeight, 20);
        // Only the bytes before the name offsets can be compared with the whole copy, because
        // offsets to names that did not fit are cleared and so differ.
        const size_t same = std::min<size_t>(size, offsetof(OUTLINETEXTMETRICA, otmpFamilyName));
        EXPECT_EQ(std::memcmp(buffer.data(), whole.data(), same), 0);
        EXPECT_EQ(buffer[size], '\x5A') << "nothing written past the size passed";
        // The field can be looked at only if it lies wholly within the size passed; otherwise it
        // still holds the fill bytes. Of the four sizes this leaves the fixed record and full - 1.
        if (size >= offsetof(OUTLINETEXTMETRICA, otmpFullName) + sizeof(void*)) {
            EXPECT_EQ(metrics->otmpFullName, nullptr) << "the last name is not in the copy";
        }
        // Only this size has no room for any string. At full - 1 the family name may still be
        // complete, so nothing is claimed about its offset there.
        if (size == fixed) {
            EXPECT_EQ(metrics->otmpFamilyName, nullptr) << "no name is in the copy";
        }
    }
    SelectObject(screen.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// A context current on another thread is that thread's: it is neither deleted under it nor made
// current a second time, and the owning thread keeps drawing with it.
TEST(PlatformHostCalls, ContextCurrentOnAnotherThreadIsBusy)
{
    Dib dib(4, 4, 32);
    ASSERT_TRUE(setFormat(dib.dc, kBitmapFlags));
    HGLRC context = wglCreateContext(dib.dc);
    ASSERT_NE(context, nullptr);
    std::mutex lock;
    std::condition_variable changed;
    // The threads take turns by this counter, guarded by the mutex: 1 means the owner has the
    // context, 2 that this thread has made its failing calls, 3 that the owner has let go.
    int step = 0;
    auto waitFor = [&](int wanted) {
        std::unique_lock<std::mutex> held(lock);
        // The wait tests the counter rather than relying on the notification, so an advance that
        // happened before the wait began is not missed.
        changed.wait(held, [&] { return step >= wanted; });
    };
    auto advance = [&] {
        std::lock_guard<std::mutex> held(lock);
        ++step;
        changed.notify_all();
    };
    // Both start at values the test would reject, so an owner that did not get as far as setting
    // them fails the checks. They are written on the owner's thread and read here only after the
    // join.
    HGLRC seenAfter = nullptr;
    GLenum errorAfter = GL_INVALID_VALUE;
    // The lambda uses this function's locals by reference, so the thread has to be joined before
    // they go. That is why the checks up to the join are EXPECTs: an ASSERT would return early and
    // destroy a thread still joinable.
    std::thread owner([&] {
        wglMakeCurrent(dib.dc, context);
        advance(); // 1: current there
        waitFor(2);
        seenAfter = wglGetCurrentContext();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        errorAfter = glGetError();
        // Letting go has to come before step 3, since the main thread deletes the context after it
        // and reads the pixels the owner drew.
        wglMakeCurrent(nullptr, nullptr);
        advance(); // 3: let go
    });
    waitFor(1);
    // The last error is cleared before each failing call, so ERROR_BUSY can only come from that
    // call and not from the one before.
    SetLastError(0);
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    SetLastError(0);
    EXPECT_FALSE(wglMakeCurrent(dib.dc, context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    advance(); // 2
    waitFor(3);
    owner.join();
    EXPECT_EQ(seenAfter, context) << "the owning thread still has its context";
    EXPECT_EQ(errorAfter, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(dib.colour(2, 2), 0x0000FFu);
    EXPECT_TRUE(wglDeleteContext(context)) << "once let go it is deleted";
}

// Win32 keeps a context current when its window goes; drawing then goes nowhere without error,
// and the gone DC is an invalid handle.
TEST(PlatformHostCalls, WindowDestroyedUnderItsContextDrawsIntoNothing)
{
    HWND window = makeWindow(32, 32);
    HDC dc = GetDC(window);
    ASSERT_TRUE(setFormat(dc, kWindowFlags));
    HGLRC context = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    // The window goes while the context is still current, and dc is used from here on only to see
    // that it is refused.
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(wglGetCurrentContext(), context);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A clear, a triangle and a read-back are each tried, since they take different ways through
    // OpenGL. The pixel read is not looked at: what counts is that no GL error is left behind.
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(0, 1);
    glEnd();
    uint32_t pixel = 0;
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    SetLastError(0);
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(SwapBuffers(dc));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(wglGetCurrentContext(), context) << "a failed bind keeps the current context";
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(context));
    // Both counts must be back at zero: the drawable has to be released even though its window was
    // destroyed while the context still used it.
    const KelLiveCounts counts = KelGetLiveCounts();
    EXPECT_EQ(counts.glContexts, 0);
    EXPECT_EQ(counts.drawables, 0);
}

// Dialogs ask for Windows' UI names; Windows maps them through its font substitutes.
TEST(PlatformHostCalls, ShellDialogNamesFindTheSubstituteFace)
{
    GpFontFamily* sans = nullptr;
    ASSERT_EQ(GdipGetGenericFontFamilySansSerif(&sans), Ok);
    // The expected name is asked for at run time, because which face stands for sans-serif depends
    // on the fonts installed.
    const std::u16string sansName = familyName(sans);
    GdipDeleteFontFamily(sans);
    Dib screen(4, 4, 32);
    // The lower-case spelling shows that the names are matched without regard to case.
    for (const char16_t* name : {u"MS Shell Dlg", u"MS Shell Dlg 2", u"ms shell dlg"}) {
        GpFontFamily* family = nullptr;
        ASSERT_EQ(GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(name), nullptr, &family), Ok);
        EXPECT_EQ(familyName(family), sansName) << "no Microsoft face here: fontconfig's sans-serif";
        GdipDeleteFontFamily(family);
    }
    // The same names go through GDI's font mapping here, which is a separate way in from the GDI+
    // lookup above.
    for (const char* face : {"MS Shell Dlg", "MS Shell Dlg 2"}) {
        HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe(face, -11));
        ASSERT_NE(font, nullptr);
        SelectObject(screen.dc, font);
        const std::string family = outlineFamily(screen.dc);
        // The narrow name is widened character by character, which gives the same text as long as
        // the family name is ASCII.
        EXPECT_EQ(std::u16string(family.begin(), family.end()), sansName) << face;
        SelectObject(screen.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    GpFontFamily* none = nullptr;
    // A name that merely resembles the known ones is not substituted, and GDI+ reports it as
    // missing.
    EXPECT_EQ(GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"MS Shell Dlg 3"), nullptr, &none),
              FontFamilyNotFound);
}

// GDI+ takes ems far above any screen's text. Glyphs up to 8192 pixels a side are drawn; larger
// ones advance without being rasterised, so no size alone decides how much memory a glyph takes.
TEST(PlatformHostCalls, GdiplusFontsAboveTwoThousandPixelsAreAcceptedAndStayBounded)
{
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipGetGenericFontFamilySansSerif(&family), Ok);
    // An "H" of 6000 pixels is still within the 8192 limit, while one of 20000 is past it. 65535
    // is taken as a size although nothing is drawn, and the 70000 tried after the loop is refused.
    struct Case {
        REAL em;
        bool inked;
    } cases[] = {{3000, true}, {6000, true}, {20000, false}, {65535, false}};
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(64, 64, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GdipGetImageGraphicsContext(bitmap, &graphics);
    GdipCreateSolidFill(0xFFFFFFFF, &brush);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.em);
        GpFont* font = nullptr;
        ASSERT_EQ(GdipCreateFont(family, c.em, FontStyleRegular, UnitPixel, &font), Ok);
        // Each round starts fully transparent, so a pixel with any alpha afterwards is ink from
        // this glyph.
        GdipGraphicsClear(graphics, 0);
        // The glyph's ink covers the whole bitmap when drawn: the layout starts inside the "H"'s stem.
        const GpRectF at{-c.em / 6 - c.em * 0.1f, -c.em * 0.5f, 0, 0};
        // GDI+ sets the first glyph in by a sixth of an em, so the start goes left by that much
        // and another tenth of an em to reach the stem. At an em of 3000 that is x -800 and y
        // -1500. The layout's zero width and height mean no limit, so nothing is wrapped or cut.
        EXPECT_EQ(GdipDrawString(graphics, reinterpret_cast<const WCHAR*>(u"H"), 1, font, &at, nullptr, brush), Ok);
        GpRectF box{};
        EXPECT_EQ(GdipMeasureString(graphics, reinterpret_cast<const WCHAR*>(u"HH"), 2, font, &at, nullptr, &box,
                                    nullptr, nullptr),
                  Ok);
        // Two letters must measure wider than one em even at sizes that are not rasterised, which
        // shows that their advances still count.
        EXPECT_GT(box.Width, c.em);
        BitmapData data{};
        ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
        // Indexing by y * 64 + x works because a 32-bit row of 64 pixels needs no padding. Only
        // the alpha byte is tested.
        int inked = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                inked += (static_cast<const uint32_t*>(data.Scan0)[y * 64 + x] >> 24) != 0;
        GdipBitmapUnlockBits(bitmap, &data);
        EXPECT_EQ(inked > 0, c.inked) << inked;
        GdipDeleteFont(font);
    }
    GpFont* font = nullptr;
    EXPECT_EQ(GdipCreateFont(family, 70000, FontStyleRegular, UnitPixel, &font), InvalidParameter);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
    GdipDeleteFontFamily(family);
}

TEST(PlatformHostCalls, GetObjectAnswersAFontsLogfontAndABitmapsSize)
{
    // Italic and width are set to values other than the defaults, so the comparison below shows
    // that the description comes back as given, not as the mapper resolved it.
    LOGFONTA desc = describe("Arial", -13);
    desc.lfItalic = 1;
    desc.lfWidth = 7;
    HFONT font = CreateFontIndirectA(&desc);
    EXPECT_EQ(GetObjectA(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTA)));
    LOGFONTA back{};
    EXPECT_EQ(GetObjectA(font, sizeof(back), &back), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_EQ(std::memcmp(&back, &desc, sizeof desc), 0);
    // With room for 4 bytes only the first 4 are copied and 4 is answered; the fill byte at index
    // 4 shows that nothing went beyond.
    char part[8];
    std::memset(part, 0x5A, sizeof part);
    EXPECT_EQ(GetObjectA(font, 4, part), 4);
    EXPECT_EQ(std::memcmp(part, &desc, 4), 0);
    EXPECT_EQ(part[4], 0x5A);
    DeleteObject(font);

    for (const WORD bitCount : {WORD{32}, WORD{24}}) {
        Dib dib(5, 3, bitCount);
        EXPECT_EQ(GetObjectA(dib.bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP))) << bitCount;
        BITMAP bm{};
        ASSERT_EQ(GetObjectA(dib.bitmap, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(bm.bmBitsPixel, bitCount);
        // At 5 pixels a row is 16 bytes for 24 bits and 20 for 32. bmBits has to be the section's
        // own memory, not a copy, for a host to draw into it.
        EXPECT_EQ(bm.bmWidthBytes, dib.stride());
        EXPECT_EQ(bm.bmBits, dib.bits);
    }
    // A new memory DC already holds a default bitmap, and that one has to answer like any other.
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectA(GetCurrentObject(memory, OBJ_BITMAP), 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    DeleteDC(memory);
}

// Hosts hand over 24-bit bitmaps as often as 32-bit ones: GDI draws into a 24-bit section's bits
// (rows padded to 4 bytes), and BitBlt carries its colours into a 32-bit one.
TEST(PlatformHostCalls, TwentyFourBitDibSectionsTakeGdiDrawing)
{
    Dib rgb(5, 3, 24);
    ASSERT_NE(rgb.bitmap, nullptr);
    EXPECT_EQ(rgb.stride(), 16);
    static_cast<BYTE*>(rgb.bits)[0] = 0x30; // the host's own pixel: blue 0x30
    // The right and bottom edges of a RECT are not included: this one covers columns 2 to 4 of all
    // three rows, and the middle one below covers the single pixel 3,1.
    const RECT right{2, 0, 5, 3};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(rgb.dc, &right, white);
    const RECT middle{3, 1, 4, 2};
    FillRect(rgb.dc, &middle, black);
    EXPECT_EQ(rgb.colour(0, 0), 0x000030u) << "pixels GDI did not draw keep the host's bytes";
    // Column 1 lies just left of the fill, so a fill that starts one pixel early, or counts 4
    // bytes to a pixel, is caught here.
    EXPECT_EQ(rgb.colour(1, 2), 0u);
    EXPECT_EQ(rgb.colour(2, 0), 0xFFFFFFu);
    EXPECT_EQ(rgb.colour(3, 1), 0u);
    EXPECT_EQ(rgb.colour(4, 2), 0xFFFFFFu);
    // Byte 15 is the one padding byte of row 0, after five pixels of 3 bytes.
    EXPECT_EQ(static_cast<const BYTE*>(rgb.bits)[15], 0) << "the row's padding is left alone";

    Dib argb(5, 3, 32);
    ASSERT_TRUE(BitBlt(argb.dc, 0, 0, 5, 3, rgb.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(argb.colour(x, y), rgb.colour(x, y)) << x << "," << y;

    // Text blends over the section's colours: antialiased edges lie between the two.
    Dib text(40, 24, 24);
    const RECT all{0, 0, 40, 24};
    FillRect(text.dc, &all, black);
    HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 22));
    SelectObject(text.dc, font);
    SetTextColor(text.dc, RGB(255, 255, 255));
    SetBkMode(text.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutW(text.dc, 2, 0, reinterpret_cast<const WCHAR*>(u"O"), 1));
    // Pure white pixels come from the inside of the stroke and the ones in between from its
    // smoothed edges. Both are needed: text without antialiasing would leave the second count at
    // 0.
    int full = 0, between = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t colour = text.colour(x, y);
            full += colour == 0xFFFFFFu;
            between += colour != 0 && colour != 0xFFFFFFu;
        }
    EXPECT_GT(full, 10);
    EXPECT_GT(between, 10);
    SelectObject(text.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// 24bppRGB GDI+ bitmaps, and locks into the caller's own buffer, in both directions.
TEST(PlatformHostCalls, GdiplusTwentyFourBitBitmapsAndLocksIntoTheCallersBuffer)
{
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat24bppRGB, nullptr, &bitmap), Ok);
    PixelFormat format = 0;
    EXPECT_EQ(GdipGetImagePixelFormat(bitmap, &format), Ok);
    EXPECT_EQ(format, PixelFormat24bppRGB);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    ASSERT_EQ(GdipGraphicsClear(graphics, 0x00102030), Ok); // a 24-bit bitmap has no transparency
    GdipDeleteGraphics(graphics);

    // The bitmap is 3 pixels wide, so its own 24-bit rows are 9 bytes padded to 12. The caller's
    // strides are wider than needed, to show that the stride given is used. With -16 the second
    // row lies 16 bytes before the first in memory.
    struct Case {
        PixelFormat format;
        bool userBuffer;
        INT stride;
    } cases[] = {
        {PixelFormat24bppRGB, false, 12}, {PixelFormat24bppRGB, true, 16}, {PixelFormat32bppARGB, true, 20},
        {PixelFormat24bppRGB, true, -16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + (c.userBuffer ? " into the caller's buffer" : ""));
        const int bytes = c.format == PixelFormat24bppRGB ? 3 : 4;
        std::vector<BYTE> own(64 + 2 * 20, 0xEE);
        // The rows start 32 bytes in, so there is room on both sides. With a stride of -16 the
        // start moves to 48 and the second row lands at 32; with 20 the rows are at 32 and 52, and
        // the last ends at 64 of 104.
        BYTE* start = own.data() + 32 + (c.stride < 0 ? -c.stride : 0);
        BitmapData data{};
        if (c.userBuffer) {
            data.Scan0 = start;
            data.Stride = c.stride;
        }
        const UINT flags = ImageLockModeRead | ImageLockModeWrite | (c.userBuffer ? ImageLockModeUserInputBuf : 0);
        ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, flags, c.format, &data), Ok);
        EXPECT_EQ(data.Stride, c.stride);
        EXPECT_EQ(data.PixelFormat, c.format);
        auto* row = static_cast<BYTE*>(data.Scan0);
        if (c.userBuffer) {
            EXPECT_EQ(row, start);
        }
        // The clear colour 0x102030 in memory order: blue, green, red, then an opaque alpha. A
        // 24-bit lock compares only the first three. The pixels looked at are 1,0 and 0,1, the
        // second by way of the stride.
        const BYTE expected[] = {0x30, 0x20, 0x10, 0xFF};
        EXPECT_EQ(std::memcmp(row + bytes, expected, static_cast<size_t>(bytes)), 0);
        EXPECT_EQ(std::memcmp(row + data.Stride, expected, static_cast<size_t>(bytes)), 0);
        const BYTE written[] = {0x01, 0x02, 0x03, 0x04};
        // Changes pixel 2,1, the last of the second row. For a caller's buffer the change reaches
        // the bitmap only when it is unlocked.
        std::memcpy(row + data.Stride + 2 * bytes, written, static_cast<size_t>(bytes));
        ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
        // Read back as 32 bits from the bitmap's own pixels: the write landed, opaque.
        BitmapData back{};
        ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &back), Ok);
        // Pixel 2,1 again: bytes 01 02 03 read back as 0x030201. The alpha 0x04 written by the
        // 32-bit case is dropped, because the bitmap itself stores none.
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(back.Scan0) + back.Stride)[2];
        EXPECT_EQ(pixel, 0xFF030201u);
        const uint32_t untouched = static_cast<const uint32_t*>(back.Scan0)[2];
        EXPECT_EQ(untouched, 0xFF102030u);
        GdipBitmapUnlockBits(bitmap, &back);
        // Put the pixel back for the next case.
        BitmapData restore{};
        // For a lock on part of the bitmap Scan0 points at the first pixel of that part, so a
        // single write restores 2,1.
        const GpRect one{2, 1, 1, 1};
        ASSERT_EQ(GdipBitmapLockBits(bitmap, &one, ImageLockModeWrite, PixelFormat32bppARGB, &restore), Ok);
        *static_cast<uint32_t*>(restore.Scan0) = 0xFF102030u;
        GdipBitmapUnlockBits(bitmap, &restore);
    }
    BitmapData data{};
    data.Scan0 = nullptr;
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead | ImageLockModeUserInputBuf,
                                 PixelFormat24bppRGB, &data),
              InvalidParameter)
        << "a caller's buffer must be given";
    BYTE small[8];
    data.Scan0 = small;
    // Three 24-bit pixels need 9 bytes, so a stride of 8 is one short. The call has to refuse
    // before it writes, as the buffer holds only 8 bytes.
    data.Stride = 8;
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead | ImageLockModeUserInputBuf,
                                 PixelFormat24bppRGB, &data),
              InvalidParameter)
        << "a stride shorter than a row";
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);

    // The address serves only as a recognisable value: a call that fails must leave the caller's
    // pointer as it was.
    GpBitmap* untouched = reinterpret_cast<GpBitmap*>(&data);
    EXPECT_EQ(GdipCreateBitmapFromFile(nullptr, &untouched), InvalidParameter);
    EXPECT_EQ(untouched, reinterpret_cast<GpBitmap*>(&data));
}

TEST(PlatformHostCalls, LastErrorsAndTheAnswersOfSmallCalls)
{
    // A valid address that none of the calls handed out. Each call has to find out that it is not
    // one of its handles and fail with an error.
    int bogusObject = 0;
    void* bogus = &bogusObject;
    struct ErrorCase {
        const char* call;
        // Answers true when the call failed in its own way, be it null, zero, FALSE or RGN_ERROR.
        // The lambdas capture nothing, so they convert to plain function pointers; the last two
        // cases ignore the argument.
        bool (*failed)(void*);
        DWORD error;
    } errors[] = {
        {"GetObjectA", [](void* h) { return GetObjectA(h, 0, nullptr) == 0; }, ERROR_INVALID_HANDLE},
        {"GetRegionData", [](void* h) { return GetRegionData(static_cast<HRGN>(h), 0, nullptr) == 0; },
         ERROR_INVALID_HANDLE},
        {"OffsetRgn", [](void* h) { return OffsetRgn(static_cast<HRGN>(h), 1, 1) == RGN_ERROR; },
         ERROR_INVALID_HANDLE},
        {"wglMakeCurrent", [](void* h) { return !wglMakeCurrent(static_cast<HDC>(h), static_cast<HGLRC>(h)); },
         ERROR_INVALID_HANDLE},
        {"wglDeleteContext", [](void* h) { return !wglDeleteContext(static_cast<HGLRC>(h)); }, ERROR_INVALID_HANDLE},
        {"wglCreateContext", [](void* h) { return wglCreateContext(static_cast<HDC>(h)) == nullptr; },
         ERROR_INVALID_HANDLE},
        {"SwapBuffers", [](void* h) { return !SwapBuffers(static_cast<HDC>(h)); }, ERROR_INVALID_HANDLE},
        {"GetOutlineTextMetricsA",
         [](void* h) { return GetOutlineTextMetricsA(static_cast<HDC>(h), 0, nullptr) == 0; }, ERROR_INVALID_HANDLE},
        {"SelectObject", [](void* h) { return SelectObject(static_cast<HDC>(h), h) == nullptr; },
         ERROR_INVALID_HANDLE},
        {"DeleteObject", [](void* h) { return !DeleteObject(h); }, ERROR_INVALID_HANDLE},
        {"ExtCreateRegion with a count past its size",
         [](void*) {
             RGNDATA data{};
             // The header announces 1000 rectangles while the data has room for hardly any, so the
             // count must be checked against the size before a rectangle is read.
             data.rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1000, 0, {0, 0, 0, 0}};
             return ExtCreateRegion(nullptr, sizeof data, &data) == nullptr;
         },
         ERROR_INVALID_PARAMETER},
        {"wglCreateContext without a pixel format",
         [](void*) {
             HDC dc = CreateCompatibleDC(nullptr);
             const bool failed = wglCreateContext(dc) == nullptr;
             DeleteDC(dc);
             return failed;
         },
         ERROR_INVALID_PIXEL_FORMAT},
    };
    for (const ErrorCase& c : errors) {
        SetLastError(0);
        EXPECT_TRUE(c.failed(bogus)) << c.call;
        EXPECT_EQ(GetLastError(), c.error) << c.call;
    }

    Dib dib(4, 4, 32);
    struct ColourCase {
        COLORREF (*set)(HDC, COLORREF);
        const char* name;
    } colours[] = {{SetTextColor, "SetTextColor"}, {SetBkColor, "SetBkColor"}};
    for (const ColourCase& c : colours) {
        for (const COLORREF colour : {COLORREF{0x01000005}, COLORREF{0x02123456}, COLORREF{0xFF000000}}) {
            c.set(dib.dc, colour);
            // Setting a colour answers the one before it, so this second call reads back what the
            // first one stored.
            EXPECT_EQ(c.set(dib.dc, 0), colour) << c.name << " keeps the top byte";
        }
    }

    // A path ended with no figure makes no region; one with a flat figure makes an empty one.
    ASSERT_TRUE(BeginPath(dib.dc));
    // Ending a path with nothing in it succeeds; only turning it into a region fails.
    ASSERT_TRUE(EndPath(dib.dc));
    EXPECT_EQ(PathToRegion(dib.dc), nullptr);
    // A level line from 0,1 to 3,1 encloses no area, yet it counts as a figure, so the answer is a
    // region with nothing in it rather than null.
    const POINT flat[] = {{0, 1}, {3, 1}};
    const DWORD count = 2;
    ASSERT_TRUE(BeginPath(dib.dc));
    ASSERT_TRUE(PolyPolyline(dib.dc, flat, &count, 1));
    ASSERT_TRUE(EndPath(dib.dc));
    HRGN empty = PathToRegion(dib.dc);
    EXPECT_NE(empty, nullptr);
    DeleteObject(empty);

    // A buffer larger than the region's data answers the bytes used.
    std::vector<char> one(sizeof(RGNDATAHEADER) + sizeof(RECT));
    const RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, sizeof(RECT), {0, 0, 0, 0}};
    const RECT box{1, 2, 5, 7};
    // The rectangles have to follow the header directly in one block: 32 bytes of header and 16 of
    // rectangle, 48 in all. That is also the number expected back from the 4096-byte buffer.
    std::memcpy(one.data(), &header, sizeof header);
    std::memcpy(one.data() + sizeof header, &box, sizeof box);
    HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(one.size()), reinterpret_cast<RGNDATA*>(one.data()));
    ASSERT_NE(region, nullptr);
    std::vector<char> large(4096);
    EXPECT_EQ(GetRegionData(region, static_cast<DWORD>(large.size()), reinterpret_cast<RGNDATA*>(large.data())),
              sizeof(RGNDATAHEADER) + sizeof(RECT));
    DeleteObject(region);
}

TEST(PlatformHostCalls, StockFontsAndTheExtentOfNothing)
{
    Dib screen(4, 4, 32);
    for (const int index : {ANSI_FIXED_FONT, ANSI_VAR_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        SCOPED_TRACE(index);
        HGDIOBJ font = GetStockObject(index);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(GetStockObject(index), font) << "one object for the process";
        LOGFONTA desc{};
        EXPECT_EQ(GetObjectA(font, sizeof desc, &desc), static_cast<int>(sizeof desc));
        // A positive height is a cell height, so the text extent's cy can be compared with it
        // directly.
        EXPECT_GT(desc.lfHeight, 0);
        ASSERT_NE(SelectObject(screen.dc, font), nullptr);
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32A(screen.dc, "x", 1, &extent));
        EXPECT_EQ(extent.cy, desc.lfHeight);
        // The font is still selected into the DC at this point, and the call answers success. The
        // next line shows that the object is still there and answers as before.
        EXPECT_TRUE(DeleteObject(font)) << "deleting a stock object does nothing";
        EXPECT_EQ(GetObjectA(font, 0, nullptr), static_cast<int>(sizeof desc));
    }
    SIZE narrow{}, wide{};
    SelectObject(screen.dc, GetStockObject(ANSI_FIXED_FONT));
    GetTextExtentPoint32A(screen.dc, "i", 1, &narrow);
    GetTextExtentPoint32A(screen.dc, "W", 1, &wide);
    EXPECT_EQ(narrow.cx, wide.cx) << "the ANSI fixed font is of fixed pitch";
    SelectObject(screen.dc, GetStockObject(ANSI_VAR_FONT));
    GetTextExtentPoint32A(screen.dc, "i", 1, &narrow);
    GetTextExtentPoint32A(screen.dc, "W", 1, &wide);
    EXPECT_LT(narrow.cx, wide.cx);

    // Starts at values other than zero, so a call that succeeds without filling in the size is
    // noticed. The length of 0 decides, not the text passed with it.
    SIZE nothing{9, 9};
    ASSERT_TRUE(GetTextExtentPoint32A(screen.dc, "x", 0, &nothing));
    EXPECT_EQ(nothing.cx, 0);
    EXPECT_EQ(nothing.cy, 0);
    ASSERT_TRUE(GetTextExtentPoint32W(screen.dc, reinterpret_cast<const WCHAR*>(u"x"), 0, &nothing));
    EXPECT_EQ(nothing.cy, 0);
    SelectObject(screen.dc, GetStockObject(SYSTEM_FONT));
}
