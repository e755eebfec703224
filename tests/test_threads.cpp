// The module's rule is one UI thread per renderer, but several threads may each drive their own
// windows and renderers at once, as with Win32 and WGL: the platform layer's tables, the
// module's process-wide state, FreeType's library and FTGL's global state are shared by them.
// Each scene below is drawn on one thread alone first; the same scene drawn on several threads
// at once must give the same pixels frame by frame and leave nothing behind. A race that shows
// in one run of four is caught by running the scenes several rounds over (and by the
// ThreadSanitizer build of these tests).
#include "FrameFixture.h"
#include "ImageFiles.h"
#include "TempFolder.h"

#include <kelwin/kelwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void expectNothingLive()
{
    const KelLiveCounts counts = KelGetLiveCounts();
    EXPECT_EQ(counts.windows, 0);
    EXPECT_EQ(counts.deviceContexts, 0);
    EXPECT_EQ(counts.gdiObjects, 0);
    EXPECT_EQ(counts.glContexts, 0);
    EXPECT_EQ(counts.drawables, 0);
    EXPECT_EQ(counts.gdiplusStarts, 0);
    EXPECT_EQ(counts.gdiplusObjects, 0);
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
            HGLRC context = SetPixelFormat(dc, format, &wanted) ? wglCreateContext(dc) : nullptr;
            if (context == nullptr || !wglMakeCurrent(dc, context) || !SwapBuffers(dc))
                ++failures;
            wglMakeCurrent(nullptr, nullptr);

            HDC memory = CreateCompatibleDC(dc);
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
            GdiplusShutdown(token);

            HKEY key = nullptr;
            DWORD type = 0, size = 0;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                              &key) != ERROR_SUCCESS ||
                RegQueryValueExA(key, "Arial (TrueType)", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
                RegCloseKey(key) != ERROR_SUCCESS)
                ++failures;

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

// What one thread of a scene draws: a font of one kind, images of its own and shared ones, a
// surface, over `frames` frames.
struct Drawer {
    int kind;
    const char* face;
    bool gdiGlyphs;                      // glyph textures rendered by GDI instead of GDI+
    std::string sharedImage;             // every drawer's
    std::string ownImage;                // this drawer's alone
    std::vector<std::string> newImages;  // one more every few frames, this drawer's alone
};

// The files of a scene: a shared PNG, and per drawer a BMP and a run of GIFs and JPEGs.
struct SceneFiles {
    TempFolder folder;
    std::string sharedPng;

