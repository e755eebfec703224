// Vector export: a frame written as PDF and SVG through gl2ps, read back the way a person sees
// it (poppler rasterises the PDF; the SVG goes through librsvg's cairo into PDF and then the
// same way) and compared with the pixels of the same frame drawn on the window.
#include "FrameFixture.h"
#include "ImageFiles.h"
#include "PdfRaster.h"
#include "StderrCapture.h"
#include "TempFolder.h"
#include "demo_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kWidth = 640, kHeight = 400;

struct Format {
    int code;
    const char* extension;
};
const Format kFormats[] = {{KEL_VECTOR_PDF, "pdf"}, {KEL_VECTOR_SVG, "svg"}};

// One frame of `draw` on white, as pixels or exported into `path`; answers the export's status.
int exportFrame(FrameFixture& w, int format, const std::filesystem::path& path, const std::function<void()>& draw)
{
    EXPECT_TRUE(w.beginFrame());
    w.renderer()->setClearColor(255, 255, 255, 255);
    w.renderer()->clear();
    int status = KEL_VECTOR_FAILED;
    int tries = 0;
    do {
        ++tries;
        if (KelBeginVectorExport(w.window(), format, path.c_str()) != 0)
            break;
        draw();
        status = KelEndVectorExport();
    } while (status == KEL_VECTOR_DRAW_AGAIN && tries < 8);
    w.endFrame();
    return status;
}

DcPixels rasterFrame(FrameFixture& w, const std::function<void()>& draw)
{
    EXPECT_TRUE(w.beginFrame());
    w.renderer()->setClearColor(255, 255, 255, 255);
    w.renderer()->clear();
    draw();
    w.endFrame();
    return w.image();
}

// The exported file as a PDF: itself, or the SVG drawn into one by librsvg (cairo) at a point a
// pixel.
std::filesystem::path asPdf(const std::filesystem::path& file)
{
    if (file.extension() == ".pdf")
        return file;
    const std::filesystem::path pdf = file.string() + ".pdf";
    EXPECT_TRUE(runProgram({"rsvg-convert", "-f", "pdf", "-d", "72", "-p", "72", "-o", pdf.string(), file.string()}));
    return pdf;
}

// The share of the frame's pixels whose colour the exported picture matches within `tolerance`.
double agreement(const RgbPicture& picture, const DcPixels& frame, int tolerance)
{
    if (picture.width != frame.width() || picture.height != frame.height())
        return 0.0;
    size_t same = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const uint8_t* p = picture.at(x, y);
            const Rgb want = frame.at(x, y);
            same += std::abs(p[0] - want.r) <= tolerance && std::abs(p[1] - want.g) <= tolerance &&
                    std::abs(p[2] - want.b) <= tolerance;
        }
    }
    return static_cast<double>(same) / (static_cast<double>(frame.width()) * frame.height());
}

size_t partialFiles(const std::filesystem::path& folder)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.path().filename().string().find(".part-") != std::string::npos;
    return n;
}

} // namespace

// The demo chart exported is the chart on the window: shapes in their places and colours,
// within what a vector picture cannot carry (the crosshair that the window wipes by restoring
// its saved background stays in the file, the clip does not cut the bars' trend line, labels
// are set in a standard font, gradients are gl2ps' own), and every label is text.
TEST(VectorExport, TheDemoChartComesOutAsTheFrameShowsItWithEveryLabelAsText)
{
    TempFolder temp;
    FrameFixture w(kWidth, kHeight);
    ASSERT_TRUE(w.ready());
    const auto draw = [&] { drawDemoScene(w.renderer(), kWidth, kHeight); };
    const DcPixels frame = rasterFrame(w, draw);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const std::filesystem::path file = temp.path() / (std::string("chart.") + format.extension);
        ASSERT_EQ(0, exportFrame(w, format.code, file, draw));
        const std::filesystem::path pdf = asPdf(file);
        const std::vector<RgbPicture> pages = rasterisePdf(pdf, 72);
        ASSERT_EQ(1u, pages.size());
        ASSERT_EQ(kWidth, pages[0].width);
        ASSERT_EQ(kHeight, pages[0].height);
        // Shapes: at least 87% of the pixels within 48 levels of the frame's, 80% within 8.
        EXPECT_GE(agreement(pages[0], frame, 48), 0.87);
        EXPECT_GE(agreement(pages[0], frame, 8), 0.80);
        const std::string text = pdfText(pdf);
        for (const char* label : {"Throughput", "Lead and lag", "Monthly volume", "measured", "forecast", "peak",
                                  "34%", "22%", "18%", "15%", "11%", "100", "50", "30"})
            EXPECT_NE(std::string::npos, text.find(label)) << label << " is not text in the " << format.extension;
        EXPECT_EQ(0u, partialFiles(temp.path()));
    }
}

