// `kelhost gallery --out DIR`: every gallery page drawn through the module in a window of its
// own size, written as DIR/NAME.png, and a contact sheet of them all (DIR/contact_sheet.png):
// the pages in rows of three on a neutral ground, in the order of their numbers.
#include "gallery.h"

#include "command_line.h"
#include "kelhost.h"

#include "KelRenderWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Pages put themselves into a shared registry during static initialisation; the command later
// takes a sorted copy of it and draws each page in its own window. Each picture is saved as soon
// as it is drawn and kept in memory, because the contact sheet is assembled from all of them at
// the end. The first failure stops the run, leaving the PNG files already written but no new
// contact sheet.
constexpr int kPageWidth = 320, kPageHeight = 220;
constexpr int kColumns = 3, kGap = 12;
// Bytes in blue, green, red, alpha order: the ground is red 220, green 224, blue 228, opaque.
const uint8_t kSheetBgra[4] = {0xE4, 0xE0, 0xDC, 0xFF};

// The vector is built on the first call, so pages in other files can register during static
// initialisation whatever order those files are initialised in.
std::vector<GalleryPage>& registry()
{
    static std::vector<GalleryPage> pages;
    return pages;
}

// The pictures side by side, kColumns to a row, kGap between them and around them.
std::vector<uint8_t> contactSheet(const std::vector<KelDcPixels>& pictures, int& width, int& height)
{
    // Rounds up, so a part-filled last row still gets its space: 10 pages give (10 + 2) / 3 = 4
    // rows, and the sheet is 12 + 3 * 332 = 1008 wide and 12 + 4 * 232 = 940 high.
    const int rows = (int(pictures.size()) + kColumns - 1) / kColumns;
    width = kGap + kColumns * (kPageWidth + kGap);
    height = kGap + rows * (kPageHeight + kGap);
    std::vector<uint8_t> sheet(size_t(width) * height * 4);
    for (size_t i = 0; i < sheet.size(); i += 4)
        std::copy(kSheetBgra, kSheetBgra + 4, sheet.begin() + long(i));
    for (size_t k = 0; k < pictures.size(); ++k) {
        // Picture 4 falls in column 1 of row 1, so its left is 12 + 332 = 344 and its top 12 + 232
        // = 244.
        const int left = kGap + int(k % kColumns) * (kPageWidth + kGap);
        const int top = kGap + int(k / kColumns) * (kPageHeight + kGap);
        for (int y = 0; y < pictures[k].height(); ++y) {
            const uint8_t* from = pictures[k].at(0, y);
            // Rows are copied at the picture's own width, with no clipping: a picture must not
            // exceed the page size the sheet was measured for.
            std::copy(from, from + pictures[k].width() * 4, sheet.begin() + (long(top + y) * width + left) * 4);
        }
    }
    return sheet;
}

// The pixels of a page that are not the page's white ground.
size_t drawnPixels(const KelDcPixels& picture)
{
    size_t drawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const uint8_t* p = picture.at(x, y);
            // Each comparison adds 0 or 1, and alpha is not looked at. A page that clears to a
            // colour of its own has that ground counted too.
            drawn += p[0] != 255 || p[1] != 255 || p[2] != 255;
        }
    }
    return drawn;
}

// One page in a window of its own, so that no page inherits another's renderer state.
KelDcPixels renderPage(KelModuleLoader& loader, const GalleryPage& page, std::string& error)
{
    KelRenderWindow window(loader, kPageWidth, kPageHeight);
    if (!window.error().empty() || window.beginFrame() != 0) {
        error = window.error();
        return KelDcPixels();
    }
    IRenderer3* r = window.renderer();
    // The white here must match the white that drawnPixels leaves out of its count.
    r->setClearColor(255, 255, 255, 255);
    r->clear();
    page.draw(GalleryCanvas{r, window.object().renderer3D, kPageWidth, kPageHeight});
    window.endFrame();
    // The picture is fetched only after endFrame has closed the frame.
    return window.presented();
}

int runGallery(int argc, char** argv)
{
    std::string out, module;
    CommandLine cli("gallery", "--out DIR [--module PATH]",
                    "Draws one picture per family of primitives through the module and writes each as DIR/NAME.png,\n"
                    "with a contact sheet of them all as DIR/contact_sheet.png.");
    cli.text("--out", &out, "the folder to write into (made if missing)").module(&module);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    if (out.empty())
        return cli.fail("--out DIR is required");
    // A folder that is already there is fine. Only the last level of the path is made, so a
    // missing parent is an error.
    if (mkdir(out.c_str(), 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "kelhost gallery: cannot make %s: %s\n", out.c_str(), strerror(errno));
        return 1;
    }
    // EEXIST is also what mkdir gives when a plain file has that name, so the kind is checked
    // separately.
    struct stat folder = {};
    if (stat(out.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        fprintf(stderr, "kelhost gallery: %s is not a folder\n", out.c_str());
        return 1;
    }

    KelModuleLoader loader(module);
    if (!loader.loaded()) {
        fprintf(stderr, "kelhost gallery: %s\n", loader.error().c_str());
        return 1;
    }
    std::vector<KelDcPixels> pictures;
    for (const GalleryPage& page : galleryPages()) {
        std::string error;
        KelDcPixels picture = renderPage(loader, page, error);
        const std::string path = out + "/" + page.name + ".png";
        if (!error.empty() || !picture.savePng(path.c_str())) {
            fprintf(stderr, "kelhost gallery: page %s: %s\n", page.name,
                    error.empty() ? ("cannot write " + path + ": " + strerror(errno)).c_str() : error.c_str());
            return 1;
        }
        // The pixels are counted before the next line moves the picture away.
        printf("kelhost gallery: wrote %s (%zu pixels drawn)\n", path.c_str(), drawnPixels(picture));
        pictures.push_back(std::move(picture));
    }
    int width = 0, height = 0;
    const std::vector<uint8_t> sheet = contactSheet(pictures, width, height);
    const std::string path = out + "/contact_sheet.png";
    if (!KelWritePng(path.c_str(), width, height, sheet.data(), width * 4)) {
        fprintf(stderr, "kelhost gallery: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    printf("kelhost gallery: wrote %s (%zu pages)\n", path.c_str(), pictures.size());
    return 0;
}

} // namespace

// Two pages of one name would write the same PNG, so the process aborts. The result is always true
// and exists so that the macro can call this as the initialiser of a static.
bool registerGalleryPage(const GalleryPage& page)
{
    for (const GalleryPage& known : registry()) {
        if (strcmp(known.name, page.name) == 0) {
            fprintf(stderr, "kelhost: two gallery pages are named %s\n", page.name);
            std::abort();
        }
    }
    registry().push_back(page);
    return true;
}

// Sorts a copy and leaves the registry as it was. Pages with equal numbers keep the order in which
// they registered.
std::vector<GalleryPage> galleryPages()
{
    std::vector<GalleryPage> pages = registry();
    std::stable_sort(pages.begin(), pages.end(),
                     [](const GalleryPage& a, const GalleryPage& b) { return a.order < b.order; });
    return pages;
}

KELHOST_COMMAND(gallery, "draw one picture per family of primitives and a contact sheet", runGallery);