    Picture picture(int width, int height, int seed)
    {
        Picture p{width, height, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p.pixels.push_back({static_cast<uint8_t>(40 * (x + seed) % 256), static_cast<uint8_t>(60 * y % 256),
                                    static_cast<uint8_t>(90 * seed % 256), 255});
        return p;
    }
    std::string path(const std::string& name) const { return (folder.path() / name).string(); }

    SceneFiles() : sharedPng(path("shared.png")) { writePng(sharedPng, picture(9, 7, 1)); }

    Drawer drawer(int index, int kind, const char* face, int frames, bool gdiGlyphs = false)
    {
        Drawer d{kind, face, gdiGlyphs, sharedPng, path("own" + std::to_string(index) + ".bmp"), {}};
        writeBmp(d.ownImage, picture(6, 5, index + 2), BmpKind::Rgb24);
        for (int i = 0; i * kNewImageEvery < frames; ++i) {
            const std::string name = path("new" + std::to_string(index) + "_" + std::to_string(i));
            if (i % 2 == 0) {
                d.newImages.push_back(name + ".gif");
                writeGif(d.newImages.back(), picture(5, 4, index + i));
            } else {
                d.newImages.push_back(name + ".jpg");
                writeJpeg(d.newImages.back(), picture(8, 8, index + i));
            }
        }
        return d;
    }
    static constexpr int kNewImageEvery = 10;
};

uint64_t hashOf(const std::vector<Rgba>& pixels)
{
    uint64_t h = 1469598103934665603ull;
    for (const Rgba& p : pixels)
        for (uint8_t byte : {p.r, p.g, p.b, p.a})
            h = (h ^ byte) * 1099511628211ull;
    return h;
}

// Draws the drawer's frames in a renderer of its own; the hash of each presented frame, or an
// empty list with `error` set when a step was refused.
std::vector<uint64_t> drawFrames(const Drawer& d, int frames, std::string& error)
{
    std::vector<uint64_t> hashes;
    FrameFixture f(72, 48);
    if (!f.ready()) {
        error = "no renderer";
        return {};
    }
    IRenderer3* r = f.renderer();
    LOGFONTA desc{};
    desc.lfHeight = 14;
    desc.lfWeight = 400;
    std::strncpy(desc.lfFaceName, d.face, sizeof desc.lfFaceName - 1);
    f.features()->setFeatureEnabled(KEL_FEATURE_GDI_FONT_RENDERING, d.gdiGlyphs);
    int surface = -1;
    r->createSurface(&surface);
    for (int i = 0; i < frames; ++i) {
        if (!f.beginFrame()) {
            error = "frame refused";
            return {};
        }
        clearTo(r, 0.1f, 0.1f, 0.3f);
        if (i == 0 && (r->cacheFont(7, &desc) != 0 || r->activateFont(7, d.kind) != 0)) {
            error = "font refused";
            return {};
        }
        r->beginSurface(surface, 0, 0, 16, 12);
        r->setFillColor(BYTE{250}, BYTE(10 * i), BYTE{20}, BYTE{255});
        r->filledRectangle(0, 0, 16, 12);
        r->endSurface(surface);
        r->drawSurface(surface, 50, 30, 66, 42);
        r->setTextColor(BYTE{255}, BYTE{255}, BYTE{255}, BYTE{255});
        const std::wstring label = L"Ag" + std::to_wstring(i);
        std::u16string wide(label.begin(), label.end());
        r->text(4, 18, reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<int>(wide.size()), true, 0);
        r->drawImage(d.ownImage.c_str(), 4, 44);
        r->drawImage(d.newImages[static_cast<size_t>(i / SceneFiles::kNewImageEvery)].c_str(), 14, 44);
        r->drawImage(d.sharedImage.c_str(), 24, 44);
        f.endFrame();
        hashes.push_back(hashOf(f.pixels()));
    }
    return hashes;
}

// Draws every drawer once alone, then all of them at once, `rounds` times; each frame must be
// what the drawer drew alone, and nothing may be left behind.
void drawAtOnce(const std::vector<Drawer>& drawers, int frames, int rounds)
{
    std::vector<std::vector<uint64_t>> alone;
    for (const Drawer& d : drawers) {
        std::string error;
        alone.push_back(drawFrames(d, frames, error));
        ASSERT_EQ(alone.back().size(), static_cast<size_t>(frames)) << "kind " << d.kind << ": " << error;
    }
    std::mutex reportLock;
    std::ostringstream report;
    for (int round = 0; round < rounds; ++round) {
        onThreads(static_cast<int>(drawers.size()), [&](int t) {
            std::string error;
            const std::vector<uint64_t> together = drawFrames(drawers[static_cast<size_t>(t)], frames, error);
            std::lock_guard<std::mutex> guard(reportLock);
            if (together.size() != alone[static_cast<size_t>(t)].size()) {
                report << "round " << round << ", thread " << t << ": " << error << "\n";
                return;
            }
            for (int i = 0; i < frames; ++i)
                if (together[static_cast<size_t>(i)] != alone[static_cast<size_t>(t)][static_cast<size_t>(i)]) {
                    report << "round " << round << ", thread " << t << " (kind " << drawers[static_cast<size_t>(t)].kind
                           << "): frame " << i << " differs from the one drawn alone\n";
                    break;
                }
        });
        expectNothingLive();
    }
    EXPECT_EQ(report.str(), "");
}

int threadRounds()
{
    const char* rounds = getenv("KEL_THREAD_ROUNDS");
    return rounds != nullptr && atoi(rounds) > 0 ? atoi(rounds) : 8;
}

// Two threads with a font of the same kind each, text, images and surfaces, for every kind:
// FTGL texture (0) and raster (1) fonts, display lists (2) and glyph textures (6), these in a
// private font and in an installed one, rendered by GDI+ and by GDI.
TEST(Threads, TwoRenderersDrawTextImagesAndSurfacesInEveryFontKind)
{
    struct Case {
        int kind;
        const char* face;
        bool gdi;
    };
    for (const Case& c : {Case{0, "Arial", false}, Case{1, "Arial", false}, Case{2, "Arial", false},
                          Case{6, "Kelu", false}, Case{6, "Arial", false}, Case{6, "Kelu", true}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.face << (c.gdi ? ", GDI" : ""));
        SceneFiles files;
        const int frames = 24;
        drawAtOnce({files.drawer(0, c.kind, c.face, frames, c.gdi), files.drawer(1, c.kind, c.face, frames, c.gdi)},
                   frames, threadRounds());
    }
}

// Four threads, each with a font of another kind, one label a frame.
TEST(Threads, FourRenderersEachWithAnotherFontKind)
{
    SceneFiles files;
    const int frames = 12;
    drawAtOnce({files.drawer(0, 0, "Arial", frames), files.drawer(1, 1, "Arial", frames),
                files.drawer(2, 2, "Arial", frames), files.drawer(3, 6, "Kelu", frames)},
               frames, threadRounds());
}

} // namespace
