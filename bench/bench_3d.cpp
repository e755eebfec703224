// Frame times of 3D scenes: 100,000 line segments in space, and 10,000 lit quads, each drawn per
// frame three ways in one run: through the module's 3D face, through the same OpenGL calls issued
// directly in the same context (the limit on this driver), and through cairo drawing the same
// geometry already projected to the window (no depth test; the 2D way to a similar picture). A
// frame is clear, draw, present and finish. The variants take turns in a shuffled order, round
// after round; the table shows each one's median with its spread (fastest and slowest) and the
// ratio of the module to raw OpenGL.
#include "FrameFixture.h"
#include "IRenderer3D.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const int kRounds = 9;
const int kSegments = 100000;
const int kQuadsPerSide = 100; // 10,000 quads
constexpr size_t kDrawQuads3D = 115;

struct Scene {
    std::vector<Point3F> lines;      // two points a segment
    std::vector<Point3F> quads;      // four points a quad
    std::vector<DWORD> quadColours;  // one a point
};

DWORD packed(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16) | (255u << 24); }

Scene makeScene()
{
    Scene s;
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> cube(-5.0f, 5.0f), step(-0.3f, 0.3f);
    s.lines.reserve(2 * kSegments);
    for (int i = 0; i < kSegments; ++i) {
        const Point3F a{cube(random), cube(random), cube(random)};
        s.lines.push_back(a);
        s.lines.push_back({a.x + step(random), a.y + step(random), a.z + step(random)});
    }
    const float cell = 10.0f / kQuadsPerSide;
    for (int j = 0; j < kQuadsPerSide; ++j)
        for (int i = 0; i < kQuadsPerSide; ++i) {
            const float x = -5.0f + i * cell, y = -5.0f + j * cell;
            const float z = 0.3f * std::sin(x) * std::cos(y);
            s.quads.insert(s.quads.end(), {{x, y, z}, {x + cell, y, z}, {x + cell, y + cell, z}, {x, y + cell, z}});
            const DWORD c = packed(80 + i * 17 % 170, 90 + j * 13 % 160, 200);
            s.quadColours.insert(s.quadColours.end(), 4, c);
        }
    return s;
}

const Point3F kEye{8.0f, -11.0f, 9.0f};
const Point3F kLight{-6.0f, -8.0f, 10.0f};

// The camera and light, as the module sets them up in begin3D and lookAt.
void rawCamera()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(kWidth) / kHeight, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(kEye.x, kEye.y, kEye.z, 0, 0, 0, 0, 0, 1);
}

void rawCameraEnd()
{
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void rawLight(bool on)
{
    if (!on) {
        glDisable(GL_LIGHTING);
        return;
    }
    const GLfloat position[4] = {kLight.x, kLight.y, kLight.z, 1.0f}, ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f},
                  diffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    // The quads' colours only show lit through the colour material.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

// The geometry carried to window pixels once, for cairo.
struct Projected {
    std::vector<double> lines; // x, y pairs
    std::vector<double> quads;
};

Projected project(const Scene& s)
{
    const double aspect = static_cast<double>(kWidth) / kHeight;
    // The same perspective and look-at, in plain arithmetic.
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    double fw[3] = {-kEye.x, -kEye.y, -kEye.z};
    const double fl = std::sqrt(fw[0] * fw[0] + fw[1] * fw[1] + fw[2] * fw[2]);
    for (double& v : fw)
        v /= fl;
    double side[3] = {fw[1], -fw[0], 0.0};
    const double sl = std::sqrt(side[0] * side[0] + side[1] * side[1]);
    side[0] /= sl, side[1] /= sl;
    const double up[3] = {side[1] * fw[2] - side[2] * fw[1], side[2] * fw[0] - side[0] * fw[2],
                          side[0] * fw[1] - side[1] * fw[0]};
    auto to = [&](const Point3F& p, std::vector<double>& out) {
        const double d[3] = {p.x - kEye.x, p.y - kEye.y, p.z - kEye.z};
        const double x = d[0] * side[0] + d[1] * side[1] + d[2] * side[2];
        const double y = d[0] * up[0] + d[1] * up[1] + d[2] * up[2];
        const double z = d[0] * fw[0] + d[1] * fw[1] + d[2] * fw[2];
        out.push_back((f / aspect * x / z + 1.0) * kWidth / 2);
        out.push_back((1.0 - f * y / z) * kHeight / 2);
    };
    Projected p;
    for (const Point3F& v : s.lines)
        to(v, p.lines);
    for (const Point3F& v : s.quads)
        to(v, p.quads);
    return p;
}

struct Variant {
    const char* scene;
    const char* way;
    std::function<void()> frame;
    std::vector<double> times;
};

} // namespace

