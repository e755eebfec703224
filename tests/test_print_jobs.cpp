// Print jobs on a real print server: printer DCs for cupsd's queues, documents of pages that
// reach the queue's file as PDF, documents printed to a file, and the failures a host meets.
// What was printed is read back with pdftoppm and compared with a frame drawn on a window.
#include "FrameFixture.h"
#include "ImageFiles.h"
#include "PdfRaster.h"
#include "PixelProbes.h"
#include "PrintServer.h"
#include "StderrCapture.h"
#include "TempFolder.h"
#include "demo_scene.h"

#include "kelwin/print.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <filesystem>

namespace {

// Each test starts a print server of its own through START_SERVER, or uses the built-in PDF
// printer, which needs none. A job runs through CreateDC, StartDoc, StartPage, drawing, EndPage
// and EndDoc, in that order. For fidelity checks the same drawing function is also run on a bare
// raster DC, and mismatch compares the two dot by dot. The remaining helpers count files,
// descriptors and inked rows, so that leaks and text sizes can be checked as plain numbers.
constexpr int kChartWidth = 640, kChartHeight = 400;

// The queues of every test: a default A4 queue at 150 dpi, a Letter one at 200 dpi, an A4 one
// whose PPD names no resolution, and one that takes no jobs.
std::vector<PrintQueue> queues()
{
    // A queue's 0 dpi stands for a PPD without a resolution, which the DC test expects to come out
    // as 300. The enumeration test relies on there being exactly four queues with "kelfile" as the
    // default, so adding one here means changing that test too.
    return {{"kelfile", true, true, "A4", 150},
            {"kelletter", false, true, "Letter", 200},
            {"kelplain", false, true, "A4", 0},
            {"closed", false, false}};
}

// How far a printed page's region at (left, top) is from a frame's pixels: the share of pixels
// whose red, green or blue differ by more than `tolerance`.
double mismatch(const RgbPicture& page, int left, int top, const DcPixels& frame, int tolerance, int* worst)
{
    // The frame sets the size of the compared region, so the page must reach at least left + width
    // and top + height, and the frame must hold at least one pixel for the final division.
    size_t off = 0;
    *worst = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const uint8_t* p = page.at(left + x, top + y);
            const Rgb want = frame.at(x, y);
            // The largest of the three channel differences stands for the pixel, so a pixel counts
            // once however many channels are off. Wanted (255, 0, 0) against printed (250, 12, 0)
            // gives 12, which is over a tolerance of 8 but not over 12.
            const int d = std::max({std::abs(p[0] - want.r), std::abs(p[1] - want.g), std::abs(p[2] - want.b)});
            *worst = std::max(*worst, d);
            off += d > tolerance ? 1 : 0;
        }
    }
    return static_cast<double>(off) / (static_cast<double>(frame.width()) * frame.height());
}

// The demo chart at the top-left corner of a page, on white paper.
void drawChartPage(IRenderer3* renderer, HDC dc, const RECT& printable)
{
    // On a real job this must run between StartPage and EndPage. directPage calls it with no
    // document at all, so the function may not depend on one.
    renderer->beginPrinting(dc, &printable, 0);
    // Source and target rectangles are equal, so one drawing unit is one dot and the chart keeps
    // its 640 by 400 dots whatever the resolution.
    renderer->setViewport(0, 0, printable.right, printable.bottom, 0, 0, printable.right, printable.bottom);
    renderer->setFillColor(255, 255, 255, 255);
    // The paper is painted over the whole printable area, not just under the chart, because the
    // comparison covers every dot of it.
    renderer->rectangle(0, 0, static_cast<float>(printable.right), static_cast<float>(printable.bottom), true, 0.0f);
    drawDemoScene(renderer, kChartWidth, kChartHeight);
    renderer->endPrinting();
}

// The same page drawn straight into a page raster of the printer's size and resolution, with no
// document, server or PDF between: what the printed page must show.
DcPixels directPage(IRenderer3* renderer, int width, int height, int dpi)
{
    HDC page = KelCreatePrinterDC(width, height, dpi);
    drawChartPage(renderer, page, RECT{0, 0, width, height});
    // The raster is read before its DC is deleted, and callers use the returned pixels after the
    // DC is gone.
    DcPixels pixels(page, width, height);
    DeleteDC(page);
    return pixels;
}

