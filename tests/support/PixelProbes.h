// Tables of expected pixels: each probe names a place and the colour it must show, and one
// check reports every probe that differs, with its place and what it stands for.
//
//     EXPECT_TRUE(showsPixels(f.image(), {{0, 0, kRed}, {1, 0, kBlue, "right of the corner"}}));
#pragma once

#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

// Red, green and blue must match; the alpha byte is not looked at.
struct Probe {
    int x, y;
    Rgb colour;
    const char* what = nullptr;
};

// All four bytes must match, so that an untouched pixel (alpha 0) differs from drawn black.
struct RgbaProbe {
    int x, y;
    Rgba colour;
    const char* what = nullptr;
};

namespace probes_detail {

template <typename P, typename Read, typename Same>
::testing::AssertionResult check(std::initializer_list<P> probes, Read read, Same same)
{
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool failed = false;
    for (const P& probe : probes) {
        const auto got = read(probe.x, probe.y);
        if (same(probe.colour, got))
            continue;
        if (!failed)
            result = ::testing::AssertionFailure();
        failed = true;
        result << "\n  pixel (" << probe.x << ", " << probe.y << ")";
        if (probe.what != nullptr)
            result << " [" << probe.what << "]";
        result << ": expected " << probe.colour << ", got " << got;
    }
    return result;
}

} // namespace probes_detail

// Every probe's colour, within `tolerance` in each of red, green and blue.
inline ::testing::AssertionResult showsPixels(const DcPixels& pixels, std::initializer_list<Probe> probes,
                                              int tolerance = 0)
{
    return probes_detail::check(
        probes, [&](int x, int y) { return pixels.at(x, y); },
        [tolerance](const Rgb& want, const Rgb& got) {
            return std::abs(want.r - got.r) <= tolerance && std::abs(want.g - got.g) <= tolerance &&
                   std::abs(want.b - got.b) <= tolerance;
        });
}

inline ::testing::AssertionResult showsPixels(const DcPixels& pixels, std::initializer_list<RgbaProbe> probes)
{
    return probes_detail::check(
        probes, [&](int x, int y) { return pixels.rgba(x, y); },
        [](const Rgba& want, const Rgba& got) { return want == got; });
}
