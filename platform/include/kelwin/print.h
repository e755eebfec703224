// Printers: device contexts for a print server's destinations, documents of pages, and the
// list of printers.
//
// A printer DC is a page raster at the printer's resolution: the module's OpenGL context and
// the GDI calls on the same DC draw into it. EndPage adds the page to the document as an image
// of the page's physical size; EndDoc hands the document (PDF) to the print server, or writes it
// to the file that DOCINFO's lpszOutput names. Calls answer as on Windows: SP_ERROR or 0 on
// failure, each failure with one log record on the debugger output.
//
//     HDC dc = CreateDCA(nullptr, "Office", nullptr, nullptr);   // null: the default printer
//     DOCINFOA doc = {sizeof doc, "Chart", nullptr};               // lpszOutput: a PDF file
//     StartDocA(dc, &doc);
//     StartPage(dc);  ... draw: beginPrinting(dc, &printable) ... endPrinting() ...  EndPage(dc);
//     EndDoc(dc);
//     DeleteDC(dc);
/// @file
/// Printer device contexts for a print server's destinations and documents of pages.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

#define SP_ERROR (-1)

// DEVMODE's fields that a printer DC honours (dmFields).
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PRINTQUALITY 0x00000400L
#define DM_YRESOLUTION 0x00002000L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9

// The printer half of Win32's DEVMODE, with its layout (the display fields after dmLogPixels
// are kept for their place only).
struct DEVMODEA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    int16_t dmOrientation;
    int16_t dmPaperSize;
    int16_t dmPaperLength;
    int16_t dmPaperWidth;
    int16_t dmScale;
    int16_t dmCopies;
    int16_t dmDefaultSource;
    int16_t dmPrintQuality; // dots per inch when positive
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
    int16_t dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA is 156 bytes");

struct DEVMODEW {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    int16_t dmOrientation;
    int16_t dmPaperSize;
    int16_t dmPaperLength;
    int16_t dmPaperWidth;
    int16_t dmScale;
    int16_t dmCopies;
    int16_t dmDefaultSource;
    int16_t dmPrintQuality;
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
    int16_t dmCollate;
    WCHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW is 220 bytes");

struct DOCINFOA {
    int cbSize;
    const CHAR* lpszDocName;
    const CHAR* lpszOutput; // a file to print to instead of the printer
    const CHAR* lpszDatatype;
    DWORD fwType;
};

struct DOCINFOW {
    int cbSize;
    const WCHAR* lpszDocName;
    const WCHAR* lpszOutput;
    const WCHAR* lpszDatatype;
    DWORD fwType;
};

// EnumPrintersA
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_ICON8 0x00800000
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define ERROR_INVALID_LEVEL 124L
#define ERROR_INVALID_PRINTER_NAME 1801L
#define ERROR_PRINTER_NOT_FOUND 3012L
#define RPC_S_SERVER_UNAVAILABLE 1722L

struct PRINTER_INFO_1A {
    DWORD Flags;
    CHAR* pDescription;
    CHAR* pName;
    CHAR* pComment;
};

struct PRINTER_INFO_4A {
    CHAR* pPrinterName;
    CHAR* pServerName; // null: a local printer
    DWORD Attributes;
};

// A printer of the layer's own that needs no print server, as Windows has one that prints to
// PDF: its pages are A4 at 300 dpi unless the DEVMODE says otherwise, and every document must
// name its output file.
#define KEL_PDF_PRINTER "Print to PDF file"

extern "C" {

// A DC for the printer named by device (a print server destination; null: the default one).
// driver is ignored but for "DISPLAY", which is not offered. mode may choose the paper (A4 or
// Letter), the orientation and the resolution.
KELWIN_API HDC CreateDCA(const CHAR* driver, const CHAR* device, const CHAR* port, const DEVMODEA* mode);
KELWIN_API HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR* port, const DEVMODEW* mode);

// A document's identifier (above 0), or SP_ERROR.
KELWIN_API int StartDocA(HDC dc, const DOCINFOA* info);
KELWIN_API int StartDocW(HDC dc, const DOCINFOW* info);
// Above 0, or SP_ERROR.
KELWIN_API int StartPage(HDC dc);
KELWIN_API int EndPage(HDC dc);
KELWIN_API int EndDoc(HDC dc);
KELWIN_API int AbortDoc(HDC dc);

// Levels 1 and 4; the default printer has PRINTER_ATTRIBUTE_DEFAULT (level 4) and comes first.
KELWIN_API BOOL EnumPrintersA(DWORD flags, CHAR* name, DWORD level, BYTE* printers, DWORD size, DWORD* needed,
                              DWORD* returned);

/// The largest page raster a printer DC takes: a page above it (or above 16384 pixels a side) is
/// refused by StartDoc before anything is allocated.
/// @return the limit in bytes
KELWIN_API size_t KelPrinterPageLimit();

} // extern "C"
