// Documents on a printer DC: each page's raster becomes a page of one PDF (an image at the
// printer's full resolution on a page of the physical size), which EndDoc hands to the print
// server or puts where DOCINFO's lpszOutput says.
//
// Nothing half-made is ever seen: a document for the print server is written to an unnamed
// temporary file, a document for a file to a named one beside it that replaces the file only
// when the document is whole. An aborted or failed document leaves neither, and the print job
// is only created once the document is complete, so that it never holds half a document.
#include "printer.h"

#include "font_face.h"
#include "kelwin/gdi.h"
#include "kelwin/kernel.h"
#include "wgl_internal.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

namespace kelwin {

namespace {

// Counts up from 0, so the first document gets id 1 and an id cannot be mistaken for the failure
// value that StartDoc returns. Atomic, because documents on different DCs may be started from
// different threads.
std::atomic<int> s_documentIds{0};

// The stream callback of the PDF surface; cairo calls it whenever it has finished bytes to put
// out, which may be during a page or as late as the surface's finish or destruction. A failure is
// reported to cairo and also kept in writeFailed, so that addPage and EndDoc can tell a file error
// from a cairo one.
cairo_status_t writeToDocument(void* closure, const unsigned char* data, unsigned int length)
{
    auto* document = static_cast<Document*>(closure);
    // Set by abandonDocument before it destroys the surface: cairo still writes out the rest of
    // the PDF then, and reporting success lets it finish without filling a file that is about to
    // vanish.
    if (document->discarding)
        return CAIRO_STATUS_SUCCESS;
    // write may take fewer bytes than asked, for instance 4096 of 10000; the loop then goes on
    // with the remaining 5904. A call that a signal interrupted is repeated, while a result of 0
    // counts as a failure, since repeating it could loop for ever.
    while (length > 0) {
        const ssize_t written = write(document->fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            document->writeFailed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

// GetTempPathA returns the length without the terminator, or the size it would need when the
// buffer is too small. Both 0 and a length that does not fit therefore lead to /tmp/. The callers
// append a file name directly, so the fallback ends in a slash.
std::string temporaryFolder()
{
    char path[4096];
    const DWORD length = GetTempPathA(sizeof path, path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string("/tmp/");
}

// The document's file: unnamed for the print server, "<output>.part-XXXXXX" beside a file.
bool openDocumentFile(Document* document)
{
    if (document->output.empty()) {
        const std::string folder = temporaryFolder();
        // O_TMPFILE makes a file that has no name from the start, so there is nothing to remove if
        // the process dies. Not every file system supports it, hence the second way below.
        document->fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (document->fd < 0) {
            std::string name = folder + "kelprint-XXXXXX";
            // mkostemp replaces the X's inside the string itself, so name holds the real path
            // afterwards. Unlinking it at once leaves a file that lives as long as its descriptor,
            // the same state that O_TMPFILE gives.
            document->fd = mkostemp(name.data(), O_CLOEXEC);
            if (document->fd >= 0)
                unlink(name.c_str());
        }
        if (document->fd < 0) {
            printLog("ERROR: StartDoc: no temporary file for the document in %s: %s\n", folder.c_str(),
                     strerror(errno));
            return false;
        }
        return true;
    }
    // The rename in placeFile would fail on a folder, but only after the whole document had been
    // drawn, so this is refused at StartDoc. A failing stat is no error here: the output file
    // usually does not exist yet.
    struct stat status{};
    if (stat(document->output.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        printLog("ERROR: StartDoc: the output \"%s\" is a folder, not a file\n", document->output.c_str());
        return false;
    }
    // The temporary name is in the same folder as the output, hence normally on the same file
    // system, which rename needs to replace the file in one step.
    std::string name = document->output + ".part-XXXXXX";
    document->fd = mkostemp(name.data(), O_CLOEXEC);
    if (document->fd < 0) {
        printLog("ERROR: StartDoc: the output file \"%s\" cannot be written: %s\n", document->output.c_str(),
                 strerror(errno));
        return false;
    }
    // mkostemp creates the file with mode 0600, and the rename keeps the mode. Without this the
    // finished PDF would be readable by its owner alone.
    fchmod(document->fd, 0644);
    // From here on closeDocument removes the file, unless placeFile has renamed it and cleared
    // this field.
    document->partial = name;
    return true;
}

// Releases what the document holds; each field is reset, so a second call finds nothing to do. It
// serves both a StartDoc that failed halfway and abandonDocument.
void closeDocument(Document* document, bool keepPartial)
{
    // The surface goes before the descriptor: destroying it can still write through
    // writeToDocument, which uses fd.
    if (document->pdf != nullptr) {
        cairo_surface_destroy(document->pdf);
        document->pdf = nullptr;
    }
    if (document->fd >= 0) {
        close(document->fd);
        document->fd = -1;
    }
    if (!keepPartial && !document->partial.empty())
        unlink(document->partial.c_str());
    document->partial.clear();
}

// The common part of StartDocA and StartDocW. The new document is attached to the printer as the
// last step, so after any failure the printer has no document and StartDoc can be tried again. A
// null or empty output means the print server, which a fileOnly printer does not have.
int startDocument(HDC handle, const std::string& title, const char* output)
{
    Printer* printer = printerOf(handle);
    if (printer == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    if (printer->document != nullptr) {
        printLog("ERROR: StartDoc: printer \"%s\" is already printing a document\n", printer->destination.c_str());
        return SP_ERROR;
    }
    if (printer->fileOnly && (output == nullptr || *output == '\0')) {
        printLog("ERROR: StartDoc: printer \"%s\" prints only into the file that lpszOutput names\n",
                 printer->destination.c_str());
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    const PageGeometry& page = printer->page;
    // The size is checked here and not in CreateDC, so a DC with too large a page can still be
    // created and asked for its measures. StartPage relies on this check before it allocates the
    // raster. A4 at 1200 dpi without margins is 9921 x 14031 pixels: each side is within 16384,
    // but its 556806204 bytes are above the limit of 268435456.
    if (!pageFits(page)) {
        printLog("ERROR: StartDoc: a page of %d x %d pixels (%zu bytes) is above the limit of %zu bytes and 16384 "
                 "pixels a side\n",
                 page.width, page.height, static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4,
                 pageLimitBytes());
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return SP_ERROR;
    }
    auto document = std::make_unique<Document>();
    document->id = ++s_documentIds;
    document->title = title.empty() ? std::string("Document") : title;
    document->output = output != nullptr ? output : "";
    if (!openDocumentFile(document.get())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    // The 1 x 1 point size is a placeholder that addPage replaces before it draws. The surface
    // keeps the raw Document pointer as its closure; moving the unique_ptr into the printer below
    // does not move the Document itself, so that pointer stays valid.
    document->pdf = cairo_pdf_surface_create_for_stream(writeToDocument, document.get(), 1.0, 1.0);
    if (cairo_surface_status(document->pdf) != CAIRO_STATUS_SUCCESS) {
        printLog("ERROR: StartDoc: no PDF surface: %s\n", cairo_status_to_string(cairo_surface_status(document->pdf)));
        // The document is not attached to the printer yet, so abandonDocument could not reach it;
        // its file has to be removed here.
        closeDocument(document.get(), false);
        return SP_ERROR;
    }
    cairo_pdf_surface_set_metadata(document->pdf, CAIRO_PDF_METADATA_TITLE, document->title.c_str());
    const int id = document->id;
    printer->document = std::move(document);
    return id;
}

// The drawing of OpenGL into the DC reaches the page first.
void syncIfDrawing(DeviceContext* dc)
{
    if (dc == currentDc())
        syncCurrentBitmap();
}

// The page's raster as one image on a page of the physical size, the raster at its offset.
bool addPage(Printer* printer, Bitmap* raster)
{
    Document* document = printer->document.get();
    const PageGeometry& page = printer->page;
    // A PDF point is 1/72 inch, so a pixel at 300 dpi is 0.24 points. An A4 page of 2480 x 3508
    // pixels becomes 595.2 x 841.92 points. The axes are scaled apart because a printer may have
    // different resolutions across and down.
    const double pointsX = 72.0 / page.dpiX, pointsY = 72.0 / page.dpiY;
    // cairo takes a new page size only before anything is drawn on the current page, so this
    // precedes cairo_create.
    cairo_pdf_surface_set_size(document->pdf, page.physicalWidth * pointsX, page.physicalHeight * pointsY);
    // The image borrows the raster's memory without copying it. RGB24 ignores the top byte of each
    // pixel, so whatever drawing leaves in the alpha byte has no effect on the page.
    cairo_surface_t* image = cairo_image_surface_create_for_data(raster->storage.get(), CAIRO_FORMAT_RGB24,
                                                                 raster->width, raster->height, raster->stride);
    cairo_t* cr = cairo_create(document->pdf);
    // The translation comes before the scale, so the offset is given in points, and after the
    // scale one unit is one raster pixel. An offset of 75 pixels at 300 dpi moves the image by 18
    // points.
    cairo_translate(cr, page.offsetX * pointsX, page.offsetY * pointsY);
    cairo_scale(cr, pointsX, pointsY);
    cairo_set_source_surface(cr, image, 0, 0);
    // One raster pixel is one printer dot: no smoothing between them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, raster->width, raster->height);
    cairo_fill(cr);
    cairo_show_page(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Any copy the PDF still needs is taken before the raster is drawn over again.
    cairo_surface_finish(image);
    cairo_surface_destroy(image);
    // Counted even when the page failed, so that EndPage's message gives the number of the page at
    // fault, starting at 1.
    ++document->pages;
    return status == CAIRO_STATUS_SUCCESS && cairo_surface_status(document->pdf) == CAIRO_STATUS_SUCCESS &&
           !document->writeFailed;
}

// Hands the finished PDF to the print server as one job.
bool submit(Printer* printer, Document* document)
{
    const char* name = printer->destination.c_str();
    Http http = connectPrintServer();
    if (http == nullptr) {
        printLog("ERROR: EndDoc: the print server at %s cannot be reached; \"%s\" is not printed\n", cupsServer(),
                 document->title.c_str());
        return false;
    }
    // cupsCreateJob reports failure with 0, as job ids start at 1. There is nothing to cancel in
    // that case.
    const int job = cupsCreateJob(http.get(), name, document->title.c_str(), 0, nullptr);
    if (job == 0) {
        printLog("ERROR: EndDoc: printer \"%s\" refused the job \"%s\": %s\n", name, document->title.c_str(),
                 cupsLastErrorString());
        return false;
    }
    bool sent = cupsStartDocument(http.get(), name, job, document->title.c_str(), CUPS_FORMAT_PDF, 1) ==
                HTTP_STATUS_CONTINUE;
    // Writing the PDF left the file position at its end, so without the seek the first read would
    // return 0 and an empty document would be sent as if complete.
    if (sent && lseek(document->fd, 0, SEEK_SET) == 0) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(document->fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // A read of 0 bytes is the end of the file and means that everything was sent; a
                // negative result is a read error, and the job must not be kept with a truncated
                // PDF.
                sent = got == 0;
                break;
            }
            if (cupsWriteRequestData(http.get(), buffer, static_cast<size_t>(got)) != HTTP_STATUS_CONTINUE) {
                sent = false;
                break;
            }
        }
    } else {
        sent = false;
    }
    // Called even when sending broke off, to end the request that was begun on this connection
    // before the cancel below uses it.
    const ipp_status_t finished = cupsFinishDocument(http.get(), name);
    // IPP_STATUS_OK_CONFLICTING is the highest of the three plain success codes, so a server that
    // ignored or replaced some attribute still counts as having taken the document.
    if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
        printLog("ERROR: EndDoc: printer \"%s\" did not take the document \"%s\": %s\n", name,
                 document->title.c_str(), cupsLastErrorString());
        // A job left without its document would wait for ever.
        cupsCancelJob2(http.get(), name, job, 1);
        return false;
    }
    return true;
}

// Syncs the data before the rename, so that the output name does not come to stand for contents
// that are not on the disk yet. Until the rename succeeds an existing output file is untouched,
// and after a failed rename partial still names the temporary file, which abandonDocument then
// removes.
bool placeFile(Document* document)
{
    if (fsync(document->fd) != 0 || close(document->fd) != 0) {
        document->fd = -1;
        printLog("ERROR: EndDoc: the output file \"%s\" could not be written: %s\n", document->output.c_str(),
                 strerror(errno));
        return false;
    }
    // The descriptor is closed already. Its number may be given to another file at once, so
    // closeDocument must not close it again.
    document->fd = -1;
    if (rename(document->partial.c_str(), document->output.c_str()) != 0) {
        printLog("ERROR: EndDoc: the output file \"%s\" cannot be written: %s\n", document->output.c_str(),
                 strerror(errno));
        return false;
    }
    // The partial name no longer exists. Clearing it keeps the clean-up in EndDoc from unlinking
    // anything.
    document->partial.clear();
    return true;
}

} // namespace

// Also the last step of a successful EndDoc, where it frees what is left: by then the PDF has been
// sent or renamed. The discarding flag must be set before closeDocument destroys the surface.
// Afterwards the printer has no document and StartDoc works again.
void abandonDocument(Printer* printer)
{
    if (printer->document == nullptr)
        return;
    printer->document->discarding = true;
    closeDocument(printer->document.get(), false);
    printer->document.reset();
}

} // namespace kelwin

using namespace kelwin;

// A missing DOCINFO or document name becomes an empty title, which startDocument replaces with
// "Document".
int StartDocA(HDC dc, const DOCINFOA* info)
{
    return startDocument(dc, info != nullptr && info->lpszDocName != nullptr ? info->lpszDocName : "",
                         info != nullptr ? info->lpszOutput : nullptr);
}

int StartDocW(HDC dc, const DOCINFOW* info)
{
    const std::string title = info != nullptr && info->lpszDocName != nullptr
                                  ? utf16ToUtf8(std::u16string(info->lpszDocName))
                                  : std::string();
    const std::string output = info != nullptr && info->lpszOutput != nullptr
                                   ? utf16ToUtf8(std::u16string(info->lpszOutput))
                                   : std::string();
    // A null lpszOutput is passed on as null. The converted strings need to last only for this
    // call, as startDocument copies them into the Document.
    return startDocument(dc, title, info != nullptr && info->lpszOutput != nullptr ? output.c_str() : nullptr);
}

// Opens a page by giving the DC a white raster. The raster is made for the first page and used
// again for later ones, so pixels from the page before must be overwritten here. On failure the
// document stays open without a page, and StartPage may be called again.
int StartPage(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Printer* printer = dc != nullptr ? dc->printer : nullptr;
    if (printer == nullptr || printer->document == nullptr || printer->document->inPage) {
        if (printer != nullptr)
            printLog("ERROR: StartPage: printer \"%s\" has %s\n", printer->destination.c_str(),
                     printer->document == nullptr ? "no document started" : "a page open already");
        SetLastError(printer == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    const PageGeometry& geometry = printer->page;
    // OpenGL drawing into the DC goes on in the fresh page.
    const bool drawing = dc == currentDc();
    // Read before unbindDc, so that the same context can be bound again, both after success and
    // when the allocation fails.
    Context* context = currentContext();
    if (drawing)
        unbindDc(dc);
    if (dc->page == nullptr) {
        Bitmap* page = nullptr;
        try {
            page = new Bitmap(geometry.width, geometry.height, false, false);
        } catch (const std::bad_alloc&) {
            printLog("ERROR: StartPage: no memory for a page of %d x %d pixels\n", geometry.width, geometry.height);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            if (drawing)
                bindContext(dc, context);
            return SP_ERROR;
        }
        page->header.biSize = sizeof(BITMAPINFOHEADER);
        page->header.biWidth = geometry.width;
        // A negative height marks the rows as running from the top down, the order in which
        // addPage gives them to cairo.
        page->header.biHeight = -geometry.height;
        page->header.biPlanes = 1;
        page->header.biBitCount = 32;
        page->header.biCompression = BI_RGB;
        page->header.biSizeImage = static_cast<DWORD>(page->stride) * static_cast<DWORD>(geometry.height);
        // The raster becomes the DC's selected bitmap as well, with the link back in selectedInto,
        // so that GDI calls on the DC find it like any bitmap selected into one.
        dc->page = page;
        dc->selected[static_cast<int>(GdiKind::Bitmap)] = page;
        page->selectedInto = dc;
    }
    // Bytes of 0xFF make every pixel white, the colour of blank paper. The fill covers whole rows
    // by stride, including any padding.
    std::fill_n(dc->page->storage.get(), static_cast<size_t>(dc->page->stride) * static_cast<size_t>(geometry.height),
                BYTE{0xFF});
    if (drawing)
        bindContext(dc, context);
    // Set last: an open page implies that dc->page exists, and EndPage relies on that when it
    // passes the raster on.
    printer->document->inPage = true;
    return 1;
}

// Writes the raster into the PDF as one page. A page that fails ends the whole document: its file
// is removed, and later calls find no document until the next StartDoc.
int EndPage(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Printer* printer = dc != nullptr ? dc->printer : nullptr;
    if (printer == nullptr || printer->document == nullptr || !printer->document->inPage) {
        if (printer != nullptr)
            printLog("ERROR: EndPage: printer \"%s\" has no page open\n", printer->destination.c_str());
        SetLastError(printer == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // Must come before addPage reads the raster, or what OpenGL drew since the last sync would be
    // missing from the page.
    syncIfDrawing(dc);
    printer->document->inPage = false;
    if (!addPage(printer, dc->page)) {
        printLog("ERROR: EndPage: page %d of \"%s\" could not be written: %s\n", printer->document->pages,
                 printer->document->title.c_str(),
                 printer->document->writeFailed ? strerror(errno)
                                                : cairo_status_to_string(cairo_surface_status(printer->document->pdf)));
        abandonDocument(printer);
        return SP_ERROR;
    }
    return 1;
}

// Completes the PDF and then delivers it, either as a print job or by renaming the file. Whether
// or not that works, the document is gone from the printer afterwards, so a failed EndDoc cannot
// be repeated.
int EndDoc(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Printer* printer = dc != nullptr ? dc->printer : nullptr;
    if (printer == nullptr || printer->document == nullptr) {
        if (printer != nullptr)
            printLog("ERROR: EndDoc: printer \"%s\" has no document started\n", printer->destination.c_str());
        SetLastError(printer == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // A page left open is ended as if EndPage had been called. If that fails, EndPage has already
    // abandoned the document, so nothing below may touch it.
    if (printer->document->inPage && EndPage(handle) == SP_ERROR)
        return SP_ERROR;
    Document* document = printer->document.get();
    // Finishing makes cairo write the rest of the PDF, including its closing tables, through
    // writeToDocument. The status is therefore tested afterwards, and the file is complete only
    // from here on.
    cairo_surface_finish(document->pdf);
    bool done = cairo_surface_status(document->pdf) == CAIRO_STATUS_SUCCESS && !document->writeFailed;
    if (!done)
        printLog("ERROR: EndDoc: the document \"%s\" could not be written: %s\n", document->title.c_str(),
                 document->writeFailed ? strerror(errno)
                                       : cairo_status_to_string(cairo_surface_status(document->pdf)));
    else if (document->output.empty())
        done = submit(printer, document);
    else
        done = placeFile(document);
    abandonDocument(printer);
    return done ? 1 : SP_ERROR;
}

// Works with a page open or between pages. The DC keeps its raster, which the next StartPage
// whitens again.
int AbortDoc(HDC handle)
{
    Printer* printer = printerOf(handle);
    if (printer == nullptr || printer->document == nullptr) {
        SetLastError(printer == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    abandonDocument(printer);
    return 1;
}
