// Printing: a page drawn through a context on the printer's device context, and the renderer's
// state after it is handed back to its window.
#include "FrameFixture.h"
#include "PixelProbes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

// These colours carry no alpha, so the page and window checks compare red, green and blue only.
const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

} // namespace

TEST(Printing, PageGetsTheDrawingAndTheWindowComesBack)
{
    FrameFixture w(160, 120);
    ASSERT_EQ(0, w.contextResult());
    ASSERT_EQ(0, w.beginFrameStatus());
    // A clip much smaller than the page is set on the window first. If it carried over, the
    // scissor box checked below would be 10 x 10, and most of the page would stay undrawn.
    const RECT clip = {0, 0, 10, 10};
    w.renderer()->setClipRect(&clip);
    w.renderer()->endRendering(false);

    HDC page = KelCreatePrinterDC(300, 200, 300);
    const RECT printable = {0, 0, 300, 200};
    EXPECT_EQ(0, w.renderer()->beginPrinting(page, &printable, 0));
    EXPECT_EQ(KEL_TARGET_DC, w.renderer()->getTargetMode());
    EXPECT_EQ(nullptr, w.renderer()->getWindow());
    // The resolution now comes from the page's device context; the window's own is 96, as checked
    // after endPrinting.
    EXPECT_EQ(300, w.renderer()->getDeviceCaps(LOGPIXELSY));
    // The window's clip is not in force on the page.
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 300, 200}), glBox(GL_SCISSOR_BOX));

    // One host unit maps to one page pixel, with the origin at the top left. The rectangle below
    // then covers x 10 to 39 and y 20 to 49, so (39, 49) is red and (40, 49) is the blue of the
    // clear.
    ASSERT_EQ(0, w.renderer()->setViewport(0, 0, 300, 200, 0, 0, 300, 200));
    glClearColor(0, 0, 1, 1);
    w.renderer()->clear();
    glColor4ub(255, 0, 0, 255);
    glRecti(10, 20, 40, 50);
    EXPECT_EQ(0, w.renderer()->endPrinting());

    const DcPixels pixels(page, 300, 200);
    EXPECT_TRUE(showsPixels(pixels, {
        {10, 20, kRed},
        {39, 49, kRed},
        {40, 49, kBlue},
        {299, 199, kBlue},
    }));

    EXPECT_EQ(KEL_TARGET_WINDOW, w.renderer()->getTargetMode());
    EXPECT_EQ(w.window(), w.renderer()->getWindow());
    EXPECT_EQ(96, w.renderer()->getDeviceCaps(LOGPIXELSY));
    EXPECT_EQ(0, KelGetLiveCounts().glContexts) << "no context until the host creates one";

    // The host creates the window's context again and draws as before.
    ASSERT_EQ(0, w.renderer()->initializeContext());
    ASSERT_EQ(0, w.beginFrameStatus());
    // Red was not the page's clear colour, so a red window must come from this new frame.
    glClearColor(1, 0, 0, 1);
    w.renderer()->clear();
    w.renderer()->endRendering(false);
    EXPECT_EQ(kRed, w.presented().at(80, 60));
    DeleteDC(page);
}

TEST(Printing, BeginFollowedByEndRestoresTheTargetMode)
{
    FrameFixture w(64, 64);
    ASSERT_EQ(0, w.contextResult());
    HDC page = KelCreatePrinterDC(100, 100, 600);
    const RECT printable = {0, 0, 100, 100};
    w.renderer()->setTargetMode(KEL_TARGET_WINDOW);
    EXPECT_EQ(0, w.renderer()->beginPrinting(page, &printable, 0));
    RECT target = {};
    // While printing, the target rectangle is the printable area and not the 64 x 64 window.
    w.renderer()->getTargetRect(&target);
    EXPECT_EQ(100, target.right);
    EXPECT_EQ(100, target.bottom);
    EXPECT_EQ(0, w.renderer()->endPrinting());
    EXPECT_EQ(KEL_TARGET_WINDOW, w.renderer()->getTargetMode());
    EXPECT_EQ(w.window(), w.renderer()->getWindow());
    // The page was cleared with the initial clear colour and nothing else drawn.
    EXPECT_EQ(kBlack, DcPixels(page, 100, 100).at(50, 50));
    DeleteDC(page);
}