int openDescriptors()
{
    // The count also takes in the "." and ".." entries and the descriptor opendir itself holds, so
    // it means something only as a difference between two calls. If the folder cannot be opened
    // the result is 0.
    int n = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (folder != nullptr && readdir(folder) != nullptr)
        ++n;
    if (folder != nullptr)
        closedir(folder);
    return n;
}

// Files in the folder but the demo's own logo.
size_t filesIn(const std::filesystem::path& folder)
{
    size_t n = 0;
    // Subfolders are searched too, but only regular files count. rfind with position 0 is a prefix
    // test: "kelhost-logo.png" is left out, while "my-kelhost-logo.png" would be counted.
    for (auto it = std::filesystem::recursive_directory_iterator(folder); it != std::filesystem::end(it); ++it)
        n += it->is_regular_file() && it->path().filename().string().rfind("kelhost-logo", 0) != 0 ? 1 : 0;
    return n;
}

// This is a macro because GTEST_SKIP returns from the function it stands in, which has to be the
// test itself, and because the server must live in the test's scope until its end. The semicolon
// after the use closes the skip statement.
#define START_SERVER(server)                                           \
    PrintServer server(queues());                                      \
    if (!server.running())                                             \
    GTEST_SKIP() << "no print server of the test's own: " << server.error()

} // namespace

TEST(PrintJobs, PrinterDcAnswersForTheDestinationsMediaAndResolution)
{
    START_SERVER(server);
    // The one offset is checked for both axes. Width and height are the printable area, the
    // physical size less the offset on both sides: for A4 at 150 dpi a quarter inch is 37.5 dots,
    // rounded to 38, and 1240 - 2 * 38 = 1164.
    struct Case {
        const char* printer;
        const DEVMODEA* mode;
        int dpiX, dpiY, physicalWidth, physicalHeight, offset, width, height;
    };
    DEVMODEA letter600{};
    letter600.dmSize = sizeof letter600;
    // dmFields names the members that are to count. Here paper and resolution override the queue's
    // own A4 and 150 dpi, giving 8.5 * 600 = 5100 by 11 * 600 = 6600 dots.
    letter600.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY;
    letter600.dmPaperSize = DMPAPER_LETTER;
    letter600.dmPrintQuality = 600;
    DEVMODEA landscape{};
    landscape.dmSize = sizeof landscape;
    // Only the orientation is given, so paper and resolution stay the queue's, and the expected
    // width and height are those of the portrait case swapped.
    landscape.dmFields = DM_ORIENTATION;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    // A4 is 210 x 297 mm, Letter 8.5 x 11 in; the PPDs' margins are a quarter inch.
    const Case cases[] = {
        {nullptr, nullptr, 150, 150, 1240, 1754, 38, 1164, 1678},
        {"kelfile", nullptr, 150, 150, 1240, 1754, 38, 1164, 1678},
        {"kelletter", nullptr, 200, 200, 1700, 2200, 50, 1600, 2100},
        {"kelfile", &letter600, 600, 600, 5100, 6600, 150, 4800, 6300},
        {"kelfile", &landscape, 150, 150, 1754, 1240, 38, 1678, 1164},
        // Where the destination names no resolution, and the layer's own PDF printer: 300 dpi.
        // (the PPD's A4 is 595 points wide: 209.9 mm, 2479 dots)
        {"kelplain", nullptr, 300, 300, 2479, 3508, 75, 2329, 3358},
        {KEL_PDF_PRINTER, nullptr, 300, 300, 2480, 3508, 0, 2480, 3508},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer != nullptr ? c.printer : "(default)");
        // A null printer name asks for the default queue, which is why the first two cases expect
        // the same numbers.
        HDC dc = CreateDCA("WINSPOOL", c.printer, nullptr, c.mode);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(c.dpiX, GetDeviceCaps(dc, LOGPIXELSX));
        EXPECT_EQ(c.dpiY, GetDeviceCaps(dc, LOGPIXELSY));
        EXPECT_EQ(c.physicalWidth, GetDeviceCaps(dc, PHYSICALWIDTH));
        EXPECT_EQ(c.physicalHeight, GetDeviceCaps(dc, PHYSICALHEIGHT));
        EXPECT_EQ(c.offset, GetDeviceCaps(dc, PHYSICALOFFSETX));
        EXPECT_EQ(c.offset, GetDeviceCaps(dc, PHYSICALOFFSETY));
        EXPECT_EQ(c.width, GetDeviceCaps(dc, HORZRES));
        EXPECT_EQ(c.height, GetDeviceCaps(dc, VERTRES));
        EXPECT_EQ(DT_RASPRINTER, GetDeviceCaps(dc, TECHNOLOGY));
        EXPECT_TRUE(DeleteDC(dc));
    }
    // The wide entry point is checked with a queue that isn't the default: 200 dpi shows that the
    // name was understood, where a fall back to "kelfile" would give 150.
    const WCHAR wide[] = u"kelletter";
    HDC dc = CreateDCW(nullptr, wide, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(200, GetDeviceCaps(dc, LOGPIXELSY));
    DeleteDC(dc);
    // No window is open in this test, so the count of device contexts must come down to zero, not
    // just to an earlier level.
    EXPECT_EQ(0, KelGetLiveCounts().deviceContexts);
}

