// Pasting a captured 500 x 300 picture, per call, three ways side by side in one run: the
// module's drawSurface, one textured quad of the same picture issued directly in the same
// context (the limit on this driver), and cairo painting an image surface onto another
// (cairo_set_source_surface + cairo_paint). Each round times a batch of pastes of every way in a
// shuffled order, finishing the GL work inside the batch; the table shows the median time per
// paste over the rounds, the spread (fastest and slowest round) and the ratios to raw OpenGL.
#include "BenchRounds.h"
#include "FrameFixture.h"

#include <GL/gl.h>
#include <cairo.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int kWidth = 1024, kHeight = 768;
const int kSurfaceWidth = 500, kSurfaceHeight = 300;
const int kPastes = 200; // per batch
const int kRounds = 15;

// A chart of bars and a line over a panel, in the box (left, top)-(+500, +300).
void drawChart(IRenderer3* r, float left, float top)
{
    r->setFillColor(BYTE{250}, BYTE{250}, BYTE{252}, BYTE{255});
    r->filledRectangle(left, top, left + kSurfaceWidth, top + kSurfaceHeight);
    for (int i = 0; i < 12; ++i) {
        r->setFillColor(BYTE(40 + 15 * i), BYTE{120}, BYTE{200}, BYTE{255});
        const float x = left + 20 + i * 38.0f;
        r->filledRectangle(x, top + 280 - 18.0f * (i % 7 + 3), x + 26, top + 280);
    }
    std::vector<POINT> line;
    for (int i = 0; i < 50; ++i)
        line.push_back({LONG(left + 10 + i * 9.6f), LONG(top + 150 + 80 * ((i * 37) % 11 - 5) / 5.0f)});
    r->setPen(BYTE{230}, BYTE{120}, BYTE{40}, BYTE{255}, BYTE{2}, 0);
    r->polyLine(line.data(), int(line.size()));
}

// Where the n-th paste of a batch goes: spread over the window so that no paste is clipped.
void pastePlace(int n, float* x, float* y)
{
    *x = float((n * 37) % (kWidth - kSurfaceWidth));
    *y = float((n * 53) % (kHeight - kSurfaceHeight));
}

struct Way {
    const char* name;
    std::function<void()> run; // one batch
    std::vector<double> times; // us per paste
};

} // namespace

int main()
{
    FrameFixture f(kWidth, kHeight);
    if (!f.ready()) {
        fprintf(stderr, "no renderer\n");
        return 1;
    }
    IRenderer3* r = f.renderer();
    bool pbuffers = false;
    r->supportsOffscreenSurfaces(&pbuffers);

    // The picture: into a surface through the module, read back for the other two ways.
    int id = -1;
    r->createSurface(&id);
    f.beginFrame();
    r->beginSurface(id, 0, 0, kSurfaceWidth, kSurfaceHeight);
    drawChart(r, 0, 0);
    std::vector<unsigned char> rgba(size_t(kSurfaceWidth) * kSurfaceHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSurfaceWidth, kSurfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    r->endSurface(id);
    r->drawSurface(id, 0, 0, kSurfaceWidth, kSurfaceHeight); // the upload happens at the first paste

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSurfaceWidth, kSurfaceHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());

    // cairo wants premultiplied native-endian ARGB, top row first; the picture is opaque.
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSurfaceWidth, kSurfaceHeight);
    unsigned char* data = cairo_image_surface_get_data(source);
    const int stride = cairo_image_surface_get_stride(source);
    for (int y = 0; y < kSurfaceHeight; ++y) {
        const unsigned char* from = &rgba[size_t(kSurfaceHeight - 1 - y) * kSurfaceWidth * 4];
        auto* to = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < kSurfaceWidth; ++x)
            to[x] = uint32_t(from[4 * x + 3]) << 24 | uint32_t(from[4 * x]) << 16 | uint32_t(from[4 * x + 1]) << 8 |
                    from[4 * x + 2];
    }
    cairo_surface_mark_dirty(source);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(target);

    std::vector<Way> ways = {
        {"drawSurface (module)",
         [&] {
             for (int n = 0; n < kPastes; ++n) {
                 float x, y;
                 pastePlace(n, &x, &y);
                 r->drawSurface(id, x, y, x + kSurfaceWidth, y + kSurfaceHeight);
             }
             glFinish();
         },
         {}},
        {"textured quad (raw GL)",
         [&] {
             glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
             glEnable(GL_TEXTURE_2D);
             glBindTexture(GL_TEXTURE_2D, texture);
             glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
             for (int n = 0; n < kPastes; ++n) {
                 float x, y;
                 pastePlace(n, &x, &y);
                 glBegin(GL_TRIANGLE_FAN);
                 glTexCoord2f(0, 1);
                 glVertex2f(x, y);
                 glTexCoord2f(0, 0);
                 glVertex2f(x, y + kSurfaceHeight);
                 glTexCoord2f(1, 0);
                 glVertex2f(x + kSurfaceWidth, y + kSurfaceHeight);
                 glTexCoord2f(1, 1);
                 glVertex2f(x + kSurfaceWidth, y);
                 glEnd();
             }
             glPopAttrib();
             glFinish();
         },
         {}},
        {"cairo set_source_surface + paint",
         [&] {
             for (int n = 0; n < kPastes; ++n) {
                 float x, y;
                 pastePlace(n, &x, &y);
                 cairo_set_source_surface(cr, source, x, y);
                 cairo_paint(cr);
             }
             cairo_surface_flush(target);
         },
         {}},
    };

    timeShuffledRounds(ways, kRounds, 20261218u, 1e6 / kPastes);
    f.endFrame();

    printf("Pasting a %d x %d picture into a %d x %d target, %d pastes a batch, %d rounds%s\n", kSurfaceWidth,
           kSurfaceHeight, kWidth, kHeight, kPastes, kRounds, pbuffers ? "" : " (no pbuffers)");
    printf("%-34s %12s %22s %10s\n", "way", "median us", "spread (min-max) us", "vs raw GL");
    const BenchSpread raw = spreadOf(ways[1].times);
    for (const Way& way : ways) {
        const BenchSpread spread = spreadOf(way.times);
        printf("%-34s %12.1f %10.1f - %-10.1f %9.2fx\n", way.name, spread.median, spread.fastest, spread.slowest,
               spread.median / raw.median);
    }

    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
    glDeleteTextures(1, &texture);
    r->deleteSurface(id);
    return 0;
}
