// The demo chart: one dashboard drawn only through IRenderer3, the way a charting host draws.
// Left, three plots stacked: an area chart with a gap under its line and a dashed second series;
// the band between two series that cross, coloured by which one leads; rounded bars whose trend
// is clipped at the plot. Right, in a viewport of their own, a pie chart and a ring chart with a
// star in its hole, and between them a small plot drawn once into an offscreen surface and
// pasted three times; in the bottom-right corner a logo, a PNG file with soft edges that the
// demo writes itself and draws with drawImage. Over it all, a crosshair cursor moved the way a
// host moves one: the finished chart is saved, the cursor drawn, wiped by restoring the saved
// picture, and drawn again at its new place. The area chart's line is recorded into the renderer's graphics path, which places a
// label clear of it and answers the hit tests that the demo prints. Text comes in three font
// kinds: titles and the pie's shares as FTGL texture text, the axis labels as display-list text,
// the legend as FTGL raster text.
#include "demo_scene.h"

#include "IKelGraphicsPath.h"
#include "demo_logo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
constexpr LONG kGap = -2147483647;

struct Colour {
    BYTE r, g, b, a;
};

const Colour kBackground = {250, 250, 252, 255};
const Colour kPanel = {255, 255, 255, 255};
const Colour kFrame = {214, 218, 226, 255};
const Colour kGrid = {232, 235, 240, 255};
const Colour kAxis = {96, 104, 118, 255};
const Colour kBlue = {46, 112, 204, 255};
const Colour kOrange = {232, 126, 40, 255};
const Colour kGreen = {52, 160, 110, 255};
const Colour kPurple = {128, 90, 190, 255};
const Colour kRed = {214, 64, 72, 255};
const Colour kTeal = {40, 160, 170, 255};

void pen(IRenderer3* r, const Colour& c, BYTE width = 1, int lineType = 0)
{
    r->setPen(c.r, c.g, c.b, c.a, width, lineType);
}

void fill(IRenderer3* r, const Colour& c) { r->setFillColor(c.r, c.g, c.b, c.a); }

// The demo's fonts, by the host's own IDs, and the kind each is drawn as.
enum DemoFont { kTitleFont = 1, kAxisFont = 2, kLegendFont = 3, kShareFont = 4 };

void cacheDemoFonts(IRenderer3* r)
{
    struct Font {
        int id;
        const char* face;
        LONG height, weight;
    };
    // KELGR57 is one of the host's in-house faces: the renderer draws it in a system face.
    const Font fonts[] = {{kTitleFont, "Arial", 18, 700},
                          {kAxisFont, "KELGR57", 12, 400},
                          {kLegendFont, "Arial", 14, 400},
                          {kShareFont, "Arial", 15, 700}};
    for (const Font& f : fonts) {
        LOGFONTA desc = {};
        desc.lfHeight = f.height;
        desc.lfWeight = f.weight;
        strncpy(desc.lfFaceName, f.face, sizeof(desc.lfFaceName) - 1);
        r->cacheFont(f.id, &desc);
    }
}

void label(IRenderer3* r, int font, FontHint kind, const Colour& c, float x, float y, const char* s, unsigned align)
{
    if (r->activateFont(font, kind) != 0)
        return;
    r->setTextColor(c.r, c.g, c.b, c.a);
    r->text(x, y, s, -1, true, align);
}

// A plot's pixel box and the value ranges it shows.
struct Plot {
    float left, top, right, bottom;
    float xMax, yMax;

    int x(float value) const { return int(std::lround(left + (right - left) * value / xMax)); }
    int y(float value) const { return int(std::lround(bottom - (bottom - top) * value / yMax)); }
};