TEST(Printing, RendererWithoutAWindowEndsWithNeither)
{
    ModuleHost host;
    IUnknown* object = host.createRenderer();
    // The interface pointer holds a reference of its own, so renderer and object are each released
    // at the end.
    auto* renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
    HDC page = KelCreatePrinterDC(50, 40, 300);
    const RECT printable = {0, 0, 50, 40};
    EXPECT_EQ(0, renderer->beginPrinting(page, &printable, 0));
    EXPECT_EQ(300, renderer->getDeviceCaps(LOGPIXELSX));
    glClearColor(1, 0, 0, 1);
    renderer->clear();
    EXPECT_EQ(0, renderer->endPrinting());
    // The page is read after endPrinting, when the drawing has reached its bitmap.
    EXPECT_EQ(kRed, DcPixels(page, 50, 40).at(25, 20));
    EXPECT_EQ(nullptr, renderer->getWindow());
    EXPECT_EQ(0, renderer->getDeviceCaps(LOGPIXELSX)) << "no device context is left";
    EXPECT_EQ(KEL_TARGET_NONE, renderer->getTargetMode());
    renderer->Release();
    object->Release();
    DeleteDC(page);
    // The counts are read only after the renderer is released and the page deleted, so whatever is
    // left would be a leak.
    const KelLiveCounts live = KelGetLiveCounts();
    EXPECT_EQ(0, live.glContexts);
    EXPECT_EQ(0, live.deviceContexts);
    EXPECT_EQ(0, live.drawables);
}

// The page starts from fresh colours, and the print scale maps host units onto the page's
// pixels.
TEST(Printing, ColoursStartFreshAndThePrintScaleSizesTheDrawing)
{
    FrameFixture w(64, 64);
    ASSERT_EQ(0, w.contextResult());
    w.renderer()->setColor(BYTE{10}, BYTE{20}, BYTE{30}, BYTE{40});
    HDC page = KelCreatePrinterDC(200, 200, 300);
    const RECT printable = {0, 0, 200, 200};
    ASSERT_EQ(0, w.renderer()->beginPrinting(page, &printable, 0));
    // The values start at 1, so the zeros must be written by getColor; the colour set before
    // printing does not reach the page.
    BYTE r = 1, g = 1, b = 1, a = 1;
    w.renderer()->getColor(&r, &g, &b, &a, 0);
    EXPECT_EQ((std::array<BYTE, 4>{0, 0, 0, 0}), (std::array<BYTE, 4>{r, g, b, a}));

    w.renderer()->setPrintScale(2.0f, 2.0f);
    ASSERT_EQ(0, w.renderer()->setViewport(0, 0, 200, 200, 0, 0, 200, 200));
    w.renderer()->setFillColor(BYTE{255}, BYTE{0}, BYTE{0}, BYTE{255});
    w.renderer()->filledRectangle(10, 10, 30, 30);
    EXPECT_EQ(0, w.renderer()->endPrinting());

    // At a scale of 2 the corners (10, 10) and (30, 30) land on (20, 20) and (60, 60), so 59 is
    // still red and 61 is not. The rest is black, not the white of a new page, because
    // beginPrinting cleared it.
    const DcPixels pixels(page, 200, 200);
    EXPECT_TRUE(showsPixels(pixels, {
        {20, 20, kRed},
        {59, 59, kRed},
        {61, 61, kBlack},
        {18, 18, kBlack},
    }));
    DeleteDC(page);
}

