// What the renderer tests share besides the fixture: the pixel types, the pixels of a DC as a
// host reads them, and a few GL helpers for drawing past the renderer.
#pragma once

#include "IRenderer.h"
#include "KelDcPixels.h"
#include "ModuleHost.h"
#include "StderrCapture.h"
#include "kelwin/kelwin.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A pixel with the alpha byte the DIB carries, for tests that tell untouched pixels (alpha 0)
// from drawn black.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// The pixels of a DC (a window's presented image, a bitmap or a page). (0, 0) is the top-left
// pixel; outside the picture every pixel reads as transparent black.
class DcPixels {
public:
    DcPixels() = default;
    DcPixels(HDC source, int width, int height) : m_copy(source, width, height) {}
    explicit DcPixels(KelDcPixels copy) : m_copy(std::move(copy)) {}

    Rgba rgba(int x, int y) const
    {
        const uint8_t* p = m_copy.at(x, y);
        return p != nullptr ? Rgba{p[2], p[1], p[0], p[3]} : Rgba{0, 0, 0, 0};
    }
    Rgb at(int x, int y) const
    {
        const Rgba p = rgba(x, y);
        return Rgb{p.r, p.g, p.b};
    }
    // Every pixel, top row first.
    std::vector<Rgba> all() const
    {
        std::vector<Rgba> pixels;
        pixels.reserve(static_cast<size_t>(width()) * height());
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                pixels.push_back(rgba(x, y));
        return pixels;
    }
    int width() const { return m_copy.width(); }
    int height() const { return m_copy.height(); }

private:
    KelDcPixels m_copy;
};

// A box of GL state (the viewport, the scissor box) as x, y, width, height.
inline std::array<GLint, 4> glBox(GLenum which)
{
    std::array<GLint, 4> box{};
    glGetIntegerv(which, box.data());
    return box;
}

// Clears the back buffer to a colour through the renderer's clear().
inline void clearTo(IRenderer3* renderer, float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    renderer->clear();
}

// Fills host pixels [left, right) x [top, bottom) in an opaque colour, past the renderer.
inline void fillRect(const Rgb& colour, int left, int top, int right, int bottom)
{
    glColor4ub(static_cast<GLubyte>(colour.r), static_cast<GLubyte>(colour.g), static_cast<GLubyte>(colour.b), 255);
    glRecti(left, top, right, bottom);
}
