// `kelhost print`: prints the demo chart, and gallery pages after it, the way a Windows host
// prints: a printer DC (CreateDCA with a DEVMODE for paper and resolution), StartDoc, and for
// each page StartPage, beginPrinting, the ordinary drawing calls, endPrinting, EndPage; then
// EndDoc, which hands the PDF to the print server or writes it to --out.
#include "command_line.h"
#include "demo_scene.h"
#include "gallery.h"
#include "kelhost.h"

#include "KelRenderWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts text only if strtol consumes all of it and the result lies in low to high, both
// included. "12x" stops at the x and is refused, and a number too long for a long comes back as
// LONG_MAX or LONG_MIN, outside the range. *value is untouched on failure, so the caller's default
// survives.
bool parseNumber(const std::string& text, int low, int high, int* value)
{
    char* end = nullptr;
    const long number = strtol(text.c_str(), &end, 10);
    // Empty text needs its own test: strtol then leaves end on the terminating null, which looks
    // like a complete parse.
    if (text.empty() || *end != '\0' || number < low || number > high)
        return false;
    *value = static_cast<int>(number);
    return true;
}

int runPrint(int argc, char** argv)
{
    std::string out, printer, dpiText, paper, pagesText, module;
    CommandLine cli("print", "[--out FILE.pdf] [--printer NAME] [--dpi N] [--paper A4|Letter] [--pages N] [--module PATH]",
                    "Prints the demo chart (and gallery pages after it) through a printer device context: to the\n"
                    "print server's printer (the default one unless --printer names one), or into a PDF file.");
    cli.text("--out", &out, "print to this PDF file instead of the printer")
        .text("--printer", &printer, "the printer (a print server destination); default: the default printer,\n"
                                   "or with --out the layer's own PDF printer, which needs no print server")
        .text("--dpi", &dpiText, "the resolution in dots per inch (default: the printer's, else 300)")
        .text("--paper", &paper, "A4 or Letter (default: the printer's)")
        .text("--pages", &pagesText, "the number of pages: the demo chart, then gallery pages (default 1)")
        .module(&module);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    DEVMODEA mode = {};
    // A DEVMODE states its own size, and dmFields tells which members count. Options not given
    // leave their bit clear, so the printer's own setting applies.
    mode.dmSize = sizeof mode;
    int dpi = 0, pages = 1;
    if (!dpiText.empty()) {
        if (!parseNumber(dpiText, 10, 2400, &dpi))
            return cli.fail("--dpi takes a number from 10 to 2400");
        mode.dmFields |= DM_PRINTQUALITY;
        mode.dmPrintQuality = static_cast<int16_t>(dpi);
    }
    if (!paper.empty()) {
        if (strcasecmp(paper.c_str(), "A4") != 0 && strcasecmp(paper.c_str(), "Letter") != 0)
            return cli.fail("--paper is A4 or Letter");
        mode.dmFields |= DM_PAPERSIZE;
        mode.dmPaperSize = strcasecmp(paper.c_str(), "A4") == 0 ? DMPAPER_A4 : DMPAPER_LETTER;
    }
    // The demo chart is page 1, so the limit is one more than the number of gallery pages.
    const std::vector<GalleryPage> gallery = galleryPages();
    if (!pagesText.empty() && !parseNumber(pagesText, 1, 1 + static_cast<int>(gallery.size()), &pages))
        return cli.fail("--pages takes a number from 1 to " + std::to_string(1 + gallery.size()));

    KelModuleLoader loader(module);
    if (!loader.loaded()) {
        fprintf(stderr, "kelhost print: %s\n", loader.error().c_str());
        return 1;
    }
    // The window only supplies a renderer with a working context. Its 64 x 64 size has no effect
    // on the pages, which are measured from the printer DC. It is declared after the loader, so it
    // is destroyed while the module is still loaded.
    KelRenderWindow window(loader, 64, 64);
    if (!window.error().empty()) {
        fprintf(stderr, "kelhost print: %s\n", window.error().c_str());
        return 1;
    }
    // Into a file with no printer named: the layer's own PDF printer, which needs no print server.
    const char* device = !printer.empty() ? printer.c_str() : !out.empty() ? KEL_PDF_PRINTER : nullptr;
    // A named printer wins even when --out is given. With neither option device is null, which
    // stands for the default printer.
    HDC dc = CreateDCA(nullptr, device, nullptr, &mode);
    if (dc == nullptr) {
        fprintf(stderr, "kelhost print: no printer device context (see the record above)\n");
        return 1;
    }
    // Asked of the DC after the DEVMODE was applied, so the page size in dots already reflects the
    // chosen paper and resolution.
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    const int dotsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    DOCINFOA doc = {sizeof doc, "kelhost chart", out.empty() ? nullptr : out.c_str(), nullptr, 0};
    // StartDocA returns a positive job number on success. From here printed carries the first
    // failure to the end of the loop and picks between EndDoc and AbortDoc.
    bool printed = StartDocA(dc, &doc) > 0;
    IRenderer3* r = window.renderer();
    for (int page = 0; printed && page < pages; ++page) {
        if (StartPage(dc) <= 0) {
            printed = false;
            break;
        }
        // The page rectangle and the viewport use the same numbers, so one drawing unit is one
        // printer dot.
        const RECT printable = {0, 0, width, height};
        r->beginPrinting(dc, &printable, 0);
        r->setViewport(0, 0, width, height, 0, 0, width, height);
        r->setClearColor(255, 255, 255, 255);
        r->clear();
        // A page 2400 dots wide gets a chart 1500 dots high. Later pages take gallery entry page -
        // 1, so the second sheet shows entry 0.
        if (page == 0)
            drawDemoScene(r, width, width * 5 / 8); // the chart's own proportions, across the page
        else
            gallery[static_cast<size_t>(page - 1)].draw(GalleryCanvas{r, window.object().renderer3D, width, height});
        // Has to come before EndPage, while the page that receives the drawing is still open.
        r->endPrinting();
        printed = EndPage(dc) > 0;
    }
    // The last EndDoc can fail too, so its result replaces printed before the final check.
    if (printed)
        printed = EndDoc(dc) > 0;
    else
        AbortDoc(dc);
    DeleteDC(dc);
    if (!printed) {
        fprintf(stderr, "kelhost print: the document was not printed (see the record above)\n");
        return 1;
    }
    printf("kelhost print: %d page%s of %d x %d dots at %d dpi %s %s\n", pages, pages == 1 ? "" : "s", width, height,
           dotsPerInch, out.empty() ? "to printer" : "into",
           out.empty() ? (printer.empty() ? "(default)" : printer.c_str()) : out.c_str());
    return 0;
}

} // namespace

KELHOST_COMMAND(print, "print the demo chart to a printer or into a PDF file", runPrint);