// A host drawing into a device context of its own prints a page and carries on in its own
// device context, within its own target rectangle.
TEST(Printing, DeviceContextTargetComesBackWithItsRectangle)
{
    ModuleHost host;
    // The host's context is a printer DC as well, but its size and its 96 dpi differ from the
    // page's 300, so the checks can tell which of the two is in use.
    HDC own = KelCreatePrinterDC(80, 60, 96);
    HDC page = KelCreatePrinterDC(200, 100, 300);
    IUnknown* object = host.createRenderer();
    auto* renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
    // Target mode, device context and rectangle are all set before initializeContext, which
    // creates the context from them.
    renderer->setTargetMode(KEL_TARGET_DC);
    renderer->_initializePrinterDC(&own);
    const RECT ownRect = {0, 0, 80, 60};
    renderer->setTargetRect(&ownRect);
    ASSERT_EQ(0, renderer->initializeContext());

    const RECT printable = {0, 0, 200, 100};
    ASSERT_EQ(0, renderer->beginPrinting(page, &printable, 0));
    EXPECT_EQ(300, renderer->getDeviceCaps(LOGPIXELSY));
    EXPECT_EQ(0, renderer->endPrinting());

    EXPECT_EQ(KEL_TARGET_DC, renderer->getTargetMode());
    EXPECT_EQ(96, renderer->getDeviceCaps(LOGPIXELSY)) << "the host's own device context again";
    RECT target = {};
    renderer->getTargetRect(&target);
    // The rectangle is the host's own 80 x 60 again, not the page's 200 x 100.
    EXPECT_EQ((std::array<LONG, 4>{0, 0, 80, 60}), (std::array<LONG, 4>{target.left, target.top, target.right, target.bottom}));

    // Drawing goes on in the host's device context, placed by its own rectangle.
    ASSERT_EQ(0, renderer->initializeContext());
    ASSERT_EQ(0, renderer->setViewport(0, 0, 80, 60, 0, 0, 80, 60));
    clearTo(renderer, 0, 0, 1);
    renderer->setFillColor(BYTE{255}, BYTE{0}, BYTE{0}, BYTE{255});
    renderer->filledRectangle(0, 0, 10, 10);
    // No endPrinting finishes the drawing on this path, so the GL commands are flushed and the
    // context is released before the pixels are read.
    glFlush();
    wglMakeCurrent(nullptr, nullptr);
    const DcPixels pixels(own, 80, 60);
    EXPECT_EQ(kRed, pixels.at(5, 5));
    // The rectangle covers only the top 10 rows, so blue at y = 15 also shows that the drawing is
    // the right way up.
    EXPECT_EQ(kBlue, pixels.at(5, 15));
    // The renderer is released before the device contexts it drew into are deleted.
    renderer->Release();
    object->Release();
    DeleteDC(page);
    DeleteDC(own);
}

// Between endPrinting and the host's next initializeContext the renderer has no context: its
// drawing operations draw nothing, each with one error record, even when a context of the host's
// own is current on the same window.
TEST(Printing, AfterPrintingDrawingIsRefusedUntilTheContextIsMadeAgain)
{
    FrameFixture w(80, 60);
    ASSERT_EQ(0, w.contextResult());
    IRenderer3* r = w.renderer();
    HDC page = KelCreatePrinterDC(100, 100, 300);
    const RECT printable = {0, 0, 100, 100};
    ASSERT_EQ(0, r->beginPrinting(page, &printable, 0));
    ASSERT_EQ(0, r->endPrinting());

    HDC dc = GetDC(w.window());
    HGLRC own = wglCreateContext(dc);
    ASSERT_NE(own, nullptr);
    const POINT triangle[] = {{0, 0}, {60, 0}, {0, 50}};
    // A filled shape is drawn as its fill and then its outline, each refused with its record.
    struct Case {
        const char* what;
        std::function<void()> draw;
        size_t records;
    } cases[] = {
        {"clear", [&] { r->clear(); }, 1},
        {"filledRectangle", [&] { r->filledRectangle(0, 0, 80, 60); }, 1},
        {"rectangle", [&] { r->rectangle(2, 2, 70, 50, true, 0); }, 1},
        {"polygon", [&] { r->polygon(triangle, 3, true, false); }, 1},
        {"ellipse", [&] { r->ellipse(0, 0, 80, 60, false); }, 1},
        {"filled ellipse", [&] { r->ellipse(0, 0, 80, 60, true); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(wglMakeCurrent(dc, own));
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        r->setColor(BYTE{255}, BYTE{0}, BYTE{0}, BYTE{255});
        r->setFillColor(BYTE{255}, BYTE{0}, BYTE{0}, BYTE{255});
        const std::string log = w.captureLog(1, c.draw);
        EXPECT_EQ(c.records, occurrences(log, "ERROR: no rendering context, nothing is drawn\n")) << log;
        ASSERT_TRUE(wglMakeCurrent(dc, own));
        std::array<BYTE, 4> pixel{};
        glReadPixels(40, 30, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        EXPECT_EQ((std::array<BYTE, 4>{0, 255, 0, 255}), pixel) << "the host's context is not drawn into";
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(own);
    ReleaseDC(w.window(), dc);

    // Made again, the context draws.
    ASSERT_EQ(0, r->initializeContext());
    ASSERT_EQ(0, w.beginFrameStatus());
    glClearColor(1, 0, 0, 1);
    const std::string log = w.captureLog(1, [&] { r->clear(); });
    EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
    r->endRendering(false);
    DeleteDC(page);
}
