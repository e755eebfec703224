// Colour maps for 3D surfaces as a host implements them: HostColorMap colours by height on a
// blue-to-red ramp and cuts each triangle into `levels` bands of strips (levels 1: one strip of
// the triangle itself, a, c, b), keeping what the renderer asked of it. The other maps misbehave
// as a faulty host's would.
#pragma once

#include "IRenderer3D.h"

#include <algorithm>
#include <vector>

struct ColorQuery {
    float x, y, z;
    int mode;
};

struct TriangleCall {
    Point3F a, b, c;
};

class HostColorMap : public ISurfaceColorMap {
public:
    explicit HostColorMap(int levels = 1, float zLow = -1.0f, float zHigh = 1.0f)
        : m_levels(levels), m_zLow(zLow), m_zHigh(zHigh)
    {
    }

    int colorAt(BYTE out[4], float x, float y, float z, int mode) override
    {
        colorQueries.push_back({x, y, z, mode});
        ramp(z, out);
        return 0;
    }

    void setTriangle(Point3F a, Point3F b, Point3F c) override
    {
        triangles.push_back({a, b, c});
        m_queue.clear();
        m_next = 0;
        const int k = m_levels;
        auto at = [&](int i, int j) {
            const float s = static_cast<float>(i) / k, t = static_cast<float>(j) / k;
            return Point3F{a.x + (b.x - a.x) * s + (c.x - a.x) * t, a.y + (b.y - a.y) * s + (c.y - a.y) * t,
                           a.z + (b.z - a.z) * s + (c.z - a.z) * t};
        };
        // Band j lies between the lines j and j + 1 parallel to a-b.
        for (int j = 0; j < k; ++j) {
            for (int i = 0; i < k - j; ++i) {
                m_queue.push_back({at(i, j), false});
                m_queue.push_back({at(i, j + 1), false});
            }
            m_queue.push_back({at(k - j, j), true});
        }
    }

    bool nextStripVertex(Point3F* vertex, BYTE color[4], bool* done) override
    {
        if (m_next >= m_queue.size()) {
            *done = true;
            return false;
        }
        const Entry& e = m_queue[m_next++];
        *vertex = e.point;
        ramp(e.point.z, color);
        *done = m_next == m_queue.size();
        return !e.lastOfStrip;
    }

    // Blue at zLow to red at zHigh, a touch of green throughout.
    void ramp(float z, BYTE out[4]) const
    {
        const float t = std::min(1.0f, std::max(0.0f, (z - m_zLow) / (m_zHigh - m_zLow)));
        out[0] = static_cast<BYTE>(255 * t + 0.5f);
        out[1] = 64;
        out[2] = static_cast<BYTE>(255 * (1 - t) + 0.5f);
        out[3] = 255;
    }

    std::vector<ColorQuery> colorQueries;
    std::vector<TriangleCall> triangles;

private:
    struct Entry {
        Point3F point;
        bool lastOfStrip;
    };
    int m_levels;
    float m_zLow, m_zHigh;
    std::vector<Entry> m_queue;
    size_t m_next = 0;
};

// Delivers the same vertices for every triangle, as one strip, in a fixed colour; with `endless`
// it never says done and never ends a strip.
class ScriptedColorMap : public ISurfaceColorMap {
public:
    explicit ScriptedColorMap(std::vector<Point3F> strip, bool endless = false)
        : m_strip(std::move(strip)), m_endless(endless)
    {
    }
    int colorAt(BYTE out[4], float, float, float, int) override
    {
        std::fill(out, out + 4, BYTE{255});
        return -7;
    }
    void setTriangle(Point3F, Point3F, Point3F) override
    {
        ++triangles;
        m_next = 0;
    }
    bool nextStripVertex(Point3F* vertex, BYTE color[4], bool* done) override
    {
        ++vertexCalls;
        std::fill(color, color + 4, BYTE{200});
        *vertex = m_strip.empty() ? Point3F{0, 0, 0} : m_strip[m_next % m_strip.size()];
        ++m_next;
        if (m_endless)
            return true;
        *done = m_next >= m_strip.size();
        return !*done;
    }
    int triangles = 0;
    long long vertexCalls = 0;

private:
    std::vector<Point3F> m_strip;
    bool m_endless;
    size_t m_next = 0;
};
