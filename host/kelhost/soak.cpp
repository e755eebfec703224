// `kelhost soak`: frames of the demo chart, on and on, with the window resized, pages printed,
// fonts cached and dropped and offscreen surfaces made and deleted between them. Every
// --every frames it prints what the process holds (resident memory, open descriptors, the
// platform layer's live objects and the GL names alive in the renderer's context) on standard
// error, so that a leak shows as a column that climbs; the demo's own lines go to standard
// output.
#include "command_line.h"
#include "demo_scene.h"
#include "kelhost.h"

#include "KelModuleLoader.h"

#include <kelwin/kelwin.h>

#include <GL/gl.h>
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long residentKilobytes()
{
    long pages = 0, resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return -1;
    const bool read = fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    fclose(statm);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

int openDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(folder))
        count += entry->d_name[0] != '.';
    closedir(folder);
    return count - 1; // the folder's own descriptor
}

// GL textures and display lists alive in the current context, among the first names.
void liveGlNames(int& textures, int& lists)
{
    textures = lists = 0;
    for (GLuint name = 1; name <= 4096; ++name) {
        textures += glIsTexture(name) == GL_TRUE;
        lists += glIsList(name) == GL_TRUE;
    }
}

void printPage(IRenderer3* renderer, int width, int height)
{
    HDC page = KelCreatePrinterDC(width, height, 150);
    const RECT rect{0, 0, width, height};
    if (page != nullptr && renderer->beginPrinting(page, &rect, 0) == 0) {
        renderer->setViewport(0, 0, width, height, 0, 0, width, height);
        drawDemoScene(renderer, width, height);
        renderer->endPrinting();
    }
    DeleteDC(page);
    // A renderer comes back from printing without a context of its own, as a host finds it.
    renderer->initializeContext();
}

// A font cached, drawn with and dropped, and a surface made, drawn into, drawn and deleted.
void churn(IRenderer3* renderer, int frame)
{
    LOGFONTA desc = {};
    desc.lfHeight = 10 + frame % 9;
    strncpy(desc.lfFaceName, frame % 2 ? "Arial" : "Courier New", sizeof(desc.lfFaceName) - 1);
    const int font = 900 + frame % 3;
    renderer->cacheFont(font, &desc);
    renderer->activateFont(font, frame % 3);
    renderer->text(20.0f, 20.0f, "soak", 4, true, 0);
    renderer->deleteFont(font);

    int surface = 0;
    if (renderer->createSurface(&surface) == 0) {
        if (renderer->beginSurface(surface, 0, 0, 64, 48) == 0) {
            renderer->filledRectangle(4, 4, 40, 30);
            renderer->endSurface(surface);
        }
        renderer->drawSurface(surface, 10, 10, 74, 58);
        renderer->deleteSurface(surface);
    }
}

int runSoak(int argc, char** argv)
{
    std::string module;
    int frames = 10000, every = 1000;
    CommandLine cli("soak", "[--frames N] [--every N] [--module PATH]",
                    "Draws the demo chart frame after frame with resizes, prints, font and surface churn, and "
                    "prints what the process holds every few frames.");
    cli.number("--frames", &frames, 1, INT_MAX, "frames to draw (default 10000)")
        .number("--every", &every, 1, INT_MAX, "frames between two reports (default 1000)")
        .module(&module);
    if (const auto status = cli.parse(argc, argv))
        return *status;

    KelModuleLoader loader(module);
    if (!loader.loaded()) {
        fprintf(stderr, "kelhost soak: %s\n", loader.error().c_str());
        return 1;
    }
    HWND window = CreateWindowExA(0, "KelSoak", "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 400, nullptr, nullptr, nullptr,
                                  nullptr);
    KelRendererObject object = loader.createRenderer();
    IRenderer3* renderer = object.renderer;
    if (window == nullptr || renderer == nullptr) {
        fprintf(stderr, "kelhost soak: no window or renderer\n");
        return 1;
    }
    renderer->initialize(window);
    renderer->setTargetMode(KEL_TARGET_WINDOW);
    if (renderer->initializeContext() != 0) {
        fprintf(stderr, "kelhost soak: the renderer could not create its OpenGL context\n");
        return 1;
    }
    renderer->setRecordGraphicsPath(true);

    fprintf(stderr, "%8s %10s %6s %8s %4s %9s %9s %8s %6s\n", "frame", "rss_kb", "fds", "windows", "dcs", "gdi_objs",
           "contexts", "textures", "lists");
    int width = 640, height = 400;
    int refused = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame % 97 == 0) {
            width = 320 + (frame * 37) % 640;
            height = 200 + (frame * 53) % 400;
            MoveWindow(window, 0, 0, width, height, TRUE);
        }
        InvalidateRect(window, nullptr, FALSE);
        if (renderer->beginRendering(0) != 0) {
            ++refused;
            continue;
        }
        renderer->setViewport(0, 0, width, height, 0, 0, width, height);
        drawDemoScene(renderer, width, height);
        if (frame % 10 == 0)
            churn(renderer, frame);
        int textures = 0, lists = 0;
        const bool report = frame % every == 0;
        if (report)
            liveGlNames(textures, lists);
        renderer->endRendering(false);
        if (frame % 250 == 0)
            printPage(renderer, 400, 300);
        if (report) {
            const KelLiveCounts live = KelGetLiveCounts();
            fprintf(stderr, "%8d %10ld %6d %8d %4d %9d %9d %8d %6d\n", frame, residentKilobytes(), openDescriptors(),
                   live.windows, live.deviceContexts, live.gdiObjects, live.glContexts, textures, lists);
        }
    }
    object.reset();
    DestroyWindow(window);
    if (refused > 0)
        fprintf(stderr, "kelhost soak: %d frames refused\n", refused);
    return refused == 0 ? 0 : 1;
}

} // namespace

KELHOST_COMMAND(soak, "draw the demo chart for many frames and report what the process holds", runSoak);
