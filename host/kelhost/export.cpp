// `kelhost export`: one frame of the demo chart written as a vector picture (PDF, SVG or EPS,
// by the file's extension) through the platform's vector export, which brackets the frame.
#include "command_line.h"
#include "demo_scene.h"
#include "kelhost.h"

#include "KelRenderWindow.h"

#include <cstdio>
#include <cstring>

namespace {

// Parses the options, takes the vector format from the file's extension and draws the demo chart
// between the export's begin and end calls, inside one open window frame. The end call may ask for
// the same picture again, so drawing repeats until it gives another status. Bad arguments are
// refused before the module is loaded; a failed load, frame or export prints to stderr and gives
// 1.
int runExport(int argc, char** argv)
{
    std::string out, module;
    int width = 640, height = 400;
    CommandLine cli("export", "--out FILE.pdf|FILE.svg|FILE.eps [--size WxH] [--module PATH]",
                    "Writes one frame of the demo chart as vector primitives: lines, shapes, text as text and\n"
                    "images embedded, in the format of the file's extension.");
    cli.text("--out", &out, "the file to write (required): .pdf, .svg or .eps")
        .size("--size", &width, &height, "the frame's size (default 640x400)")
        .module(&module);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    // The text after the last dot decides, in any letter case, so chart.PDF matches pdf. A name
    // without a dot leaves format at -1 and is refused below.
    const size_t dot = out.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : out.substr(dot + 1);
    int format = -1;
    if (strcasecmp(extension.c_str(), "pdf") == 0)
        format = KEL_VECTOR_PDF;
    else if (strcasecmp(extension.c_str(), "svg") == 0)
        format = KEL_VECTOR_SVG;
    else if (strcasecmp(extension.c_str(), "eps") == 0)
        format = KEL_VECTOR_EPS;
    if (out.empty() || format < 0)
        return cli.fail("--out FILE.pdf, FILE.svg or FILE.eps is required");

    KelModuleLoader loader(module);
    if (!loader.loaded()) {
        fprintf(stderr, "kelhost export: %s\n", loader.error().c_str());
        return 1;
    }
    KelRenderWindow window(loader, width, height);
    if (!window.error().empty() || window.beginFrame() != 0) {
        fprintf(stderr, "kelhost export: %s\n", window.error().c_str());
        return 1;
    }
    // Starts as failed, so a begin call refused on the first round leaves the loop with an error.
    int status = KEL_VECTOR_FAILED;
    do {
        if (KelBeginVectorExport(window.window(), format, out.c_str()) != 0)
            break;
        drawDemoScene(window.renderer(), width, height);
        status = KelEndVectorExport();
    } while (status == KEL_VECTOR_DRAW_AGAIN);
    // The frame is closed after a failed export too, before the status is examined.
    window.endFrame();
    if (status != 0) {
        fprintf(stderr, "kelhost export: %s was not written (see the record above)\n", out.c_str());
        return 1;
    }
    printf("kelhost export: wrote %s (%dx%d)\n", out.c_str(), width, height);
    return 0;
}

} // namespace

KELHOST_COMMAND(export, "write the demo chart as a vector PDF, SVG or EPS file", runExport);
