// The demo chart inside an SDL 2 window: the sample of a toolkit program that embeds the chart.
// SDL owns the window and its event loop; the platform layer wraps SDL's X11 window as an HWND
// (KelWrapX11Window), the renderer is bound to that HWND as to any window, and every frame is
// drawn at the size GetClientRect answers, so that the user's resizes reach the chart.
//
//     kelhost-sdl [--frames N] [--resize WxH] [--out FILE.png]
//
// --frames N draws N frames and quits (the window is resized to --resize after the first), for
// scripted runs; without it the window stays until it is closed or q is pressed.
#include "KelDcPixels.h"
#include "KelModuleLoader.h"
#include "demo_scene.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

struct Options {
    int frames = 0;
    int resizeWidth = 0, resizeHeight = 0;
    std::string out;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        char tail = 0;
        if (strcmp(argv[i], "--frames") == 0 && value != nullptr &&
            sscanf(value, "%d%c", &options.frames, &tail) == 1 && options.frames > 0) {
            ++i;
        } else if (strcmp(argv[i], "--resize") == 0 && value != nullptr &&
                   sscanf(value, "%dx%d%c", &options.resizeWidth, &options.resizeHeight, &tail) == 2 &&
                   options.resizeWidth > 0 && options.resizeHeight > 0 && options.resizeWidth <= 8192 &&
                   options.resizeHeight <= 8192) {
            ++i;
        } else if (strcmp(argv[i], "--out") == 0 && value != nullptr) {
            options.out = value;
            ++i;
        } else {
            fprintf(stderr, "usage: kelhost-sdl [--frames N] [--resize WxH] [--out FILE.png]\n");
            return false;
        }
    }
    return true;
}

// One frame of the chart at the window's size now; the size drawn, or 0 x 0 when refused.
// The module in the library folder beside this program's bin/ (the build's, or an installed tree's).
std::string moduleBesideProgram()
{
    char exe[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string folder = length > 0 ? std::string(exe, size_t(length)) : std::string();
    folder = folder.substr(0, folder.find_last_of('/') + 1);
    return folder + KEL_LIBRARY_FROM_BINARY "/libkelrenderogl2.so";
}

SIZE drawFrame(IRenderer3* renderer, HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    const int width = int(client.right), height = int(client.bottom);
    renderer->resize(width, height);
    InvalidateRect(window, nullptr, FALSE);
    if (renderer->beginRendering(0) != 0)
        return {0, 0};
    renderer->setViewport(0, 0, width, height, 0, 0, width, height);
    drawDemoScene(renderer, width, height);
    renderer->endRendering(false);
    return {width, height};
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "kelhost-sdl: SDL has no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* sdlWindow = SDL_CreateWindow("The demo chart in SDL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                             800, 500, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) {
        fprintf(stderr, "kelhost-sdl: SDL gives no X11 window (%s)\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        HWND window = KelWrapX11Window(info.info.x11.window);
        KelModuleLoader loader(moduleBesideProgram());
        KelRendererObject object =
            window != nullptr && loader.loaded() ? loader.createRenderer() : KelRendererObject{};
        IRenderer3* renderer = object.renderer;
        if (renderer == nullptr) {
            fprintf(stderr, "kelhost-sdl: %s\n", window == nullptr ? "the layer cannot wrap SDL's window"
                                                                    : loader.error().c_str());
            status = 1;
        } else {
            renderer->initialize(window);
            renderer->setTargetMode(KEL_TARGET_WINDOW);
            if (renderer->initializeContext() != 0) {
                fprintf(stderr, "kelhost-sdl: the renderer could not create its OpenGL context\n");
                status = 1;
            }
        }
        int drawn = 0;
        bool due = true, running = status == 0;
        SIZE last = {0, 0};
        while (running) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_q))
                    running = false;
                else if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                           event.window.event == SDL_WINDOWEVENT_EXPOSED))
                    due = true;
            }
            if (!running)
                break;
            if (options.frames > 0)
                due = true;
            if (due) {
                last = drawFrame(renderer, window);
                due = false;
                ++drawn;
                if (options.frames > 0)
                    printf("frame %d: %ldx%ld\n", drawn, long(last.cx), long(last.cy));
                if (drawn == 1 && options.resizeWidth > 0)
                    SDL_SetWindowSize(sdlWindow, options.resizeWidth, options.resizeHeight);
            }
            if (options.frames > 0 && drawn >= options.frames)
                break;
            SDL_Delay(options.frames > 0 ? 20 : 10);
        }
        if (status == 0 && !options.out.empty()) {
            const KelDcPixels shown = KelDcPixels::ofWindow(window, int(last.cx), int(last.cy));
            if (!shown.savePng(options.out.c_str())) {
                fprintf(stderr, "kelhost-sdl: cannot write %s\n", options.out.c_str());
                status = 1;
            }
        }
        object.reset();
        if (window != nullptr)
            DestroyWindow(window);
    }
    SDL_DestroyWindow(sdlWindow);
    SDL_Quit();
    return status;
}
