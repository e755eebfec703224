// Pixel formats and WGL over EGL, checked by drawing with real OpenGL and reading the pixels back
// the way a host does: SwapBuffers, then BitBlt from the window DC into a DIB section.
#include <kelwin/kelwin.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The window and bitmap flags lead to two different formats. No offered format draws to a window
// and supports GDI at once, so a test picks one set per DC.
constexpr DWORD kWindowFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
constexpr DWORD kBitmapFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;

// Top row first, as GDI hands out 32-bit pixels: 0x00RRGGBB with the alpha byte on top.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Only the fields set here are asked for; the rest stay zero. Alpha and stencil are therefore not
// requested, yet the tests expect 8 bits of each in the chosen format, and the 32 depth bits come
// back as 24.
PIXELFORMATDESCRIPTOR request(DWORD flags)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// ChoosePixelFormat gives 0 when nothing fits, and the && then skips SetPixelFormat, so false
// covers both a missing match and a refused format. A window accepts only one format, so a second
// call on its DC succeeds only if it arrives at the same index.
bool setFormat(HDC dc, DWORD flags)
{
    const PIXELFORMATDESCRIPTOR pfd = request(flags);
    const int index = ChoosePixelFormat(dc, &pfd);
    return index != 0 && SetPixelFormat(dc, index, &pfd);
}

