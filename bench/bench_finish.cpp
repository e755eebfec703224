// What glFinish costs when its drawing must reach a DIB section's bits: the layer's glFinish with
// a bitmap target current (the driver's finish, then the whole drawing read back into the bits),
// against the driver's own glFinish in the same context (what a window or pbuffer costs), for
// 32- and 24-bit sections of three sizes. Each call follows a clear, so that there is drawing to
// finish; rounds are shuffled, and the table shows the median time per call, the spread and the
// ratio to the driver's own call.
#include "BenchRounds.h"

#include <kelwin/kelwin.h>

#include <EGL/egl.h>
#include <GL/gl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kCalls = 20; // per batch
const int kRounds = 15;

struct Way {
    std::string name;
    std::function<void()> run;
    std::vector<double> times; // ms per call
};

struct Target {
    Target(int width, int height, WORD bitCount)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
        pfd.cColorBits = 32;
        const int index = ChoosePixelFormat(dc, &pfd);
        if (index != 0 && SetPixelFormat(dc, index, &pfd))
            context = wglCreateContext(dc);
    }
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
};

} // namespace

int main()
{
    using GlCall = void (*)();
    const auto driverFinish = reinterpret_cast<GlCall>(eglGetProcAddress("glFinish"));
    struct Size {
        int width, height;
        WORD bitCount;
    } sizes[] = {{256, 256, 32}, {1024, 768, 32}, {1024, 768, 24}, {1920, 1080, 32}};
    std::vector<Target*> targets;
    std::vector<Way> ways;
    float shade = 0;
    for (const Size& size : sizes) {
        auto* target = new Target(size.width, size.height, size.bitCount);
        if (target->context == nullptr || driverFinish == nullptr) {
            fprintf(stderr, "no context for a %dx%d bitmap\n", size.width, size.height);
            return 1;
        }
        targets.push_back(target);
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                                 std::to_string(size.bitCount) + "-bit";
        auto batch = [target, &shade](GlCall finish) {
            wglMakeCurrent(target->dc, target->context);
            for (int i = 0; i < kCalls; ++i) {
                shade = shade > 1 ? 0 : shade + 0.01f;
                glClearColor(shade, 0.5f, 1 - shade, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                finish();
            }
        };
        ways.push_back({name + ", driver's glFinish", [batch, driverFinish] { batch(driverFinish); }, {}});
        ways.push_back({name + ", glFinish into the bits", [batch] { batch(&glFinish); }, {}});
    }
    timeShuffledRounds(ways, kRounds, 20270101u, 1e3 / kCalls);
    wglMakeCurrent(nullptr, nullptr);

    printf("glFinish after a clear with a DIB section current, %d calls a batch, %d rounds\n", kCalls, kRounds);
    printf("%-44s %10s %22s %12s\n", "way", "median ms", "spread (min-max) ms", "vs driver");
    for (size_t i = 0; i < ways.size(); ++i) {
        const BenchSpread spread = spreadOf(ways[i].times);
        const BenchSpread driver = spreadOf(ways[i - i % 2].times);
        printf("%-44s %10.3f %10.3f - %-10.3f %11.2fx\n", ways[i].name.c_str(), spread.median, spread.fastest,
               spread.slowest, spread.median / driver.median);
    }
    for (Target* target : targets) {
        wglDeleteContext(target->context);
        DeleteDC(target->dc);
        DeleteObject(target->bitmap);
        delete target;
    }
    return 0;
}
