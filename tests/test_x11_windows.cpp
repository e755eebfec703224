// Windows on a real X server (an Xvfb of the test's own): what the server shows against what the
// layer reads back, resizes, input through XTest as window messages, a toolkit's window wrapped
// as a window, and window lifetimes in both backends.
#include "KelDcPixels.h"
#include "ModuleHost.h"
#include "XServer.h"
#include "demo_scene.h"

#include <kelwin/kelwin.h>

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// A renderer bound to a window as a host binds one.
class Chart {
public:
    // A constructor cannot answer a failure, so m_ready stays false when the host gave no renderer
    // or initializeContext answered nonzero. Check ready() before the first frame(), which uses
    // the renderer without testing it.
    Chart(ModuleHost& host, HWND window) : m_window(window), m_object(host.createRendererObject())
    {
        if (m_object.renderer == nullptr)
            return;
        m_object.renderer->initialize(window);
        m_object.renderer->setTargetMode(KEL_TARGET_WINDOW);
        m_ready = m_object.renderer->initializeContext() == 0;
    }
    bool ready() const { return m_ready; }
    IRenderer3* renderer() const { return m_object.renderer; }
    // For tests that destroy the window while the Chart is still in scope: the renderer goes
    // first, the window after it. No frame may follow.
    void release() { m_object.reset(); }

    // One frame over the whole client area; false when the frame was refused.
    bool frame(const std::function<void(IRenderer3*, int, int)>& draw)
    {
        // The size is asked for anew at each frame and not kept, so a frame after a resize covers
        // the new client area without the Chart being told.
        RECT client = {};
        GetClientRect(m_window, &client);
        InvalidateRect(m_window, nullptr, FALSE);
        if (m_object.renderer->beginRendering(0) != 0)
            return false;
        m_object.renderer->setViewport(0, 0, client.right, client.bottom, 0, 0, client.right, client.bottom);
        draw(m_object.renderer, int(client.right), int(client.bottom));
        m_object.renderer->endRendering(false);
        return true;
    }

private:
    // Not owned: the test that made the window destroys it.
    HWND m_window;
    KelRendererObject m_object;
    bool m_ready = false;
};

// The test's own connection, as another client (a toolkit, a screenshot tool) has one.
class OnScreen : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, but gtest still calls
    // TearDown, which may therefore find no connection.
    void SetUp() override
    {
        XServer& server = XServer::forThisProcess();
        if (!server.running())
            GTEST_SKIP() << "no X server for this test: " << server.error();
        m_x = XOpenDisplay(server.name().c_str());
        ASSERT_NE(m_x, nullptr);
        ASSERT_EQ(KEL_BACKEND_X11, KelGetWindowBackend()) << "the layer did not take the X server";
        KelSetWindowBackend(KEL_BACKEND_X11);
    }
    void TearDown() override
    {
        if (m_x != nullptr)
            XCloseDisplay(m_x);
    }

    // The flush matters because the layer and the test talk to the server over separate
    // connections, and the server keeps order only within one. The window's requests should be out
    // before the test asks about it through m_x.
    HWND shownWindow(int x, int y, int width, int height, const char* className = "KelTest")
    {
        HWND window = CreateWindowExA(0, className, "test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height,
                                      nullptr, nullptr, nullptr, nullptr);
        GdiFlush();
        return window;
    }

    // What the server shows of an X window, 0xRRGGBB per pixel, top row first.
    std::vector<uint32_t> shown(uint64_t id, int width, int height)
    {
        // First the layer's drawing is pushed out, then the test's own connection is synchronised;
        // the other way round the picture could be fetched before the drawing reached the server.
        GdiFlush();
        XSync(m_x, False);
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(m_x, static_cast<::Window>(id), 0, 0, unsigned(width), unsigned(height), AllPlanes,
                                  ZPixmap);
        // A failed read is answered as an empty vector, which differing() counts as a whole
        // picture of wrong pixels when the other side has pixels.
        if (image == nullptr)
            return pixels;
        // The mask drops whatever lies above the low 24 bits, such as padding or alpha in a 32-bit
        // pixel. Reading the rest as red, green and blue relies on the visual having its masks in
        // that order.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xffffff);
        XDestroyImage(image);
        return pixels;
    }

    // Counts the root's direct children, whichever client made them, so the number means something
    // only as a difference between two moments. Child windows are not in it. Xlib allocates the
    // list and leaves it null when there is none.
    int topLevelWindows()
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return int(count);
    }

    ModuleHost m_host;
    Display* m_x = nullptr;
};

