// `kelhost demo`: renders one frame of the demo chart through the module into a window, reads
// the presented pixels back and writes them as a PNG file, then prints what the graphics path
// answers for a few mouse positions.
#include "command_line.h"
#include "demo_scene.h"
#include "kelhost.h"

#include "KelRenderWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int runDemo(int argc, char** argv)
{
    std::string out, module;
    int width = 640, height = 400;
    bool stats = false;
    CommandLine cli("demo", "--out FILE.png [--size WxH] [--stats] [--module PATH]",
                    "Renders the demo chart through the module into a window and writes what the window shows.");
    cli.pngOutput("--out", &out, "the PNG file to write (required)")
        .size("--size", &width, &height, "the window's client size (default 640x400)")
        .flag("--stats", &stats, "draw the frame statistics overlay")
        .module(&module);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    if (out.empty())
        return cli.fail("--out FILE.png is required");

    KelModuleLoader loader(module);
    if (!loader.loaded()) {
        fprintf(stderr, "kelhost demo: %s\n", loader.error().c_str());
        return 1;
    }
    KelRenderWindow window(loader, width, height);
    if (!window.error().empty() || window.beginFrame() != 0) {
        fprintf(stderr, "kelhost demo: %s\n", window.error().c_str());
        return 1;
    }
    drawDemoScene(window.renderer(), width, height);
    window.renderer()->endRendering(stats);
    printDemoHitTests(window.renderer(), width, height);
    if (!window.presented().savePng(out.c_str())) {
        fprintf(stderr, "kelhost demo: cannot write %s: %s\n", out.c_str(), strerror(errno));
        return 1;
    }
    printf("kelhost demo: wrote %s (%dx%d)\n", out.c_str(), width, height);
    return 0;
}

} // namespace

KELHOST_COMMAND(demo, "render the demo chart into a PNG file", runDemo);
