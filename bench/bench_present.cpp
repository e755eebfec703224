// What presenting a frame costs, and how fast the viewer's frames go, side by side in one run:
// headless windows and (when DISPLAY names an X server) windows on the screen, at 1200 x 600 and
// 1920 x 1080. Rows: an empty frame presented (clear and swap, nothing read), the same with the
// window's pixels read back as a host reads them (BitBlt: into a new KelDcPixels each frame, and
// read again into one kept picture), the whole demo chart, and the
// viewer's overlay frame (restore the saved chart, draw the crosshair). The frame read back is
// also set against the floor under it: the same steps on a bare EGL pbuffer of the size (make
// current, clear, read the pixels, copy them into a window-sized image), with no renderer or
// platform layer between.
#include "BenchRounds.h"
#include "KelDcPixels.h"
#include "ModuleHost.h"
#include "demo_scene.h"

#include <kelwin/kelwin.h>

#include <EGL/egl.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Way {
    std::string name;
    std::function<void()> run;
    std::vector<double> times;
};

class Target {
public:
    Target(ModuleHost& host, int width, int height, bool onScreen) : m_width(width), m_height(height)
    {
#ifdef KEL_BACKEND_X11
        KelSetWindowBackend(onScreen ? KEL_BACKEND_X11 : KEL_BACKEND_HEADLESS);
#else
        (void)onScreen;
#endif
        m_window = CreateWindowExA(0, "KelBench", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height,
                                   nullptr, nullptr, nullptr, nullptr);
        m_object = host.createRendererObject();
        m_object.renderer->initialize(m_window);
        m_object.renderer->setTargetMode(KEL_TARGET_WINDOW);
        m_ready = m_object.renderer->initializeContext() == 0;
    }
    ~Target()
    {
        m_object.reset();
        DestroyWindow(m_window);
    }
    bool ready() const { return m_ready; }

    void frame(const std::function<void(IRenderer3*)>& draw)
    {
        IRenderer3* r = m_object.renderer;
        InvalidateRect(m_window, nullptr, FALSE);
        if (r->beginRendering(0) != 0)
            return;
        r->setViewport(0, 0, m_width, m_height, 0, 0, m_width, m_height);
        draw(r);
        r->endRendering(false);
    }
    void readBack() { KelDcPixels::ofWindow(m_window, m_width, m_height); }
    // As a host that reads every frame does it: one picture, read again.
    void readBackAgain() { m_shown.readWindow(m_window, m_width, m_height); }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width, m_height;
    HWND m_window = nullptr;
    KelDcPixels m_shown;
    KelRendererObject m_object;
    bool m_ready = false;
};

// A pbuffer and context of the layer's kind (RGBA 8888, depth 24, stencil 8) on the display the
// renderer draws on. Each frame makes it current, clears, reads the frame back and copies it,
// then makes current again what was, so that the layer's own idea of the current context holds.
class EglFloor {
public:
    EglFloor(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4), m_copy(m_pixels.size())
    {
        m_display = eglGetCurrentDisplay();
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (m_display == EGL_NO_DISPLAY || !eglChooseConfig(m_display, attributes, &config, 1, &count) || count < 1)
            return;
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        m_surface = eglCreatePbufferSurface(m_display, config, size);
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, nullptr);
    }
    ~EglFloor()
    {
        if (m_context != EGL_NO_CONTEXT)
            eglDestroyContext(m_display, m_context);
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, m_surface);
    }
    bool ready() const { return m_surface != EGL_NO_SURFACE && m_context != EGL_NO_CONTEXT; }
    void frame()
    {
        const EGLContext context = eglGetCurrentContext();
        const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW), read = eglGetCurrentSurface(EGL_READ);
        eglMakeCurrent(m_display, m_surface, m_surface, m_context);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
        std::memcpy(m_copy.data(), m_pixels.data(), m_copy.size());
        eglMakeCurrent(m_display, draw, read, context);
    }

private:
    int m_width, m_height;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
    std::vector<unsigned char> m_pixels, m_copy;
};