// The read-back's pixels as 0xRRGGBB, for comparing with the server's.
std::vector<uint32_t> colours(const KelDcPixels& pixels)
{
    // Bytes come as blue, green, red, alpha, and alpha is dropped: 245, 250, 250, 255 becomes
    // 0xFAFAF5. The order, row by row, is the one shown() uses, so the two can be compared index
    // by index.
    std::vector<uint32_t> out;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const uint8_t* p = pixels.at(x, y);
            out.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    return out;
}

// Pictures of different sizes count as wholly different, never as equal over their common part.
// Two empty ones do count as equal, so a caller must know that at least one side was really read.
size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// One cached font is activated as each kind in turn. A refused kind takes no row, so with none
// refused the rows are at 24, 50, 76, 102 and 128, and the rest move up otherwise. A kind refused
// by one backend alone would thus shift the text and show up as a different picture.
void textOfEveryKind(IRenderer3* r, int, int)
{
    r->setClearColor(250, 250, 245, 255);
    r->clear();
    LOGFONTA font = {};
    font.lfHeight = 16;
    strcpy(font.lfFaceName, "Arial");
    r->cacheFont(7, &font);
    const int kinds[] = {0, 1, 2, 4, 6};
    float y = 24;
    for (int kind : kinds) {
        if (r->activateFont(7, kind) != 0)
            continue;
        r->setTextColor(30, 60, 160, 255);
        const std::string line = "Kind " + std::to_string(kind) + ": Quarterly totals 1,234.5";
        r->text(10, y, line.c_str(), -1, true, 0);
        y += 26;
    }
}

struct Scene {
    const char* name;
    std::function<void(IRenderer3*, int, int)> draw;
};

const Scene kScenes[] = {
    {"the demo chart (text, an image, a surface)", [](IRenderer3* r, int w, int h) { drawDemoScene(r, w, h); }},
    {"text of every kind", textOfEveryKind},
};

} // namespace

// Each scene is drawn twice by the same module, into an X window and into a headless one. The X
// window's read-back is then held against both the server's picture and the headless read-back, so
// a fault in reading back cannot hide one in showing.
TEST_F(OnScreen, TheServerShowsWhatTheReadBackReadsAndWhatAHeadlessWindowDraws)
{
    const int width = 640, height = 400;
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        HWND onScreen = shownWindow(20, 20, width, height);
        ASSERT_NE(onScreen, nullptr);
        ASSERT_NE(0u, KelGetX11Window(onScreen));
        // The backend chosen here applies to the window created next; the X window made before
        // keeps its own. Switching back at once lets the next scene start on X11 again.
        ASSERT_TRUE(KelSetWindowBackend(KEL_BACKEND_HEADLESS));
        HWND headless = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                        nullptr, nullptr);
        ASSERT_TRUE(KelSetWindowBackend(KEL_BACKEND_X11));
        // Zero means no X window behind the handle. Without this check the comparison below might
        // be X11 against X11.
        EXPECT_EQ(0u, KelGetX11Window(headless));
        {
            // The inner block ends both renderers before their windows are destroyed below.
            Chart shownChart(m_host, onScreen), headlessChart(m_host, headless);
            ASSERT_TRUE(shownChart.ready());
            ASSERT_TRUE(headlessChart.ready());
            ASSERT_TRUE(shownChart.frame(scene.draw));
            ASSERT_TRUE(headlessChart.frame(scene.draw));
            const KelDcPixels readBack = KelDcPixels::ofWindow(onScreen, width, height);
            const KelDcPixels headlessReadBack = KelDcPixels::ofWindow(headless, width, height);
            ASSERT_TRUE(readBack.valid());
            ASSERT_TRUE(headlessReadBack.valid());
            const std::vector<uint32_t> server = shown(KelGetX11Window(onScreen), width, height);
            EXPECT_EQ(0u, differing(colours(readBack), server)) << "pixels the server shows otherwise";
            // Compares 640 * 400 * 4 = 1,024,000 bytes, alpha included, which the comparison with
            // the server leaves out. Both read-backs must be valid before their bytes are touched.
            EXPECT_EQ(0, memcmp(readBack.bgra(), headlessReadBack.bgra(), size_t(width) * height * 4))
                << "the two backends drew different pictures";
            // Not a blank frame that would match anything.
            EXPECT_GT(server.size() - size_t(std::count(server.begin(), server.end(), server[0])), server.size() / 500);
        }
        DestroyWindow(onScreen);
        DestroyWindow(headless);
    }
}