// A white panel with a thin frame, its title, the grid and the two axes with their labels.
void drawFrame(IRenderer3* r, const Plot& p, int columns, int rows, const char* title)
{
    fill(r, kPanel);
    pen(r, kFrame);
    r->rectangle(p.left - 34, p.top - 14, p.right + 14, p.bottom + 22, true, 8.0f);

    pen(r, kGrid);
    r->moveTo(p.left, p.top, RAL_LINES);
    for (int i = 1; i <= rows; ++i) {
        const float y = p.top + (p.bottom - p.top) * (rows - i) / rows;
        r->moveTo(p.left, y, RAL_INTERMEDIATE);
        r->lineTo(p.right, y, false);
    }
    for (int i = 1; i <= columns; ++i) {
        const float x = p.left + (p.right - p.left) * i / columns;
        r->moveTo(x, p.top, RAL_INTERMEDIATE);
        r->lineTo(x, p.bottom, false);
    }
    r->finalizeLineTos();

    // Axes with ticks.
    pen(r, kAxis, 2);
    r->moveTo(p.left, p.top, RAL_LINE_STRIP);
    r->lineTo(p.left, p.bottom, false);
    r->lineTo(p.right, p.bottom, true);
    pen(r, kAxis);
    r->moveTo(p.left, p.bottom, RAL_LINES);
    for (int i = 0; i <= rows; ++i) {
        const float y = p.top + (p.bottom - p.top) * i / rows;
        r->moveTo(p.left - 6, y, RAL_INTERMEDIATE);
        r->lineTo(p.left - 1, y, false);
    }
    for (int i = 0; i <= columns; ++i) {
        const float x = p.left + (p.right - p.left) * i / columns;
        r->moveTo(x, p.bottom + 1, RAL_INTERMEDIATE);
        r->lineTo(x, p.bottom + 6, false);
    }
    r->finalizeLineTos();

    const Colour kTitle = {40, 46, 58, 255};
    label(r, kTitleFont, FONT_HINT_FTGL_TEXTURE, kTitle, p.left, p.top - 2, title, KEL_ALIGN_LEFT | KEL_ALIGN_BASELINE);
    char text[16];
    for (int i = 0; i <= rows; i += 2) {
        snprintf(text, sizeof(text), "%d", int(p.yMax * i / rows));
        const float y = p.bottom - (p.bottom - p.top) * i / rows;
        label(r, kAxisFont, FONT_HINT_DISPLAY_LIST, kAxis, p.left - 8, y + 4, text, KEL_ALIGN_RIGHT | KEL_ALIGN_BASELINE);
    }
    for (int i = 0; i <= columns; i += 2) {
        snprintf(text, sizeof(text), "%d", int(p.xMax * i / columns));
        const float x = p.left + (p.right - p.left) * i / columns;
        label(r, kAxisFont, FONT_HINT_DISPLAY_LIST, kAxis, x, p.bottom + 18, text, KEL_ALIGN_CENTER | KEL_ALIGN_BASELINE);
    }
}

std::vector<POINT> series(const Plot& p, int count, float (*value)(float))
{
    std::vector<POINT> points;
    for (int i = 0; i < count; ++i) {
        const float t = float(i) * p.xMax / float(count - 1);
        points.push_back({p.x(t), p.y(value(t))});
    }
    return points;
}

// The area chart's series, with its gap.
std::vector<POINT> areaSeries(const Plot& p)
{
    auto area = series(p, 31, [](float t) { return 52 + 22 * std::sin(t * 0.55f) + 9 * std::sin(t * 1.7f); });
    for (int i = 17; i <= 19; ++i)
        area[i].y = kGap;
    return area;
}

