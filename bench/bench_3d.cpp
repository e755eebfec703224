// Frame times of 3D scenes: 100,000 line segments in space, 10,000 lit quads, a lit surface of
// 500 x 500 points and a grid of 40 x 40 lit boxes, each drawn per frame three ways in one run:
// through the module's 3D face, through the same OpenGL calls issued directly in the same
// context (the limit on this driver), and through cairo drawing the same geometry already
// projected to the window (no depth test; the 2D way to a similar picture). The box grid, lit and
// unlit, has a fourth way, "merged": the same picture drawn by hand as one vertex-array draw of
// all its faces and one of all its edges, the fastest same-picture way we know. The surface and the
// box grid are retained objects: compiling them (the module's create call against the same calls
// compiled into a list of our own) is timed too. A frame is clear, draw, present and finish. The
// variants take turns in a shuffled order, round after round; the table shows each one's median
// with its spread (fastest and slowest) and the ratio of the module to raw OpenGL.
#include "BenchRounds.h"
#include "FrameFixture.h"
#include "IRenderer3D.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds each scene's geometry once, wraps each way of drawing it in a callable without arguments,
// and hands them all to timeShuffledRounds before printing the table. The free functions make the
// geometry, issue the raw OpenGL calls for camera, light and display lists, or project points for
// cairo. In main small lambdas nest around them: a frame wrapper outside, camera and light inside
// it, the drawing innermost. The raw helpers must use the same camera, light and materials as the
// module's lambdas, or the ratios would compare different pictures. The retained objects are
// compiled once before the rounds, since frames replay them.
const int kWidth = 1024;
const int kHeight = 768;
// An odd count makes the element that spreadOf picks the true middle one: of 9 sorted times it
// takes index 4, with four faster and four slower.
const int kRounds = 9;
const int kSegments = 100000;
const int kQuadsPerSide = 100; // 10,000 quads
constexpr size_t kDrawQuads3D = 115;

// The point lists are flat, so index arithmetic finds a primitive: segment i is at 2i and 2i + 1,
// quad q starts at 4q. quadColours must stay as long as quads. project reads only lines and quads,
// which lets main pass other polygons through the quads member.
struct Scene {
    std::vector<Point3F> lines;      // two points a segment
    std::vector<Point3F> quads;      // four points a quad
    std::vector<DWORD> quadColours;  // one a point
};

// Red goes in the lowest byte and alpha, always 255, in the highest: packed(40, 90, 200) gives
// 0xFFC85A28. Each argument must fit in 8 bits, because nothing masks it and a larger value would
// spill into the next channel.
DWORD packed(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16) | (255u << 24); }