namespace {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by the windows of the recording class and not locked, so these are to be dispatched on
// the test's thread only. Entries do not say which window they came from; each test clears the
// list before the step it examines.
std::vector<Received> g_received;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Paint messages follow from invalidation and not from the event under test, and would disturb
    // a check of the order of arrival. They still go on to DefWindowProcA, which validates the
    // window.
    if (message != WM_PAINT)
        g_received.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

// Several tests call this, possibly in one process, where the name is already taken after the
// first call; that is why the result is not looked at.
void registerRecordingClass()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = "KelRecording";
    RegisterClassA(&windowClass);
}

// Dispatches what the queue has until `message` has arrived (or a second has passed).
bool pumpUntil(UINT message)
{
    // At most 200 rounds with 5 ms of sleep each. The queue is emptied before the list is
    // searched, so messages that follow the awaited one in the same batch are recorded too.
    // Anything recorded before the call also satisfies it, hence the clearing by callers.
    for (int round = 0; round < 200; ++round) {
        GdiFlush();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_CHAR is made from the key-down message by this call and is not sent by the
            // server; without it no character would arrive.
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        for (const Received& r : g_received)
            if (r.message == message)
                return true;
        usleep(5000);
    }
    return false;
}

// Answers the oldest match. The pointer goes into g_received, so it is good only until the next
// message is recorded or the list is cleared.
const Received* find(UINT message)
{
    for (const Received& r : g_received)
        if (r.message == message)
            return &r;
    return nullptr;
}

} // namespace

TEST_F(OnScreen, ResizedWindowsAreToldAndTheNextFrameFillsTheNewSizeUnstretched)
{
    registerRecordingClass();
    HWND window = shownWindow(0, 0, 200, 150, "KelRecording");
    ASSERT_NE(window, nullptr);
    Chart chart(m_host, window);
    ASSERT_TRUE(chart.ready());
    struct Case {
        int width, height;
        bool byServer; // resized by another client (a window manager, a toolkit), not MoveWindow
    };
    // The sizes grow and shrink, with odd widths among them. At 1 x 1 the blue square starts at -4
    // and covers the only pixel, and the expected picture below agrees, since 0 >= 1 - 5.
    const Case cases[] = {{320, 200, false}, {97, 61, false}, {640, 480, true}, {1, 1, false}, {413, 227, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.byServer ? " by the server" : ""));
        // Otherwise a WM_SIZE left from the window's creation or from the case before would end
        // the wait at once, with the old size.
        g_received.clear();
        if (c.byServer) {
            XResizeWindow(m_x, static_cast<::Window>(KelGetX11Window(window)), unsigned(c.width), unsigned(c.height));
            XSync(m_x, False);
        } else {
            ASSERT_TRUE(MoveWindow(window, 0, 0, c.width, c.height, TRUE));
        }
        ASSERT_TRUE(pumpUntil(WM_SIZE));
        const Received* size = find(WM_SIZE);
        // WM_SIZE packs the width into the low word and the height into the high one: 320 x 200
        // arrives as 0x00C80140.
        EXPECT_EQ(c.width, LOWORD(size->lParam));
        EXPECT_EQ(c.height, HIWORD(size->lParam));
        // A red frame with a 5 x 5 blue square in its bottom-right corner.
        ASSERT_TRUE(chart.frame([](IRenderer3* r, int w, int h) {
            r->setClearColor(255, 0, 0, 255);
            r->clear();
            r->setFillColor(0, 0, 255, 255);
            // The square marks the far corner, so a stretched picture is caught: a 200-pixel-wide
            // frame spread over 320 would show it 8 pixels wide and not 5.
            r->filledRectangle(float(w - 5), float(h - 5), float(w), float(h));
        }));
        const std::vector<uint32_t> server = shown(KelGetX11Window(window), c.width, c.height);
        // Stops the test when the server's picture could not be read, before the loop indexes into
        // it.
        ASSERT_EQ(size_t(c.width) * c.height, server.size());
        size_t wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool corner = x >= c.width - 5 && y >= c.height - 5;
                wrong += server[size_t(y) * c.width + x] != (corner ? 0x0000ffu : 0xff0000u);
            }
        EXPECT_EQ(0u, wrong);
    }
    chart.release();
    DestroyWindow(window);
}