// The area chart over its base line, with a gap in the data, its line, and a dashed series.
void drawAreaPlot(IRenderer3* r, const Plot& p)
{
    drawFrame(r, p, 6, 4, "Throughput");
    const std::vector<POINT> area = areaSeries(p);
    const int base[4] = {p.x(0), int(p.bottom) - 1, p.x(p.xMax), int(p.bottom) - 1};
    const BYTE top[4] = {kBlue.r, kBlue.g, kBlue.b, 190};
    const BYTE bottom[4] = {kBlue.r, kBlue.g, kBlue.b, 20};
    r->gradientPolyLine(area.data(), int(area.size()), base, int(p.top), int(p.bottom), top, bottom);

    // The line stops at the gap and starts again after it. Both pieces go into the graphics
    // path, closed down to the plot's base line.
    IKelGraphicsPath2* path = nullptr;
    if (r->getGraphicsPath(&path) == S_OK) {
        const RECT bounds = {LONG(p.left), LONG(p.top), LONG(p.right), LONG(p.bottom)};
        path->SetBounds(&bounds);
        path->Release();
    }
    pen(r, kBlue, 2);
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1);
    r->setRecordGraphicsPath(true);
    r->polyLine(area.data(), 17);
    r->polyLine(area.data() + 20, int(area.size()) - 20);
    r->setRecordGraphicsPath(false);

    auto dashed = series(p, 31, [](float t) { return 28 + 2.1f * t + 7 * std::cos(t * 0.9f); });
    pen(r, kOrange, 2, KEL_LINE_DASH);
    r->polyLine(dashed.data(), int(dashed.size()));
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 0);

    // Markers on the solid series.
    fill(r, kPanel);
    pen(r, kBlue, 2);
    for (int i = 0; i < int(area.size()); i += 5) {
        if (area[i].y == kGap)
            continue;
        r->ellipse(float(area[i].x - 4), float(area[i].y - 4), float(area[i].x + 4), float(area[i].y + 4), true);
    }

    // The legend, right of the title: a swatch and a name per series.
    const struct {
        Colour colour;
        int lineType;
        const char* name;
    } entries[] = {{kBlue, KEL_LINE_SOLID, "measured"}, {kOrange, KEL_LINE_DASH, "forecast"}};
    float x = p.right - 150;
    for (const auto& e : entries) {
        pen(r, e.colour, 2, e.lineType);
        r->moveTo(x, p.top - 7, RAL_LINES);
        r->lineTo(x + 18, p.top - 7, true);
        pen(r, kAxis);
        // Glyph-texture text stands a few pixels above the y it is given, so the legend passes one
        // lower to sit level with its swatches.
        label(r, kLegendFont, FONT_HINT_GLYPH_TEXTURE, kAxis, x + 23, p.top + 4, e.name, KEL_ALIGN_LEFT | KEL_ALIGN_BASELINE);
        x += 78;
    }
}

// Two series that cross, the band between them green where the first leads, red where it trails.
void drawBandPlot(IRenderer3* r, const Plot& p)
{
    drawFrame(r, p, 6, 4, "Lead and lag");
    auto first = series(p, 49, [](float t) { return 50 + 26 * std::sin(t * 0.6f); });
    auto second = series(p, 49, [](float t) { return 48 + 18 * std::cos(t * 0.45f + 0.8f); });
    // Upper and lower colour for "first above" (c1, c0) and "first below" (c3, c2).
    const BYTE colours[16] = {kGreen.r, kGreen.g, kGreen.b, 60,  kGreen.r, kGreen.g, kGreen.b, 170,
                              kRed.r,   kRed.g,   kRed.b,   60,  kRed.r,   kRed.g,   kRed.b,   170};
    r->filledPolyLines(first.data(), int(first.size()), second.data(), int(second.size()), int(p.bottom),
                       int(p.top), colours);

    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1);
    pen(r, kPurple, 2);
    r->polyLine(first.data(), int(first.size()));
    pen(r, kAxis, 2, KEL_LINE_DOT);
    r->polyLine(second.data(), int(second.size()));
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 0);
}

// Rounded bars with darker outlines, and a smooth trend curve over them.
void drawBarPlot(IRenderer3* r, const Plot& p)
{
    drawFrame(r, p, 8, 4, "Monthly volume");
    const float values[8] = {42, 63, 55, 78, 70, 88, 61, 94};
    const float slot = (p.right - p.left) / 8;
    for (int i = 0; i < 8; ++i) {
        const float x0 = p.left + slot * i + slot * 0.2f;
        const float x1 = p.left + slot * (i + 1) - slot * 0.2f;
        const Colour& c = i % 2 == 0 ? kTeal : kBlue;
        fill(r, {c.r, c.g, c.b, 200});
        pen(r, {BYTE(c.r * 0.6f), BYTE(c.g * 0.6f), BYTE(c.b * 0.6f), 255}, 2);
        r->rectangle(x0, float(p.y(values[i])), x1, p.bottom - 1, true, 6.0f);
    }
    // The trend runs on past the plot, where the plot's clip rectangle cuts it.
    const RECT plotBox = {LONG(p.left), LONG(p.top), LONG(p.right), LONG(p.bottom)};
    r->setClipRect(&plotBox);
    pen(r, kOrange, 2);
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1);
    const float x0 = p.left + slot * 0.5f, x3 = p.right + slot * 1.5f;
    r->bezier(x0, float(p.y(40)), p.left + (p.right - p.left) * 0.35f, float(p.y(95)),
              p.left + (p.right - p.left) * 0.6f, float(p.y(40)), x3, float(p.y(125)));
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 0);
    r->resetClipRect();
}