void overlay(IRenderer3* r, int width, int height, int step)
{
    r->restoreSavedBackground();
    recordDemoSeries(r, width, height);
    const float x = float((step * 37) % width), y = float((step * 23) % height);
    r->setPen(60, 66, 80, 255, 1, 2);
    r->moveTo(0.0f, y, RAL_LINES);
    r->lineTo(float(width), y, false);
    r->moveTo(x, 0.0f, RAL_INTERMEDIATE);
    r->lineTo(x, float(height), true);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    ModuleHost host;
    bool screen = false;
#ifdef KEL_BACKEND_X11
    screen = KelGetWindowBackend() == KEL_BACKEND_X11;
#endif
    printf("Presenting frames: headless%s; 15 rounds, ways shuffled in each\n",
           screen ? " and on the X server's screen" : " only (no X display: DISPLAY names none)");
    const int sizes[2][2] = {{1200, 600}, {1920, 1080}};
    for (const auto& size : sizes) {
        std::vector<std::unique_ptr<Target>> targets;
        std::vector<std::string> names;
        targets.push_back(std::make_unique<Target>(host, size[0], size[1], false));
        names.push_back("headless");
        if (screen) {
            targets.push_back(std::make_unique<Target>(host, size[0], size[1], true));
            names.push_back("X11");
        }
        for (const auto& t : targets)
            if (!t->ready()) {
                fprintf(stderr, "no renderer\n");
                return 1;
            }
        struct Row {
            const char* name;
            std::function<void(Target&, int)> run;
        };
        const Row rows[] = {
            {"empty frame, presented", [](Target& t, int) { t.frame([](IRenderer3*) {}); }},
            {"empty frame, presented and read back",
             [](Target& t, int) {
                 t.frame([](IRenderer3*) {});
                 t.readBack();
             }},
            {"empty frame, presented and read again into one picture",
             [](Target& t, int) {
                 t.frame([](IRenderer3*) {});
                 t.readBackAgain();
             }},
            {"demo chart, whole", [](Target& t, int) { t.frame([&t](IRenderer3* r) { drawDemoScene(r, t.width(), t.height()); }); }},
            {"viewer overlay: restore, crosshair",
             [](Target& t, int step) { t.frame([&t, step](IRenderer3* r) { overlay(r, t.width(), t.height(), step); }); }},
        };
        for (const Row& row : rows) {
            const std::string title = std::string(row.name) + ", " + std::to_string(size[0]) + "x" + std::to_string(size[1]);
            if (!only.empty() && title.find(only) == std::string::npos)
                continue;
            std::vector<Way> ways;
            for (size_t i = 0; i < targets.size(); ++i) {
                Target* target = targets[i].get();
                auto step = std::make_shared<int>(0);
                const Row* r = &row;
                ways.push_back({names[i], [target, r, step] { r->run(*target, ++*step); }, {}});
            }
            // The overlay rows restore what the chart saved.
            for (const auto& t : targets)
                t->frame([&t](IRenderer3* r) { drawDemoScene(r, t->width(), t->height()); });
            // The frame read back beside its floor (made with the renderer's context current, on
            // its display).
            std::unique_ptr<EglFloor> floor;
            if (&row == &rows[1] || &row == &rows[2]) {
                floor = std::make_unique<EglFloor>(size[0], size[1]);
                if (!floor->ready()) {
                    fprintf(stderr, "no bare EGL pbuffer\n");
                    return 1;
                }
                EglFloor* bare = floor.get();
                ways.push_back({"bare EGL", [bare] { bare->frame(); }, {}});
            }
            timeShuffledRounds(ways, 15, 7, 1e3);
            const double floorMedian = floor ? spreadOf(ways.back().times).median : 0.0;
            printf("\n%s\n\n| backend  | median ms |      quartiles ms | frames per second | vs bare EGL |\n", title.c_str());
            printf("|----------|-----------|-------------------|-------------------|-------------|\n");
            for (Way& way : ways) {
                std::vector<double> sorted = way.times;
                std::sort(sorted.begin(), sorted.end());
                const double median = sorted[sorted.size() / 2];
                char ratio[32] = "";
                if (floorMedian > 0)
                    snprintf(ratio, sizeof ratio, "%.2fx", median / floorMedian);
                printf("| %-8s | %9.2f | %7.2f - %7.2f | %17.1f | %11s |\n", way.name.c_str(), median,
                       sorted[sorted.size() / 4], sorted[sorted.size() * 3 / 4], 1000.0 / median, ratio);
            }
        }
    }
    return 0;
}