Scene makeScene()
{
    Scene s;
    // A fixed seed gives the same segments in each run, so that times of separate runs refer to
    // the same picture.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> cube(-5.0f, 5.0f), step(-0.3f, 0.3f);
    s.lines.reserve(2 * kSegments);
    for (int i = 0; i < kSegments; ++i) {
        const Point3F a{cube(random), cube(random), cube(random)};
        s.lines.push_back(a);
        // The second point lies at most 0.3 from the first on each axis, which keeps the segments
        // short. No coordinate therefore passes 5.3 in size, and project relies on that to find
        // all points in front of the eye.
        s.lines.push_back({a.x + step(random), a.y + step(random), a.z + step(random)});
    }
    const float cell = 10.0f / kQuadsPerSide;
    for (int j = 0; j < kQuadsPerSide; ++j)
        for (int i = 0; i < kQuadsPerSide; ++i) {
            const float x = -5.0f + i * cell, y = -5.0f + j * cell;
            // The height is taken at the cell's first corner and used for all four points, so each
            // quad is flat and parallel to the ground, with small steps between neighbours. One
            // constant normal can therefore serve all quads in the raw drawing.
            const float z = 0.3f * std::sin(x) * std::cos(y);
            s.quads.insert(s.quads.end(), {{x, y, z}, {x + cell, y, z}, {x + cell, y + cell, z}, {x, y + cell, z}});
            // The products are taken modulo before the offset is added, which keeps the channels
            // within a byte: red runs from 80 to 233 and green from 90 to at most 249. Column 12
            // gives 12 * 17 % 170 = 34, so red 114.
            const DWORD c = packed(80 + i * 17 % 170, 90 + j * 13 % 160, 200);
            // The colour is stored four times, once for each corner, because the drawing calls
            // read a colour per point.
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
    // The projection that the frame came with is saved here and restored by rawCameraEnd. The two
    // must be called in pairs within a frame, or the matrix stack grows and later 2D drawing keeps
    // the perspective.
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(kWidth) / kHeight, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The modelview matrix has to be in place before rawLight runs, since OpenGL transforms a
    // light's position by the matrix current at that call.
    gluLookAt(kEye.x, kEye.y, kEye.z, 0, 0, 0, 0, 0, 1);
}

// Undoes rawCamera for whatever the frame draws next. The projection comes back from the stack,
// whereas the modelview was never pushed and is set to identity. Matrix mode ends on the
// modelview.
void rawCameraEnd()
{
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Switching off clears only GL_LIGHTING. The colour material that switching on enables stays on,
// so callers turn it off themselves with glDisable.
void rawLight(bool on)
{
    if (!on) {
        glDisable(GL_LIGHTING);
        return;
    }
    // The fourth component 1 makes this a light at a point in space; with 0 it would be a
    // direction. The ambient and diffuse values repeat those that moduleLit passes to setLight,
    // and the two must change together.
    const GLfloat position[4] = {kLight.x, kLight.y, kLight.z, 1.0f}, ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f},
                  diffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    // The quads' colours only show lit through the colour material.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // The tracked material parameters are chosen before the enable, because enabling copies the
    // current colour into whichever parameters are selected at that moment.
    glEnable(GL_COLOR_MATERIAL);
}

// The geometry carried to window pixels once, for cairo.
struct Projected {
    std::vector<double> lines; // x, y pairs
    std::vector<double> quads;
};

// Does on the processor what gluPerspective and gluLookAt do in rawCamera, then maps the result to
// pixels with y pointing down. Main calls it before the rounds, so cairo's times hold only filling
// and stroking, not the transformation.
Projected project(const Scene& s)
{
    const double aspect = static_cast<double>(kWidth) / kHeight;
    // The same perspective and look-at, in plain arithmetic.
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    // The view direction, from the eye to the origin. Its length is sqrt(64 + 121 + 81), about
    // 16.31, and it is divided out below so that depths come in scene units.
    double fw[3] = {-kEye.x, -kEye.y, -kEye.z};
    const double fl = std::sqrt(fw[0] * fw[0] + fw[1] * fw[1] + fw[2] * fw[2]);
    for (double& v : fw)
        v /= fl;
    // The cross product of the view direction with the z axis, written out, which is why the third
    // component is 0. It would vanish if the eye looked straight along z, and the division below
    // would fail.
    double side[3] = {fw[1], -fw[0], 0.0};
    const double sl = std::sqrt(side[0] * side[0] + side[1] * side[1]);
    side[0] /= sl, side[1] /= sl;
    const double up[3] = {side[1] * fw[2] - side[2] * fw[1], side[2] * fw[0] - side[0] * fw[2],
                          side[0] * fw[1] - side[1] * fw[0]};
    // Takes the offset from the eye, measures it along side, up and forward, and divides by the
    // depth. The origin has offsets 0 and 0 at depth 16.31, so it lands at (512, 384), the
    // window's middle. There is no clipping: points must have a positive depth, which holds here
    // because scene points stay near the origin and the eye is well outside them.
    auto to = [&](const Point3F& p, std::vector<double>& out) {
        const double d[3] = {p.x - kEye.x, p.y - kEye.y, p.z - kEye.z};
        const double x = d[0] * side[0] + d[1] * side[1] + d[2] * side[2];
        const double y = d[0] * up[0] + d[1] * up[1] + d[2] * up[2];
        const double z = d[0] * fw[0] + d[1] * fw[1] + d[2] * fw[2];
        // Only x is divided by the aspect ratio, since the 45 degree angle of view is the vertical
        // one. The sum then maps -1 to the left edge and +1 to the right edge at 1024.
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

// timeShuffledRounds needs the members run and times. The scene and way strings are the key by
// which main looks up the variant to compare with, so their spelling must match across the rows of
// a scene.
struct Variant {
    const char* scene;
    const char* way;
    std::function<void()> run;
    std::vector<double> times;
};

const int kSurfaceSide = 500;
const int kBoxSide = 40;

// The surface: a rolling landscape over [-5, 5] x [-5, 5].
std::vector<Point3F> makeSurface()
{
    std::vector<Point3F> points;
    points.reserve(static_cast<size_t>(kSurfaceSide) * kSurfaceSide);
    for (int r = 0; r < kSurfaceSide; ++r)
        for (int c = 0; c < kSurfaceSide; ++c) {
            // Dividing by one less than the side puts the first and last points exactly on the
            // borders: column 0 gives -5 and column 499 gives 5. The points are stored row by row,
            // so row r, column c is at r * 500 + c, as both triangulations below assume.
            const float x = -5.0f + 10.0f * c / (kSurfaceSide - 1), y = -5.0f + 10.0f * r / (kSurfaceSide - 1);
            points.push_back({x, y, 0.8f * std::sin(0.9f * x) * std::cos(0.7f * y)});
        }
    return points;
}

// A host's colour map: each triangle one strip of itself, coloured by height.
class HeightMap : public ISurfaceColorMap {
public:
    // Only the height decides the colour; the other coordinates and the last argument are ignored.
    // Main calls it directly to colour cairo's triangles, so those match the colours of the map.
    int colorAt(BYTE out[4], float, float, float z, int) override
    {
        colour(z, out);
        return 0;
    }
    void setTriangle(Point3F a, Point3F b, Point3F c) override
    {
        // The corners are kept in the order a, c, b, so the strip winds the other way round from
        // the triangle it was given. compileRawSurface turns the resulting normal upwards.
        m_corners[0] = a, m_corners[1] = c, m_corners[2] = b;
        m_next = 0;
    }
    // Hands out one corner a call. The first two calls return true with done false; the third sets
    // done and returns false, which ends both the strip and the triangle. A further call needs
    // setTriangle first, because m_next is then 3, past the last corner.
    bool nextStripVertex(Point3F* vertex, BYTE out[4], bool* done) override
    {
        *vertex = m_corners[m_next];
        colour(vertex->z, out);
        *done = ++m_next == 3;
        return !*done;
    }

private:
    static void colour(float z, BYTE out[4])
    {
        // Heights from -0.8 to 0.8, the surface's whole range, map to 0 to 1. Height 0 gives 0.5
        // and so the colour (140, 140, 130). The clamp keeps other heights from producing values
        // that do not fit in a byte.
        const float t = std::min(1.0f, std::max(0.0f, (z + 0.8f) / 1.6f));
        out[0] = static_cast<BYTE>(40 + 200 * t), out[1] = static_cast<BYTE>(170 - 60 * t);
        out[2] = static_cast<BYTE>(220 - 180 * t), out[3] = 255;
    }
    Point3F m_corners[3] = {};
    int m_next = 0;
};

// Lets the current colour drive ambient and diffuse, and adds a fixed highlight on front faces. It
// changes lighting state, so the list builders call it between a push and a pop of the attributes.
void standardMaterial()
{
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat specular[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 26.0f);
}

void byteColour(const BYTE c[4]) { glColor4f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f); }

// The surface's calls as the module issues them, compiled into `list`: two triangles a cell,
// each cut by the map and drawn as strips with the upward normal of the strip.
void compileRawSurface(GLuint list, const std::vector<Point3F>& g, ISurfaceColorMap& map)
{
    std::vector<Point3F> strip;
    std::vector<std::array<BYTE, 4>> colours;
    // Pulls strips out of the map until it reports the triangle done, so a map that cuts one
    // triangle into several strips works too. HeightMap gives one strip of three points. The two
    // vectors are shared by all triangles and only cleared, which saves an allocation each time.
    auto cut = [&](const Point3F& a, const Point3F& b, const Point3F& c) {
        map.setTriangle(a, b, c);
        bool done = false;
        while (!done) {
            strip.clear(), colours.clear();
            bool more = true;
            while (more && !done) {
                Point3F v{};
                std::array<BYTE, 4> colour{};
                more = map.nextStripVertex(&v, colour.data(), &done);
                strip.push_back(v), colours.push_back(colour);
            }
            // Fewer than three points span no face and give no normal. The outer condition is
            // still tested after the skip, so a short last strip ends the triangle as well.
            if (strip.size() < 3)
                continue;
            const Point3F &p = strip[0], &q = strip[1], &l = strip.back();
            const float u[3] = {q.x - p.x, q.y - p.y, q.z - p.z}, w[3] = {l.x - p.x, l.y - p.y, l.z - p.z};
            float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            // The cross product's sign depends on the winding. For a cell's first triangle the
            // strip runs a, cc, b, so u points along y and w along x; the z component is then
            // minus their product and gets flipped upwards.
            if (n[2] < 0)
                n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
            glBegin(GL_TRIANGLE_STRIP);
            for (size_t i = 0; i < strip.size(); ++i) {
                byteColour(colours[i].data());
                glNormal3fv(n);
                glVertex3f(strip[i].x, strip[i].y, strip[i].z);
            }
            glEnd();
        }
    };
    // Compiling under a name already in use replaces the old list, so the compile variants can
    // repeat this with the same name. GL_COMPILE records without drawing.
    glNewList(list, GL_COMPILE);
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT);
    glPushAttrib(GL_LIGHTING_BIT);
    // The normals from cut are raw cross products of edges about 0.02 long, so their length is
    // near 0.0004. Without normalisation the diffuse and specular light would almost vanish. The
    // pop of GL_ENABLE_BIT sets it back.
    glEnable(GL_NORMALIZE);
    standardMaterial();
    const int n = kSurfaceSide;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            // The neighbours to the right and in the next row close the cell, which is why both
            // loops stop one short of the side: 499 x 499 cells, two triangles each, 498,002 in
            // all.
            const Point3F &a = g[r * n + c], &b = g[r * n + c + 1], &cc = g[(r + 1) * n + c], &d = g[(r + 1) * n + c + 1];
            cut(a, b, cc);
            cut(b, d, cc);
        }
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
    glPopAttrib();
    glEndList();
}