// Plain shapes carry over tightly: filled rectangles and a polygon, in order, each its colour.
TEST(VectorExport, FilledShapesKeepTheirPlacesColoursAndOrder)
{
    TempFolder temp;
    FrameFixture w(200, 120);
    ASSERT_TRUE(w.ready());
    const auto draw = [&] {
        IRenderer3* r = w.renderer();
        r->setFillColor(220, 30, 30, 255);
        r->rectangle(10, 10, 110, 70, true, 0.0f);
        r->setFillColor(30, 160, 40, 255);
        r->rectangle(60, 40, 180, 110, true, 0.0f);
        const POINT triangle[] = {{20, 110}, {50, 80}, {80, 110}};
        r->setFillColor(40, 60, 200, 255);
        r->polygon(triangle, 3, true, false);
    };
    const DcPixels frame = rasterFrame(w, draw);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const std::filesystem::path file = temp.path() / (std::string("shapes.") + format.extension);
        ASSERT_EQ(0, exportFrame(w, format.code, file, draw));
        const std::vector<RgbPicture> pages = rasterisePdf(asPdf(file), 72);
        ASSERT_EQ(1u, pages.size());
        // Only the edges and the one-pixel outlines differ (a PDF line a point wide is spread over
        // the two pixels it straddles): 94% of the pixels within 8 levels.
        EXPECT_GE(agreement(pages[0], frame, 8), 0.94);
        // The green rectangle lies over the red one.
        const uint8_t* overlap = pages[0].at(80, 55);
        EXPECT_EQ(30, overlap[0]);
        EXPECT_EQ(160, overlap[1]);
        EXPECT_EQ(40, overlap[2]);
    }
}

// Each font kind's label is text of the file in the family's kind of standard font, its size
// (points at the window's resolution) and its angle; images and surfaces are embedded images.
TEST(VectorExport, LabelsOfEveryFontKindAreTextAndPicturesAreEmbeddedImages)
{
    TempFolder temp;
    FrameFixture w(320, 200);
    ASSERT_TRUE(w.ready());
    Picture picture;
    picture.width = 24;
    picture.height = 16;
    picture.pixels.assign(24 * 16, PicturePixel{250, 120, 0, 255});
    const std::string image = (temp.path() / "swatch.png").string();
    ASSERT_TRUE(writePng(image, picture));
    IRenderer3* r = w.renderer();
    ASSERT_TRUE(w.beginFrame());
    int surface = -1;
    ASSERT_EQ(0, r->createSurface(&surface));
    ASSERT_EQ(0, r->beginSurface(surface, 0, 0, 32, 20));
    r->setFillColor(0, 120, 200, 255);
    r->rectangle(0, 0, 32, 20, true, 0.0f);
    ASSERT_EQ(0, r->endSurface(surface));
    w.endFrame();

    struct Kind {
        int hint;
        const char* face;
        LONG weight;
        BYTE italic;
        LONG escapement;
        const char* label;
    };
    const Kind kinds[] = {
        {0, "Liberation Serif", 700, 0, 0, "TextureKind"},  {1, "Liberation Sans", 400, 1, 0, "RasterKind"},
        {2, "DejaVu Sans Mono", 400, 0, 0, "ListKind"},     {4, "Liberation Sans", 400, 0, 0, "GlyphKind"},
        {6, "Liberation Sans", 400, 0, 0, "GlyphSixKind"}, {0, "Liberation Sans", 400, 0, 900, "TurnedKind"},
    };
    const auto draw = [&] {
        float y = 30;
        for (size_t i = 0; i < std::size(kinds); ++i) {
            LOGFONTA desc = {};
            desc.lfHeight = 16;
            desc.lfWeight = kinds[i].weight;
            desc.lfItalic = kinds[i].italic;
            desc.lfEscapement = kinds[i].escapement;
            strncpy(desc.lfFaceName, kinds[i].face, sizeof desc.lfFaceName - 1);
            r->cacheFont(static_cast<int>(10 + i), &desc);
            r->activateFont(static_cast<int>(10 + i), kinds[i].hint);
            r->setTextColor(20, 20, 20, 255);
            if (kinds[i].escapement != 0)
                r->text(300.0f, 180.0f, kinds[i].label, -1, true, 0);
            else
                r->text(10.0f, y, kinds[i].label, -1, true, 0);
            y += 24;
        }
        r->drawImage(image.c_str(), 200, 60);
        r->drawSurface(surface, 200, 100, 232, 120);
    };
    const std::filesystem::path svg = temp.path() / "labels.svg", pdf = temp.path() / "labels.pdf";
    ASSERT_EQ(0, exportFrame(w, KEL_VECTOR_SVG, svg, draw));
    ASSERT_EQ(0, exportFrame(w, KEL_VECTOR_PDF, pdf, draw));
    const std::string svgText = readFile(svg), pdfWords = pdfText(pdf);
    for (const Kind& kind : kinds) {
        EXPECT_NE(std::string::npos, pdfWords.find(kind.label)) << kind.label;
        EXPECT_NE(std::string::npos, svgText.find(std::string(">") + kind.label + "<")) << kind.label;
    }
    // 16 pixels at 96 dpi are 12 points, a point a pixel of the file.
    EXPECT_NE(std::string::npos, svgText.find("font-size=\"12\"")) << svgText.substr(0, 2000);
    EXPECT_NE(std::string::npos, svgText.find("font-family=\"Times\"")) << "the serif label in a serif font";
    EXPECT_NE(std::string::npos, svgText.find("font-family=\"Courier\"")) << "the monospaced label in Courier";
    EXPECT_NE(std::string::npos, svgText.find("font-style=\"oblique\"")) << "the italic label slanted";
    EXPECT_NE(std::string::npos, svgText.find("rotate(-90")) << "the turned label keeps its angle";
    EXPECT_EQ(2u, occurrences(svgText, "<image"));
    for (const char* name : {"/BaseFont /Times-Bold", "/BaseFont /Courier", "/BaseFont /Helvetica-Oblique"})
        EXPECT_NE(std::string::npos, readFile(pdf).find(name)) << name;

    // The pictures, in their places and colours.
    const std::vector<RgbPicture> pages = rasterisePdf(pdf, 72);
    ASSERT_EQ(1u, pages.size());
    const uint8_t* swatch = pages[0].at(212, 52);
    EXPECT_NEAR(250, swatch[0], 2);
    EXPECT_NEAR(120, swatch[1], 2);
    EXPECT_NEAR(0, swatch[2], 2);
    const uint8_t* pasted = pages[0].at(216, 110);
    EXPECT_NEAR(0, pasted[0], 2);
    EXPECT_NEAR(120, pasted[1], 2);
    EXPECT_NEAR(200, pasted[2], 2);
}