const Colour kSlices[5] = {kBlue, kOrange, kGreen, kPurple, kTeal};

void drawPie(IRenderer3* r, float cx, float cy, float radius)
{
    fill(r, kPanel);
    pen(r, kFrame);
    r->rectangle(cx - radius - 20, cy - radius - 20, cx + radius + 20, cy + radius + 20, true, 8.0f);
    const float shares[5] = {0.34f, 0.22f, 0.18f, 0.15f, 0.11f};
    float start = kPi / 2;
    for (int i = 0; i < 5; ++i) {
        const float sweep = shares[i] * 2 * kPi;
        fill(r, kSlices[i]);
        pen(r, kPanel, 2);
        // The biggest slice stands out a little from the centre.
        const float mid = start + sweep / 2;
        const float lift = i == 0 ? 6.0f : 0.0f;
        const float x = cx + lift * std::cos(mid), y = cy - lift * std::sin(mid);
        r->pie(x - radius, y - radius, x + radius, y + radius, start, sweep, true, true);
        start += sweep;
    }
    // Each slice's share in its middle, white on the colour.
    start = kPi / 2;
    const Colour kWhite = {255, 255, 255, 255};
    for (int i = 0; i < 5; ++i) {
        const float mid = start + shares[i] * kPi;
        char text[8];
        snprintf(text, sizeof(text), "%d%%", int(std::lround(shares[i] * 100)));
        label(r, kShareFont, FONT_HINT_FTGL_TEXTURE, kWhite, cx + radius * 0.62f * std::cos(mid),
              cy - radius * 0.62f * std::sin(mid) + 5, text, KEL_ALIGN_CENTER | KEL_ALIGN_BASELINE);
        start += shares[i] * 2 * kPi;
    }
}

// A five-pointed star: a concave polygon, tessellated.
std::vector<POINT> star(float cx, float cy, float outer, float inner)
{
    std::vector<POINT> points;
    for (int i = 0; i < 10; ++i) {
        const float angle = -kPi / 2 + i * kPi / 5;
        const float radius = i % 2 == 0 ? outer : inner;
        points.push_back({LONG(std::lround(cx + radius * std::cos(angle))), LONG(std::lround(cy + radius * std::sin(angle)))});
    }
    return points;
}

void drawRing(IRenderer3* r, float cx, float cy, float outer, float inner)
{
    fill(r, kPanel);
    pen(r, kFrame);
    r->rectangle(cx - outer - 20, cy - outer - 20, cx + outer + 20, cy + outer + 20, true, 8.0f);
    const float shares[4] = {0.42f, 0.27f, 0.19f, 0.12f};
    const Colour colours[4] = {kPurple, kTeal, kOrange, kRed};
    float start = kPi / 2;
    for (int i = 0; i < 4; ++i) {
        const float sweep = shares[i] * 2 * kPi;
        fill(r, colours[i]);
        pen(r, kPanel, 2);
        r->ringSegment(cx - inner, cy - inner, cx + inner, cy + inner, cx - outer, cy - outer, cx + outer, cy + outer,
                       start, sweep, true, true);
        start += sweep;
    }
    auto points = star(cx, cy, inner * 0.8f, inner * 0.34f);
    fill(r, {244, 190, 40, 255});
    int noCache = -1;
    r->tessellatedPolygon(points.data(), int(points.size()), &noCache);
    pen(r, {176, 124, 10, 255}, 1);
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 1);
    r->polygon(points.data(), int(points.size()), false, false);
    r->setProperty(KEL_PROPERTY_LINE_SMOOTHING, 0);
}

