// Printing and vector export, side by side: a one-page print of the demo chart into a PDF file at
// 300 and 600 dpi (raster pages), the demo chart exported as vector PDF and SVG, and a
// 100,000-point series exported as vector PDF next to cairo's PDF surface drawing the same
// series. Each line gives the median time of the rounds with their spread, and the file's size.
#include "BenchRounds.h"
#include "FrameFixture.h"
#include "TempFolder.h"
#include "demo_scene.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The exporting window has this size, cairo's page has the same numbers in its own units, and the
// x values of the series are spread over kWidth.
constexpr int kWidth = 640, kHeight = 400;

// Each run writes the same file again, so the size printed at the end belongs to the last run,
// while times holds one entry per round.
struct Variant {
    std::string name;
    std::filesystem::path file;
    std::function<void()> run;
    std::vector<double> times;
};

// Prints one page on a device context of its own and deletes that context on success and failure
// alike. A document or page that doesn't start skips the drawing and gives false.
bool printChart(IRenderer3* renderer, int dpi, const std::string& output)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PRINTQUALITY;
    mode.dmPrintQuality = static_cast<int16_t>(dpi);
    HDC dc = CreateDCA(nullptr, KEL_PDF_PRINTER, nullptr, &mode);
    if (dc == nullptr)
        return false;
    // The page's pixel size is read back from the context, so the raster work grows with the dpi
    // asked for.
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    DOCINFOA doc = {sizeof doc, "Benchmark", output.c_str(), nullptr, 0};
    bool done = StartDocA(dc, &doc) > 0 && StartPage(dc) > 0;
    if (done) {
        const RECT printable = {0, 0, width, height};
        renderer->beginPrinting(dc, &printable, 0);
        renderer->setViewport(0, 0, width, height, 0, 0, width, height);
        renderer->setClearColor(255, 255, 255, 255);
        renderer->clear();
        // The height keeps the 640 by 400 shape of the export window: a width of 2400 gives 1500.
        drawDemoScene(renderer, width, width * 5 / 8);
        renderer->endPrinting();
        done = EndPage(dc) > 0 && EndDoc(dc) > 0;
    }
    DeleteDC(dc);
    return done;
}

// Runs one export inside one frame of the window. The draw callback may be called several times,
// so it must draw the same picture each time, and the measured time includes every pass.
bool exportFrame(FrameFixture& w, int format, const std::string& output, const std::function<void()>& draw)
{
    if (!w.beginFrame())
        return false;
    w.renderer()->setClearColor(255, 255, 255, 255);
    w.renderer()->clear();
    // Starting from this value lets the loop run a first time. If the export can't begin, the
    // break leaves it in place, and endFrame still closes the frame.
    int status = KEL_VECTOR_DRAW_AGAIN;
    while (status == KEL_VECTOR_DRAW_AGAIN) {
        if (KelBeginVectorExport(w.window(), format, output.c_str()) != 0)
            break;
        draw();
        status = KelEndVectorExport();
    }
    w.endFrame();
    return status == 0;
}

} // namespace