// The tests treat width and height as the client size as well: a 64x48 window is read back up to
// pixel (63, 47). The caller owns the window and must destroy it, or the live counts checked by
// other code stay above zero.
HWND makeWindow(int width, int height)
{
    return CreateWindowExA(0, "KelTest", "wgl", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

// A DIB section in its own memory DC; pixel(x, y) counts y from the top either way.
struct Dib {
    Dib(int width, int height, bool topDown) : width(width), height(height), topDown(topDown)
    {
        BITMAPINFO info{};
        // A negative height makes row 0 of the bits the top row; a positive one makes it the
        // bottom row. At 32 bits a pixel the rows need no padding, which is why pixel() can step
        // by width alone.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // The DC's original bitmap is kept because the destructor has to select it again before
        // the DIB section can be deleted.
        previous = SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the
        // old one goes back in first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    uint32_t pixel(int x, int y) const
    {
        // For a bottom-up bitmap 16 rows high, y = 15 gives stored row 0 and y = 0 gives stored
        // row 15. Nothing checks the range, so x and y must lie inside the bitmap. The bits are
        // read directly, with no GDI call in between, so OpenGL drawing must have been handed over
        // before this is called.
        return static_cast<const uint32_t*>(bits)[(topDown ? y : height - 1 - y) * width + x];
    }
    int width, height;
    bool topDown;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

// A window with the double-buffered format and a context current on it.
struct GlWindow {
    // The dc initializer uses window, so window must stay declared before dc. A failed step does
    // not stop the constructor; it leaves current false, and each test asserts on that before
    // drawing. On success this context replaces whichever one was current on the thread.
    GlWindow(int width, int height) : window(makeWindow(width, height)), dc(GetDC(window))
    {
        if (setFormat(dc, kWindowFlags))
            context = wglCreateContext(dc);
        if (context != nullptr)
            current = wglMakeCurrent(dc, context);
    }
    ~GlWindow()
    {
        // This releases whatever context the thread has current, even one belonging to another
        // GlWindow. The window goes last and takes its DC with it, so there is no ReleaseDC here.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        DestroyWindow(window);
    }
    HWND window;
    HDC dc;
    HGLRC context = nullptr;
    bool current = false;
};

// Alpha is fixed at 1 so that the stored pixel has 0xFF on top and equals kRed, kGreen or kBlue
// exactly. An enabled scissor box limits the clear.
void clearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Clears a rectangle given in GL window coordinates (origin bottom-left) through the scissor.
void clearRect(int x, int y, int width, int height, float r, float g, float b)
{
    // glClear ignores the viewport but obeys the scissor, which makes a scissored clear a way to
    // fill a rectangle without shaders or vertices. The test is left disabled afterwards, so a
    // caller wanting its own scissor box must enable it after this call.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    clearTo(r, g, b);
    glDisable(GL_SCISSOR_TEST);
}

uint32_t glPixel(int x, int y)
{
    uint32_t pixel = 0;
    // The bytes B, G, R, A read as a little-endian integer give 0xAARRGGBB, the layout of the
    // colour constants. Unlike Dib::pixel, y counts from the bottom, and the pixel comes from the
    // current context and its selected read buffer.
    glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

// Call this only after every Dib and GlWindow of the test has left its scope and handles made by
// hand are deleted. EXPECT rather than ASSERT lets one run report all the counts that are off.
void expectNothingLive()
{
    const KelLiveCounts counts = KelGetLiveCounts();
    EXPECT_EQ(counts.windows, 0);
    EXPECT_EQ(counts.deviceContexts, 0);
    EXPECT_EQ(counts.gdiObjects, 0);
    EXPECT_EQ(counts.glContexts, 0);
    EXPECT_EQ(counts.drawables, 0);
}

// The cast checks nothing, so T has to be the function type that belongs to the name. An unknown
// name gives null.
template <typename T>
T extension(const char* name)
{
    return reinterpret_cast<T>(wglGetProcAddress(name));
}

} // namespace

TEST(PlatformPixelFormats, ChooseAndDescribe)
{
    HWND window = makeWindow(16, 16);
    HDC dc = GetDC(window);
    // With a null descriptor the call only returns the highest format index. Formats are numbered
    // from 1, so that is also how many there are; the three cases below that must be found explain
    // the lower bound.
    const int count = DescribePixelFormat(dc, 0, 0, nullptr);
    ASSERT_GE(count, 3);

    struct Case {
        const char* name;
        DWORD flags;
        bool found;
        DWORD mustHave;
    };
    const Case cases[] = {
        {"double-buffered window", kWindowFlags, true, kWindowFlags},
        {"single-buffered window", PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, true, PFD_DRAW_TO_WINDOW},
        {"bitmap", kBitmapFlags, true, kBitmapFlags},
        {"window with GDI", PFD_DRAW_TO_WINDOW | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PIXELFORMATDESCRIPTOR wanted = request(c.flags);
        const int index = ChoosePixelFormat(dc, &wanted);
        // For a combination that no format offers, the answer is 0 and there is nothing to
        // describe.
        if (!c.found) {
            EXPECT_EQ(index, 0);
            continue;
        }
        ASSERT_GT(index, 0);
        PIXELFORMATDESCRIPTOR pfd{};
        // On success the return value is again the highest index, not just nonzero.
        ASSERT_EQ(DescribePixelFormat(dc, index, sizeof(pfd), &pfd), count);
        // The format may carry more flags than were asked for; only those in mustHave have to be
        // there.
        EXPECT_EQ(pfd.dwFlags & c.mustHave, c.mustHave);
        EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(pfd.cColorBits, 32);
        EXPECT_EQ(pfd.cAlphaBits, 8);
        EXPECT_EQ(pfd.cDepthBits, 24) << "32 is asked for; Mesa gives 24";
        EXPECT_EQ(pfd.cStencilBits, 8);
        EXPECT_EQ(pfd.cAuxBuffers, 0);
    }
    PIXELFORMATDESCRIPTOR pfd{};
    // Valid indices run from 1 to count, so count + 1 is the first one that must fail.
    EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof(pfd), &pfd), 0);
    DestroyWindow(window);
}

TEST(PlatformPixelFormats, SetOncePerWindowAndOnlyWhereTheFormatDraws)
{
    HWND window = makeWindow(16, 16);
    HDC dc = GetDC(window);
    const PIXELFORMATDESCRIPTOR windowPfd = request(kWindowFlags), bitmapPfd = request(kBitmapFlags);
    const int windowFormat = ChoosePixelFormat(dc, &windowPfd);
    const int bitmapFormat = ChoosePixelFormat(dc, &bitmapPfd);
    // The refusals below prove something only if the two indices differ.
    ASSERT_NE(windowFormat, bitmapFormat);
    EXPECT_EQ(GetPixelFormat(dc), 0);
    // A refused format does not use up the window's single choice: the next call on the same DC
    // still succeeds.
    EXPECT_FALSE(SetPixelFormat(dc, bitmapFormat, &bitmapPfd)) << "a bitmap format cannot draw to a window";
    EXPECT_TRUE(SetPixelFormat(dc, windowFormat, &windowPfd));
    EXPECT_TRUE(SetPixelFormat(dc, windowFormat, &windowPfd)) << "the same format again";
    EXPECT_FALSE(SetPixelFormat(dc, bitmapFormat, &bitmapPfd)) << "a second, different format";
    // The refused second format has left the first in place.
    EXPECT_EQ(GetPixelFormat(dc), windowFormat);
    EXPECT_FALSE(SetPixelFormat(dc, 99, &windowPfd));

    HDC memory = CreateCompatibleDC(dc);
    // The same rule the other way round: a memory DC refuses the window format and then accepts
    // the bitmap one.
    EXPECT_FALSE(SetPixelFormat(memory, windowFormat, &windowPfd));
    EXPECT_TRUE(SetPixelFormat(memory, bitmapFormat, &bitmapPfd));
    // A new DC is needed here because the one above now has a format.
    HDC unformatted = CreateCompatibleDC(nullptr);
    EXPECT_EQ(wglCreateContext(unformatted), nullptr) << "no context without a pixel format";
    DeleteDC(unformatted);
    DeleteDC(memory);
    DestroyWindow(window);
}

TEST(PlatformPixelFormats, ArbPixelFormatFindsThePbufferFormat)
{
    HWND window = makeWindow(16, 16);
    HDC dc = GetDC(window);
    auto choose = extension<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
    auto attributes = extension<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>("wglGetPixelFormatAttribivARB");
    auto floatAttributes = extension<PFNWGLGETPIXELFORMATATTRIBFVARBPROC>("wglGetPixelFormatAttribfvARB");
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(attributes, nullptr);
    ASSERT_NE(floatAttributes, nullptr);

    // The list holds attribute and value pairs and ends at a single 0 in an attribute's place. The
    // 0 after WGL_DOUBLE_BUFFER_ARB is a value, so the terminator has to follow it.
    const int wanted[] = {WGL_SUPPORT_OPENGL_ARB, 1, WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_RED_BITS_ARB, 8,
                          WGL_GREEN_BITS_ARB, 8, WGL_BLUE_BITS_ARB, 8, WGL_ALPHA_BITS_ARB, 8,
                          WGL_DOUBLE_BUFFER_ARB, 0, 0};
    int format = 0;
    UINT count = 0;
    ASSERT_TRUE(choose(dc, wanted, nullptr, 1, &format, &count));
    ASSERT_EQ(count, 1u);
    // values[i] answers asked[i], so reordering this list means changing the checks below and the
    // &asked[4] that picks the depth for the float query.
    const int asked[] = {WGL_DRAW_TO_PBUFFER_ARB, WGL_DOUBLE_BUFFER_ARB, WGL_SUPPORT_OPENGL_ARB, WGL_ALPHA_BITS_ARB,
                         WGL_DEPTH_BITS_ARB, WGL_ACCELERATION_ARB};
    int values[6] = {};
    ASSERT_TRUE(attributes(dc, format, 0, 6, asked, values));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 1);
    EXPECT_EQ(values[3], 8);
    EXPECT_EQ(values[4], 24);
    EXPECT_EQ(values[5], WGL_FULL_ACCELERATION_ARB);
    FLOAT depth = 0;
    ASSERT_TRUE(floatAttributes(dc, format, 0, 1, &asked[4], &depth));
    EXPECT_EQ(depth, 24.0f);

    // The number of formats belongs to no single format, so index 0 is accepted here, and the
    // result must agree with what DescribePixelFormat reports.
    const int numberOf = WGL_NUMBER_PIXEL_FORMATS_ARB;
    ASSERT_TRUE(attributes(dc, 0, 0, 1, &numberOf, values));
    EXPECT_EQ(values[0], DescribePixelFormat(dc, 0, 0, nullptr));

    // Finding no match is a success with count 0, whereas an attribute the implementation does not
    // know makes the call itself fail, as the next check shows.
    const int none[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_DRAW_TO_BITMAP_ARB, 1, 0};
    ASSERT_TRUE(choose(dc, none, nullptr, 4, &format, &count));
    EXPECT_EQ(count, 0u);
    const int unknown[] = {0x7777, 1, 0};
    EXPECT_FALSE(choose(dc, unknown, nullptr, 1, &format, &count));
    const int unknownQuery = 0x7777;
    EXPECT_FALSE(attributes(dc, 1, 0, 1, &unknownQuery, values));
    DestroyWindow(window);
}

TEST(PlatformWgl, ExtensionStringAndEntryPoints)
{
    // This test creates no window or context, so the lookups have to work with nothing current.
    auto extensions = extension<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB");
    ASSERT_NE(extensions, nullptr);
    // The whole string is compared, order included, so adding an extension means changing this
    // line too.
    EXPECT_STREQ(extensions(nullptr),
                 "WGL_ARB_extensions_string WGL_ARB_buffer_region WGL_ARB_pbuffer WGL_ARB_pixel_format");
    for (const char* name :
         {"wglCreateBufferRegionARB", "wglDeleteBufferRegionARB", "wglSaveBufferRegionARB", "wglRestoreBufferRegionARB",
          "wglChoosePixelFormatARB", "wglGetPixelFormatAttribivARB", "wglGetPixelFormatAttribfvARB",
          "wglCreatePbufferARB", "wglGetPbufferDCARB", "wglReleasePbufferDCARB", "wglDestroyPbufferARB",
          "wglQueryPbufferARB", "glBlitFramebuffer", "glGenFramebuffers"})
        EXPECT_NE(wglGetProcAddress(name), nullptr) << name;
    EXPECT_EQ(wglGetProcAddress("wglSwapIntervalEXT"), nullptr) << "not implemented, so not offered";
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}

TEST(PlatformWgl, ClearAndScissorReachTheWindowTopRowFirst)
{
    GlWindow gl(64, 48);
    ASSERT_TRUE(gl.current);
    EXPECT_EQ(wglGetCurrentDC(), gl.dc);
    EXPECT_EQ(wglGetCurrentContext(), gl.context);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);

    clearTo(1, 0, 0);
    clearRect(8, 4, 16, 8, 0, 1, 0); // GL rows 4..11 are window rows 36..43 from the top
    ASSERT_TRUE(SwapBuffers(gl.dc));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    Dib dib(64, 48, true);
    ASSERT_TRUE(BitBlt(dib.dc, 0, 0, 64, 48, gl.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dib.pixel(0, 0), kRed);
    EXPECT_EQ(dib.pixel(63, 47), kRed);
    // The green rectangle covers columns 8 to 23 and rows 36 to 43. These two are its opposite
    // corners; the four red checks after them lie one pixel above, below, right and left of it.
    EXPECT_EQ(dib.pixel(8, 43), kGreen);
    EXPECT_EQ(dib.pixel(23, 36), kGreen);
    EXPECT_EQ(dib.pixel(8, 35), kRed);
    EXPECT_EQ(dib.pixel(8, 44), kRed);
    EXPECT_EQ(dib.pixel(24, 40), kRed);
    EXPECT_EQ(dib.pixel(7, 40), kRed);

    // Drawing after the swap shows only at the next swap.
    clearTo(0, 0, 1);
    BitBlt(dib.dc, 0, 0, 64, 48, gl.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dib.pixel(0, 0), kRed);

    // A null context releases the current one even though a valid DC is passed, and the current DC
    // is cleared with it.
    EXPECT_TRUE(wglMakeCurrent(gl.dc, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
}

TEST(PlatformWgl, SwapBuffersBorrowsTheWindowsContextAndPutsTheCurrentOneBack)
{
    GlWindow first(32, 32);
    ASSERT_TRUE(first.current);
    clearTo(0, 0, 1);
    // Constructing the second window takes the thread away from the first, whose blue clear has
    // not been swapped yet.
    GlWindow second(16, 16);
    ASSERT_TRUE(second.current);
    clearTo(0, 1, 0);

    ASSERT_TRUE(SwapBuffers(first.dc)) << "the first window is not current";
    EXPECT_EQ(wglGetCurrentDC(), second.dc);
    EXPECT_EQ(wglGetCurrentContext(), second.context);
    // Green was cleared but never swapped for this window, so the read also shows that the swap of
    // the other window left this drawing untouched.
    EXPECT_EQ(glPixel(0, 0), kGreen) << "the second window is still what GL draws to";

    Dib dib(32, 32, false);
    BitBlt(dib.dc, 0, 0, 32, 32, first.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dib.pixel(31, 31), kBlue);
}

TEST(PlatformWgl, ContextsDrawOnlyToDcsOfTheirFormatAndKeepNoTieToOneWindow)
{
    GlWindow first(16, 16);
    ASSERT_TRUE(first.current);
    // Built by hand rather than as a GlWindow because it must start without a pixel format and
    // never gets a context of its own.
    HWND other = makeWindow(24, 24);
    HDC otherDc = GetDC(other);
    EXPECT_FALSE(wglMakeCurrent(otherDc, first.context)) << "no pixel format yet";
    ASSERT_TRUE(setFormat(otherDc, kWindowFlags));
    // The context was created from the first window's DC, but a matching pixel format is enough to
    // bind it to another window.
    ASSERT_TRUE(wglMakeCurrent(otherDc, first.context));
    clearTo(1, 0, 0);
    SwapBuffers(otherDc);
    Dib dib(24, 24, true);
    BitBlt(dib.dc, 0, 0, 24, 24, otherDc, 0, 0, SRCCOPY);
    EXPECT_EQ(dib.pixel(23, 23), kRed);

    Dib bitmap(8, 8, true);
    ASSERT_TRUE(setFormat(bitmap.dc, kBitmapFlags));
    EXPECT_FALSE(wglMakeCurrent(bitmap.dc, first.context)) << "a window context does not draw to a bitmap";
    // A failed wglMakeCurrent changes nothing: the earlier DC and context stay bound.
    EXPECT_EQ(wglGetCurrentDC(), otherDc);
    DestroyWindow(other);
    EXPECT_EQ(wglGetCurrentDC(), nullptr) << "the destroyed window's DC is no longer current";
    // Only the DC is dropped when its window goes; the context stays current without one.
    EXPECT_EQ(wglGetCurrentContext(), first.context);
}

TEST(PlatformWgl, ResizedWindowsDrawableFollowsItsClientSize)
{
    GlWindow gl(40, 30);
    ASSERT_TRUE(gl.current);
    struct Step {
        int width, height;
    };
    // One step grows the 40x30 window and the other shrinks it, both while the context is current.
    for (const Step& step : {Step{100, 80}, Step{20, 10}}) {
        SCOPED_TRACE(step.width);
        ASSERT_TRUE(MoveWindow(gl.window, 0, 0, step.width, step.height, TRUE));
        EXPECT_EQ(wglGetCurrentDC(), gl.dc);
        // A clear does not depend on the viewport, so the corner checks below test the size of the
        // drawable and not this call.
        glViewport(0, 0, step.width, step.height);
        clearTo(0, 1, 0);
        SwapBuffers(gl.dc);
        Dib dib(step.width, step.height, true);
        BitBlt(dib.dc, 0, 0, step.width, step.height, gl.dc, 0, 0, SRCCOPY);
        EXPECT_EQ(dib.pixel(0, 0), kGreen);
        // The far corner tells the sizes apart: after the first step (99, 79) lies well outside
        // the original 40x30 area.
        EXPECT_EQ(dib.pixel(step.width - 1, step.height - 1), kGreen);
        // This comes after SwapBuffers, so the drawing is expected to remain readable through
        // OpenGL once it has been presented.
        EXPECT_EQ(glPixel(step.width - 1, step.height - 1), kGreen);
    }
    // Resized while not current: the next binding finds the new size.
    wglMakeCurrent(nullptr, nullptr);
    MoveWindow(gl.window, 0, 0, 50, 60, TRUE);
    ASSERT_TRUE(wglMakeCurrent(gl.dc, gl.context));
    glViewport(0, 0, 50, 60);
    clearTo(1, 0, 0);
    SwapBuffers(gl.dc);
    Dib dib(50, 60, true);
    BitBlt(dib.dc, 0, 0, 50, 60, gl.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dib.pixel(49, 59), kRed);
    // After three resizes only one drawable is alive, so each replacement must have freed the one
    // before it.
    EXPECT_EQ(KelGetLiveCounts().drawables, 1);
}

TEST(PlatformWgl, BitmapDcHoldsTheDrawingAfterFlushAndRelease)
{
    // The same coordinates are checked for both row orders, since pixel() hides the difference; a
    // flip in only one of them would fail.
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        Dib dib(32, 16, topDown);
        ASSERT_TRUE(setFormat(dib.dc, kBitmapFlags));
        // What GDI put there first is the framebuffer's content, as when OpenGL draws into the bits.
        const RECT all{0, 0, 32, 16};
        FillRect(dib.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HGLRC context = wglCreateContext(dib.dc);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(dib.dc, context));
        // The mask drops the top byte, because GDI's fill gives no alpha value to rely on.
        EXPECT_EQ(glPixel(0, 0) & 0x00FFFFFFu, 0x00FFFFFFu);
        clearRect(0, 0, 4, 2, 0, 0, 1); // GL's bottom-left corner is the bitmap's bottom-left
        glFlush();
        ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
        // The clear covered GL rows 0 and 1, which are rows 15 and 14 of the 16 from the top. (4,
        // 15) is the first pixel to its right and must still be white.
        EXPECT_EQ(dib.pixel(0, 15), kBlue);
        EXPECT_EQ(dib.pixel(3, 14), kBlue);
        EXPECT_EQ(dib.pixel(4, 15) & 0x00FFFFFFu, 0x00FFFFFFu);
        EXPECT_EQ(dib.pixel(0, 0) & 0x00FFFFFFu, 0x00FFFFFFu);

        // GdiFlush hands the drawing over without letting the context go.
        ASSERT_TRUE(wglMakeCurrent(dib.dc, context));
        clearTo(0, 1, 0);
        glFinish();
        GdiFlush();
        // The context is still current here, so GdiFlush alone must have brought the pixels into
        // the bits.
        EXPECT_EQ(dib.pixel(31, 0), kGreen);
        EXPECT_TRUE(wglDeleteContext(context)) << "deleting the current context lets it go";
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
    }
    // The Dib of each pass is destroyed at the end of the loop body, so nothing should be left by
    // now.
    expectNothingLive();
}

TEST(PlatformWgl, SelectingAnotherBitmapWhileDrawingKeepsEachBitmapsOwnPixels)
{
    Dib first(8, 8, true);
    ASSERT_TRUE(setFormat(first.dc, kBitmapFlags));
    BITMAPINFO info{};
    // The second bitmap is 16x4 and the first 8x8, so the swap changes the size of the drawing
    // surface as well as its bits.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP second = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), 16 * 4, 0x00FFFFFFu);

    HGLRC context = wglCreateContext(first.dc);
    ASSERT_TRUE(wglMakeCurrent(first.dc, context));
    clearTo(1, 0, 0);
    // There is no glFlush between the red clear and this call. Selecting the new bitmap must
    // itself store the drawing in the old one, or the kRed check on the first bitmap fails.
    HGDIOBJ firstBitmap = SelectObject(first.dc, second);
    ASSERT_EQ(firstBitmap, first.bitmap);
    EXPECT_EQ(wglGetCurrentDC(), first.dc);
    // Column 15 exists only in the second bitmap, so this also shows that OpenGL took over its
    // size.
    EXPECT_EQ(glPixel(15, 3) & 0x00FFFFFFu, 0x00FFFFFFu) << "OpenGL now draws over the second bitmap";
    clearRect(0, 0, 1, 1, 0, 1, 0);
    wglMakeCurrent(nullptr, nullptr);

    EXPECT_EQ(first.pixel(7, 7), kRed);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // Index 48 is row 3, column 0: the last of four rows, where GL's (0, 0) lands in a top-down
    // bitmap.
    EXPECT_EQ(pixels[3 * 16], kGreen) << "bottom-left of the top-down second bitmap";
    EXPECT_EQ(pixels[0] & 0x00FFFFFFu, 0x00FFFFFFu);
    // The first bitmap must be back in the DC before the second is deleted and before the Dib
    // destructor runs.
    SelectObject(first.dc, firstBitmap);
    wglDeleteContext(context);
    DeleteObject(second);
}

TEST(PlatformWgl, PrinterDcIsABitmapTarget)
{
    HDC printer = KelCreatePrinterDC(60, 40, 300);
    ASSERT_TRUE(setFormat(printer, kBitmapFlags));
    HGLRC context = wglCreateContext(printer);
    ASSERT_TRUE(wglMakeCurrent(printer, context));
    // OpenGL sets the viewport to the drawable's size when a context first becomes current, so
    // this reads the page size as OpenGL sees it.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 60);
    EXPECT_EQ(viewport[3], 40);
    clearRect(50, 30, 10, 10, 1, 0, 0); // the page's top-right corner
    glFlush();
    wglMakeCurrent(nullptr, nullptr);

    DIBSECTION page{};
    // The printer DC brings its own bitmap; the DIBSECTION gives a pointer to its bits, which must
    // not be used after DeleteDC.
    GetObjectA(GetCurrentObject(printer, OBJ_BITMAP), sizeof(page), &page);
    const auto* pixels = static_cast<const uint32_t*>(page.dsBm.bmBits);
    EXPECT_EQ(pixels[59], kRed) << "top row, last pixel";
    // GL rows 30 to 39 of a 40-row page are rows 9 to 0 from the top. Index 9 * 60 + 50 = 590 is
    // the rectangle's lower left pixel, and 650 is the pixel right below it.
    EXPECT_EQ(pixels[9 * 60 + 50], kRed);
    EXPECT_EQ(pixels[10 * 60 + 50], 0xFFFFFFFFu) << "below the drawing the page is still white";
    EXPECT_EQ(pixels[39 * 60], 0xFFFFFFFFu);
    wglDeleteContext(context);
    DeleteDC(printer);
    expectNothingLive();
}

TEST(PlatformWgl, BufferRegionRestoresTheSavedPixelsAndLeavesGlStateAlone)
{
    GlWindow gl(64, 32);
    ASSERT_TRUE(gl.current);
    auto create = extension<PFNWGLCREATEBUFFERREGIONARBPROC>("wglCreateBufferRegionARB");
    auto remove = extension<PFNWGLDELETEBUFFERREGIONARBPROC>("wglDeleteBufferRegionARB");
    auto save = extension<PFNWGLSAVEBUFFERREGIONARBPROC>("wglSaveBufferRegionARB");
    auto restore = extension<PFNWGLRESTOREBUFFERREGIONARBPROC>("wglRestoreBufferRegionARB");

    // The front buffer and any layer plane other than 0 used here are refused; the main plane's
    // back buffer is accepted.
    EXPECT_EQ(create(gl.dc, 0, WGL_FRONT_COLOR_BUFFER_BIT_ARB), nullptr);
    EXPECT_EQ(create(gl.dc, 1, WGL_BACK_COLOR_BUFFER_BIT_ARB), nullptr);
    HANDLE region = create(gl.dc, 0, WGL_BACK_COLOR_BUFFER_BIT_ARB);
    ASSERT_NE(region, nullptr);
    // The region counts as a drawable next to the window's own, and removing it brings the count
    // back to 1.
    EXPECT_EQ(KelGetLiveCounts().drawables, 2);

    clearTo(1, 0, 0);
    clearRect(0, 0, 8, 8, 0, 1, 0);
    ASSERT_TRUE(save(region, 0, 0, 64, 32));
    // Blue appears nowhere in the saved picture, so a pixel the restore misses stands out.
    clearTo(0, 0, 1);

    // The application's scissor box would cut a blit: it must neither cut the restore nor change.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, 2, 2);
    glReadBuffer(GL_FRONT);
    ASSERT_TRUE(restore(region, 0, 0, 64, 32, 0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // The framebuffer variable starts at -1 because 0 is the expected answer and must come from
    // the query.
    GLint box[4] = {}, readBuffer = 0, framebuffer = -1;
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[2], 2);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    EXPECT_EQ(readBuffer, GL_FRONT);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    // Left enabled, the 2x2 scissor box would cut the next clearTo down to four pixels.
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(glPixel(63, 31), kRed);
    EXPECT_EQ(glPixel(0, 0), kGreen);
    EXPECT_EQ(glPixel(8, 8), kRed);

    // A restore names the saved area by where it was saved from (window coordinates, bottom-left).
    clearTo(0, 0, 1);
    // The first pair is the destination, then the size, then the source. The green 8x8 square
    // saved at (0, 0) lands on columns 20 to 27 and rows 10 to 17, so (28, 10) is the first pixel
    // past it.
    ASSERT_TRUE(restore(region, 20, 10, 8, 8, 0, 0));
    EXPECT_EQ(glPixel(20, 10), kGreen);
    EXPECT_EQ(glPixel(27, 17), kGreen);
    EXPECT_EQ(glPixel(28, 10), kBlue);
    EXPECT_EQ(glPixel(0, 0), kBlue);

    // Another DC current: the region is not usable there.
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_FALSE(save(region, 0, 0, 8, 8));
    remove(region);
    EXPECT_EQ(KelGetLiveCounts().drawables, 1);
}

TEST(PlatformWgl, BufferRegionGoesWithItsContext)
{
    // The function pointers are fetched outside the inner scope because save and remove are called
    // again after the context is gone.
    auto create = extension<PFNWGLCREATEBUFFERREGIONARBPROC>("wglCreateBufferRegionARB");
    auto remove = extension<PFNWGLDELETEBUFFERREGIONARBPROC>("wglDeleteBufferRegionARB");
    auto save = extension<PFNWGLSAVEBUFFERREGIONARBPROC>("wglSaveBufferRegionARB");
    HANDLE region = nullptr;
    {
        GlWindow gl(16, 16);
        ASSERT_TRUE(gl.current);
        region = create(gl.dc, 0, WGL_BACK_COLOR_BUFFER_BIT_ARB | WGL_DEPTH_BUFFER_BIT_ARB);
        ASSERT_NE(region, nullptr);
        EXPECT_TRUE(save(region, 0, 0, 16, 16));
    }
    // The region was never deleted, so its drawable must have been freed together with the
    // context.
    expectNothingLive();
    // The old handle must be refused, not followed to freed data, and remove must cope with it
    // too.
    EXPECT_FALSE(save(region, 0, 0, 16, 16));
    remove(region);
}

TEST(PlatformWgl, PbufferDrawsAndReadsBack)
{
    GlWindow gl(16, 16);
    ASSERT_TRUE(gl.current);
    auto choose = extension<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
    auto createPbuffer = extension<PFNWGLCREATEPBUFFERARBPROC>("wglCreatePbufferARB");
    auto getDc = extension<PFNWGLGETPBUFFERDCARBPROC>("wglGetPbufferDCARB");
    auto releaseDc = extension<PFNWGLRELEASEPBUFFERDCARBPROC>("wglReleasePbufferDCARB");
    auto destroy = extension<PFNWGLDESTROYPBUFFERARBPROC>("wglDestroyPbufferARB");
    auto query = extension<PFNWGLQUERYPBUFFERARBPROC>("wglQueryPbufferARB");

    const int wanted[] = {WGL_SUPPORT_OPENGL_ARB, 1, WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_DOUBLE_BUFFER_ARB, 0, 0};
    int format = 0;
    UINT count = 0;
    ASSERT_TRUE(choose(gl.dc, wanted, nullptr, 1, &format, &count));
    ASSERT_EQ(count, 1u);
    // This relies on index 1 being a window format, so the order of the format list matters here.
    EXPECT_EQ(createPbuffer(gl.dc, 1, 64, 32, nullptr), nullptr) << "the window format draws to no pbuffer";
    const int textureAttributes[] = {0x2072, 0x2076, 0}; // render-to-texture is not offered
    EXPECT_EQ(createPbuffer(gl.dc, format, 64, 32, textureAttributes), nullptr);
    const int largest[] = {WGL_PBUFFER_LARGEST_ARB, 1, 0};
    HPBUFFERARB pbuffer = createPbuffer(gl.dc, format, 300, 100, largest);
    ASSERT_NE(pbuffer, nullptr);
    int value = -1;
    ASSERT_TRUE(query(pbuffer, WGL_PBUFFER_WIDTH_ARB, &value));
    EXPECT_EQ(value, 300);
    ASSERT_TRUE(query(pbuffer, WGL_PBUFFER_HEIGHT_ARB, &value));
    EXPECT_EQ(value, 100);
    ASSERT_TRUE(query(pbuffer, WGL_PBUFFER_LOST_ARB, &value));
    // The variable still holds 100 from the height query, so the 0 has to be written by this call.
    EXPECT_EQ(value, 0);

    HDC dc = getDc(pbuffer);
    ASSERT_NE(dc, nullptr);
    // Asking again gives the same DC and is not counted: after two calls a single release succeeds
    // and the next returns 0.
    EXPECT_EQ(getDc(pbuffer), dc);
    EXPECT_EQ(GetPixelFormat(dc), format);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 300);
    HGLRC context = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    clearTo(0, 0, 1);
    clearRect(290, 90, 10, 10, 1, 0, 0);
    EXPECT_EQ(glPixel(0, 0), kBlue);
    EXPECT_EQ(glPixel(299, 99), kRed);
    // Going back to the window first means that neither the context nor the pbuffer is current
    // when they are torn down.
    ASSERT_TRUE(wglMakeCurrent(gl.dc, gl.context));
    EXPECT_EQ(wglGetCurrentDC(), gl.dc);

    wglDeleteContext(context);
    EXPECT_EQ(releaseDc(pbuffer, dc), 1);
    EXPECT_EQ(releaseDc(pbuffer, dc), 0);
    EXPECT_TRUE(destroy(pbuffer));
    EXPECT_FALSE(destroy(pbuffer));
    // What remains is the window's own drawable and DC.
    EXPECT_EQ(KelGetLiveCounts().drawables, 1);
    EXPECT_EQ(KelGetLiveCounts().deviceContexts, 1);
}

TEST(PlatformWgl, ShareListsJoinsAFreshContextToTheFirstsGroup)
{
    GlWindow gl(16, 16);
    ASSERT_TRUE(gl.current);
    // Neither new context has been current yet, which is the state a context must be in to join
    // another's group.
    HGLRC fresh = wglCreateContext(gl.dc);
    HGLRC alone = wglCreateContext(gl.dc);
    ASSERT_TRUE(wglShareLists(gl.context, fresh));
    const GLuint list = glGenLists(1);
    // An empty list is enough, since only the existence of its name is tested.
    glNewList(list, GL_COMPILE);
    glEndList();

    ASSERT_TRUE(wglMakeCurrent(gl.dc, fresh));
    EXPECT_TRUE(glIsList(list));
    // This check has a second effect: having been current once, the context can no longer be
    // joined to a group below.
    ASSERT_TRUE(wglMakeCurrent(gl.dc, alone));
    EXPECT_FALSE(glIsList(list)) << "contexts share nothing unless asked";
    EXPECT_FALSE(wglShareLists(gl.context, alone)) << "a context that has been current keeps its group";
    EXPECT_FALSE(wglShareLists(gl.context, gl.context));

    // With the original context current again, neither of the two being deleted is in use.
    wglMakeCurrent(gl.dc, gl.context);
    wglDeleteContext(fresh);
    wglDeleteContext(alone);
}

TEST(PlatformWgl, TwoHundredWindowCyclesLeaveNothingBehind)
{
    for (int i = 0; i < 200; ++i) {
        // Widths cycle from 32 to 38, so successive windows differ in size.
        HWND window = makeWindow(32 + i % 7, 24);
        HDC dc = GetDC(window);
        ASSERT_TRUE(setFormat(dc, kWindowFlags));
        HGLRC context = wglCreateContext(dc);
        ASSERT_TRUE(wglMakeCurrent(dc, context));
        clearTo(0, 1, 0);
        ASSERT_TRUE(SwapBuffers(dc));
        // The DC is released while the context is still current on it, and both teardown orders
        // below have to cope with that.
        ReleaseDC(window, dc);
        // Half the cycles tear down in the host's order, half destroy the window under a current context.
        if (i % 2 == 0) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
            DestroyWindow(window);
        } else {
            // Here the context is still current when its window disappears, and it is deleted
            // without being released first.
            DestroyWindow(window);
            wglDeleteContext(context);
        }
    }
    expectNothingLive();
}
