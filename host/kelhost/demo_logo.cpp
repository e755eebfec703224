// The logo is a rounded badge in a blue gradient carrying three white bars, with soft
// (translucent) edges, so that it shows the image's straight alpha blended over the chart.
#include "demo_logo.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// How much of the pixel at (x, y) lies inside the rounded square, 0..1, sampled 4 x 4.
float coverage(int x, int y, int side, float radius)
{
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
            const float cx = std::clamp(px, radius, side - radius), cy = std::clamp(py, radius, side - radius);
            if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius)
                ++inside;
        }
    return inside / 16.0f;
}

} // namespace

std::string writeDemoLogo(int side)
{
    const char* folder = getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/kelhost-logo-XXXXXX.png";
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0)
        return {};
    close(fd);

    std::vector<png_byte> bgra(static_cast<size_t>(side) * side * 4);
    const float bar = side / 8.0f;
    const float heights[3] = {0.35f, 0.6f, 0.45f};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            png_byte* p = &bgra[(static_cast<size_t>(y) * side + x) * 4];
            const float t = float(y) / side;
            float r = 46 + 40 * t, g = 112 + 50 * t, b = 204 + 30 * t;
            for (int i = 0; i < 3; ++i) {
                const float left = bar * (1.5f + 2.0f * i);
                if (x >= left && x < left + bar && y >= side * (0.8f - heights[i]) && y < side * 0.8f)
                    r = g = b = 255;
            }
            p[0] = png_byte(b);
            p[1] = png_byte(g);
            p[2] = png_byte(r);
            p[3] = png_byte(std::lround(230 * coverage(x, y, side, side / 4.0f)));
        }

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(side);
    png.height = png_uint_32(side);
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, bgra.data(), 0, nullptr)) {
        unlink(path.c_str());
        return {};
    }
    return path;
}