TEST_F(OnScreen, PointerAndKeysFromXTestArriveAsMessagesInClientCoordinates)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_x, &event, &error, &major, &minor))
        GTEST_SKIP() << "the X server has no XTest";
    registerRecordingClass();
    // XTest moves the pointer in screen coordinates while the mouse messages carry client ones, so
    // (110, 70) on the screen must arrive as (10, 20). This needs the client area to begin exactly
    // at the position the window was created with.
    const int left = 100, top = 50;
    HWND window = shownWindow(left, top, 300, 200, "KelRecording");
    ASSERT_NE(window, nullptr);
    XSync(m_x, False);
    GdiFlush();
    // Messages from creating and showing the window are taken off the queue, so that they are not
    // mistaken for the effect of an injected event.
    MSG drained;
    while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&drained);
    // Keycodes depend on the server's keymap, so they are looked up. The expected lParam holds the
    // repeat count 1 in the low word and the keycode from bit 16; a key-up adds bit 30, the key
    // was down, and bit 31, it is being released.
    const KeyCode q = XKeysymToKeycode(m_x, XK_q), escape = XKeysymToKeycode(m_x, XK_Escape);

    struct Case {
        const char* what;
        std::function<void()> inject;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The order counts, since pointer and button state carry over from case to case: the drag
    // expects MK_LBUTTON because the button pressed before it is still held, and the button and
    // wheel cases after it expect the place where it ended.
    const Case cases[] = {
        {"a move", [&] { XTestFakeMotionEvent(m_x, 0, left + 10, top + 20, 0); }, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
        {"another move", [&] { XTestFakeMotionEvent(m_x, 0, left + 299, top + 199, 0); }, WM_MOUSEMOVE, 0,
         MAKELPARAM(299, 199)},
        {"the left button down", [&] { XTestFakeButtonEvent(m_x, 1, True, 0); }, WM_LBUTTONDOWN, MK_LBUTTON,
         MAKELPARAM(299, 199)},
        {"a drag", [&] { XTestFakeMotionEvent(m_x, 0, left + 150, top + 5, 0); }, WM_MOUSEMOVE, MK_LBUTTON,
         MAKELPARAM(150, 5)},
        {"the left button up", [&] { XTestFakeButtonEvent(m_x, 1, False, 0); }, WM_LBUTTONUP, 0, MAKELPARAM(150, 5)},
        {"the right button down", [&] { XTestFakeButtonEvent(m_x, 3, True, 0); }, WM_RBUTTONDOWN, MK_RBUTTON,
         MAKELPARAM(150, 5)},
        {"the right button up", [&] { XTestFakeButtonEvent(m_x, 3, False, 0); }, WM_RBUTTONUP, 0, MAKELPARAM(150, 5)},
        {"the wheel away from the user",
         [&] {
             // X reports a wheel notch as a press and release of button 4, or 5 for the other
             // direction. The pair must give a delta of 120 in the high word, 0x00780000. Wheel
             // messages carry screen coordinates, here (250, 55).
             XTestFakeButtonEvent(m_x, 4, True, 0);
             XTestFakeButtonEvent(m_x, 4, False, 0);
         },
         WM_MOUSEWHEEL, WPARAM(WHEEL_DELTA) << 16, MAKELPARAM(left + 150, top + 5)},
        {"the wheel towards the user",
         [&] {
             // The cast to WORD keeps the negative delta in 16 bits: -120 is 0xFF88, giving
             // 0xFF880000. Without it the sign would spread into the upper half of a 64-bit
             // WPARAM.
             XTestFakeButtonEvent(m_x, 5, True, 0);
             XTestFakeButtonEvent(m_x, 5, False, 0);
         },
         WM_MOUSEWHEEL, WPARAM(WORD(-WHEEL_DELTA)) << 16, MAKELPARAM(left + 150, top + 5)},
        {"q", [&] { XTestFakeKeyEvent(m_x, q, True, 0); }, WM_KEYDOWN, 'Q', 1 | (LPARAM(q) << 16)},
        {"q typed", [] {}, WM_CHAR, 'q', 1 | (LPARAM(q) << 16)},
        {"q let go", [&] { XTestFakeKeyEvent(m_x, q, False, 0); }, WM_KEYUP, 'Q',
         1 | (LPARAM(q) << 16) | (LPARAM(1) << 30) | (LPARAM(1) << 31)},
        {"Escape", [&] { XTestFakeKeyEvent(m_x, escape, True, 0); XTestFakeKeyEvent(m_x, escape, False, 0); },
         WM_KEYDOWN, VK_ESCAPE, 1 | (LPARAM(escape) << 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_received.clear();
        c.inject();
        // Waits until the server has carried out the injection, so that pumpUntil spends its time
        // only on the layer's side.
        XSync(m_x, False);
        ASSERT_TRUE(pumpUntil(c.message));
        const Received* got = find(c.message);
        EXPECT_EQ(c.wParam, got->wParam);
        EXPECT_EQ(c.lParam, got->lParam);
    }
    DestroyWindow(window);
}

TEST_F(OnScreen, ClosingFromTheServerSendsCloseThenDestroy)
{
    registerRecordingClass();
    HWND window = shownWindow(0, 0, 100, 100, "KelRecording");
    ASSERT_NE(window, nullptr);
    g_received.clear();
    XEvent close = {};
    // The message a window manager sends when the user closes a window: type WM_PROTOCOLS, with
    // the WM_DELETE_WINDOW atom as the first of the longs that format 32 stands for. An empty
    // event mask makes the server deliver it to the client that created the window.
    close.xclient.type = ClientMessage;
    close.xclient.window = static_cast<::Window>(KelGetX11Window(window));
    close.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
    XSendEvent(m_x, close.xclient.window, False, NoEventMask, &close);
    XSync(m_x, False);
    // Waiting for the later of the two messages means WM_CLOSE must be in the list by then; the
    // size is asserted before its first entry is read.
    ASSERT_TRUE(pumpUntil(WM_DESTROY));
    ASSERT_GE(g_received.size(), 2u);
    EXPECT_EQ(UINT(WM_CLOSE), g_received[0].message);
    EXPECT_FALSE(IsWindow(window)) << "DefWindowProcA destroys a window on WM_CLOSE";
}

namespace {

// Written on the window's thread and read on the test's, hence atomic. Zero stands for not yet
// happened.
std::atomic<DWORD> g_closedOn{0}, g_sizedOn{0};
std::atomic<LPARAM> g_size{0};

LRESULT loopThreadProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        g_closedOn = GetCurrentThreadId();
    if (message == WM_SIZE) {
        g_size = lParam;
        g_sizedOn = GetCurrentThreadId();
    }
    // Makes GetMessageA answer 0 and so ends the thread's loop; without it the join in the test
    // would wait forever.
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// A window made on another thread gets its X events on that thread, even when this one reads
// them off the connection: this thread's loop takes nothing of them, and the window's size
// changes on its own thread, not under the one that may be drawing into it.
TEST_F(OnScreen, AnXEventReachesTheThreadThatMadeItsWindow)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = loopThreadProcedure;
    windowClass.lpszClassName = "KelLoopThread";
    RegisterClassA(&windowClass);
    std::promise<HWND> made;
    std::promise<void> start;
    // `made` hands the window over to the test; `start` holds the new thread back before its
    // message loop, so that the checks in between see the events still undelivered.
    std::atomic<DWORD> loopThread{0};
    std::thread loop([&] {
        loopThread = GetCurrentThreadId();
        made.set_value(shownWindow(0, 0, 60, 40, "KelLoopThread"));
        start.get_future().wait();
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
    });
    HWND window = made.get_future().get();
    ASSERT_NE(window, nullptr);
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = static_cast<::Window>(KelGetX11Window(window));
    close.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
    // Resize and close go out on one connection, so the server handles them in this order and the
    // window still exists when its new size is reported.
    XResizeWindow(m_x, close.xclient.window, 90, 70);
    XSendEvent(m_x, close.xclient.window, False, NoEventMask, &close);
    XSync(m_x, False);
    GdiFlush(); // the layer's connection has the events now
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "another thread's window's event came here";
    RECT client = {};
    // The client area must still be 60 wide although the server's window is already 90: the new
    // size takes effect only when the owning thread handles it.
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 60) << "resized on this thread";
    EXPECT_EQ(g_closedOn.load(), 0u);
    start.set_value();
    // Only after the join are the recorded values final; a WM_SIZE from the creation may have set
    // them earlier.
    loop.join();
    EXPECT_EQ(g_sizedOn.load(), loopThread.load());
    EXPECT_EQ(g_size.load(), MAKELPARAM(90, 70));
    EXPECT_EQ(g_closedOn.load(), loopThread.load());
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(OnScreen, WindowsComeAndGoInBothBackendsLeavingNothing)
{
    // The count includes the entries for the directory itself, its parent and the descriptor
    // opened for reading it. They are there each time, so they cancel out in a comparison.
    auto descriptors = [] {
        int n = 0;
        if (DIR* dir = opendir("/proc/self/fd")) {
            while (readdir(dir) != nullptr)
                ++n;
            closedir(dir);
        }
        return n;
    };
    // A failed ASSERT leaves only this lambda, not the test, so the remaining rounds still run.
    auto round = [](int backend) {
        ASSERT_TRUE(KelSetWindowBackend(backend));
        HWND window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Not destroyed by hand: destroying the parent below must take the child along, or the
        // window count would not return to zero.
        HWND child = CreateWindowExA(0, "KelTest", "", WS_CHILD | WS_VISIBLE, 4, 4, 16, 16, window, nullptr, nullptr,
                                     nullptr);
        ASSERT_NE(child, nullptr);
        HDC dc = GetDC(window);
        PIXELFORMATDESCRIPTOR wanted = {};
        wanted.nSize = sizeof(wanted);
        wanted.nVersion = 1;
        wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        wanted.iPixelType = PFD_TYPE_RGBA;
        wanted.cColorBits = 32;
        ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &wanted), &wanted));
        HGLRC context = wglCreateContext(dc);
        ASSERT_TRUE(wglMakeCurrent(dc, context));
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(SwapBuffers(dc));
        // Taken down in the reverse order of making: context unbound, then deleted, then the
        // device context returned, and the window last.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        ReleaseDC(window, dc);
        DestroyWindow(window);
    };
    for (int backend : {KEL_BACKEND_X11, KEL_BACKEND_HEADLESS}) {
        SCOPED_TRACE(backend == KEL_BACKEND_X11 ? "X11" : "headless");
        round(backend); // what the first window sets up for the process stays
        GdiFlush();
        // The baseline is taken after one full round, since what is set up once per process is not
        // a leak. A loss of one window or descriptor a round would then show as a difference of
        // 200.
        const int windows = topLevelWindows(), files = descriptors();
        for (int i = 0; i < 200; ++i)
            round(backend);
        GdiFlush();
        const KelLiveCounts counts = KelGetLiveCounts();
        EXPECT_EQ(0, counts.windows);
        EXPECT_EQ(0, counts.glContexts);
        EXPECT_EQ(0, counts.drawables) << "EGL pbuffers left";
        EXPECT_EQ(0, counts.windowSurfaces) << "EGL window surfaces left";
        EXPECT_EQ(0, counts.deviceContexts);
        EXPECT_EQ(windows, topLevelWindows()) << "X windows left";
        EXPECT_EQ(files, descriptors());
    }
    // The loop ends on the headless backend, and the fixture's SetUp asserts X11 for the next test
    // in this process.
    KelSetWindowBackend(KEL_BACKEND_X11);
}