TEST(PrintJobs, EnumPrintersListsTheQueuesWithTheDefaultFirstAndMarked)
{
    START_SERVER(server);
    DWORD needed = 0, returned = 0;
    // The usual two calls: the first, with no buffer, fails but reports the bytes needed, and the
    // second passes a buffer of that size.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    // The size must exceed four bare structures, since the printer names are stored in the same
    // buffer.
    ASSERT_GT(needed, 4 * sizeof(PRINTER_INFO_4A));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(4u, returned);
    const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
    EXPECT_STREQ("kelfile", info[0].pPrinterName);
    EXPECT_NE(0u, info[0].Attributes & PRINTER_ATTRIBUTE_DEFAULT);
    std::vector<std::string> others;
    for (int i = 1; i < 4; ++i) {
        others.push_back(info[i].pPrinterName);
        EXPECT_EQ(0u, info[i].Attributes & PRINTER_ATTRIBUTE_DEFAULT);
        // The strings live in the caller's buffer.
        EXPECT_GE(reinterpret_cast<const BYTE*>(info[i].pPrinterName), buffer.data());
        EXPECT_LT(reinterpret_cast<const BYTE*>(info[i].pPrinterName), buffer.data() + needed);
    }
    // Only the default's place at the front is promised, so the other names are sorted before they
    // are compared.
    std::sort(others.begin(), others.end());
    EXPECT_EQ((std::vector<std::string>{"closed", "kelletter", "kelplain"}), others);

    // The buffer is large enough this time, so the failure can only come from the level asked for.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 3, buffer.data(), needed, &needed, &returned));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_LEVEL), GetLastError());
}

