// The even-odd fill of a polygon with whole-pixel vertices as runs of pixels: numbers in, spans
// out, no OpenGL.
//
// The pixels are the ones the rasteriser fills for the polygon counted by parity through the
// stencil: a pixel is inside when its centre is, and a centre right on an edge belongs
// to the side that lies to its right (the rasteriser's rule for the edges of a triangle, which
// also settles centres where edges cross). With whole-pixel vertices no horizontal edge and no
// vertex meets a centre, so that rule is the only tie.
#pragma once

#include "kelwin/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelspans {

// Pixels left..right-1 of rows top..bottom-1, the same run in each row; the pixel (x, y) covers
// x..x+1, y..y+1 and its centre is (x + 0.5, y + 0.5).
struct Span {
    int top, bottom, left, right;
};

// Coordinates of this size and beyond are refused: the crossing arithmetic stays far inside
// 64 bits.
constexpr int64_t kMaxCoordinate = int64_t(1) << 24;

// The box of pixels asked for: columns left..right-1, rows top..bottom-1.
struct PixelBox {
    int left, top, right, bottom;
};

// Reused between calls, so that a renderer grows its buffers once.
struct Scratch {
    std::vector<int> rowStart;  // per row of the box, where its crossings begin
    std::vector<int> crossings; // first pixel right of each crossing, grouped by row
    std::vector<int> next;      // per row, where its next crossing goes
    std::vector<size_t> open, stillOpen; // the spans the row above ended with
};

// Refills `spans` with the inside of the closed outline within `box`, each run of rows with the
// same pixels as one span (fewer quads: a filled area is mostly such runs). False (and no spans) when a point is beyond kMaxCoordinate or the outline
// crosses the box's rows more than maxCrossings times.
bool evenOddSpans(const POINT* points, int count, const PixelBox& box, size_t maxCrossings, Scratch& scratch,
                  std::vector<Span>& spans);

} // namespace kelspans