// A frame larger than the feedback buffer is drawn again into a larger one; the file appears
// only when it is whole. Misuse is refused with a record and no file.
TEST(VectorExport, AFrameTooLargeForTheBufferIsDrawnAgainAndMisuseIsRefused)
{
    TempFolder temp;
    FrameFixture w(kWidth, kHeight);
    ASSERT_TRUE(w.ready());
    std::vector<POINT> series(100000);
    for (size_t i = 0; i < series.size(); ++i)
        series[i] = {static_cast<LONG>(i * kWidth / series.size()),
                     static_cast<LONG>(200 + 150 * std::sin(static_cast<double>(i) * 0.01))};
    const std::filesystem::path file = temp.path() / "series.pdf";
    ASSERT_TRUE(w.beginFrame());
    ASSERT_EQ(0, KelBeginVectorExport(w.window(), KEL_VECTOR_PDF, file.c_str()));
    w.renderer()->polyLine(series.data(), static_cast<int>(series.size()));
    EXPECT_EQ(KEL_VECTOR_DRAW_AGAIN, KelEndVectorExport());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(0u, partialFiles(temp.path()));
    int status = KEL_VECTOR_DRAW_AGAIN;
    for (int tries = 0; status == KEL_VECTOR_DRAW_AGAIN && tries < 4; ++tries) {
        ASSERT_EQ(0, KelBeginVectorExport(w.window(), KEL_VECTOR_PDF, file.c_str()));
        w.renderer()->polyLine(series.data(), static_cast<int>(series.size()));
        status = KelEndVectorExport();
    }
    EXPECT_EQ(0, status);
    EXPECT_TRUE(std::filesystem::exists(file));

    const std::string missing = (temp.path() / "no-folder" / "x.svg").string();
    struct Misuse {
        const char* what;
        HWND window;
        int format;
        const char* path;
    } misuses[] = {
        {"unknown format", w.window(), 7, file.c_str()},
        {"no window", nullptr, KEL_VECTOR_SVG, file.c_str()},
        {"no path", w.window(), KEL_VECTOR_SVG, nullptr},
        {"unwritable", w.window(), KEL_VECTOR_SVG, missing.c_str()},
    };
    for (const Misuse& misuse : misuses) {
        SCOPED_TRACE(misuse.what);
        StderrCapture log;
        EXPECT_EQ(KEL_VECTOR_FAILED, KelBeginVectorExport(misuse.window, misuse.format, misuse.path));
        EXPECT_EQ(1u, occurrences(log.finish(), "kelwin: ERROR"));
        EXPECT_FALSE(KelVectorExportActive());
    }
    ASSERT_EQ(0, KelBeginVectorExport(w.window(), KEL_VECTOR_SVG, (temp.path() / "twice.svg").c_str()));
    EXPECT_TRUE(KelVectorExportActive());
    EXPECT_EQ(KEL_VECTOR_FAILED, KelBeginVectorExport(w.window(), KEL_VECTOR_SVG, (temp.path() / "b.svg").c_str()));
    EXPECT_EQ(0, KelEndVectorExport());
    EXPECT_EQ(KEL_VECTOR_FAILED, KelEndVectorExport()) << "no export runs any more";
    w.endFrame();
    // Without a current context there is nothing to export.
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_EQ(KEL_VECTOR_FAILED, KelBeginVectorExport(w.window(), KEL_VECTOR_PDF, (temp.path() / "c.pdf").c_str()));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "c.pdf"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "b.svg"));
    EXPECT_EQ(0u, partialFiles(temp.path()));
}
