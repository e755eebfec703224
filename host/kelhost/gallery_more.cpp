// The gallery's pages past the 2D families: text in the three font kinds, a picture file with
// soft edges, an offscreen surface pasted several times, and a small lit 3D scene.
#include "gallery.h"

#include "demo_logo.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Colour {
    BYTE r, g, b, a;
};

const Colour kInk = {40, 44, 52, 255};
const Colour kGrey = {150, 156, 166, 255};
const Colour kBlue = {46, 112, 204, 255};
const Colour kOrange = {232, 126, 40, 255};
const Colour kGreen = {52, 160, 110, 255};
const Colour kPurple = {128, 90, 190, 255};
const Colour kTeal = {40, 160, 170, 255};
const Colour kWhite = {255, 255, 255, 255};

void pen(IRenderer3* r, const Colour& c, BYTE width = 1) { r->setPen(c.r, c.g, c.b, c.a, width, 0); }

void fill(IRenderer3* r, const Colour& c) { r->setFillColor(c.r, c.g, c.b, c.a); }


void cache(IRenderer3* r, int id, const char* face, LONG height, LONG weight, LONG escapement = 0)
{
    LOGFONTA desc = {};
    desc.lfHeight = height;
    desc.lfWeight = weight;
    desc.lfEscapement = escapement;
    strncpy(desc.lfFaceName, face, sizeof(desc.lfFaceName) - 1);
    r->cacheFont(id, &desc);
}

void label(IRenderer3* r, int font, FontHint kind, const Colour& c, float x, float y, const char* s, unsigned align)
{
    if (r->activateFont(font, kind) != 0)
        return;
    r->setTextColor(c.r, c.g, c.b, c.a);
    r->text(x, y, s, -1, true, align);
}

// A row per font kind, set left of, centred on and right of a guide line, and a label turned to
// read upward.
void drawText(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    enum { kTitle = 1, kBody = 2, kSystem = 3, kTurned = 4 };
    cache(r, kTitle, "Arial", 20, 700);
    cache(r, kBody, "Arial", 15, 400);
    // KELGR57 is one of the host's in-house faces: the renderer draws it in a system face.
    cache(r, kSystem, "KELGR57", 13, 400);
    cache(r, kTurned, "Arial", 15, 700, 900);

    pen(r, kGrey);
    r->moveTo(160.0f, 12.0f, RAL_LINES);
    r->lineTo(160.0f, 208.0f, true);
    const struct {
        int font;
        FontHint kind;
        const char* name;
        Colour colour;
    } rows[] = {{kTitle, FONT_HINT_FTGL_TEXTURE, "texture", kBlue},
                {kBody, FONT_HINT_FTGL_RASTER, "raster", kGreen},
                {kSystem, FONT_HINT_DISPLAY_LIST, "display list", kPurple}};
    const unsigned aligns[3] = {KEL_ALIGN_LEFT, KEL_ALIGN_CENTER, KEL_ALIGN_RIGHT};
    for (int i = 0; i < 3; ++i) {
        const float y = 30.0f + i * 64;
        label(r, rows[i].font, rows[i].kind, kInk, 44, y, rows[i].name, KEL_ALIGN_LEFT | KEL_ALIGN_BASELINE);
        for (int k = 0; k < 3; ++k)
            label(r, rows[i].font, rows[i].kind, rows[i].colour, 160, y + 18.0f * k, "Aligned 123",
                  aligns[k] | KEL_ALIGN_BASELINE);
    }
    label(r, kTurned, FONT_HINT_FTGL_TEXTURE, kOrange, 26, 200, "turned upward", KEL_ALIGN_LEFT | KEL_ALIGN_BASELINE);
}

// The logo at three sizes, on white and over coloured bands so that its soft edges show.
void drawImage(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    const Colour bands[3] = {kBlue, kOrange, kGreen};
    for (int i = 0; i < 3; ++i) {
        fill(r, bands[i]);
        r->filledRectangle(170, 20.0f + i * 64, 304, 76.0f + i * 64);
    }
    const int sides[3] = {32, 64, 120};
    const int lefts[3] = {20, 64, 150};
    for (int i = 0; i < 3; ++i) {
        const std::string logo = writeDemoLogo(sides[i]);
        if (logo.empty())
            continue;
        r->drawImage(logo.c_str(), lefts[i], 200); // its lower-left corner
        unlink(logo.c_str());
    }
}

