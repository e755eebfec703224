// The module's rule is one UI thread, but the platform layer, like WGL, serves several threads
// that each use their own windows, DCs and contexts; and renderers made and dropped on two
// threads at once start GDI+ once and leave nothing behind.
#include "ModuleHost.h"

#include <kelwin/kelwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Meant for the end of a test, once the workers are joined, since objects still in use would count
// as leaks. EXPECT rather than ASSERT lets one run report each kind of object left behind.
void expectNothingLive()
{
    const KelLiveCounts counts = KelGetLiveCounts();
    EXPECT_EQ(counts.windows, 0);
    EXPECT_EQ(counts.deviceContexts, 0);
    EXPECT_EQ(counts.gdiObjects, 0);
    EXPECT_EQ(counts.glContexts, 0);
    EXPECT_EQ(counts.drawables, 0);
    EXPECT_EQ(counts.gdiplusStarts, 0);
}

// Calls work with the indices 0 to threads - 1, each on its own thread, and returns only after all
// have ended. Callers can therefore pass lambdas that capture their locals by reference.
template <typename Work>
void onThreads(int threads, Work work)
{
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back(work, t);
    // A std::thread destroyed while still joinable terminates the process, so each is joined
    // before the vector goes.
    for (std::thread& thread : running)
        thread.join();
}

// Windows, contexts, memory DCs, regions and GDI+ starts made and dropped on several threads.
TEST(Threads, PlatformObjectsOnSeveralThreads)
{
    // Workers only count failures, atomically because they run at once; the test's own thread
    // checks the total after the join.
    std::atomic<int> failures{0};
    onThreads(4, [&](int) {
        for (int i = 0; i < 25; ++i) {
            HWND window = CreateWindowExA(0, "Any", "", WS_OVERLAPPEDWINDOW, 0, 0, 32, 24, nullptr, nullptr, nullptr,
                                          nullptr);
            HDC dc = GetDC(window);
            PIXELFORMATDESCRIPTOR wanted{};
            wanted.nSize = sizeof wanted;
            wanted.nVersion = 1;
            wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
            wanted.iPixelType = PFD_TYPE_RGBA;
            wanted.cColorBits = 32;
            const int format = ChoosePixelFormat(dc, &wanted);
            // A window's pixel format must be set before a context can be made for it. If that
            // fails the context stays null, and the check below counts one failure without trying
            // to make it current.
            HGLRC context = SetPixelFormat(dc, format, &wanted) ? wglCreateContext(dc) : nullptr;
            if (context == nullptr || !wglMakeCurrent(dc, context) || !SwapBuffers(dc))
                ++failures;
            // The current context belongs to the calling thread, so each worker has to unbind its
            // own.
            wglMakeCurrent(nullptr, nullptr);

            HDC memory = CreateCompatibleDC(dc);
            // Four corners are enough: PathToRegion closes the open figure, so (5, 5) lies inside
            // the 10 by 10 square.
            const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
            const DWORD four = 4;
            BeginPath(memory);
            PolyPolyline(memory, square, &four, 1);
            EndPath(memory);
            HRGN region = PathToRegion(memory);
            if (region == nullptr || !PtInRegion(region, 5, 5))
                ++failures;
            DeleteObject(region);
            DeleteDC(memory);

            ULONG_PTR token = 0;
            const GdiplusStartupInput input = {1, nullptr, FALSE, FALSE};
            GdiplusStartup(&token, &input, nullptr);
            // Each start is paired with a shutdown by its own token, while other threads may be
            // between theirs.
            GdiplusShutdown(token);

            wglDeleteContext(context);
            ReleaseDC(window, dc);
            DestroyWindow(window);
        }
    });
    EXPECT_EQ(failures.load(), 0);
    expectNothingLive();
}

// Two threads each make a renderer for a window of their own, draw a frame and drop it.
TEST(Threads, RenderersMadeAndDroppedOnTwoThreads)
{
    // Shared by both workers and still alive at the final check, so the host itself must hold none
    // of the counted objects.
    ModuleHost host;
    ASSERT_TRUE(host.loaded());
    std::atomic<int> failures{0};
    onThreads(2, [&](int) {
        for (int i = 0; i < 8; ++i) {
            HWND window = CreateWindowExA(0, "Any", "", WS_OVERLAPPEDWINDOW, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                                          nullptr);
            {
                // The inner block drops the object before DestroyWindow, so the renderer never
                // outlives its window.
                KelRendererObject object = host.createRendererObject();
                IRenderer3* renderer = object.renderer;
                if (renderer == nullptr) {
                    ++failures;
                    continue;
                }
                renderer->initialize(window);
                renderer->setTargetMode(KEL_TARGET_WINDOW);
                // Zero means success here and in beginRendering.
                if (renderer->initializeContext() != 0) {
                    ++failures;
                } else {
                    InvalidateRect(window, nullptr, FALSE);
                    if (renderer->beginRendering(0) == 0) {
                        renderer->setViewport(0, 0, 40, 30, 0, 0, 40, 30);
                        renderer->setColor(BYTE{200}, BYTE{10}, BYTE{10}, BYTE{255});
                        renderer->filledRectangle(2, 2, 20, 20);
                        renderer->endRendering(false);
                    } else {
                        ++failures;
                    }
                }
            }
            DestroyWindow(window);
        }
    });
    EXPECT_EQ(failures.load(), 0);
    expectNothingLive();
}

} // namespace
