#pragma once

#include "kelwin/diag.h"

#include <atomic>

namespace kelwin {
// The one tally of live platform objects; each kind of object adjusts its own field, from any
// thread.
struct LiveTally {
    std::atomic<int> gdiplusStarts{0};
    std::atomic<int> windows{0};
    std::atomic<int> deviceContexts{0};
    std::atomic<int> gdiObjects{0};
    std::atomic<int> glContexts{0};
    std::atomic<int> drawables{0};
    std::atomic<int> gdiplusObjects{0};
    std::atomic<int> windowSurfaces{0};
};
LiveTally& liveCounts();
} // namespace kelwin
