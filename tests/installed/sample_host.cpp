// A host built outside the tree against the installed SDK: it loads the module, draws one frame
// into a window (a red box on blue), reads the window's pixels back and checks them.
#include "KelDcPixels.h"
#include "KelModuleLoader.h"

#include <cstdio>

namespace {

bool shows(const KelDcPixels& pixels, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t* p = pixels.at(x, y);
    return p != nullptr && p[2] == r && p[1] == g && p[0] == b;
}

} // namespace

int main()
{
    KelModuleLoader module(KEL_MODULE);
    if (!module.loaded()) {
        fprintf(stderr, "%s\n", module.error().c_str());
        return 1;
    }
    HWND window = CreateWindowExA(0, "SampleHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                  nullptr);
    bool drawn = false;
    {
        KelRendererObject object = module.createRenderer();
        if (!object) {
            fprintf(stderr, "%s\n", module.error().c_str());
            return 1;
        }
        IRenderer3* renderer = object.renderer;
        renderer->initialize(window);
        renderer->setTargetMode(KEL_TARGET_WINDOW);
        if (renderer->initializeContext() == 0 && renderer->beginRendering(0) == 0) {
            renderer->setViewport(0, 0, 64, 48, 0, 0, 64, 48);
            renderer->setClearColor(0, 0, 255, 255);
            renderer->clear();
            renderer->setFillColor(255, 0, 0, 255);
            renderer->filledRectangle(8, 8, 24, 24);
            renderer->endRendering(false);
            const KelDcPixels pixels = KelDcPixels::ofWindow(window, 64, 48);
            drawn = shows(pixels, 8, 8, 255, 0, 0) && shows(pixels, 23, 23, 255, 0, 0) &&
                    shows(pixels, 24, 24, 0, 0, 255) && shows(pixels, 63, 47, 0, 0, 255);
        }
    }
    DestroyWindow(window);
    printf("module %d.%d: %s\n", module.versionMajor(), module.versionMinor(),
           drawn ? "drew a frame" : "drew nothing");
    return drawn ? 0 : 1;
}
