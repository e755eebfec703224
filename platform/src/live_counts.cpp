/*
 * Keeps the process-wide tally and recursive lock as function-local statics, built on first use;
 * the snapshot reads each counter separately, not as one atomic whole.
 */
#include "live_counts.h"
#include "objects.h"

namespace kelwin {
std::recursive_mutex& layerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

LiveTally& liveCounts()
{
    static LiveTally counts;
    return counts;
}
} // namespace kelwin

KelLiveCounts KelGetLiveCounts()
{
    const kelwin::LiveTally& t = kelwin::liveCounts();
    return KelLiveCounts{t.gdiplusStarts, t.windows, t.deviceContexts, t.gdiObjects,
                         t.glContexts,    t.drawables, t.gdiplusObjects, t.windowSurfaces};
}