// A small plot for the tiles between the pie and the ring: a panel, a filled area and its line,
// in the surface's own box (0, 0)-(width, height).
void drawTilePlot(IRenderer3* r, int width, int height)
{
    fill(r, kPanel);
    pen(r, kFrame);
    r->rectangle(0, 0, float(width - 1), float(height - 1), true, 4.0f);
    const float values[8] = {0.35f, 0.6f, 0.45f, 0.8f, 0.55f, 0.7f, 0.4f, 0.9f};
    std::vector<POINT> line;
    for (int i = 0; i < 8; ++i)
        line.push_back({LONG(4 + (width - 8) * i / 7), LONG(std::lround(height - 4 - (height - 8) * values[i]))});
    std::vector<POINT> area = line;
    area.push_back({line.back().x, LONG(height - 4)});
    area.push_back({line.front().x, LONG(height - 4)});
    fill(r, {kTeal.r, kTeal.g, kTeal.b, 255});
    int noCache = -1;
    r->tessellatedPolygon(area.data(), int(area.size()), &noCache);
    pen(r, kBlue, 2);
    r->polyLine(line.data(), int(line.size()));
}

// The tiles' places in the right column: a row across the pie's panel in the room between the
// pie and the ring, or none when the window leaves no room.
std::vector<RECT> tilePlaces(float columnWidth, float height, float radius)
{
    const float top = height * 0.25f + radius + 26, bottom = height * 0.75f - radius - 26;
    if (bottom - top < 12 || radius < 30)
        return {};
    const float left = columnWidth / 2.0f - radius - 20, width = (2 * radius + 40 - 16) / 3;
    std::vector<RECT> places;
    for (int i = 0; i < 3; ++i) {
        const LONG x = LONG(left + i * (width + 8));
        places.push_back({x, LONG(top), x + LONG(width), LONG(bottom)});
    }
    return places;
}

// A dashed crosshair through (x, y) across one plot.
void drawCursor(IRenderer3* r, const Plot& p, float x, float y)
{
    pen(r, kAxis, 1, 2);
    r->moveTo(x, p.top, RAL_LINES);
    r->lineTo(x, p.bottom, false);
    r->moveTo(p.left, y, RAL_INTERMEDIATE);
    r->lineTo(p.right, y, true);
    pen(r, kAxis);
}

// A label box with a leader line to its anchor, first placed over the series, then moved
// above it by the graphics path.
void drawLabel(IRenderer3* r, const Plot& p)
{
    const POINT anchor = {p.x(9), p.y(40)};
    RECT box = {anchor.x - 28, anchor.y - 10, anchor.x + 28, anchor.y + 8};
    IKelGraphicsPath2* path = nullptr;
    if (r->getGraphicsPath(&path) != S_OK)
        return;
    bool moved = false;
    path->AvoidRect(&box, 2, &moved);
    path->Release();
    pen(r, kAxis);
    r->moveTo(float(anchor.x), float(anchor.y), RAL_LINES);
    r->lineTo(float(anchor.x), float(box.bottom), true);
    fill(r, kPanel);
    pen(r, kBlue);
    r->rectangle(float(box.left), float(box.top), float(box.right), float(box.bottom), true, 4);
    label(r, kLegendFont, FONT_HINT_FTGL_RASTER, kBlue, float(box.left + box.right) / 2, float(box.bottom - 5), "peak",
          KEL_ALIGN_CENTER | KEL_ALIGN_BASELINE);
    printf("label over the area series: %s to (%ld, %ld)-(%ld, %ld)\n", moved ? "moved" : "kept", long(box.left),
           long(box.top), long(box.right), long(box.bottom));
}

// The plots of the left column, top to bottom.
void layoutPlots(int width, int height, Plot plots[3])
{
    const float leftWidth = width * 0.64f;
    const float rowHeight = (height - 24) / 3.0f;
    for (int row = 0; row < 3; ++row)
        plots[row] = {50, 22 + rowHeight * row, leftWidth - 20, 22 + rowHeight * (row + 1) - 36, 30, 100};
}

// The logo in the bottom-right corner, right of the ring's panel, when the margin has room for it.
void drawLogo(IRenderer3* r, int width, int height, float panelRight)
{
    const int side = std::min(28, int(width - panelRight) - 8);
    if (side < 12)
        return;
    // One file per size for the process, drawn under the same name frame after frame: the
    // renderer's image cache keeps an entry for every new name it is given and never lets go.
    struct LogoFiles {
        std::map<int, std::string> bySide;
        ~LogoFiles()
        {
            for (const auto& [side, path] : bySide)
                unlink(path.c_str());
        }
    };
    static LogoFiles files;
    std::string& logo = files.bySide[side];
    if (logo.empty())
        logo = writeDemoLogo(side);
    if (logo.empty())
        return;
    r->drawImage(logo.c_str(), width - side - 4, height - 4); // its lower-left corner
}

} // namespace