int main()
{
    FrameFixture f(kWidth, kHeight);
    if (!f.ready()) {
        fprintf(stderr, "bench_3d: no renderer\n");
        return 1;
    }
    IRenderer3* r = f.renderer();
    IRenderer3D2* d3 = queryFace<IRenderer3D2>(r, IID_IRenderer3D2);
    const Scene s = makeScene();
    const Projected p = project(s);
    const int lineCount = static_cast<int>(s.lines.size()), quadPoints = static_cast<int>(s.quads.size());

    auto glFrame = [&](const std::function<void()>& draw) {
        if (!f.beginFrame())
            return;
        r->clear();
        r->setColor(BYTE{40}, BYTE{40}, BYTE{40}, BYTE{255});
        draw();
        r->endRendering(false);
    };
    auto moduleCamera = [&] {
        d3->begin3D();
        d3->lookAt(kEye.x, kEye.y, kEye.z, 0, 0, 0, 0, 0, 1);
    };

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    auto cairoFrame = [&](const std::function<void()>& draw) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        draw();
        cairo_surface_flush(surface);
    };

    std::vector<Variant> variants = {
        {"100,000 segments", "module", [&] { glFrame([&] { moduleCamera(); d3->drawLines3D(s.lines.data(), lineCount, 1); d3->end3D(); }); }, {}},
        {"100,000 segments", "raw GL",
         [&] {
             glFrame([&] {
                 rawCamera();
                 glVertexPointer(3, GL_FLOAT, 0, s.lines.data());
                 glDrawArrays(GL_LINES, 0, lineCount);
                 rawCameraEnd();
             });
         },
         {}},
        {"100,000 segments", "cairo",
         [&] {
             cairoFrame([&] {
                 cairo_set_line_width(cr, 1.0);
                 cairo_set_source_rgb(cr, 40 / 255.0, 40 / 255.0, 40 / 255.0);
                 for (size_t i = 0; i + 3 < p.lines.size(); i += 4) {
                     cairo_move_to(cr, p.lines[i], p.lines[i + 1]);
                     cairo_line_to(cr, p.lines[i + 2], p.lines[i + 3]);
                 }
                 cairo_stroke(cr);
             });
         },
         {}},
        {"10,000 lit quads", "module",
         [&] {
             glFrame([&] {
                 moduleCamera();
                 const Point3F ambient{0.2f, 0.2f, 0.2f}, diffuse{0.9f, 0.9f, 0.9f};
                 d3->setLight(&kLight, &ambient, &diffuse, nullptr, 0);
                 d3->enableLight(0);
                 d3->enableLighting(true);
                 glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
                 glEnable(GL_COLOR_MATERIAL);
                 callSlot<int>(r, kDrawQuads3D, s.quads.data(), s.quadColours.data(),
                               static_cast<const DWORD*>(nullptr), quadPoints);
                 glDisable(GL_COLOR_MATERIAL);
                 d3->enableLighting(false);
                 d3->end3D();
             });
         },
         {}},
        {"10,000 lit quads", "raw GL",
         [&] {
             glFrame([&] {
                 rawCamera();
                 rawLight(true);
                 glBegin(GL_QUADS);
                 for (int i = 0; i < quadPoints; ++i) {
                     const DWORD c = s.quadColours[i];
                     glColor4f((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, 1.0f);
                     glNormal3f(0.0f, 0.0f, -1.0f);
                     glVertex3f(s.quads[i].x, s.quads[i].y, s.quads[i].z);
                 }
                 glEnd();
                 glDisable(GL_COLOR_MATERIAL);
                 rawLight(false);
                 rawCameraEnd();
             });
         },
         {}},
        {"10,000 lit quads", "cairo",
         [&] {
             cairoFrame([&] {
                 for (size_t q = 0; q + 7 < p.quads.size(); q += 8) {
                     const DWORD c = s.quadColours[q / 2];
                     cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
                     cairo_move_to(cr, p.quads[q], p.quads[q + 1]);
                     for (size_t k = 2; k < 8; k += 2)
                         cairo_line_to(cr, p.quads[q + k], p.quads[q + k + 1]);
                     cairo_close_path(cr);
                     cairo_fill(cr);
                 }
             });
         },
         {}},
    };

    for (Variant& v : variants)
        v.frame(); // warm-up: first-use allocations of the driver and the surface
    std::mt19937 shuffle(7);
    std::vector<size_t> order(variants.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (int round = 0; round < kRounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (size_t i : order) {
            const auto start = std::chrono::steady_clock::now();
            variants[i].frame();
            variants[i].times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }

    printf("%dx%d, %d rounds, shuffled; frame times in ms: median (fastest-slowest)\n", kWidth, kHeight, kRounds);
    printf("%-18s %-8s %24s %14s\n", "scene", "way", "median (spread)", "vs raw GL");
    for (size_t i = 0; i < variants.size(); ++i) {
        Variant& v = variants[i];
        std::sort(v.times.begin(), v.times.end());
        const double median = v.times[v.times.size() / 2];
        double raw = median;
        for (Variant& other : variants)
            if (other.scene == v.scene && std::string(other.way) == "raw GL") {
                std::vector<double> t = other.times;
                std::sort(t.begin(), t.end());
                raw = t[t.size() / 2];
            }
        printf("%-18s %-8s %9.2f (%6.2f-%6.2f) %13.2fx\n", v.scene, v.way, median, v.times.front(), v.times.back(),
               median / raw);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    d3->Release();
    return 0;
}