TEST_F(OnScreen, AToolkitsWindowServesARendererThroughItsResizesAndItsDestruction)
{
    // The "toolkit" is this test's own connection with a window of its own.
    const ::Window toolkit = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 30, 30, 240, 160, 0, 0, 0);
    XMapWindow(m_x, toolkit);
    // The window must exist on the server before the layer looks it up over its own connection.
    XSync(m_x, False);
    EXPECT_EQ(nullptr, KelWrapX11Window(0));
    EXPECT_EQ(nullptr, KelWrapX11Window(0x7ffffff)) << "no such window";
    HWND window = KelWrapX11Window(toolkit);
    ASSERT_NE(window, nullptr);
    RECT client = {};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(240, client.right);
    EXPECT_EQ(160, client.bottom);

    Chart chart(m_host, window);
    ASSERT_TRUE(chart.ready());
    auto green = [](IRenderer3* r, int, int) {
        r->setClearColor(0, 200, 0, 255);
        r->clear();
    };
    ASSERT_TRUE(chart.frame(green));
    // A green of 200 is 0xC8, so each pixel should read 0x00c800.
    std::vector<uint32_t> server = shown(toolkit, 240, 160);
    EXPECT_EQ(size_t(std::count(server.begin(), server.end(), 0x00c800u)), server.size())
        << "the chart fills the toolkit's window";

    // The toolkit resizes its window; the next frame has the new size.
    XResizeWindow(m_x, toolkit, 300, 120);
    XSync(m_x, False);
    // No messages are pumped here: flushing alone has to bring the new size in, within about half
    // a second. Watching the width is enough, as X reports width and height in one event.
    for (int i = 0; i < 100 && client.right != 300; ++i) {
        GdiFlush();
        GetClientRect(window, &client);
        usleep(5000);
    }
    EXPECT_EQ(300, client.right);
    EXPECT_EQ(120, client.bottom);
    ASSERT_TRUE(chart.frame(green));
    server = shown(toolkit, 300, 120);
    EXPECT_EQ(size_t(std::count(server.begin(), server.end(), 0x00c800u)), server.size());

    // The toolkit destroys its window first: frames go on unseen, the swap says why.
    XDestroyWindow(m_x, toolkit);
    XSync(m_x, False);
    GdiFlush();
    // Cleared first, so that the code read after the frame cannot be left over from an earlier
    // call.
    SetLastError(0);
    chart.frame(green);
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
    chart.frame(green);
    chart.release();
    // The handle outlives the X window it wraps, so destroying it must still succeed and bring the
    // live counts back to zero.
    EXPECT_TRUE(DestroyWindow(window));
    const KelLiveCounts counts = KelGetLiveCounts();
    EXPECT_EQ(0, counts.windows);
    EXPECT_EQ(0, counts.drawables);
    EXPECT_EQ(0, counts.windowSurfaces);
}

// A process's first call may be CreateWindowExA itself: the window is on the screen all the same.
TEST(OnScreenFromTheStart, TheFirstWindowOfAProcessIsAnXWindow)
{
    // A plain TEST and not the fixture, whose SetUp asks for and sets the backend and would so be
    // ahead of CreateWindowExA. It checks a first call only when it runs in a process of its own.
    XServer& server = XServer::forThisProcess();
    if (!server.running())
        GTEST_SKIP() << "no X server for this test: " << server.error();
    HWND window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(0u, KelGetX11Window(window));
    DestroyWindow(window);
}