void recordDemoSeries(IRenderer3* r, int width, int height)
{
    Plot plots[3];
    layoutPlots(width, height, plots);
    const Plot& p = plots[0];
    IKelGraphicsPath2* path = nullptr;
    if (r->getGraphicsPath(&path) != S_OK)
        return;
    const RECT bounds = {LONG(p.left), LONG(p.top), LONG(p.right), LONG(p.bottom)};
    path->SetBounds(&bounds);
    const std::vector<POINT> area = areaSeries(p);
    path->AddPolyline(area.data(), 17);
    path->AddPolyline(area.data() + 20, int(area.size()) - 20);
    path->Release();
}

void printDemoHitTests(IRenderer3* r, int width, int height)
{
    Plot plots[3];
    layoutPlots(width, height, plots);
    const Plot& p = plots[0];
    IKelGraphicsPath2* path = nullptr;
    if (r->getGraphicsPath(&path) != S_OK)
        return;
    // Under the line, above it, in the gap of the data, and under the line after the gap.
    const POINT mouse[] = {{p.x(5), LONG(p.bottom) - 4}, {p.x(5), LONG(p.top) + 2}, {p.x(18), LONG(p.bottom) - 4},
                           {p.x(25), LONG(p.bottom) - 4}};
    for (const POINT& m : mouse) {
        bool hit = false;
        path->HitTest(m.x, m.y, &hit);
        printf("mouse at (%ld, %ld): %s\n", long(m.x), long(m.y), hit ? "over the area series" : "outside the series");
    }
    path->Release();
}

void drawDemoScene(IRenderer3* r, int width, int height)
{
    const float leftWidth = width * 0.64f;
    const int columnLeft = int(leftWidth), columnWidth = width - columnLeft;
    const float radius = std::fmin(columnWidth / 2.0f - 36, height / 4.0f - 40);

    // The tile plot goes into its surface first: without pbuffers a surface is drawn in the
    // window's back buffer, which the clear below then wipes.
    const std::vector<RECT> tiles = tilePlaces(float(columnWidth), float(height), radius);
    int surface = -1;
    if (!tiles.empty() && r->createSurface(&surface) == 0) {
        const int w = tiles[0].right - tiles[0].left, h = tiles[0].bottom - tiles[0].top;
        r->beginSurface(surface, 0, 0, float(w), float(h));
        drawTilePlot(r, w, h);
        r->endSurface(surface);
    }

    r->setClearColor(kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    r->clear();
    cacheDemoFonts(r);

    // Left: three plots stacked; right: the pie above the ring.
    Plot plots[3];
    layoutPlots(width, height, plots);
    drawAreaPlot(r, plots[0]);
    drawBandPlot(r, plots[1]);
    drawBarPlot(r, plots[2]);
    // The right column has a viewport of its own: its charts are drawn in its coordinates.
    r->setViewport(columnLeft, 0, columnWidth, height, columnLeft, 0, columnWidth, height);
    drawPie(r, columnWidth / 2.0f, height * 0.25f, radius);
    for (const RECT& t : tiles)
        r->drawSurface(surface, float(t.left), float(t.top), float(t.right), float(t.bottom));
    drawRing(r, columnWidth / 2.0f, height * 0.75f, radius, radius * 0.55f);
    r->setViewport(0, 0, width, height, 0, 0, width, height);
    if (surface != -1)
        r->deleteSurface(surface);
    drawLabel(r, plots[0]);
    drawLogo(r, width, height, columnLeft + columnWidth / 2.0f + radius + 20);

    r->saveBackground();
    const Plot& band = plots[1];
    drawCursor(r, band, band.left + (band.right - band.left) * 0.3f, (band.top + band.bottom) / 2);
    r->restoreSavedBackground();
    drawCursor(r, band, float(band.x(21)), float(band.y(60)));
}
