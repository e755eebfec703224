// A renderer's 3D face next to the frame fixture, and the GL read-backs the 3D tests compare
// against: the matrices in force, points carried to host pixels through them, and quads and
// colours in the packed form of the 3D interface.
#pragma once

#include "FrameFixture.h"
#include "IRenderer3D.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>

struct Matrix16 {
    std::array<double, 16> m{};
};

inline Matrix16 glMatrix(GLenum which)
{
    Matrix16 out;
    glGetDoublev(which, out.m.data());
    return out;
}

// A window position of a point through the matrices and viewport now in force: x from the
// left, y from the bottom (GL's window coordinates), z the depth.
struct WindowPoint {
    double x, y, z;
};

inline WindowPoint projectNow(double x, double y, double z)
{
    const Matrix16 mv = glMatrix(GL_MODELVIEW_MATRIX), pj = glMatrix(GL_PROJECTION_MATRIX);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    WindowPoint w{0, 0, 0};
    gluProject(x, y, z, mv.m.data(), pj.m.data(), viewport, &w.x, &w.y, &w.z);
    return w;
}

// Packed colour of the 3D interface: byte 0 red, 1 green, 2 blue, 3 alpha.
constexpr DWORD packed(unsigned r, unsigned g, unsigned b, unsigned a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

class Scene3D {
public:
    explicit Scene3D(int width = 64, int height = 64) : f(width, height)
    {
        if (f.renderer() != nullptr)
            d3 = queryFace<IRenderer3D2>(f.renderer(), IID_IRenderer3D2);
    }
    ~Scene3D()
    {
        if (d3 != nullptr)
            d3->Release();
    }
    Scene3D(const Scene3D&) = delete;
    Scene3D& operator=(const Scene3D&) = delete;

    bool ready() const { return f.ready() && d3 != nullptr; }

    // A frame that clears to black, runs `draw` in 3D mode and presents.
    void frame(const std::function<void()>& draw)
    {
        if (!f.beginFrame())
            return;
        clearTo(f.renderer(), 0, 0, 0);
        d3->begin3D();
        draw();
        d3->end3D();
        f.endFrame();
    }

    FrameFixture f;
    IRenderer3D2* d3 = nullptr;
};

// A test inside an open 3D frame of its own scene: SetUp opens the frame and enters 3D mode (a
// fixture's own SetUp calls it first and goes on unless it failed), TearDown ends what the test
// left open.
class Scene3DTest : public ::testing::Test {
protected:
    explicit Scene3DTest(int width = 64, int height = 64) : s(width, height) {}
    void SetUp() override
    {
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.f.beginFrame());
        d3()->begin3D();
    }
    void TearDown() override
    {
        if (r()->isRendering()) {
            d3()->end3D();
            s.f.endFrame();
        }
    }
    IRenderer3* r() { return s.f.renderer(); }
    IRenderer3D2* d3() { return s.d3; }
    bool exists(int id)
    {
        bool out = false;
        EXPECT_EQ(0, d3()->objectExists(id, &out));
        return out;
    }

    Scene3D s;
};
