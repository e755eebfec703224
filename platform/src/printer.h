// A printer DC's destination, page geometry and document, shared by the DC calls and the
// document calls.
#pragma once

#include "kelwin/print.h"
#include "objects.h"
#include "printer_internal.h"

#include <cups/cups.h>

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace kelwin {

// In pixels of the printer's resolution. The raster is the printable area; the offsets place it
// on the physical page.
struct PageGeometry {
    int dpiX = 300, dpiY = 300;
    int physicalWidth = 0, physicalHeight = 0;
    int offsetX = 0, offsetY = 0;
    int width = 0, height = 0;
};

// A document being made: the PDF pages so far in a file that nobody else sees until EndDoc.
struct Document {
    int id = 0;
    std::string title;
    std::string output;    // the file asked for; empty: the print server
    std::string partial;   // the named file beside it that becomes it at EndDoc
    int fd = -1;
    cairo_surface_t* pdf = nullptr;
    bool writeFailed = false;
    bool discarding = false;
    bool inPage = false;
    int pages = 0;
};

struct Printer {
    std::string destination;
    bool fileOnly = false; // KEL_PDF_PRINTER: no print server, documents go to their output file
    PageGeometry page;
    std::unique_ptr<Document> document;
};

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

// One record on the debugger output.
void printLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A connection of the caller's own to the print server (cupsServer()), or null.
Http connectPrintServer();
size_t pageLimitBytes();
bool pageFits(const PageGeometry& page);
Printer* printerOf(HDC dc);
// Ends the document without a trace: no file, no job.
void abandonDocument(Printer* printer);

} // namespace kelwin