// One entry a box in each array, all in the same row by row order. The flags are a plain array
// because the module takes a pointer to bool, which a std::vector<bool> cannot supply.
struct BoxGrid {
    std::vector<Point3F> positions, sizes;
    std::vector<DWORD> first, second, edges;
    std::unique_ptr<bool[]> enabled;
};

BoxGrid makeBoxGrid()
{
    BoxGrid b;
    const int n = kBoxSide * kBoxSide;
    b.enabled.reset(new bool[n]);
    const float step = 10.0f / kBoxSide;
    for (int i = 0; i < n; ++i) {
        const int r = i / kBoxSide, c = i % kBoxSide;
        const float x = -5.0f + step * (c + 0.5f), y = -5.0f + step * (r + 0.5f);
        b.positions.push_back({x, y, 0});
        // A box covers 70 percent of its 0.25 step, leaving gaps between neighbours. The sine and
        // cosine product lies between -1 and 1, so heights stay between 0.3 and 1.5.
        b.sizes.push_back({step * 0.7f, step * 0.7f, 0.3f + 1.2f * (0.5f + 0.5f * std::sin(0.5f * x) * std::cos(0.4f * y))});
        b.first.push_back(packed(40, 90, 200));
        b.second.push_back(packed(120, 210, 255));
        b.edges.push_back(packed(20, 40, 90));
        b.enabled[i] = true;
    }
    return b;
}

