// A host built outside the tree against the installed SDK: it loads the module, draws one frame
// into a window (a red box on blue), reads the window's pixels back and checks them.
#include "KelRenderWindow.h"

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
    bool drawn = false;
    {
        KelRenderWindow window(module, 64, 48);
        if (!window.error().empty() || window.beginFrame() != 0) {
            fprintf(stderr, "%s\n", window.error().c_str());
            return 1;
        }
        IRenderer3* renderer = window.renderer();
        renderer->setClearColor(0, 0, 255, 255);
        renderer->clear();
        renderer->setFillColor(255, 0, 0, 255);
        renderer->filledRectangle(8, 8, 24, 24);
        window.endFrame();
        const KelDcPixels pixels = window.presented();
        drawn = shows(pixels, 8, 8, 255, 0, 0) && shows(pixels, 23, 23, 255, 0, 0) && shows(pixels, 24, 24, 0, 0, 255) &&
                shows(pixels, 63, 47, 0, 0, 255);
    }
    printf("module %d.%d: %s\n", module.versionMajor(), module.versionMinor(),
           drawn ? "drew a frame" : "drew nothing");
    return drawn ? 0 : 1;
}