// A small bar plot in the surface's own box (0, 0)-(width, height).
void drawTile(IRenderer3* r, int width, int height)
{
    fill(r, kWhite);
    pen(r, kInk);
    r->rectangle(0, 0, float(width - 1), float(height - 1), true, 4.0f);
    const float values[6] = {0.4f, 0.7f, 0.55f, 0.9f, 0.3f, 0.65f};
    const float slot = (width - 8) / 6.0f;
    for (int i = 0; i < 6; ++i) {
        fill(r, i % 2 == 0 ? kTeal : kBlue);
        r->filledRectangle(4 + slot * i + 2, height - 4 - (height - 8) * values[i], 4 + slot * (i + 1) - 2,
                           float(height - 4));
    }
}

// One tile drawn once into a surface, pasted at four places and three sizes.
void drawSurfaces(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    constexpr int kTileWidth = 96, kTileHeight = 64;
    int surface = -1;
    if (r->createSurface(&surface) != 0)
        return;
    r->beginSurface(surface, 0, 0, kTileWidth, kTileHeight);
    drawTile(r, kTileWidth, kTileHeight);
    r->endSurface(surface);
    // Without pbuffers the surface was drawn in the back buffer: the page's ground goes back.
    r->setClearColor(255, 255, 255, 255);
    r->clear();
    const float places[4][4] = {{16, 16, 112, 80}, {128, 16, 224, 80}, {16, 96, 208, 208}, {224, 120, 304, 173}};
    for (const auto& p : places)
        r->drawSurface(surface, p[0], p[1], p[2], p[3]);
    r->deleteSurface(surface);
}

constexpr DWORD packed(unsigned r, unsigned g, unsigned b, unsigned a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// A 5 x 5 grid of lit bars of varying height, with the three axes, seen from above one corner.
void drawScene3D(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    IRenderer3D2* d3 = c.renderer3D;
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1);
    r->setClearColor(232, 238, 246, 255);
    r->clear();
    d3->begin3D();
    if (d3->lookAt(5.5f, -7, 5, 0, 0, 0.4f, 0, 0, 1) == 0) {
        d3->enableLighting(false);
        const Point3F axes[6] = {{-3, -3, 0}, {3.5f, -3, 0}, {-3, -3, 0}, {-3, 3.5f, 0}, {-3, -3, 0}, {-3, -3, 3}};
        const DWORD axisColours[6] = {packed(220, 40, 40), packed(220, 40, 40), packed(40, 170, 60),
                                      packed(40, 170, 60), packed(40, 80, 230), packed(40, 80, 230)};
        d3->setPen(0, 0, 0, 255, 3, 0);
        d3->drawLines3D(axes, axisColours, 6, 1);
        d3->setColor(0, 0, 0, 255);

        const Point3F light{4, -12, 10}, ambient{0.35f, 0.35f, 0.35f}, diffuse{0.9f, 0.9f, 0.9f}, specular{0, 0, 0};
        d3->setLight(&light, &ambient, &diffuse, &specular, 0);
        d3->enableLight(0);
        d3->enableLighting(true);
        Point3F positions[25], sizes[25];
        DWORD first[25], second[25], edges[25];
        bool enabled[25];
        for (int i = 0; i < 25; ++i) {
            const int row = i / 5, column = i % 5;
            positions[i] = {-2.4f + 1.2f * column, -2.4f + 1.2f * row, 0.0f};
            sizes[i] = {0.7f, 0.7f, 0.3f + 0.35f * float((row * 3 + column * 5) % 7)};
            first[i] = packed(230, 140, 50);
            second[i] = packed(250, 210, 120);
            edges[i] = packed(90, 50, 20);
            enabled[i] = true;
        }
        int bars = -1;
        if (d3->createBoxGridObject(&bars, positions, {0.0f, 0.0f, -0.5f}, sizes, first, second, edges, enabled, 5, 5,
                                    true, true, true, {0.002f, 0.002f, 0.002f}, 1, 0) == 0) {
            d3->drawBoxGridObject(bars);
            d3->deleteBoxGridObject(bars);
        }
        d3->enableLighting(false);
    }
    d3->end3D();
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 0);
}

} // namespace

KELHOST_GALLERY_PAGE(text, 60, drawText);
KELHOST_GALLERY_PAGE(image, 70, drawImage);
KELHOST_GALLERY_PAGE(surfaces, 80, drawSurfaces);
KELHOST_GALLERY_PAGE(scene3d, 90, drawScene3D);
