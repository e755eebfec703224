// The span fill of concave polygons: any outline, checked pixel by pixel against a brute-force
// even-odd test at the pixel centres with the same tie rule (a centre on an edge takes the side
// to its right), and the spans must neither overlap nor leave the box. Far coordinates and
// outlines with too many crossings must be refused without spans.
#include "KelSpans.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 48;

// Whether the centre of pixel (x, y), nudged right, is inside by parity: exact, on doubled
// coordinates, since vertices are whole and centres halves.
bool insideByParity(const std::vector<POINT>& points, int x, int y)
{
    const int64_t cx2 = 2 * int64_t(x) + 1, cy2 = 2 * int64_t(y) + 1;
    bool inside = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % points.size()];
        const int64_t y0 = 2 * int64_t(a.y), y1 = 2 * int64_t(b.y);
        if ((y0 < cy2) == (y1 < cy2))
            continue;
        // The crossing's doubled x is 2 a.x + (cy2 - y0) (b.x - a.x) / (b.y - a.y); it counts when
        // strictly right of the centre (a crossing at the centre is left of the nudged point).
        const int64_t dy = int64_t(b.y) - a.y;
        const int64_t numerator = 2 * int64_t(a.x) * dy + (cy2 - y0) * (int64_t(b.x) - a.x) - cx2 * dy;
        if ((dy > 0 && numerator > 0) || (dy < 0 && numerator < 0))
            inside = !inside;
    }
    return inside;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const bool far = in.byte() % 16 == 0;
    const int count = 3 + in.byte() % 40;
    std::vector<POINT> points;
    for (int i = 0; i < count; ++i) {
        if (far && in.byte() % 4 == 0)
            points.push_back({in.coordinate(), in.coordinate()});
        else
            points.push_back({int(in.byte() % 80) - 16, int(in.byte() % 80) - 16});
    }
    const size_t maxCrossings = 1 + in.value<uint16_t>() % 4096;
    kelspans::Scratch scratch;
    std::vector<kelspans::Span> spans;
    const kelspans::PixelBox box = {0, 0, kSide, kSide};
    if (!kelspans::evenOddSpans(points.data(), count, box, maxCrossings, scratch, spans)) {
        if (!spans.empty())
            abort();
        return 0;
    }
    for (const POINT& p : points)
        if (std::llabs(p.x) >= kelspans::kMaxCoordinate || std::llabs(p.y) >= kelspans::kMaxCoordinate)
            abort(); // a far point was accepted
    std::vector<int> covered(kSide * kSide, 0);
    for (const kelspans::Span& s : spans) {
        if (s.left < 0 || s.top < 0 || s.right > kSide || s.bottom > kSide || s.left >= s.right || s.top >= s.bottom)
            abort();
        for (int y = s.top; y < s.bottom; ++y)
            for (int x = s.left; x < s.right; ++x)
                if (++covered[y * kSide + x] > 1)
                    abort();
    }
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if ((covered[y * kSide + x] != 0) != insideByParity(points, x, y))
                abort();
    return 0;
}
