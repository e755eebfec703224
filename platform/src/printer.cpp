// Printer device contexts: CreateDC for a print server's destination, the page geometry that the
// destination's default media and resolution give, EnumPrintersA, and the document calls.
//
// The print server is reached with libcups on a connection of each call's own, opened with a
// bounded wait and closed before the call returns, so that no descriptor outlives a call. A DC's
// raster is its printable area (HORZRES x VERTRES at LOGPIXELSX/Y) and is made at the first
// StartPage; the document it goes into lives in print_document.cpp.
#include "printer.h"

#include "font_face.h"
#include "kelwin/gdi.h"
#include "kelwin/kernel.h"
#include "live_counts.h"
#include "wgl_internal.h"

#include <cups/cups.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace kelwin {

namespace {

constexpr int kDefaultDotsPerInch = 300;
constexpr int kMaxDotsPerInch = 9600;
constexpr int kMaxPageSide = 16384; // the drawable that OpenGL draws a page in
// 256 MiB, which at 4 bytes a pixel is 67108864 pixels; a raster of 8192 x 8192 just fits.
constexpr size_t kPageLimitBytes = size_t{256} << 20;
constexpr int kConnectMilliseconds = 3000;
// Media sizes in hundredths of millimetres.
constexpr int kA4Width = 21000, kA4Length = 29700;
constexpr int kLetterWidth = 21590, kLetterLength = 27940;

// cupsGetNamedDest returns a single destination in an allocation of its own, so it is freed as an
// array of one.
struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct InfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// An inch is 2540 hundredths of a millimetre. The A4 width of 21000 at 300 dpi gives 2480.3 and is
// rounded to 2480 pixels.
int toPixels(int hundredthsOfMm, int dotsPerInch)
{
    return static_cast<int>(std::lround(hundredthsOfMm * static_cast<double>(dotsPerInch) / 2540.0));
}

// The choices of a DEVMODE that a printer DC honours, from either width of it.
struct PageChoice {
    int paper = 0; // DMPAPER_A4, DMPAPER_LETTER or 0 for the destination's default
    bool landscape = false;
    // Either both are 0 or both are positive: readChoice sets them together, so pageOf needs to
    // test only dpiX.
    int dpiX = 0, dpiY = 0; // 0: the destination's
};

// A field counts only when its bit in dmFields is set; the others are left at the destination's
// defaults. False means that something was asked for that is not offered; choice may be half
// filled then, and both callers give up without using it. A null mode asks for nothing and is
// accepted.
template <typename Mode>
bool readChoice(const Mode* mode, PageChoice* choice)
{
    if (mode == nullptr)
        return true;
    if ((mode->dmFields & DM_PAPERSIZE) != 0) {
        if (mode->dmPaperSize != DMPAPER_A4 && mode->dmPaperSize != DMPAPER_LETTER)
            return false;
        choice->paper = mode->dmPaperSize;
    }
    if ((mode->dmFields & DM_ORIENTATION) != 0) {
        if (mode->dmOrientation != DMORIENT_PORTRAIT && mode->dmOrientation != DMORIENT_LANDSCAPE)
            return false;
        choice->landscape = mode->dmOrientation == DMORIENT_LANDSCAPE;
    }
    if ((mode->dmFields & DM_PRINTQUALITY) != 0) {
        // The DMRES_ quality levels are negative numbers and are refused here; a resolution has to
        // be given in dots per inch.
        if (mode->dmPrintQuality < 1 || mode->dmPrintQuality > kMaxDotsPerInch)
            return false;
        choice->dpiX = choice->dpiY = mode->dmPrintQuality;
    }
    // Read after the print quality, because it replaces the vertical value alone. A quality of 600
    // with a y resolution of 300 gives 600 x 300, while a y resolution of 300 by itself gives 300
    // x 300.
    if ((mode->dmFields & DM_YRESOLUTION) != 0) {
        if (mode->dmYResolution < 1 || mode->dmYResolution > kMaxDotsPerInch)
            return false;
        choice->dpiY = mode->dmYResolution;
        if (choice->dpiX == 0)
            choice->dpiX = choice->dpiY;
    }
    return true;
}

// The page of a destination: its default media (or the paper chosen, with the destination's
// margins for it when it knows that media) at its default resolution, else A4 at 300 dpi.
PageGeometry pageOf(http_t* http, cups_dest_t* dest, const PageChoice& choice)
{
    std::unique_ptr<cups_dinfo_t, InfoFree> info(dest != nullptr ? cupsCopyDestInfo(http, dest) : nullptr);
    cups_size_t size{};
    bool known = false;
    if (info != nullptr) {
        if (choice.paper == 0) {
            // The user's own choice, else the destination's "media-default": libcups' own default
            // goes by media-col-default, which cupsd fills from its system paper, not the queue's.
            const char* media = cupsGetOption("media", dest->num_options, dest->options);
            ipp_attribute_t* fallback = media == nullptr ? cupsFindDestDefault(http, dest, info.get(), "media") : nullptr;
            if (fallback != nullptr && ippGetValueTag(fallback) == IPP_TAG_KEYWORD)
                media = ippGetString(fallback, 0, nullptr);
            known = media != nullptr &&
                    cupsGetDestMediaByName(http, dest, info.get(), media, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
            // Reached when no media name was found or the destination does not know the one it
            // names.
            if (!known)
                known = cupsGetDestMediaDefault(http, dest, info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
        } else {
            // The standard self-describing media names, which encode the size and which IPP
            // printers use whatever their own paper names are.
            const char* media = choice.paper == DMPAPER_A4 ? "iso_a4_210x297mm" : "na_letter_8.5x11in";
            known = cupsGetDestMediaByName(http, dest, info.get(), media, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
        }
    }
    // Clearing size also clears the margins, so a page from the built-in sizes is printable up to
    // its edges and its offsets are 0.
    if (!known || size.width <= 0 || size.length <= 0) {
        size = {};
        const bool letter = choice.paper == DMPAPER_LETTER;
        size.width = letter ? kLetterWidth : kA4Width;
        size.length = letter ? kLetterLength : kA4Length;
    }
    PageGeometry page;
    page.dpiX = page.dpiY = kDefaultDotsPerInch;
    if (info != nullptr) {
        ipp_attribute_t* resolution = cupsFindDestDefault(http, dest, info.get(), "printer-resolution");
        if (resolution != nullptr && ippGetValueTag(resolution) == IPP_TAG_RESOLUTION) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            // x is the function's result and y comes back through the pointer; either unit is
            // possible. A printer that reports 118 dots per centimetre has 299.72 per inch, which
            // is rounded to 300.
            int x = ippGetResolution(resolution, 0, &y, &units);
            if (units == IPP_RES_PER_CM) {
                x = static_cast<int>(std::lround(x * 2.54));
                y = static_cast<int>(std::lround(y * 2.54));
            }
            // A value outside the range leaves 300 dpi in force instead of making the DC fail.
            if (x > 0 && y > 0 && x <= kMaxDotsPerInch && y <= kMaxDotsPerInch) {
                page.dpiX = x;
                page.dpiY = y;
            }
        }
    }
    // The caller's resolution goes over the destination's, without asking whether the printer
    // offers it.
    if (choice.dpiX > 0) {
        page.dpiX = choice.dpiX;
        page.dpiY = choice.dpiY;
    }
    int width = size.width, length = size.length;
    int left = size.left, top = size.top, right = size.right, bottom = size.bottom;
    if (choice.landscape) {
        // Turned a quarter counter-clockwise, as a Windows driver turns a landscape page.
        std::swap(width, length);
        // The four margins move round in a ring, so the first one overwritten has to be kept for
        // the last step. Margins of left 100, top 200, right 300 and bottom 400 become left 400,
        // top 100, right 200 and bottom 300.
        const int oldLeft = left;
        left = bottom;
        bottom = right;
        right = top;
        top = oldLeft;
    }
    page.physicalWidth = toPixels(width, page.dpiX);
    page.physicalHeight = toPixels(length, page.dpiY);
    page.offsetX = toPixels(left, page.dpiX);
    page.offsetY = toPixels(top, page.dpiY);
    // The printable size is what remains after the rounded margins, so offset, raster and far
    // margin add up exactly to the physical page. A4 at 300 dpi with margins of 635 (75 pixels)
    // gives 2480 - 75 - 75 = 2330 by 3508 - 75 - 75 = 3358. Margins larger than the page still
    // leave a raster of one pixel a side.
    page.width = std::max(1, page.physicalWidth - page.offsetX - toPixels(right, page.dpiX));
    page.height = std::max(1, page.physicalHeight - page.offsetY - toPixels(bottom, page.dpiY));
    return page;
}

// Makes the DC and its Printer, but no raster and no document. The server is asked for the
// geometry once, here; later changes to its defaults do not reach an existing DC.
HDC createPrinterDc(const char* driver, const char* device, const PageChoice& choice)
{
    if (driver != nullptr && strcasecmp(driver, "DISPLAY") == 0) {
        printLog("ERROR: CreateDC: only printer device contexts are offered, not \"DISPLAY\"\n");
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Tested before any connection is made, so this printer works without a print server. The name
    // has to match exactly, including its case.
    if (device != nullptr && strcmp(device, KEL_PDF_PRINTER) == 0) {
        auto printer = std::make_unique<Printer>();
        printer->destination = device;
        printer->fileOnly = true;
        printer->page = pageOf(nullptr, nullptr, choice);
        auto* dc = new DeviceContext(DcKind::Printer);
        dc->dotsPerInch = printer->page.dpiY;
        // The DC owns the Printer from here on, and destroyPrinter deletes it.
        dc->printer = printer.release();
        return reinterpret_cast<HDC>(dc);
    }
    Http http = connectPrintServer();
    if (http == nullptr) {
        printLog("ERROR: CreateDC: the print server at %s cannot be reached\n", cupsServer());
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    // A null device asks libcups for the default destination.
    std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(http.get(), device, nullptr));
    if (dest == nullptr) {
        if (device != nullptr)
            printLog("ERROR: CreateDC: there is no printer \"%s\" on the print server at %s\n", device, cupsServer());
        else
            printLog("ERROR: CreateDC: the print server at %s has no default printer\n", cupsServer());
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    auto printer = std::make_unique<Printer>();
    // Copied, since dest is freed on return. For a null device this is also where the default
    // printer's real name is fixed, so a later change of default does not redirect the DC's jobs.
    printer->destination = dest->name;
    printer->page = pageOf(http.get(), dest.get(), choice);
    auto* dc = new DeviceContext(DcKind::Printer);
    dc->dotsPerInch = printer->page.dpiY;
    dc->printer = printer.release();
    return reinterpret_cast<HDC>(dc);
}

std::string narrow(const WCHAR* text)
{
    if (text == nullptr)
        return {};
    return utf16ToUtf8(std::u16string(text));
}

} // namespace

void printLog(const char* format, ...)
{
    // A longer message is cut to 1023 characters; vsnprintf terminates it in any case.
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    OutputDebugStringA("kelwin: ");
    OutputDebugStringA(text);
}

Http connectPrintServer()
{
    // Server, port and encryption come from the libcups settings of the user and the system. The
    // connection is a blocking one, and the attempt to open it ends after 3000 milliseconds.
    return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMilliseconds,
                             nullptr));
}

size_t pageLimitBytes()
{
    return kPageLimitBytes;
}

// Checks both limits, since either can be broken alone: 16384 x 16384 keeps to the side limit but
// needs 1 GiB, and 20000 x 100 is small but too wide. A page exactly at a limit fits.
bool pageFits(const PageGeometry& page)
{
    return page.width <= kMaxPageSide && page.height <= kMaxPageSide &&
           static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4 <= kPageLimitBytes;
}

// Null both for a handle that is no device context and for a DC without a printer; the callers
// treat the two alike, as an invalid handle.
Printer* printerOf(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    return dc != nullptr ? dc->printer : nullptr;
}

// False means that the DC has no printer, and value is then left as it was. An index not listed
// here yields 0 with a true result.
bool printerDeviceCaps(const DeviceContext* dc, int index, int* value)
{
    if (dc->printer == nullptr)
        return false;
    const PageGeometry& page = dc->printer->page;
    switch (index) {
    case TECHNOLOGY: *value = DT_RASPRINTER; break;
    // The printable width in millimetres, not that of the paper: 2330 pixels at 300 dpi give
    // 197.27, reported as 197.
    case HORZSIZE: *value = static_cast<int>(std::lround(page.width * 25.4 / page.dpiX)); break;
    case VERTSIZE: *value = static_cast<int>(std::lround(page.height * 25.4 / page.dpiY)); break;
    case HORZRES: *value = page.width; break;
    case VERTRES: *value = page.height; break;
    case BITSPIXEL: *value = 32; break;
    case PLANES: *value = 1; break;
    case LOGPIXELSX: *value = page.dpiX; break;
    case LOGPIXELSY: *value = page.dpiY; break;
    case PHYSICALWIDTH: *value = page.physicalWidth; break;
    case PHYSICALHEIGHT: *value = page.physicalHeight; break;
    case PHYSICALOFFSETX: *value = page.offsetX; break;
    case PHYSICALOFFSETY: *value = page.offsetY; break;
    default: *value = 0; break;
    }
    return true;
}

// Takes back what createPrinterDc handed over. A document still open is abandoned first, so
// deleting a DC in the middle of printing leaves neither a file nor a job. The pointer is cleared,
// so a second call does nothing.
void destroyPrinter(DeviceContext* dc)
{
    if (dc->printer == nullptr)
        return;
    abandonDocument(dc->printer);
    delete dc->printer;
    dc->printer = nullptr;
}

} // namespace kelwin

using namespace kelwin;

HDC CreateDCA(const CHAR* driver, const CHAR* device, const CHAR*, const DEVMODEA* mode)
{
    PageChoice choice;
    if (!readChoice(mode, &choice)) {
        printLog("ERROR: CreateDC: the DEVMODE asks for a paper, orientation or resolution not offered\n");
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createPrinterDc(driver, device, choice);
}

HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR*, const DEVMODEW* mode)
{
    PageChoice choice;
    if (!readChoice(mode, &choice)) {
        printLog("ERROR: CreateDC: the DEVMODE asks for a paper, orientation or resolution not offered\n");
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string driverName = narrow(driver), deviceName = narrow(device);
    // A null name must stay null: narrow turns it into an empty string, which would be looked up
    // as a printer name instead of meaning the default printer.
    return createPrinterDc(driver != nullptr ? driverName.c_str() : nullptr,
                           device != nullptr ? deviceName.c_str() : nullptr, choice);
}

size_t KelPrinterPageLimit()
{
    return pageLimitBytes();
}

// Meant to be called twice: first with no buffer or a small one, which fails with
// ERROR_INSUFFICIENT_BUFFER but sets needed, then with a buffer of that size. The destinations are
// fetched anew each time, so the size may have grown in between and the second call can fail in
// the same way.
BOOL EnumPrintersA(DWORD flags, CHAR* name, DWORD level, BYTE* printers, DWORD size, DWORD* needed, DWORD* returned)
{
    if (needed == nullptr || returned == nullptr || (name != nullptr && name[0] != '\0')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *needed = 0;
    *returned = 0;
    if (level != 1 && level != 4) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if ((flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_DEFAULT)) == 0)
        return TRUE;
    Http http = connectPrintServer();
    if (http == nullptr) {
        printLog("ERROR: EnumPrinters: the print server at %s cannot be reached\n", cupsServer());
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return FALSE;
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    // Destinations, not their lpoptions instances; the default first.
    std::vector<const cups_dest_t*> chosen;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t* dest = &dests[i];
        if (dest->instance != nullptr)
            continue;
        // PRINTER_ENUM_DEFAULT narrows the list to the default printer when it is given alone;
        // together with LOCAL or CONNECTIONS the whole list is returned.
        if ((flags & PRINTER_ENUM_DEFAULT) != 0 && (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS)) == 0 &&
            !dest->is_default)
            continue;
        if (dest->is_default)
            chosen.insert(chosen.begin(), dest);
        else
            chosen.push_back(dest);
    }
    // Adds up the exact size: one record for each printer, then the names with their terminators.
    // Level 1 stores the name three times, as description, name and comment, so "laser" takes 18
    // bytes there and 6 at level 4. This has to agree with the calls of place below.
    const size_t record = level == 1 ? sizeof(PRINTER_INFO_1A) : sizeof(PRINTER_INFO_4A);
    size_t total = record * chosen.size();
    for (const cups_dest_t* dest : chosen) {
        const size_t length = strlen(dest->name) + 1;
        total += level == 1 ? 3 * length : length;
    }
    // needed is a DWORD, so a larger total would be cut off and the caller would allocate too
    // little.
    if (total > 0xFFFFFFFFu) {
        cupsFreeDests(count, dests);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *needed = static_cast<DWORD>(total);
    if (printers == nullptr || size < total) {
        cupsFreeDests(count, dests);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The records first, their strings after them in the same buffer, as Windows lays them out.
    CHAR* strings = reinterpret_cast<CHAR*>(printers + record * chosen.size());
    // Copies a string to the next free place and returns its address in the caller's buffer. The
    // records therefore do not point into dests, which is freed before the return.
    auto place = [&strings](const char* text) {
        CHAR* at = strings;
        const size_t length = strlen(text) + 1;
        memcpy(at, text, length);
        strings += length;
        return at;
    };
    for (size_t i = 0; i < chosen.size(); ++i) {
        const cups_dest_t* dest = chosen[i];
        if (level == 1) {
            PRINTER_INFO_1A info{};
            info.Flags = PRINTER_ENUM_ICON8;
            info.pDescription = place(dest->name);
            info.pName = place(dest->name);
            info.pComment = place(dest->name);
            // Built in a local and copied bytewise, because the caller's BYTE buffer need not be
            // aligned for the structure.
            memcpy(printers + i * record, &info, sizeof info);
        } else {
            PRINTER_INFO_4A info{};
            info.pPrinterName = place(dest->name);
            info.pServerName = nullptr;
            info.Attributes = PRINTER_ATTRIBUTE_LOCAL | (dest->is_default ? PRINTER_ATTRIBUTE_DEFAULT : 0);
            memcpy(printers + i * record, &info, sizeof info);
        }
    }
    *returned = static_cast<DWORD>(chosen.size());
    // chosen points into dests, so the list can be freed only after the last record has been
    // filled.
    cupsFreeDests(count, dests);
    return TRUE;
}