int main()
{
    // Declared first and so destroyed last, after the renderers and the variants that use its
    // paths.
    TempFolder temp;
    // Printing leaves its renderer without a context until the host makes one again: one renderer
    // prints, another exports.
    FrameFixture printing(64, 64), w(kWidth, kHeight);
    if (!w.ready() || !printing.ready()) {
        fprintf(stderr, "bench_print: no renderer\n");
        return 1;
    }
    std::vector<POINT> series(100000);
    // Multiplying before dividing keeps x in 0 to 639, with about 156 points to a pixel column.
    // The two waves add up to at most 160 either side of 200, so y stays within 40 to 360.
    for (size_t i = 0; i < series.size(); ++i)
        series[i] = {static_cast<LONG>(i * kWidth / series.size()),
                     static_cast<LONG>(200 + 120 * std::sin(i * 0.003) + 40 * std::sin(i * 0.21))};

    std::vector<Variant> variants;
    for (const int dpi : {300, 600}) {
        const std::filesystem::path file = temp.path() / ("print-" + std::to_string(dpi) + ".pdf");
        // The dpi and the path are captured by value because the loop's variables are gone by the
        // time the rounds run; the renderer is shared by reference.
        variants.push_back({"print the demo chart, A4 at " + std::to_string(dpi) + " dpi", file,
                            [&printing, dpi, file] {
                                if (!printChart(printing.renderer(), dpi, file.string()))
                                    fprintf(stderr, "bench_print: printing failed\n");
                            },
                            {}});
    }
    const struct {
        const char* name;
        int format;
        const char* file;
    } formats[] = {{"vector export of the demo chart, PDF", KEL_VECTOR_PDF, "demo.pdf"},
                   {"vector export of the demo chart, SVG", KEL_VECTOR_SVG, "demo.svg"}};
    for (const auto& format : formats) {
        const std::filesystem::path file = temp.path() / format.file;
        const int code = format.format;
        variants.push_back({format.name, file,
                            [&w, code, file] {
                                exportFrame(w, code, file.string(),
                                            [&w] { drawDemoScene(w.renderer(), kWidth, kHeight); });
                            },
                            {}});
    }
    const std::filesystem::path seriesFile = temp.path() / "series.pdf";
    variants.push_back({"vector export of a 100,000-point series, PDF", seriesFile,
                        [&w, &series, seriesFile] {
                            exportFrame(w, KEL_VECTOR_PDF, seriesFile.string(), [&w, &series] {
                                w.renderer()->setColor(BYTE{30}, BYTE{90}, BYTE{200}, BYTE{255});
                                w.renderer()->polyLine(series.data(), static_cast<int>(series.size()));
                            });
                        },
                        {}});
    const std::filesystem::path cairoFile = temp.path() / "series-cairo.pdf";
    variants.push_back({"cairo's PDF surface, the same series", cairoFile,
                        [&series, cairoFile] {
                            cairo_surface_t* pdf = cairo_pdf_surface_create(cairoFile.c_str(), kWidth, kHeight);
                            cairo_t* cr = cairo_create(pdf);
                            // White paper first, to match the white clear in exportFrame.
                            cairo_set_source_rgb(cr, 1, 1, 1);
                            cairo_paint(cr);
                            // Cairo takes colours from 0 to 1, so this is the 30, 90, 200 of the
                            // export above.
                            cairo_set_source_rgb(cr, 30 / 255.0, 90 / 255.0, 200 / 255.0);
                            cairo_set_line_width(cr, 1);
                            // The half-unit shift centres the one-unit line on the pixel: a
                            // vertical stroke at x = 10 covers 10 to 11.
                            cairo_move_to(cr, series[0].x + 0.5, series[0].y + 0.5);
                            for (const POINT& p : series)
                                cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
                            cairo_stroke(cr);
                            cairo_destroy(cr);
                            // Destroying the last reference finishes the PDF, so writing the file
                            // out is part of the measured time.
                            cairo_surface_destroy(pdf);
                        },
                        {}});

    timeShuffledRounds(variants, 5, 20270101u, 1e3);
    printf("bench_print: median of 5 shuffled rounds (fastest-slowest), file size\n");
    for (const Variant& variant : variants) {
        const BenchSpread spread = spreadOf(variant.times);
        // file_size throws for a missing file, so a variant that wrote nothing is listed with 0.0
        // KiB instead.
        const auto size = std::filesystem::exists(variant.file) ? std::filesystem::file_size(variant.file) : 0;
        printf("  %-48s %9.1f ms (%.1f-%.1f)  %8.1f KiB\n", variant.name.c_str(), spread.median, spread.fastest,
               spread.slowest, static_cast<double>(size) / 1024.0);
    }
    return 0;
}