TEST(PrintJobs, TheDemoChartReachesTheQueueAsAPdfPageOfThePrintersSizeAndResolution)
{
    START_SERVER(server);
    TempFolder temp;
    FrameFixture w(64, 64);
    ASSERT_TRUE(w.ready());

    HDC dc = CreateDCA(nullptr, "kelfile", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // The rectangle starts at 0, 0 because the DC's origin is the corner of the printable area.
    // The 38 dots of margin appear only when the whole sheet is looked at.
    const RECT printable = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    // The reference uses the queue's own 150 dpi and the printable size, so both rasters have 1164
    // by 1678 dots and can be compared without scaling.
    const DcPixels direct = directPage(w.renderer(), printable.right, printable.bottom, 150);
    DOCINFOA doc = {sizeof doc, "Demo chart", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    drawChartPage(w.renderer(), dc, printable);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    // EndDoc returns once the job is handed over, and the queue writes its file later, so the
    // output must be waited for before it is read.
    ASSERT_TRUE(server.waitForOutput("kelfile", 10000)) << "the job did not complete within ten seconds";
    // Rasterising at the printer's resolution makes one pixel of the picture one dot of the sheet,
    // which the fixed positions below depend on.
    const std::vector<RgbPicture> pages = rasterisePdf(server.output("kelfile"), 150);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ(1240, pages[0].width);
    EXPECT_EQ(1754, pages[0].height);
    // The page holds one image, the raster dot for dot, exactly as it was drawn.
    const std::vector<RgbPicture> images = embeddedImages(server.output("kelfile"));
    ASSERT_EQ(1u, images.size());
    ASSERT_EQ(printable.right, images[0].width);
    ASSERT_EQ(printable.bottom, images[0].height);
    int worst = 0;
    EXPECT_EQ(0.0, mismatch(images[0], 0, 0, direct, 0, &worst)) << "worst difference " << worst;
    // Rasterised, it stands at the printable area's offset. pdftoppm resamples the image by a
    // fraction of a dot (about 1% of the pixels, at edges, move by more than 8 levels of 255).
    EXPECT_LE(mismatch(pages[0], 38, 38, direct, 8, &worst), 0.015);
    // Outside the printable area the paper stays white.
    EXPECT_EQ(255, pages[0].at(10, 10)[0]);
    // The printable area ends at 38 + 1164 = 1202 across and 38 + 1678 = 1716 down, so this point
    // lies in the right and bottom margins.
    EXPECT_EQ(255, pages[0].at(1230, 1740)[2]);
    EXPECT_EQ(0u, filesIn(temp.path())) << "no temporary file is left";
}

TEST(PrintJobs, ThreePagesPrintedToAFileBecomeOnePdfAndNoPartOfItIsLeftBeside)
{
    START_SERVER(server);
    TempFolder temp;
    FrameFixture w(64, 64);
    ASSERT_TRUE(w.ready());
    const std::filesystem::path out = temp.path() / "pages.pdf";
    HDC dc = CreateDCA(nullptr, "kelletter", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::string output = out.string();
    DOCINFOA doc = {sizeof doc, "Three pages", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    // Each page a square of its own colour; the second one drawn by GDI on the same DC.
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
    for (int page = 0; page < 3; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        // The square moves 100 dots to the right on each page, spanning 100 to 300, 200 to 400 and
        // 300 to 500, so pages in the wrong order would fail by position as well as by colour.
        const RECT square = {100 + 100 * page, 100, 300 + 100 * page, 300};
        if (page == 1) {
            // Brushes are stock only here; a memory bitmap of the colour, blitted.
            HDC memory = CreateCompatibleDC(dc);
            BITMAPINFO info = {};
            // The negative height makes the bitmap top-down, with 32 bits a pixel and so no
            // padding between rows. That lets the fill below treat it as one run of 200 * 200
            // values.
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -200, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            // A DIB pixel reads as alpha, red, green, blue from the high byte down: A0 is 160 in
            // green, the same colour as RGB(0, 160, 0), whose COLORREF has red in the low byte.
            std::fill_n(static_cast<uint32_t*>(bits), 200 * 200, 0xFF00A000u);
            HGDIOBJ old = SelectObject(memory, bitmap);
            // Nothing paints the paper on this page, yet the check beside the square expects
            // white, so a page drawn by GDI alone must start out white.
            BitBlt(dc, square.left, square.top, 200, 200, memory, 0, 0, SRCCOPY);
            // The old bitmap goes back first, because GDI does not delete a bitmap that is still
            // selected into a DC.
            SelectObject(memory, old);
            DeleteObject(bitmap);
            DeleteDC(memory);
        } else {
            const RECT printable = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
            w.renderer()->beginPrinting(dc, &printable, 0);
            w.renderer()->setViewport(0, 0, printable.right, printable.bottom, 0, 0, printable.right,
                                      printable.bottom);
            // The context's first clear leaves the page transparent black; the host paints its paper.
            w.renderer()->setFillColor(255, 255, 255, 255);
            w.renderer()->rectangle(0, 0, printable.right, printable.bottom, true, 0.0f);
            w.renderer()->setFillColor(GetRValue(colours[page]), GetGValue(colours[page]), GetBValue(colours[page]),
                                       255);
            w.renderer()->rectangle(square.left, square.top, square.right, square.bottom, true, 0.0f);
            w.renderer()->endPrinting();
        }
        ASSERT_GT(EndPage(dc), 0);
        EXPECT_FALSE(std::filesystem::exists(out)) << "the file appears only when the document is whole";
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(1u, filesIn(temp.path())) << "only the document itself";

    const std::vector<RgbPicture> pages = rasterisePdf(out, 200);
    ASSERT_EQ(3u, pages.size());
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(1700, pages[page].width);
        ASSERT_EQ(2200, pages[page].height);
        // Inside the square (at the printable area's offset of 50 dots) and just outside it.
        const uint8_t* inside = pages[page].at(50 + 150 + 100 * page, 50 + 200);
        // The probe is the middle of the square: on the last page x is 50 + 150 + 200 = 400 on the
        // sheet, or 350 in the printable area, halfway between 300 and 500.
        EXPECT_EQ(GetRValue(colours[page]), inside[0]);
        EXPECT_EQ(GetGValue(colours[page]), inside[1]);
        EXPECT_EQ(GetBValue(colours[page]), inside[2]);
        // One dot left of the square's edge: on the second page 50 + 99 + 100 = 249, where the
        // square begins at 250. A shift of a single dot to the left would show here.
        const uint8_t* outside = pages[page].at(50 + 99 + 100 * page, 50 + 200);
        // The bitwise and is 255 only when all three channels are 255.
        EXPECT_EQ(255, outside[0] & outside[1] & outside[2]);
    }
    EXPECT_EQ(0u, server.spooledFiles()) << "a file document makes no job";
}

// Each block provokes one failure and counts the error records written while stderr is captured.
// The checks for leftover files, jobs and DCs stand at the end, so they cover all the blocks
// together.
TEST(PrintJobs, FailuresAnswerSpErrorWithOneRecordAndLeaveNoFileOrJob)
{
    START_SERVER(server);
    TempFolder temp;
    DOCINFOA doc = {sizeof doc, "Failing", nullptr, nullptr, 0};
    auto records = [](const std::string& log) { return occurrences(log, "kelwin: ERROR"); };

    {
        SCOPED_TRACE("unknown printer");
        StderrCapture log;
        EXPECT_EQ(nullptr, CreateDCA(nullptr, "nosuch", nullptr, nullptr));
        const std::string text = log.finish();
        EXPECT_EQ(1u, records(text)) << text;
        EXPECT_NE(std::string::npos, text.find("no printer \"nosuch\"")) << text;
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME), GetLastError());
    }
    {
        SCOPED_TRACE("job refused");
        HDC dc = CreateDCA(nullptr, "closed", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        // A queue that takes no jobs still gives a DC, a document and a page. The refusal arrives
        // only at EndDoc, when the job is submitted, so the capture starts just before it.
        ASSERT_GT(StartDocA(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        StderrCapture log;
        EXPECT_EQ(SP_ERROR, EndDoc(dc));
        const std::string text = log.finish();
        EXPECT_EQ(1u, records(text)) << text;
        EXPECT_NE(std::string::npos, text.find("refused")) << text;
        DeleteDC(dc);
    }
    {
        SCOPED_TRACE("output file not writable");
        HDC dc = CreateDCA(nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        // Two ways for a path to be unusable: its folder does not exist, or the path is itself a
        // folder. Both must be noticed at StartDoc, before any page is drawn, with the path named
        // in the record.
        for (const std::filesystem::path& bad : {temp.path() / "no-folder" / "x.pdf", temp.path()}) {
            const std::string output = bad.string();
            DOCINFOA toFile = {sizeof toFile, "Failing", output.c_str(), nullptr, 0};
            StderrCapture log;
            EXPECT_EQ(SP_ERROR, StartDocA(dc, &toFile));
            const std::string text = log.finish();
            EXPECT_EQ(1u, records(text)) << text;
            EXPECT_NE(std::string::npos, text.find(output)) << text;
        }
        EXPECT_EQ(SP_ERROR, StartPage(dc)) << "no document was started";
        DeleteDC(dc);
    }
    {
        SCOPED_TRACE("page too large for memory");
        DEVMODEA fine{};
        fine.dmSize = sizeof fine;
        fine.dmFields = DM_PRINTQUALITY;
        // At 2400 dpi the printable part of an A4 page is near 18,600 by 26,900 dots, about 500
        // million. Creating the DC still succeeds, and it is StartDoc that turns the page down.
        fine.dmPrintQuality = 2400;
        HDC dc = CreateDCA(nullptr, nullptr, nullptr, &fine);
        ASSERT_NE(dc, nullptr);
        StderrCapture log;
        EXPECT_EQ(SP_ERROR, StartDocA(dc, &doc));
        const std::string text = log.finish();
        EXPECT_EQ(1u, records(text)) << text;
        EXPECT_NE(std::string::npos, text.find(std::to_string(KelPrinterPageLimit()))) << "the limit is stated";
        DeleteDC(dc);
    }
    {
        SCOPED_TRACE("abort mid-page");
        const std::string output = (temp.path() / "aborted.pdf").string();
        DOCINFOA toFile = {sizeof toFile, "Aborted", output.c_str(), nullptr, 0};
        HDC dc = CreateDCA(nullptr, nullptr, nullptr, nullptr);
        ASSERT_GT(StartDocA(dc, &toFile), 0);
        ASSERT_GT(StartPage(dc), 0);
        // After the abort the document is gone, so EndPage and EndDoc must both fail. The DC
        // itself stays usable, as the next StartDoc on it shows.
        EXPECT_GT(AbortDoc(dc), 0);
        EXPECT_EQ(SP_ERROR, EndPage(dc));
        EXPECT_EQ(SP_ERROR, EndDoc(dc));
        // The second abort is of a document bound for the queue rather than a file, which must
        // leave no job behind.
        ASSERT_GT(StartDocA(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        EXPECT_GT(AbortDoc(dc), 0);
        DeleteDC(dc);
    }
    {
        SCOPED_TRACE("server stopped mid-document");
        HDC dc = CreateDCA(nullptr, nullptr, nullptr, nullptr);
        ASSERT_GT(StartDocA(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        // The server goes away after the page is begun, so the document can only fail when EndDoc
        // tries to deliver it.
        server.stop();
        StderrCapture log;
        EXPECT_EQ(SP_ERROR, EndDoc(dc));
        const std::string text = log.finish();
        EXPECT_EQ(1u, records(text)) << text;
        EXPECT_NE(std::string::npos, text.find("cannot be reached")) << text;
        DeleteDC(dc);
        StderrCapture again;
        // Even asking for the default printer fails now, since its name and media come from the
        // server.
        EXPECT_EQ(nullptr, CreateDCA(nullptr, nullptr, nullptr, nullptr));
        EXPECT_NE(std::string::npos, again.finish().find("cannot be reached"));
        // The server is started again so that the closing checks on jobs and output are made with
        // it running.
        ASSERT_TRUE(server.start()) << server.error();
    }
    EXPECT_EQ(0u, filesIn(temp.path())) << "no file is left behind";
    EXPECT_FALSE(std::filesystem::exists(server.output("kelfile")));
    EXPECT_FALSE(std::filesystem::exists(server.output("closed")));
    EXPECT_EQ(0u, server.spooledFiles()) << "no job holds a document";
    EXPECT_EQ(0, KelGetLiveCounts().deviceContexts);
}

TEST(PrintJobs, AHundredDocumentsLeaveNoDescriptorDcOrTemporaryFileBehind)
{
    START_SERVER(server);
    TempFolder temp;
    FrameFixture w(64, 64);
    ASSERT_TRUE(w.ready());
    // Small pages: 12 dots an inch.
    DEVMODEA coarse{};
    coarse.dmSize = sizeof coarse;
    coarse.dmFields = DM_PRINTQUALITY;
    // At 12 dpi a quarter-inch margin is 3 dots and A4 leaves about 93 by 134 printable, enough
    // for the rectangle from 5 to 50 while a hundred pages stay quick.
    coarse.dmPrintQuality = 12;
    const std::string output = (temp.path() / "each.pdf").string();
    // The index walks through four combinations: 0 is kelfile to the queue, 1 kelletter to the
    // queue, 2 kelfile to a file and 3 kelletter to a file. A hundred documents give 25 of each.
    auto document = [&](int i) {
        HDC dc = CreateDCA(nullptr, i % 2 == 0 ? "kelfile" : "kelletter", nullptr, &coarse);
        ASSERT_NE(dc, nullptr);
        DOCINFOA doc = {sizeof doc, "One of many", i % 4 < 2 ? nullptr : output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocA(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        const RECT printable = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        w.renderer()->beginPrinting(dc, &printable, 0);
        w.renderer()->setViewport(0, 0, printable.right, printable.bottom, 0, 0, printable.right, printable.bottom);
        w.renderer()->rectangle(5, 5, 50, 50, true, 0.0f);
        w.renderer()->endPrinting();
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        ASSERT_TRUE(DeleteDC(dc));
    };
    // The first document runs before the counts are taken, so whatever is opened once and then
    // kept belongs to the baseline. Only growth over the 99 that follow is a leak.
    document(0);
    const int descriptors = openDescriptors();
    const KelLiveCounts before = KelGetLiveCounts();
    for (int i = 1; i < 100; ++i)
        document(i);
    EXPECT_EQ(descriptors, openDescriptors());
    EXPECT_EQ(before.deviceContexts, KelGetLiveCounts().deviceContexts);
    EXPECT_EQ(before.gdiObjects, KelGetLiveCounts().gdiObjects);
    EXPECT_EQ(before.drawables, KelGetLiveCounts().drawables);
    // Half of the hundred documents went to queues and may still be in progress, hence the longer
    // wait.
    EXPECT_TRUE(server.waitForJobs(20000));
    // All file documents share one name, so each replaces the one before and a single file must
    // remain, with no partial file beside it.
    EXPECT_EQ(1u, filesIn(temp.path())) << "only the last file document";
}

namespace {

// A page of labels in every font kind at 10 points, a picture and a 3D wireframe cube; the
// labels stand a third of an inch apart.
void drawMixedPage(FrameFixture& w, HDC dc, const RECT& printable, const std::string& image)
{
    // Called once on a bare raster and once on the printer's DC, this must draw the same both
    // times, so every size comes from the DC's resolution or from constants.
    IRenderer3* r = w.renderer();
    r->beginPrinting(dc, &printable, 0);
    r->setViewport(0, 0, printable.right, printable.bottom, 0, 0, printable.right, printable.bottom);
    r->setClearColor(255, 255, 255, 255);
    r->clear();
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    const int kinds[] = {0, 1, 2, 4, 6};
    for (int i = 0; i < 5; ++i) {
        LOGFONTA desc = {};
        desc.lfHeight = 100; // tenths of a point
        // The structure was zeroed, and copying at most one byte less than the field holds keeps
        // the name terminated.
        strncpy(desc.lfFaceName, "Liberation Sans", sizeof desc.lfFaceName - 1);
        ASSERT_EQ(0, r->cachePointFont(20 + i, &desc));
        ASSERT_EQ(0, r->activateFont(20 + i, kinds[i]));
        r->setTextColor(0, 0, 0, 255);
        r->text(10.0f, static_cast<float>(dpi / 3 * (i + 1)), "HHHH", -1, true, 0);
    }
    // The picture stands two inches from the left, clear of the first inch that inkRows scans. It
    // extends upwards from the given y and keeps its 40 by 30 dots at either resolution.
    r->drawImage(image.c_str(), dpi * 2, dpi);
    IRenderer3D2* d3 = w.renderer3D();
    d3->begin3D();
    d3->lookAt(3, -4, 5, 0, 0, 0, 0, 0, 1);
    std::vector<Point3F> edges;
    // Each axis a has four parallel edges, one for each pair of signs on the other two axes, so 12
    // edges and 24 points in all. With a = 0, s1 = -1 and s2 = 1 the edge runs from (-1, -1, 1) to
    // (1, -1, 1).
    for (int a = 0; a < 3; ++a)
        for (int s1 = -1; s1 <= 1; s1 += 2)
            for (int s2 = -1; s2 <= 1; s2 += 2) {
                Point3F from{}, to{};
                // The point is indexed as an array from x, which relies on x, y and z being
                // consecutive floats.
                float* f = &from.x;
                float* t = &to.x;
                f[a] = -1, t[a] = 1;
                f[(a + 1) % 3] = t[(a + 1) % 3] = static_cast<float>(s1);
                f[(a + 2) % 3] = t[(a + 2) % 3] = static_cast<float>(s2);
                edges.push_back(from);
                edges.push_back(to);
            }
    d3->setPen(200, 40, 40, 255, 2, 0);
    d3->drawLines3D(edges.data(), static_cast<int>(edges.size()), 1);
    d3->end3D();
    r->endPrinting();
}

// The rows with ink in the band of label i (the third of an inch that hangs from its top).
int inkRows(const RgbPicture& page, int dpi, int label)
{
    // The band starts a twentieth of an inch above the label's y. At 100 dpi label 0 takes rows 28
    // to 60 and label 1 starts at 61, since 100 / 3 is cut to 33, so bands meet without
    // overlapping.
    const int top = dpi / 3 * (label + 1) - dpi / 20, bottom = top + dpi / 3;
    int rows = 0;
    for (int y = std::max(0, top); y < bottom; ++y) {
        bool ink = false;
        // Only the first inch is scanned, and the scan stops at the first dark dot because a row
        // counts once. Testing red alone is enough: the cube's pen has 200 there and so never
        // passes for ink.
        for (int x = 0; x < dpi && !ink; ++x)
            ink = page.at(x, y)[0] < 128;
        rows += ink ? 1 : 0;
    }
    return rows;
}

} // namespace

TEST(PrintJobs, APageOfEveryFontKindAPictureAndA3DSceneIsPrintedAsDrawnWithPointSizesForThePrinter)
{
    TempFolder temp;
    FrameFixture w(64, 64);
    ASSERT_TRUE(w.ready());
    Picture swatch;
    swatch.width = 40;
    swatch.height = 30;
    swatch.pixels.assign(40 * 30, PicturePixel{20, 140, 220, 255});
    const std::string image = (temp.path() / "swatch.png").string();
    ASSERT_TRUE(writePng(image, swatch));
    // Indexed by resolution and then by label, so the two runs can be compared after the loop.
    int rowsAt[2][5] = {};
    const int resolutions[] = {100, 200};
    for (int k = 0; k < 2; ++k) {
        const int dpi = resolutions[k];
        SCOPED_TRACE(dpi);
        DEVMODEA mode = {};
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_PRINTQUALITY;
        mode.dmPrintQuality = static_cast<int16_t>(dpi);
        // The layer's own PDF printer: no print server between.
        HDC dc = CreateDCA(nullptr, KEL_PDF_PRINTER, nullptr, &mode);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dpi, GetDeviceCaps(dc, LOGPIXELSY));
        const RECT printable = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        // The reference raster takes its size from the printer DC, so the two rasters match dot
        // for dot at both resolutions.
        HDC direct = KelCreatePrinterDC(printable.right, printable.bottom, dpi);
        drawMixedPage(w, direct, printable, image);
        const DcPixels expected(direct, printable.right, printable.bottom);
        DeleteDC(direct);

        const std::string output = (temp.path() / ("mixed-" + std::to_string(dpi) + ".pdf")).string();
        DOCINFOA doc = {sizeof doc, "Mixed", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocA(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        drawMixedPage(w, dc, printable, image);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);

        const std::vector<RgbPicture> images = embeddedImages(output);
        // The picture and the cube are part of the page's raster, not objects of their own in the
        // PDF, so exactly one image is expected.
        ASSERT_EQ(1u, images.size());
        int worst = 0;
        EXPECT_EQ(0.0, mismatch(images[0], 0, 0, expected, 0, &worst)) << "worst difference " << worst;
        // The centre of the swatch: 20 dots in from its left and 15 up from its bottom edge, which
        // is (220, 85) at 100 dpi and (420, 185) at 200.
        const uint8_t* picture = images[0].at(dpi * 2 + 20, dpi - 15);
        EXPECT_EQ(20, picture[0]);
        EXPECT_EQ(140, picture[1]);
        EXPECT_EQ(220, picture[2]);
        // Strong red with little green singles out the cube's pen of (200, 40, 40): white paper
        // has too much green, while the text and the swatch have too little red.
        size_t red = 0;
        for (int y = 0; y < images[0].height; ++y)
            for (int x = 0; x < images[0].width; ++x)
                red += images[0].at(x, y)[0] > 150 && images[0].at(x, y)[1] < 90 ? 1 : 0;
        EXPECT_GT(red, 50u) << "the cube's edges are on the page";
        for (int label = 0; label < 5; ++label)
            rowsAt[k][label] = inkRows(images[0], dpi, label);
    }
    // Every kind's label is on the page. Cached point sizes follow the printer's resolution; the
    // glyph-texture kind draws them at it, so its 10-point capitals (about 7 points high) take
    // twice the dots at twice the resolution.
    for (int label = 0; label < 5; ++label)
        EXPECT_GT(rowsAt[0][label], 2) << "label " << label;
    // Integer arithmetic makes this 700 / 72 = 9 rows, so 7 to 11 are accepted. Label 4 is the one
    // drawn with font kind 6.
    EXPECT_NEAR(100 * 7 / 72, rowsAt[0][4], 2);
    // A tolerance of 0.25 leaves room for rounding to whole rows: 9 rows at 100 dpi allow 16 to 20
    // at 200.
    EXPECT_NEAR(2.0, static_cast<double>(rowsAt[1][4]) / rowsAt[0][4], 0.25);
}
