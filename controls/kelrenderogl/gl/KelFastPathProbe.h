// Which of the faster call sequences give the designed sequence's pixels on the driver at hand.
//
// The fast paths are built on how one rasteriser rounds (its tie rule for edges through pixel
// centres, the pixels of a line that turns back, how it weighs texels and blends): another
// driver may round otherwise, and then a fast path changes the picture. So each context has its
// driver draw a few small cases of every family both ways, into a framebuffer object of the
// probe's own (nothing reaches the host's picture, every GL object goes again), and a family is
// kept only where all its cases give the same pixels. The answer depends on the driver's code
// alone, so it is kept per driver string for the process.
#pragma once

#include "kelwin/kelwin.h"

#include <functional>
#include <string>

namespace kelgl {

// The families, as bits.
enum FastPath : unsigned {
    kFastStencilFill = 1u << 0, // tessellated polygons through one stencil bit
    kFastSpanFill = 1u << 1,    // the same fills as quads of the spans they cover
    kFastColumns = 1u << 2,     // polylines cut down to their columns' turning points
    kFastTextBatch = 1u << 3,   // labels waiting in a batch and drawn as textured quads together
    kFastShapeBatch = 1u << 4,  // opaque rectangles and polygons waiting and drawn at depths of their own
};
constexpr unsigned kFastPathsProbed = 0x1F;

// The families of `set`, named for the log: "stencil fills, span fills" ("" for none).
std::string fastPathNames(unsigned set);

// The renderer's own fills of an outline in the current colour, in the current 2D projection:
// the designed tessellator's and the stencil fill.
struct FastPathFills {
    std::function<void(const POINT*, int)> tessellated;
    std::function<bool(const POINT*, int)> stencil;
};

struct FastPathVerdict {
    unsigned off = 0;      // families that change the picture here (all, where the probe could not draw)
    bool drawn = false;    // the cases were drawn in this call (not taken from the driver's earlier answer)
    double seconds = 0.0;  // what drawing them cost
};

// The verdict for the current context's driver: drawn now the first time the driver is met in
// the process, the earlier answer after that. GL state, bindings and the current colour are as
// before when it returns. Without framebuffer objects (or where one cannot be made) nothing can
// be compared, and every family takes the designed calls.
FastPathVerdict probeFastPaths(const FastPathFills& fills);

} // namespace kelgl
