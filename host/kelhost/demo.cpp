// `kelhost demo --out FILE.png [--size WxH]`: renders one frame through the module into a
// window, reads the presented pixels back with BitBlt and writes them as a PNG file.
#include "demo_scene.h"
#include "kelhost.h"
#include "png_writer.h"

#include "KelDcPixels.h"
#include "KelModule.h"
#include "kelwin/kelwin.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

struct DemoOptions {
    const char* out = nullptr;
    int width = 640;
    int height = 400;
};

bool parseOptions(int argc, char** argv, DemoOptions& options)
{
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options.out = argv[++i];
        } else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width < 1 ||
                options.height < 1 || options.width > 8192 || options.height > 8192)
                return false;
        } else {
            return false;
        }
    }
    return options.out != nullptr;
}

// The window's presented pixels, as a host reads them, written as a PNG file.
bool writeWindowPng(HWND window, int width, int height, const char* path)
{
    const KelDcPixels pixels = KelDcPixels::ofWindow(window, width, height);
    return pixels.valid() && writePng(path, pixels.width(), pixels.height(), pixels.bgra(), pixels.stride());
}

int renderDemo(PFN_ControlFactoryX factory, const DemoOptions& options)
{
    HWND window = CreateWindowExA(0, "KelHostDemo", "kelhost demo", WS_OVERLAPPEDWINDOW, 0, 0, options.width,
                                  options.height, nullptr, nullptr, nullptr, nullptr);
    IUnknown* object = nullptr;
    if (window == nullptr || factory(KEL_CLASS_RENDERER, &object, 0) != 1 || object == nullptr) {
        fprintf(stderr, "kelhost demo: cannot create a window and a renderer\n");
        if (window != nullptr)
            DestroyWindow(window);
        return 1;
    }
    void* face = nullptr;
    object->QueryInterface(IID_IRenderer3, &face);
    auto* renderer = static_cast<IRenderer3*>(face);

    int status = 1;
    renderer->initialize(window);
    renderer->setTargetMode(KEL_TARGET_WINDOW);
    if (renderer->initializeContext() != 0) {
        fprintf(stderr, "kelhost demo: the renderer could not create its OpenGL context\n");
    } else if (renderer->beginRendering(0) != 0) {
        fprintf(stderr, "kelhost demo: the renderer refused the frame\n");
    } else {
        renderer->setViewport(0, 0, options.width, options.height, 0, 0, options.width, options.height);
        drawDemoScene(renderer, options.width, options.height);
        renderer->endRendering(false);
        printDemoHitTests(renderer, options.width, options.height);
        if (writeWindowPng(window, options.width, options.height, options.out)) {
            printf("kelhost demo: wrote %s (%dx%d)\n", options.out, options.width, options.height);
            status = 0;
        } else {
            fprintf(stderr, "kelhost demo: cannot write %s\n", options.out);
        }
    }
    renderer->Release();
    object->Release();
    DestroyWindow(window);
    return status;
}

} // namespace

int runDemo(int argc, char** argv)
{
    DemoOptions options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: kelhost demo --out FILE.png [--size WxH]\n");
        return 2;
    }
    void* module = dlopen(KEL_MODULE_DIR "/libkelrenderogl2.so", RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        fprintf(stderr, "kelhost demo: %s\n", dlerror());
        return 1;
    }
    auto factory = reinterpret_cast<PFN_ControlFactoryX>(dlsym(module, "ControlFactoryX"));
    auto preUnload = reinterpret_cast<PFN_KELPreUnload>(dlsym(module, "KELPreUnload"));
    const int status = factory != nullptr ? renderDemo(factory, options) : 1;
    if (preUnload != nullptr)
        preUnload();
    dlclose(module);
    return status;
}