// Corner signs for the faces bottom, top, +x, -x, -y, +y, in the same order as kBoxNormals. The
// four corners of a face go round its border, so they can be drawn as a quad and joined in turn as
// edges.
const signed char kBoxCorners[6][4][3] = {
    {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}},
    {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}}, {{1, 1, -1}, {1, 1, 1}, {-1, 1, 1}, {-1, 1, -1}}};
const float kBoxNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};

void packedColour(DWORD c)
{
    glColor4f((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, (c >> 24) / 255.0f);
}

// The box grid's calls as the module issues them (faces with colour and normal per vertex, then
// the edges), compiled into `list`.
void compileRawBoxGrid(GLuint list, const BoxGrid& b, Point3F anchor, Point3F margin)
{
    glNewList(list, GL_COMPILE);
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT);
    glLineWidth(1.0f);
    for (size_t i = 0; i < b.positions.size(); ++i) {
        if (!b.enabled[i])
            continue;
        const Point3F p = b.positions[i], s = b.sizes[i];
        glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
        standardMaterial();
        // The anchor is a fraction of the size, measured from the centre. With -0.5 in z, a box of
        // height 0.9 at z 0 gets its centre at 0.45 and stands on the ground, from 0 to 0.9.
        const float centre[3] = {p.x - s.x * anchor.x, p.y - s.y * anchor.y, p.z - s.z * anchor.z};
        auto corner = [&](const signed char side[3], const float half[3]) {
            glVertex3f(centre[0] + side[0] * half[0], centre[1] + side[1] * half[1], centre[2] + side[2] * half[2]);
        };
        const float half[3] = {s.x * 0.5f, s.y * 0.5f, s.z * 0.5f};
        glBegin(GL_QUADS);
        for (int f = 0; f < 6; ++f)
            for (const auto& side : kBoxCorners[f]) {
                // Lower corners take the first colour and upper ones the second, so bottom and top
                // are plain while each side face has both.
                packedColour(side[2] < 0 ? b.first[i] : b.second[i]);
                glNormal3fv(kBoxNormals[f]);
                corner(side, half);
            }
        glEnd();
        // The edges lie on a slightly larger box, 0.002 further out, so that the depth test does
        // not make them flicker against the faces they border.
        const float outer[3] = {half[0] + margin.x, half[1] + margin.y, half[2] + margin.z};
        packedColour(b.edges[i]);
        glBegin(GL_LINES);
        for (const auto& face : kBoxCorners)
            for (int k = 0; k < 4; ++k) {
                // The modulo joins the fourth corner back to the first. Each edge belongs to two
                // faces and so is drawn twice, 24 lines a box; the merged version repeats this to
                // give the same picture.
                corner(face[k], outer);
                corner(face[(k + 1) % 4], outer);
            }
        glEnd();
        glDisable(GL_COLOR_MATERIAL);
        glPopAttrib();
    }
    glPopAttrib();
    glEndList();
}

// The same box grid drawn the fastest way we know by hand for its picture: every face of every
// box in one vertex-array draw, then every edge in one, in one material run.
void compileMergedBoxGrid(GLuint list, const BoxGrid& b, Point3F anchor, Point3F margin)
{
    // Position, colour and normal arrays are filled in step, one entry a vertex in each, because
    // glDrawArrays reads them with one common index.
    std::vector<float> faceV, faceC, faceN, edgeV, edgeC;
    auto colour = [](std::vector<float>& out, DWORD c) {
        out.insert(out.end(), {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f,
                               (c >> 24) / 255.0f});
    };
    for (size_t i = 0; i < b.positions.size(); ++i) {
        if (!b.enabled[i])
            continue;
        const Point3F p = b.positions[i], s = b.sizes[i];
        const float centre[3] = {p.x - s.x * anchor.x, p.y - s.y * anchor.y, p.z - s.z * anchor.z};
        auto corner = [&](std::vector<float>& out, const signed char side[3], const float half[3]) {
            out.insert(out.end(), {centre[0] + side[0] * half[0], centre[1] + side[1] * half[1],
                                   centre[2] + side[2] * half[2]});
        };
        const float half[3] = {s.x * 0.5f, s.y * 0.5f, s.z * 0.5f};
        for (int f = 0; f < 6; ++f)
            for (const auto& side : kBoxCorners[f]) {
                colour(faceC, side[2] < 0 ? b.first[i] : b.second[i]);
                faceN.insert(faceN.end(), kBoxNormals[f], kBoxNormals[f] + 3);
                corner(faceV, side, half);
            }
        const float outer[3] = {half[0] + margin.x, half[1] + margin.y, half[2] + margin.z};
        for (const auto& face : kBoxCorners)
            for (int k = 0; k < 4; ++k) {
                corner(edgeV, face[k], outer);
                corner(edgeV, face[(k + 1) % 4], outer);
                colour(edgeC, b.edges[i]);
                colour(edgeC, b.edges[i]);
            }
    }
    glNewList(list, GL_COMPILE);
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
    // The client state calls below take effect at once instead of being recorded. Without this
    // push and its pop, the colour and normal arrays would stay enabled and point into vectors
    // that die with this function, and the next raw array draw would read them.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glLineWidth(1.0f);
    standardMaterial();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, faceV.data());
    glColorPointer(4, GL_FLOAT, 0, faceC.data());
    glNormalPointer(GL_FLOAT, 0, faceN.data());
    // OpenGL copies the array contents into the list at this call, so replaying it no longer needs
    // the vectors. With all 1,600 boxes enabled there are 38,400 vertices.
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(faceV.size() / 3));
    // A draw from a normal array leaves the current normal undefined. The raw list's edges inherit
    // the normal of the last face, (0, 1, 0), so it is set here to light the merged edges alike.
    glNormal3f(0.0f, 1.0f, 0.0f);
    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, edgeV.data());
    glColorPointer(4, GL_FLOAT, 0, edgeC.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(edgeV.size() / 3));
    glDisable(GL_COLOR_MATERIAL);
    glPopClientAttrib();
    glPopAttrib();
    glEndList();
}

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

    // The shared shell of all OpenGL variants. Drawings that set no colour of their own, such as
    // the segments, use the dark grey given here, and cairo's segments repeat it.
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
    // The module's light on for the drawing, off again after it.
    auto moduleLit = [&](const std::function<void()>& draw) {
        glFrame([&] {
            moduleCamera();
            const Point3F ambient{0.2f, 0.2f, 0.2f}, diffuse{0.9f, 0.9f, 0.9f};
            d3->setLight(&kLight, &ambient, &diffuse, nullptr, 0);
            d3->enableLight(0);
            d3->enableLighting(true);
            draw();
            d3->enableLighting(false);
            d3->end3D();
        });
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

    // The callables hold references to locals of main, such as s, p and r, so these must outlive
    // the rounds. The times vectors start empty and gain one entry a round.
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
             moduleLit([&] {
                 glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
                 glEnable(GL_COLOR_MATERIAL);
                 callSlot<int>(r, kDrawQuads3D, s.quads.data(), s.quadColours.data(),
                               static_cast<const DWORD*>(nullptr), quadPoints);
                 glDisable(GL_COLOR_MATERIAL);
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
                     // q steps over eight doubles a quad, while the colours hold four entries a
                     // quad, so q / 2 is the quad's first colour: the third quad has q = 16 and
                     // colour index 8.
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

    // The retained objects: the module's and our own lists of the same calls, compiled anew in
    // the compile rows and replayed in the frame rows.
    const std::vector<Point3F> land = makeSurface();
    const BoxGrid boxes = makeBoxGrid();
    const Point3F boxAnchor{0, 0, -0.5f}, boxMargin{0.002f, 0.002f, 0.002f};
    HeightMap heights;
    int surfaceId = -1, boxGridId = -1;
    const GLuint rawSurface = glGenLists(1), rawBoxes = glGenLists(1), mergedBoxes = glGenLists(1);
    // The old object is deleted before a new one is made, so repeated compile rounds do not pile
    // up objects. The new id is written into surfaceId, which the drawing variants read by
    // reference and so pick up.
    auto moduleSurface = [&] {
        d3->deleteSurfaceObject(surfaceId);
        d3->createSurfaceObject(&surfaceId, 0, 0, kSurfaceSide, kSurfaceSide, land.data(), nullptr, 0, &heights, 0,
                                false);
    };
    auto moduleBoxes = [&] {
        d3->deleteBoxGridObject(boxGridId);
        d3->createBoxGridObject(&boxGridId, boxes.positions.data(), boxAnchor, boxes.sizes.data(), boxes.first.data(),
                                boxes.second.data(), boxes.edges.data(), boxes.enabled.get(), kBoxSide, kBoxSide, true,
                                true, true, boxMargin, 1, 0);
    };
    // The first build happens before the timing, because the warm-up reaches the rows that draw
    // these objects before the rows that compile them.
    if (f.beginFrame()) {
        moduleSurface();
        moduleBoxes();
        compileRawSurface(rawSurface, land, heights);
        compileRawBoxGrid(rawBoxes, boxes, boxAnchor, boxMargin);
        compileMergedBoxGrid(mergedBoxes, boxes, boxAnchor, boxMargin);
        r->endRendering(false);
    }
    auto rawUnlit = [&](GLuint list) {
        glFrame([&] {
            rawCamera();
            glCallList(list);
            rawCameraEnd();
        });
    };
    auto rawLit = [&](GLuint list) {
        glFrame([&] {
            rawCamera();
            rawLight(true);
            // rawLight has just enabled the colour material. It is switched off so that a list
            // starts without it and turns it on itself through standardMaterial.
            glDisable(GL_COLOR_MATERIAL);
            glCallList(list);
            rawLight(false);
            rawCameraEnd();
        });
    };
    // Cairo: the projected triangles and box faces in their colours, back to front as they come.
    std::vector<Point3F> triangles;
    std::vector<DWORD> triangleColours;
    for (int rr = 0; rr + 1 < kSurfaceSide; ++rr)
        for (int c = 0; c + 1 < kSurfaceSide; ++c) {
            const int n = kSurfaceSide;
            const Point3F &a = land[rr * n + c], &b = land[rr * n + c + 1], &cc = land[(rr + 1) * n + c],
                          &d = land[(rr + 1) * n + c + 1];
            triangles.insert(triangles.end(), {a, b, cc, b, d, cc});
            for (int k = 0; k < 2; ++k) {
                BYTE colour[4];
                // A cairo fill has one source colour, so each triangle takes the height of one
                // corner: a for the first of the cell, d for the second.
                heights.colorAt(colour, 0, 0, k == 0 ? a.z : d.z, 2);
                triangleColours.push_back(packed(colour[0], colour[1], colour[2]));
            }
        }
    std::vector<Point3F> faces;
    std::vector<DWORD> faceColours;
    for (size_t i = 0; i < boxes.positions.size(); ++i) {
        const Point3F p = boxes.positions[i], sz = boxes.sizes[i];
        const float centre[3] = {p.x - sz.x * boxAnchor.x, p.y - sz.y * boxAnchor.y, p.z - sz.z * boxAnchor.z};
        for (int fc = 0; fc < 6; ++fc) {
            for (const auto& side : kBoxCorners[fc])
                faces.push_back({centre[0] + side[0] * sz.x * 0.5f, centre[1] + side[1] * sz.y * 0.5f,
                                 centre[2] + side[2] * sz.z * 0.5f});
            faceColours.push_back(fc == 1 ? boxes.second[i] : boxes.first[i]);
        }
    }
    // The polygons travel in the quads member whatever their corner count, and the result is read
    // from quads too. Lines and colours stay empty because project does not need them here.
    const Projected projectedTriangles = project({{}, triangles, {}});
    const Projected projectedFaces = project({{}, faces, {}});
    auto cairoPolygons = [&](const std::vector<double>& xy, const std::vector<DWORD>& colours, size_t corners) {
        cairoFrame([&] {
            for (size_t k = 0; k < colours.size(); ++k) {
                const DWORD c = colours[k];
                cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
                // Each polygon takes two doubles a corner: triangle 5 starts at 5 * 3 * 2 = 30.
                // The corner count must therefore match the list, 3 for the surface and 4 for the
                // box faces.
                const double* v = &xy[k * corners * 2];
                cairo_move_to(cr, v[0], v[1]);
                for (size_t j = 1; j < corners; ++j)
                    cairo_line_to(cr, v[2 * j], v[2 * j + 1]);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
        });
    };
    // These times also contain starting and ending the frame, equally for the module and raw
    // OpenGL, so their ratio lies a little nearer to 1 than that of the compiling alone.
    auto compileFrame = [&](const std::function<void()>& compile) {
        if (!f.beginFrame())
            return;
        compile();
        r->endRendering(false);
    };
    const std::vector<Variant> retained = {
        {"500x500 surface", "module", [&] { moduleLit([&] { d3->drawSurfaceObject(surfaceId); }); }, {}},
        {"500x500 surface", "raw GL", [&] { rawLit(rawSurface); }, {}},
        {"500x500 surface", "cairo", [&] { cairoPolygons(projectedTriangles.quads, triangleColours, 3); }, {}},
        {"40x40 box grid", "module", [&] { moduleLit([&] { d3->drawBoxGridObject(boxGridId); }); }, {}},
        {"40x40 box grid", "raw GL", [&] { rawLit(rawBoxes); }, {}},
        {"40x40 box grid", "merged", [&] { rawLit(mergedBoxes); }, {}},
        {"40x40 box grid", "cairo", [&] { cairoPolygons(projectedFaces.quads, faceColours, 4); }, {}},
        {"40x40 unlit boxes", "module",
         [&] { glFrame([&] { moduleCamera(); d3->drawBoxGridObject(boxGridId); d3->end3D(); }); }, {}},
        {"40x40 unlit boxes", "raw GL", [&] { rawUnlit(rawBoxes); }, {}},
        {"40x40 unlit boxes", "merged", [&] { rawUnlit(mergedBoxes); }, {}},
        {"compile surface", "module", [&] { compileFrame(moduleSurface); }, {}},
        {"compile surface", "raw GL", [&] { compileFrame([&] { compileRawSurface(rawSurface, land, heights); }); }, {}},
        {"compile box grid", "module", [&] { compileFrame(moduleBoxes); }, {}},
        {"compile box grid", "raw GL",
         [&] { compileFrame([&] { compileRawBoxGrid(rawBoxes, boxes, boxAnchor, boxMargin); }); }, {}},
    };
    variants.insert(variants.end(), retained.begin(), retained.end());

    // Warm-up and shuffled rounds; times in milliseconds.
    timeShuffledRounds(variants, kRounds, 7, 1e3);

    printf("%dx%d, %d rounds, shuffled; frame times in ms: median (fastest-slowest)\n", kWidth, kHeight, kRounds);
    printf("%-18s %-8s %24s %14s %11s\n", "scene", "way", "median (spread)", "vs raw GL", "vs merged");
    auto medianOf = [&](const char* scene, const char* way) {
        for (const Variant& other : variants)
            if (std::string(other.scene) == scene && std::string(other.way) == way)
                return spreadOf(other.times).median;
        // Zero stands for a way that the scene does not have. The caller then shows a ratio of 1
        // against raw OpenGL and leaves the merged column out.
        return 0.0;
    };
    for (const Variant& v : variants) {
        const BenchSpread spread = spreadOf(v.times);
        // Ratios are the variant's median divided by the reference, so 2.00x means twice the time
        // and a value below 1 means faster.
        const double raw = medianOf(v.scene, "raw GL"), merged = medianOf(v.scene, "merged");
        printf("%-18s %-8s %9.2f (%6.2f-%6.2f) %13.2fx", v.scene, v.way, spread.median, spread.fastest,
               spread.slowest, spread.median / (raw > 0 ? raw : spread.median));
        if (merged > 0)
            printf(" %10.2fx", spread.median / merged);
        printf("\n");
    }
    if (f.beginFrame()) {
        // The objects and lists are removed inside a frame, like their creation, and before the
        // fixture is destroyed at the end of main.
        d3->deleteAllObjects();
        glDeleteLists(rawSurface, 1);
        glDeleteLists(rawBoxes, 1);
        glDeleteLists(mergedBoxes, 1);
        r->endRendering(false);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    d3->Release();
    return 0;
}
